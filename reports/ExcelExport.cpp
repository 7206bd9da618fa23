/*
 * Runs one export from start to finish: it shows the busy text, gets the dataset from CurMdbName,
 * has WriteDatasetWorkbook write the file while the callback shows progress, then reports a
 * failure or opens the workbook.
 */
#include "reports/ExcelExport.h"

#include "platform/Clock.h"
#include "platform/FileErrors.h"
#include "platform/UiServices.h"
#include "reports/ExcelWorkbook.h"
#include "core/Globals.h"
#include "core/OperationStatus.h"
#include "core/Waits.h"

namespace qz {

WorkbookResult CurMdb2Excel(OperationStatus& status) {
  status.Begin(kExcelBusyText);
  WaitSecs(1);

  const ReportDataset dataset = BeginReportDataset(CurMdbName);
  UseReportDataset(dataset);
  const QString path = NewWorkbookPath(dataset.deviceName, TheClock().Now());
  const WorkbookResult result = WriteDatasetWorkbook(dataset, path, ExcelToday(), [&status](qint64 r, qint64 count) {
    status.First(ExcelProgressText(r, count));
    PumpEvents();
  });
  // Ended before the outcome is looked at, so failures close what Begin started just as a success
  // does.
  status.End();

  switch (result.status) {
    case WorkbookResult::NoData: status.Message(kNoDataText, QString(), Buttons::Ok); return result;
    case WorkbookResult::Unreadable:
      status.Message(result.failure, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
      return result;
    case WorkbookResult::WriteFailed:
      status.Message(QStringLiteral("无法写入Excel表格文件：%1（%2）").arg(path, FileErrorText(result.writeError)),
                     QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
      return result;
    case WorkbookResult::Written: break;
  }
  // result.path can differ from path: the writer adds a suffix such as _2 when the name was taken
  // meanwhile.
  if (!Ui().OpenDocument(result.path))
    status.Message(QStringLiteral("Excel表格已保存为：") + result.path +
                       QStringLiteral("\n没有找到能打开它的表格程序。"),
                   QStringLiteral("提示"), Buttons::Ok, Icon::Information);
  return result;
}

}  // namespace qz
