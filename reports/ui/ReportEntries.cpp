#include "reports/ReportEntries.h"

#include "reports/ExcelExport.h"
#include "reports/FormTable.h"
#include "reports/frm温度报表.h"

namespace qz {

void OpenTextReport(QWidget* parent) {
  frm温度报表 window(parent);
  window.exec();
}

void OpenTableReport(QWidget* parent) {
  FormTable window(parent);
  window.exec();
}

void ExportCurrentToExcel(QWidget*) { CurMdb2Excel(); }

}  // namespace qz
