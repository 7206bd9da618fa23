#pragma once
// The text report: a fixed-column text of one dataset, written to a working file, printed in
// landscape pages (reports/ui/TextReportPrint.h) and saved as a TXT file. No widgets here;
// frm温度报表 shows it.
#include "reports/ReportRules.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QFont;

namespace qz {

// The working file of the window, in the program folder.
inline const QString kTextReportWorkFile = QStringLiteral("txt.tmp");

// The heading line: "——测量日期和时间——设备序列号-传感器1-" then "传感器k-" for k = 2..N.
QString TextReportHeading(int channels);
// The heading strip under the text area, in two parts: up to channel 16, and 17 to 32.
QString TextReportHeadingStripLeft();
QString TextReportHeadingStripRight();

// One report line: time, four blanks, the serial with eight digits, three blanks, then the 32
// cell texts joined by three blanks.
QString TextReportLine(const QString& timeText, double serial, const ReportCells& cells);

struct [[nodiscard]] TextReportResult {
  bool hasData = false;
  QString failure;       // the dataset could not be read ("数据文件…无法读取：…"); empty when it was
  bool written = false;  // the working file was written completely
  int writeError = 0;    // the errno of the failed write when it was not
  qint64 count = 0;
  QString firstTime;  // time texts of the first and last record
  QString lastTime;

  // The report was made: the dataset was read whole (with records or none) and the working file
  // written. Only such a report may be printed, saved or opened.
  bool Made() const { return written && failure.isEmpty(); }
};

// What the window shows when its working file could not be written or read back:
// "报表没有生成：无法写入文件“txt.tmp”（<cause>）。", "报表没有生成：无法读取文件“txt.tmp”。".
QString TextReportNotWrittenText(const QString& cause);
QString TextReportNotReadText();

// Writes the report of `dataset` to `path` (GBK, CR LF): the heading line, then one line per
// record. With no records, or a dataset that cannot be read completely, the file holds the heading
// alone: a report that stopped part-way is never presented as the whole.
// The file is replaced in one step, so a reader never sees it half written.
TextReportResult WriteTextReport(const QString& path, const ReportDataset& dataset);

// Column bar positions x0..x32 over the text, in the units of `width` (a text measure).
QVector<int> TextReportBarPositions(const std::function<double(const QString&)>& width);

// The report's font (text area, column bars and paper): fixed pitch, with the Chinese characters.
QFont TextReportFont(int pointSize);

// ---- Printing

inline constexpr int kTextReportLinesPerPage = 54;
inline constexpr int kTextReportPrintPointSize = 8;

// The heading printed on paper: the 8-channel one when the shown channel count reads 8, the
// 15-channel one otherwise.
QString TextReportPaperHeading(const QString& shownCount);
// "设备序列号:[" + device name + "] 大体积砼电脑测温定时记录数据".
QString TextReportTitle(const QString& deviceName);
// Half the length difference of heading and title, halves going to the even number.
int TextReportTitleIndent(const QString& heading, const QString& title);

struct TextReportPage {
  int number = 1;
  QStringList lines;  // every printed line of the page, blanks included
  QString footer;     // "- p -", printed from half the page width
};

// The report lines of the text area: its lines after the heading, a line end at the very end
// starting no further line.
QStringList TextReportBodyLines(const QString& areaText);
// All pages of the report; the first page is there even when there is no report line.
QVector<TextReportPage> TextReportPages(const QString& areaText, const QString& shownCount, const QString& deviceName);

// ---- Saving

// AppPath + "报表/报表_" + device name + ".txt".
QString ProposedTxtPath(const QString& deviceName);
// The saved file: the title line, an empty line, then the text of the text area, each followed by
// a line end (CR LF, GBK).
QByteArray TextReportFileBytes(const QString& deviceName, const QString& areaText);
// The save button: asks for the file, writes it and opens it in the desktop's text editor.
QString SaveTextReport(const QString& deviceName, const QString& areaText);

}  // namespace qz
