/*
 * Turns one dataset into a fixed-column text and prepares such a text for paper and for a saved
 * file. WriteTextReport reads the records one by one, formats each with TextReportLine and
 * collects them in chunks of GBK bytes until Commit; when reading fails, those chunks are dropped
 * for the heading alone. The paper and TXT functions do not read the dataset again but work on the
 * text handed to them: TextReportPages drops its first line as the heading and cuts the rest into
 * pages. Nothing here keeps state between calls.
 */
#include "reports/TextReport.h"

#include "platform/AtomicFile.h"
#include "platform/LeadingNumber.h"
#include "platform/GbkText.h"
#include "platform/UiServices.h"
#include "reports/ReportOutput.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>
#include <optional>

namespace qz {
namespace {

// This start already names sensor 1, so the runs appended to it begin at 2.
const QString kHeadingStart = QStringLiteral("——测量日期和时间——设备序列号-传感器1-");
const QString kPaperHeading8 =
    QStringLiteral("——测量日期和时间——设备序列号—传感器1-传感器2- 传感器3-传感器4-传感器5-传感器6-传感器7- 传感器8-");
const QString kPaperHeading15 = QStringLiteral(
    "——测量日期和时间——设备序列号—传感器1-传感器2- 传感器3-传感器4-传感器5-传感器6-传感器7- "
    "传感器8-传感器9-传感器10- 传感器11-传感器12-传感器13- 传感器14-传感器15-");
const QString kPageMargin = QString(15, u' ');

// Lines written between two flushes of the working file.
constexpr int kLinesPerFlush = 2000;

// Both ends are included, and a run that ends before it starts is empty: a dataset with one
// channel asks for 2 to 1 and gets the heading start alone.
QString SensorRun(int from, int to) {
  QString s;
  for (int k = from; k <= to; ++k) s += QStringLiteral("传感器%1-").arg(k);
  return s;
}

// The report's font: a fixed-pitch face that holds the Chinese characters, so the columns line up.
QFont ReportFont(int pointSize) {
  QFont f(QStringLiteral("Noto Sans Mono CJK SC"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(pointSize);
  return f;
}

}  // namespace

QString TextReportHeading(int channels) { return kHeadingStart + SensorRun(2, channels); }
QString TextReportHeadingStripLeft() { return kHeadingStart + SensorRun(2, 16); }
QString TextReportHeadingStripRight() { return SensorRun(17, kMaxChannels); }

QString TextReportLine(const QString& timeText, double serial, const ReportCells& cells) {
  QString line;
  // The 15 covers the two gaps and the serial (4 + 8 + 3). It is only a reservation, so longer
  // cells still fit.
  line.reserve(timeText.size() + 15 + kMaxChannels * 9);
  line += timeText;
  line += QLatin1String("    ");
  line += SerialEightDigits(serial);
  line += QLatin1String("   ");
  // All 32 channels are written whatever the dataset's count, and cells is indexed from 1 like the
  // channels.
  for (int k = 1; k <= kMaxChannels; ++k) {
    if (k > 1) line += QLatin1String("   ");
    line += cells[k].text;
  }
  return line;
}

namespace {
TextReportResult WriteHeadingOnly(const QString& path, const ReportDataset& dataset, TextReportResult result) {
  const FileWriteResult written =
      WriteFileAtomically(path, EncodeGbk(TextReportHeading(dataset.channels) + QStringLiteral("\r\n")));
  result.written = static_cast<bool>(written);
  result.writeError = written.error;
  return result;
}
}  // namespace

TextReportResult WriteTextReport(const QString& path, const ReportDataset& dataset) {
  TextReportResult result;
  std::optional<AtomicFileWriter> file(std::in_place, path);
  QString chunk = TextReportHeading(dataset.channels) + QStringLiteral("\r\n");
  // Encoding in pieces keeps memory bounded for long datasets. With 4500 records this runs after
  // 2000 and 4000, and the call before Commit writes the last 500; without records that last call
  // writes the heading.
  auto flush = [&] {
    static_cast<void>(file->Write(EncodeGbk(chunk)));
    chunk.clear();
  };

  ReportReader reader;
  RowStep step = reader.Open(dataset.path);
  if (step == RowStep::Row) {
    result.hasData = true;
    result.count = reader.Count();
    ReportCells cells;
    int pending = 0;
    for (qint64 i = 0; step == RowStep::Row; ++i, step = reader.Next()) {
      const QString time = ReportTimeText(reader.MyId());
      if (i == 0) result.firstTime = time;
      result.lastTime = time;
      ReadReportCells(reader, dataset.channels, kReportFaultText, &cells);
      chunk += TextReportLine(time, ReportSerialValue(reader.SerialText()), cells);
      chunk += QLatin1String("\r\n");
      if (++pending == kLinesPerFlush) {
        flush();
        pending = 0;
      }
    }
    reader.Close();
  }
  if (step == RowStep::Failed) {
    result.failure = ReportFailureText(dataset, reader);
    // Part of the records is no report: the heading alone, like a dataset without records.
    file.reset();
    // A fresh result drops the count and times gathered so far. The failure text keeps Made()
    // false even when the heading is written.
    TextReportResult failed;
    failed.failure = result.failure;
    return WriteHeadingOnly(path, dataset, failed);
  }
  flush();
  const FileWriteResult written = file->Commit();
  result.written = static_cast<bool>(written);
  result.writeError = written.error;
  return result;
}

QString TextReportNotWrittenText(const QString& cause) {
  QString text = QStringLiteral("报表没有生成：无法写入文件“%1”").arg(kTextReportWorkFile);
  if (!cause.isEmpty()) text += QStringLiteral("（%1）").arg(cause);
  return text + u'。';
}

QString TextReportNotReadText() { return QStringLiteral("报表没有生成：无法读取文件“%1”。").arg(kTextReportWorkFile); }

QVector<int> TextReportBarPositions(const std::function<double(const QString&)>& width) {
  QVector<int> x(kMaxChannels + 1);
  double at = width(QStringLiteral("——测量日期和时间—"));
  x[0] = static_cast<int>(std::lround(at));
  at += width(QStringLiteral("—设备序列号-"));
  x[1] = static_cast<int>(std::lround(at));
  const double sensor = width(QStringLiteral("传感器1-"));
  const double digit = width(QStringLiteral("1"));
  for (int k = 2; k <= kMaxChannels; ++k) {
    // From k = 2 on, x[k] is where the label of sensor k - 1 ends, so the second digit first
    // counts at k = 11, after "传感器10-". The sum itself stays unrounded, which keeps rounding
    // errors from adding up across the columns.
    at += sensor + (k > 10 ? digit : 0);
    x[k] = static_cast<int>(std::lround(at));
  }
  return x;
}

QString TextReportPaperHeading(const QString& shownCount) {
  return LeadingNumber(shownCount) == 8 ? kPaperHeading8 : kPaperHeading15;
}

QString TextReportTitle(const QString& deviceName) {
  return QStringLiteral("设备序列号:[") + deviceName + QStringLiteral("] 大体积砼电脑测温定时记录数据");
}

int TextReportTitleIndent(const QString& heading, const QString& title) {
  const int d = std::max(0, static_cast<int>(heading.size() - title.size()));
  const int q = d / 2;
  // A difference of 7 gives q = 3, which is odd, hence 4; a difference of 5 gives q = 2 and stays
  // 2.
  return d % 2 == 0 ? q : q + q % 2;  // a half goes to the even number
}

QStringList TextReportBodyLines(const QString& areaText) {
  QStringList lines = SplitLines(areaText);
  if (!lines.isEmpty()) lines.removeFirst();
  return lines;
}

QVector<TextReportPage> TextReportPages(const QString& areaText, const QString& shownCount, const QString& deviceName) {
  const QStringList body = TextReportBodyLines(areaText);
  const QString heading = TextReportPaperHeading(shownCount);
  const QString title = TextReportTitle(deviceName);
  const int indent = TextReportTitleIndent(heading, title);
  // Rounded up: 54 lines make 1 page and 55 make 2. No lines give 0, which is why the loop lets
  // page 1 through by itself.
  const qsizetype total = (body.size() + kTextReportLinesPerPage - 1) / kTextReportLinesPerPage;
  QVector<TextReportPage> pages;
  for (qsizetype p = 1; p == 1 || p <= total; ++p) {
    TextReportPage page;
    page.number = static_cast<int>(p);
    // A full page comes to 67 lines: 6 empty, the title, 3 blank, the heading, 54 report lines and
    // 2 blank. A shorter last page is not filled up.
    for (int i = 0; i < 6; ++i) page.lines << QString();
    page.lines << kPageMargin + QString(indent + 15, u' ') + title;
    for (int i = 0; i < 3; ++i) page.lines << kPageMargin;
    page.lines << kPageMargin + heading;
    const qsizetype first = (p - 1) * kTextReportLinesPerPage;
    for (qsizetype i = first; i < std::min(body.size(), first + kTextReportLinesPerPage); ++i)
      page.lines << kPageMargin + body[i];
    for (int i = 0; i < 2; ++i) page.lines << kPageMargin;
    page.footer = QStringLiteral("- %1 -").arg(p);
    pages << page;
  }
  return pages;
}

QString ProposedTxtPath(const QString& deviceName) {
  return ReportFolder() + QStringLiteral("报表_") + deviceName + QStringLiteral(".txt");
}

QByteArray TextReportFileBytes(const QString& deviceName, const QString& areaText) {
  // The pieces are joined with bare line feeds, and the conversion then covers them and areaText
  // together.
  return GbkWithCrLf(TextReportTitle(deviceName) + QStringLiteral("\n\n") + areaText + u'\n');
}

QString SaveTextReport(const QString& deviceName, const QString& areaText) {
  return SaveAndOpenReport(QStringLiteral("输出数据到文本文件："), QStringLiteral("*.txt (*.txt)"),
                           ProposedTxtPath(deviceName), QStringLiteral(".txt"),
                           TextReportFileBytes(deviceName, areaText));
}

QFont TextReportFont(int pointSize) { return ReportFont(pointSize); }

}  // namespace qz
