#pragma once
// What the main window's dataset menu opens for the selected dataset (CurMdbName).
class QWidget;

namespace qz {

// The text report window, shown modally over `parent`.
void OpenTextReport(QWidget* parent);
// The HTML table report window, shown modally over `parent`.
void OpenTableReport(QWidget* parent);
// The Excel workbook of the dataset (the menu shows its notice about the spreadsheet program first).
void ExportCurrentToExcel(QWidget* parent);

}  // namespace qz
