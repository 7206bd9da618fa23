/*
 * Prints the curve picture strip by strip after one question that names the number of pages.
 * PlanCurvePrint lays out the strips in twips; the loop turns each into picture pixels and device
 * units and prints it with its caption. A printer failure ends the loop, and the pages finished
 * before it still count.
 */
#include "reports/ui/CurvePrint.h"

#include "platform/UiServices.h"
#include "reports/CurveOutput.h"
#include "reports/CurveSurface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace qz {
namespace {
const char* const kPrintFontFamily = "Noto Sans CJK SC";
constexpr double kPrintFontPoints = 9;
}  // namespace

int PrintCurveStrips(const QImage& picture, QPrinter& printer, bool halfWidth) {
  if (picture.isNull()) return 0;
  // Full-page mode puts the origin at the paper's corner instead of the printable area's, matching
  // the full paper size measured below.
  printer.setFullPage(true);
  const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Point);
  // Points to twips: 595 points across give 11900.
  const int pageWidth = static_cast<int>(std::lround(paper.width() * 20));
  const int pageHeight = static_cast<int>(std::lround(paper.height() * 20));
  const int pictureWidth = picture.width() * kPictureTwipsPerPixel;
  const int pictureHeight = picture.height() * kPictureTwipsPerPixel;
  const auto pages = PlanCurvePrint(pictureWidth, pictureHeight, pageWidth, pageHeight, halfWidth);
  if (pages.empty()) return 0;  // a page narrower than the margins ends the print quietly
  if (Ui().Message(QStringLiteral("当前图形需%1页纸，纸张的大小和方向可通过打印机属性设置,打印吗？").arg(pages.size()),
                   QStringLiteral("提示："), Buttons::YesNo) != Answer::Yes)
    return 0;

  QFont font(QString::fromLatin1(kPrintFontFamily));
  font.setPointSizeF(kPrintFontPoints);
  int printed = 0;
  for (const CurvePrintPage& page : pages) {
    // Every page is a job of its own.
    QPainter painter;
    if (!painter.begin(&printer)) return printed;
    const double perTwip = printer.resolution() / 1440.0;
    auto dev = [perTwip](const QRectF& r) {
      return QRectF(r.x() * perTwip, r.y() * perTwip, r.width() * perTwip, r.height() * perTwip);
    };
    // The part of the strip that lies on the picture; a last strip may end beyond it.
    QRectF source = page.source;
    QRectF target = page.target;
    // Taken before the cut, so a shortened strip keeps its scale: 4500 of 6000 twips on the
    // picture fill three quarters of the target width.
    const double scale = target.width() / source.width();
    if (source.right() > pictureWidth) {
      source.setRight(pictureWidth);
      target.setWidth(source.width() * scale);
    }
    const QRect sourcePx(static_cast<int>(source.x() / kPictureTwipsPerPixel),
                         static_cast<int>(source.y() / kPictureTwipsPerPixel),
                         static_cast<int>(std::lround(source.width() / kPictureTwipsPerPixel)),
                         static_cast<int>(std::lround(source.height() / kPictureTwipsPerPixel)));
    // Only the strip is turned into full colour, never the whole picture.
    painter.drawImage(dev(target), picture.copy(sourcePx).convertToFormat(QImage::Format_RGB32));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF fm(font, &printer);
    // A sample caption is measured for every page, so captions start at the same place whatever
    // their number. drawText takes the baseline, hence the added ascent: the text's top lies 4000
    // twips down.
    const double captionWidth = fm.horizontalAdvance(QStringLiteral("第xx页")) / perTwip;
    painter.drawText(QPointF((pageWidth - captionWidth) / 2 * perTwip, 4000 * perTwip + fm.ascent()), page.caption);
    if (!painter.end()) return printed;
    ++printed;
  }
  return printed;
}

}  // namespace qz
