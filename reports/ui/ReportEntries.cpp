#include "reports/ui/ReportEntries.h"

#include "core/ui/StatusWindowProgress.h"
#include "reports/ExcelExport.h"
#include "reports/ui/FormTable.h"
#include "reports/ui/frm温度报表.h"

namespace qz {

void OpenTextReport(QWidget* parent) {
  frm温度报表 window(parent);
  window.exec();
}

void OpenTableReport(QWidget* parent) {
  FormTable window(parent);
  window.exec();
}

// The export tells every outcome itself, through the status window.
void ExportCurrentToExcel(QWidget*) { static_cast<void>(CurMdb2Excel(StatusWindowProgress())); }

}  // namespace qz
