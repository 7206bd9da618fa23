#pragma once
// The Excel workbook of a dataset, written with libxlsxwriter. No widgets here; CurMdb2Excel
// (ExcelExport.h) runs it with the status window and opens the result.
//
// Sheet "Sheet1": row 2 the title, row 3 the device line, row 4 the period (each merged over
// columns A to N + 1 and centred), row 5 the heading, from row 6 one row per record. A cell text
// that reads wholly as a decimal number is written as a number cell (so its "0.0" format applies,
// as typed input would); every other text is a string; nothing is ever written as a formula.
#include "reports/ReportRules.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace qz {

inline const QString kExcelBusyText = QStringLiteral("请稍等，正在转化数据成Excel格式.....");
inline constexpr double kExcelTimeColumnWidth = 14;

// "进度：" + r + "/" + count + "=" + whole part of r × 100 / count + "%".
QString ExcelProgressText(qint64 r, qint64 count);
// "大体积混凝土电脑测温数据".
QString ExcelTitleText();
// "设备类型：QuorvaneQZ" + N + "定时测温记录仪  设备编号：" + device + "  出表日期：" + date.
QString ExcelDeviceText(int channels, const QString& deviceName, const QString& today);
// "数据时段：从[" + first + "] 到 [" + last + "]".
QString ExcelPeriodText(const QString& firstTime, const QString& lastTime);
// "传感器" + k as two digits.
QString ExcelChannelHeading(int k);
// The computer's date in the system's short date form.
QString ExcelToday();

// A new file for the workbook: "报表/" + device name + "_" + yyyymmddhhnnss + ".xlsx", with "_2",
// "_3", ... before the extension while a file of that name exists.
QString NewWorkbookPath(const QString& deviceName, const QDateTime& now);

struct [[nodiscard]] WorkbookResult {
  enum Status { NoData, Unreadable, Written, WriteFailed } status = NoData;
  QString failure;  // Unreadable: "数据文件…无法读取：…"; no file is left then
  qint64 count = 0;
  QString path;        // the written file
  int writeError = 0;  // WriteFailed: the errno of the failed step
};

// Called after every record: r from 0, and the record count.
using ExcelProgress = std::function<void(qint64 r, qint64 count)>;

// Writes the workbook of `dataset` to a new file at `path` (never replacing an existing file; a
// file that exists by then gets the next free name). With no records, or a dataset that cannot be
// read completely, nothing is written.
WorkbookResult WriteDatasetWorkbook(const ReportDataset& dataset, const QString& path, const QString& today,
                                    const ExcelProgress& progress = {});

}  // namespace qz
