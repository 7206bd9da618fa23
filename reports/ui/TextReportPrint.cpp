/*
 * Splits the text report into pages and hands them one by one to a sink, either straight through
 * or after a question for each. PainterPageSink keeps its painter between calls: for a PDF it
 * stays open until Finish, otherwise it begins and ends with each page.
 */
#include "reports/ui/TextReportPrint.h"

#include "platform/UiServices.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace qz {
namespace {
const QString kPrintQuestion = QStringLiteral("按下“是”按钮将自动全部打印，按下“否”按钮将逐页提示打印");
}  // namespace

int PrintTextReport(const QString& areaText, const QString& shownCount, const QString& deviceName, TextPageSink& sink) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("输出数据到打印机："));
  if (!Ui().PrintDialog(printer, QStringLiteral("输出数据到打印机："))) return 0;
  // Set after the dialog, so it overrides the orientation chosen there.
  printer.setPageOrientation(QPageLayout::Landscape);

  const QVector<TextReportPage> pages = TextReportPages(areaText, shownCount, deviceName);
  // Rounds up: at 40 lines a page, 81 lines would give (81 + 39) / 40 = 3.
  const qsizetype pageTotal =
      (TextReportBodyLines(areaText).size() + kTextReportLinesPerPage - 1) / kTextReportLinesPerPage;
  const QString title = QStringLiteral("提示：共有%1页").arg(pageTotal);
  const bool askEachPage = Ui().Message(kPrintQuestion, title, Buttons::YesNo) == Answer::No;

  int printed = 0;
  for (const TextReportPage& page : pages) {
    // A No ends the whole run, not just this page.
    if (askEachPage && Ui().Message(QStringLiteral("将要打印第%1页，是否进行？").arg(page.number), title,
                                    Buttons::YesNo) == Answer::No)
      break;
    sink.Page(printer, page);
    ++printed;
  }
  if (printed > 0) sink.Finish(printer);
  return printed;
}

struct PainterPageSink::Job {
  QPainter painter;
  bool open = false;
};

// PrintTextReport's printer is destroyed before the sink passed to it, so Finish must already have
// ended the painter.
PainterPageSink::~PainterPageSink() { delete job_; }

void PainterPageSink::Page(QPrinter& printer, const TextReportPage& page) {
  const bool oneDocument = printer.outputFormat() == QPrinter::PdfFormat;
  if (!job_) job_ = new Job;
  if (job_->open && oneDocument) {
    printer.newPage();
  } else if (!job_->painter.begin(&printer)) {
    return;  // a printer that fails prints nothing; the next page tries again
  }
  job_->open = true;
  QPainter& p = job_->painter;
  // begin resets the painter's font, so it is set for each page.
  p.setFont(TextReportFont(kTextReportPrintPointSize));
  const QFontMetricsF fm(p.font(), &printer);
  const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
  // One row more for the footer.
  const int rows = static_cast<int>(page.lines.size()) + 1;
  // The page's lines fill the paper's height when the font's own spacing would not fit them.
  const double step = std::min(fm.lineSpacing(), area.height() / rows);
  // drawText takes a baseline, so the first line starts one ascent down.
  double y = fm.ascent();
  for (const QString& line : page.lines) {
    p.drawText(QPointF(0, y), line);
    y += step;
  }
  p.drawText(QPointF(area.width() / 2, y), page.footer);
  if (!oneDocument) {
    p.end();
    job_->open = false;
  }
}

void PainterPageSink::Finish(QPrinter&) {
  if (job_ && job_->open) job_->painter.end();
  if (job_) job_->open = false;
}

}  // namespace qz
