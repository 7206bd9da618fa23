/*
 * Builds one page of a dataset's records as an HTML table and works out the paging. BuildHtmlPage
 * starts with the table head, makes one row template for the dataset's channel count, fills it for
 * each record of the requested page and ends with the page line. The body it returns leaves the
 * table open; HtmlViewMarkup closes it and trims the markup for the viewer, while SaveHtmlReport
 * passes on the body it is given as it stands. TablePaging keeps the rows per page, record total
 * and page list in step.
 */
#include "reports/HtmlReport.h"

#include "platform/LeadingNumber.h"
#include "reports/ReportOutput.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

// The mouse handlers in the row template contain single quotes, so their attributes need double
// ones.
const QChar kQuote = u'"';

// Row template and value table both name their channel tokens through this, so the two must keep
// the same padding: 7 gives "07" and [ad07].
QString TwoDigits(int k) { return QStringLiteral("%1").arg(k, 2, 10, QChar(u'0')); }

// Replaces every "[token]" of `text` found in `values` in one pass, so a replaced value is never
// searched again.
QString FillTokens(const QString& text, const QHash<QString, QString>& values) {
  QString out;
  out.reserve(text.size() + 256);
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype open = text.indexOf(u'[', i);
    if (open < 0) break;
    const qsizetype close = text.indexOf(u']', open);
    if (close < 0) break;
    out += QStringView(text).mid(i, open - i);
    const auto it = values.constFind(text.mid(open, close - open + 1));
    if (it != values.constEnd()) {
      out += *it;
      i = close + 1;
    } else {
      // Only the bracket is copied and the search resumes right behind it, so a stray one cannot
      // hide a real token: in "[x[ad01]" the lookup of the whole text fails, then [ad01] is found.
      out += u'[';
      i = open + 1;
    }
  }
  out += QStringView(text).mid(i);
  return out;
}

}  // namespace

QString HtmlTableHead(int channels) {
  QString h = QStringLiteral(
                  "<div align='center'><table id='table0' width='90%' border='1' cellpadding='0' "
                  "bordercolor='#0099FF' style='border-collapse: collapse'>  <tr bgcolor='#006699'>     "
                  "<td width='22' height='22' rowspan='2'> ") +
              QStringLiteral(
                  "<p align='center'><font color='#FFFFFF' size='2'>序</font></td>      <td width='134' "
                  "height='22' rowspan='2'> <div align='center'>     <font color='#FFFFFF' "
                  "size='2'>测量日期时间</font></div></td>  ") +
              QStringLiteral(
                  "<td width='57' height='22' rowspan='2'> <div align='center'>       <font "
                  "color='#FFFFFF' size='2'>设备序列号</font></div></td>    <td width='650' colspan='") +
              QString::number(channels) +
              QStringLiteral("'> <font color='#FFFFFF' size='2'>各传感器温度值：</font></td> ") +
              QStringLiteral(
                  "<TD rowspan='2' >  <p align='center'><font color='#FFFFFF' size='2'>备注</font></TD>     "
                  "</tr>  <tr>");
  for (int k = 1; k <= channels; ++k)
    h += QStringLiteral("<td width='33' bgcolor='#006699'><palign='center'><font color='#FFFFFF'size='2'>") +
         TwoDigits(k) + QStringLiteral("#</font></td>");
  h += QStringLiteral("</tr>");
  return h;
}

QString HtmlRowTemplate(int channels) {
  QString t = QStringLiteral("<tr onmouseover=") + kQuote + QStringLiteral("this.bgColor='#D0F3FF';") + kQuote +
              QStringLiteral(" onmouseout=") + kQuote + QStringLiteral("this.bgColor='#FFFFFF';") + kQuote +
              QStringLiteral(">");
  t += QStringLiteral("<td height='23'><div align='center'><font size='2'>[xuhao]") + QStringLiteral("</font></div>") +
       QStringLiteral("</td>");
  t += QStringLiteral("<td height='23'><div align='center'><font size='2'>[yyyy-mm-dd]") +
       QStringLiteral("[hh:nn:ss]</a>") + QStringLiteral("</font>") + QStringLiteral("</div></td>");
  t += QStringLiteral("<td height='23'><div align='center'> <font size='2'>[sn000000]") + QStringLiteral("</font>") +
       QStringLiteral("</div></td>");
  // The channel cells are left open here; the next td tag ends the one before it, and the tags
  // after the loop close the last. With 0 channels those tags follow the serial cell, which is
  // already closed.
  for (int k = 1; k <= channels; ++k)
    t += QStringLiteral("<td align='center'><div align='center'><font size='2'>[ad") + TwoDigits(k) +
         QStringLiteral("]");
  t += QStringLiteral("</font></div></td>  </tr></div>");
  return t;
}

QString HtmlCellValue(const QString& cellText) {
  DecimalText v;
  // Text that is not a decimal as a whole goes into the cell unchanged.
  if (!ReadsWhollyAsDecimal(cellText, &v)) return cellText;
  return FormatDecimal(v, 3, 2);
}

QString HtmlRow(const QString& rowTemplate, qint64 rowNumber, const QString& myId, double serial,
                const ReportCells& cells, int channels) {
  QHash<QString, QString> values;
  values.insert(QStringLiteral("[xuhao]"), u' ' + QString::number(rowNumber));
  values.insert(QStringLiteral("[yyyy-mm-dd]"), ReportDateText(myId).toHtmlEscaped());
  values.insert(QStringLiteral("[hh:nn:ss]"), ReportClockText(myId).toHtmlEscaped());
  values.insert(QStringLiteral("[sn000000]"), SerialPlainDigits(serial));
  // The second bound keeps the index into cells within kMaxChannels whatever channel count is
  // passed.
  for (int k = 1; k <= channels && k <= kMaxChannels; ++k)
    values.insert(QStringLiteral("[ad") + TwoDigits(k) + u']', HtmlCellValue(cells[k].text));
  return FillTokens(rowTemplate, values);
}

QString HtmlViewMarkup(const QString& body) {
  // These replacements match the exact text produced by HtmlRowTemplate, HtmlTableHead and the
  // font wrapper in BuildHtmlPage, spaces included, so a change of markup there must be repeated
  // here.
  QString view = body;
  view.replace(QStringLiteral("<font size='2'><tr "), QStringLiteral("<tr "));
  view.replace(QStringLiteral("</tr></div></font>"), QStringLiteral("</tr>"));
  // A row without channel cells (an SMS dataset's) closes its serial cell twice; the second close
  // would end the table in the viewer and leave every further record outside it.
  view.replace(QStringLiteral("</div></td></font></div></td>  </tr>"), QStringLiteral("</div></td>  </tr>"));
  view.replace(QStringLiteral("<table id='table0'"), QStringLiteral("<table style='white-space: nowrap' id='table0'"));
  // The page line is the last thing added to a body, hence the search from the end. The table has
  // to close in front of it; a body without records has no page line and is closed at its end.
  const qsizetype pageLine = view.lastIndexOf(QStringLiteral("<p align='center'>第"));
  if (pageLine >= 0)
    view.insert(pageLine, QStringLiteral("</table></div>"));
  else
    view += QStringLiteral("</table></div>");
  return view;
}

QString HtmlPageLine(qint64 page, const QString& pageTotalText) {
  return QStringLiteral("<p align='center'>第") + QString::number(page) + QStringLiteral("页,共") + pageTotalText +
         QStringLiteral("页</p>");
}

qint64 WholeNumberOf(const QString& text) {
  constexpr double kLimit = 1e15;
  // The clamp keeps the cast within qint64. In the default rounding mode halves go to the even
  // number: 2.5 gives 2, 3.5 gives 4.
  return static_cast<qint64>(std::nearbyint(std::clamp(LeadingNumber(text), -kLimit, kLimit)));
}

qint64 HtmlPageTotal(qint64 total, qint64 rowsPerPage) {
  if (rowsPerPage <= 0) return 0;
  // The remainder adds the partly filled page: 45 records at 20 a page give 2 + 1 = 3.
  return total / rowsPerPage + (total % rowsPerPage != 0 ? 1 : 0);
}

void TablePaging::SetRowsPerPage(const QString& text) {
  // Recompute calls back into this setter when it lowers the value; the unchanged text ends that
  // recursion.
  if (text == rowsPerPage) return;
  rowsPerPage = text;
  Recompute();
}

void TablePaging::SetRecordTotal(qint64 total) {
  const QString text = QString::number(total);
  if (text == recordTotal) return;
  recordTotal = text;
  Recompute();
}

void TablePaging::Recompute() {
  const qint64 total = WholeNumberOf(recordTotal);
  double rows = LeadingNumber(rowsPerPage);
  if (rows == 0) return;
  if (rows > kMaxRowsPerPage) {
    SetRowsPerPage(QString::number(kMaxRowsPerPage));
    rows = kMaxRowsPerPage;
  }
  // With 30 records and 50 rows asked for, the setter stores "30" and runs a complete nested
  // Recompute; this outer call then continues with 30 and arrives at the same single page.
  if (rows > static_cast<double>(total)) {
    SetRowsPerPage(QString::number(total));
    rows = static_cast<double>(total);
  }
  const qint64 r = static_cast<qint64>(std::nearbyint(rows));
  // A value such as 0.4 passes the zero test above but rounds to 0. Returning here leaves the
  // earlier page list and page in place.
  if (r <= 0) return;
  const qint64 pageCount = HtmlPageTotal(total, r);
  pageTotal = QString::number(pageCount);
  pages.clear();
  for (qint64 p = 1; p <= pageCount; ++p) pages << QString::number(p);
  page = QStringLiteral("1");
}

HtmlPage BuildHtmlPage(const ReportDataset& dataset, qint64 page, qint64 rowsPerPage,
                       const std::function<QString(qint64 total)>& onTotal) {
  HtmlPage out;
  out.body = HtmlTableHead(dataset.channels);
  const QString rowTemplate = HtmlRowTemplate(dataset.channels);
  out.page = page;

  ReportReader reader;
  RowStep step = reader.Open(dataset.path);
  if (step != RowStep::Row) {
    if (step == RowStep::Failed) out.failure = ReportFailureText(dataset, reader);
    return out;
  }
  out.hasData = true;
  out.total = reader.Count();
  const QString pageTotalText = onTotal ? onTotal(out.total) : QString::number(HtmlPageTotal(out.total, rowsPerPage));

  // At least 1, since the page total is 0 when rowsPerPage is not positive and std::clamp needs
  // its upper bound no lower than its lower one.
  const qint64 lastPage = std::max<qint64>(1, HtmlPageTotal(out.total, rowsPerPage));
  out.page = std::clamp<qint64>(page, 1, lastPage);
  if (rowsPerPage > 0) {
    // With 45 records at 20 a page, a request for page 9 is clamped to 3, start is 40 and the rows
    // are numbered 41 to 45.
    const qint64 start = (out.page - 1) * rowsPerPage;
    step = reader.MoveTo(start);
    ReportCells cells;
    qint64 rowNumber = start;
    // Next also runs after the last row of the page, so a failed read of the record behind it
    // discards the page too.
    for (qint64 i = 0; i < rowsPerPage && step == RowStep::Row; ++i, step = reader.Next()) {
      const QString myId = reader.MyId();
      const qint64 position = reader.Position();
      // The dates are set only when the page holds the dataset's first or last record; a middle
      // page sets neither.
      if (position == 0) out.startDate = ReportDateText(myId);
      if (position == out.total - 1) out.endDate = ReportDateText(myId);
      ReadReportCells(reader, dataset.channels, kReportFaultText, &cells);
      ++rowNumber;
      out.body +=
          QStringLiteral("<font size='2'>") +
          HtmlRow(rowTemplate, rowNumber, myId, ReportSerialValue(reader.SerialText()), cells, dataset.channels) +
          QStringLiteral("</font>");
    }
  }
  reader.Close();
  if (step == RowStep::Failed) {
    out.failure = ReportFailureText(dataset, reader);
    // A page that stopped part-way is not shown as the page.
    out.hasData = false;
    out.body = HtmlTableHead(dataset.channels);
    return out;
  }
  out.body += HtmlPageLine(out.page, pageTotalText);
  return out;
}

// The name carries no time, so a device gets the same proposal on each save.
QString ProposedHtmPath(const QString& deviceName) {
  return ReportFolder() + QStringLiteral("报表_") + deviceName + QStringLiteral(".htm");
}

QByteArray HtmlReportFileBytes(const QString& body) { return GbkWithCrLf(body + u'\n'); }

QString SaveHtmlReport(const QString& deviceName, const QString& body) {
  return SaveAndOpenReport(QStringLiteral("输出数据到网页格式文件："), QStringLiteral("*.htm (*.htm)"),
                           ProposedHtmPath(deviceName), QStringLiteral(".htm"), HtmlReportFileBytes(body));
}

}  // namespace qz
