#pragma once
// The HTML table report: one page of records as table markup, the paging rules, and the saved
// HTM file. No widgets here; FormTable shows it.
//
// The body markup is kept as a string and built by appending exactly as the report always did
// (the table is never closed, a row's channel cells are closed only after the last one); the
// window shows that string and saves that string, never the viewer's repaired copy.
#include "reports/ReportRules.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qz {

inline constexpr int kMaxRowsPerPage = 60;

// The table head for N channels and the row template with its tokens [xuhao], [yyyy-mm-dd],
// [hh:nn:ss], [sn000000] and [ad01]..[adNN].
QString HtmlTableHead(int channels);
QString HtmlRowTemplate(int channels);
// A cell text in the page's own format "000.00" (023.4 -> 023.40, -05.3 -> -005.30, the blank of
// channels 10 and above dropped); a fault text passes unchanged.
QString HtmlCellValue(const QString& cellText);
// One row: the template with its tokens replaced; the date and time taken from MyId are escaped.
QString HtmlRow(const QString& rowTemplate, qint64 rowNumber, const QString& myId, double serial,
                const ReportCells& cells, int channels);
// What the viewer shows for the kept markup: the repair a web browser makes of it (the rows'
// wrappers and stray closing tags dropped, the table closed before the page line, cells kept on
// one line), so every row stands in the table. The kept and saved markup is never changed.
QString HtmlViewMarkup(const QString& body);
// "<p align='center'>第" + page + "页,共" + page total + "页</p>".
QString HtmlPageLine(qint64 page, const QString& pageTotalText);

// A text's whole-number value as the window reads its boxes (leading number, nearest whole,
// halves to even), kept within a range no count of records reaches.
qint64 WholeNumberOf(const QString& text);

// The paging boxes of the window: record total, rows per page, page total and the page list.
struct TablePaging {
  QString recordTotal = QStringLiteral("000");  // Label3(0)
  QString rowsPerPage = QStringLiteral("20");   // Text4
  QString pageTotal = QStringLiteral("000");    // Label3(1)
  QStringList pages;                            // Combo1's list
  QString page = QStringLiteral("1");           // Combo1's text

  // Runs on a change of the rows per page or the record total: limits the rows per page to 60
  // and to the record total, then computes the page total and refills the page list with page 1
  // chosen. An empty, zero or negative rows-per-page text changes nothing.
  void Recompute();
  // Sets the rows per page as typing or the program would, running Recompute on a change.
  void SetRowsPerPage(const QString& text);
  void SetRecordTotal(qint64 total);
};

// The page total for `total` records at `rowsPerPage` a page; 0 rows or fewer give none.
qint64 HtmlPageTotal(qint64 total, qint64 rowsPerPage);

struct HtmlPage {
  bool hasData = false;
  QString failure;  // the dataset could not be read ("数据文件…无法读取：…"): only the head shows
  qint64 total = 0;
  qint64 page = 1;    // the page shown (kept within the pages that exist)
  QString body;       // the whole body markup
  QString startDate;  // "yyyy-mm-dd" of the first record when it is on this page
  QString endDate;    // of the last record when it is on this page
};

// Builds one page of `dataset`. `onTotal` runs once the record total is known (the window shows
// it and recomputes its paging) and returns the page-total text for the page line. A page
// outside the pages that exist is brought within them; 0 rows a page or fewer show no row.
HtmlPage BuildHtmlPage(const ReportDataset& dataset, qint64 page, qint64 rowsPerPage,
                       const std::function<QString(qint64 total)>& onTotal);

// AppPath + "报表/报表_" + device name + ".htm".
QString ProposedHtmPath(const QString& deviceName);
// The saved file: the body markup and a line end, GBK.
QByteArray HtmlReportFileBytes(const QString& body);
// The save button: asks for the file, writes it and opens it with the desktop's program for it.
QString SaveHtmlReport(const QString& deviceName, const QString& body);

}  // namespace qz
