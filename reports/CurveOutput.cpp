/*
 * Turns what is typed, scrolled and dragged in the curve window into bounded numbers, and its
 * picture into print pages or a BMP file. The panning functions are plain arithmetic on twips:
 * ScrollStep gives the step that LeftAfterScroll multiplies by the scroll value. SaveCurveBmp asks
 * for a name, has CurveBmpBytes build the whole file in memory and only then writes it. No state
 * is kept between calls.
 */
#include "reports/CurveOutput.h"

#include "platform/AtomicFile.h"
#include "platform/LeadingNumber.h"
#include "platform/UiServices.h"
#include "reports/CurveDrawing.h"
#include "reports/CurveSurface.h"
#include "reports/ReportOutput.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

constexpr int kMinDays = 2, kMaxDays = 180;
constexpr int kMinHourWidth = 1, kMaxHourWidth = 200;

// The number at the start of a typed text, made whole (halves to the even neighbour).
double TypedNumber(const QString& text) { return RoundHalfEven(LeadingNumber(text)); }

}  // namespace

qint16 TypedDayCount(const QString& text) {
  return static_cast<qint16>(std::clamp(TypedNumber(text), double{kMinDays}, double{kMaxDays}));
}

qint16 TypedHourWidth(const QString& text) {
  const double v = TypedNumber(text);
  // Tested after rounding: 0.4 becomes 0 and so selects 200, not the minimum of 1.
  if (v <= 0) return kMaxHourWidth;
  return static_cast<qint16>(std::clamp(v, double{kMinHourWidth}, double{kMaxHourWidth}));
}

int LeftAfterRedraw(int frameWidth, int pictureWidth) {
  return pictureWidth >= frameWidth ? 0 : frameWidth - pictureWidth;
}

int ScrollStep(int pictureWidth, int dayCount) {
  // Guards the division below; 28800 twips over 3 days give a step of 9600.
  if (dayCount <= 0) return 0;
  return static_cast<int>(RoundHalfEven(static_cast<double>(pictureWidth) / dayCount));
}

// The lower limit is applied last, so a picture narrower than the frame ends right-aligned, as
// after a redraw. With step 9600, value 2, frame 12000 and picture 28800, -19200 is raised to
// -16800.
int LeftAfterScroll(int step, int value, int frameWidth, int pictureWidth) {
  qint64 left = -qint64{step} * value;
  if (left > 0) left = 0;
  const qint64 lowest = qint64{frameWidth} - pictureWidth;
  if (left < lowest) left = lowest;
  return static_cast<int>(left);
}

int LeftAfterDrag(int left, int dx, int frameLeft, int frameWidth, int pictureWidth) {
  const qint64 moved = qint64{left} + dx;
  if (moved > 0) return 0;
  const qint64 lowest = qint64{frameLeft} + frameWidth - pictureWidth;
  return static_cast<int>(std::max(moved, lowest));
}

std::vector<CurvePrintPage> PlanCurvePrint(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight,
                                           bool halfWidth) {
  std::vector<CurvePrintPage> pages;
  // The strip's width on the page: the page less a margin on each side.
  const qint64 onPage = qint64{pageWidth} - 2 * kCurvePrintMargin;
  if (onPage <= 0 || pictureWidth <= 0) return pages;
  const qint64 strip = halfWidth ? 2 * qint64{pageWidth} - 2 * kCurvePrintMargin : onPage;
  // Rounds up, so a partial strip gets a page of its own: a page width of 12000 leaves 8000 twips,
  // and a picture of 20000 then needs 3 pages.
  const qint64 count = pictureWidth / strip + (pictureWidth % strip > 0 ? 1 : 0);
  const double top = (static_cast<double>(pageHeight) - pictureHeight) / 2;
  for (qint64 i = 1; i <= count; ++i) {
    CurvePrintPage p;
    // The last source rectangle keeps the full strip width even past the picture's right edge, so
    // its scale matches the other pages.
    p.source = QRectF(static_cast<double>(strip * (i - 1)), 0, static_cast<double>(strip), pictureHeight);
    p.target = QRectF(kCurvePrintMargin, top, static_cast<double>(onPage), pictureHeight);
    p.caption = QStringLiteral("第 %1 页").arg(i);
    pages.push_back(p);
  }
  return pages;
}

QByteArray CurveBmpBytes(const QImage& picture) {
  const bool indexed = picture.format() == QImage::Format_Indexed8;
  const QImage img = indexed ? picture : picture.convertToFormat(QImage::Format_RGB32);
  QList<QRgb> table = img.colorTable();
  // Indexes beyond the picture's own table read as black instead of running off its end.
  table.resize(256, qRgb(0, 0, 0));
  const int w = img.width(), h = img.height();
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
  const qint64 rowBytes = (qint64{w} * 3 + 3) / 4 * 4;
  const qint64 dataBytes = rowBytes * h;
  constexpr int kHeaderBytes = 14 + 40;
  // The zero fill supplies the row padding and the header fields not set below.
  QByteArray out(static_cast<qsizetype>(kHeaderBytes + dataBytes), '\0');
  auto* p = reinterpret_cast<uchar*>(out.data());
  auto u16 = [&](int at, quint16 v) { qToLittleEndian(v, p + at); };
  auto u32 = [&](int at, quint32 v) { qToLittleEndian(v, p + at); };
  p[0] = 'B';
  p[1] = 'M';
  u32(2, static_cast<quint32>(kHeaderBytes + dataBytes));
  u32(10, kHeaderBytes);
  u32(14, 40);
  u32(18, static_cast<quint32>(w));
  u32(22, static_cast<quint32>(h));  // positive: rows from the bottom up
  u16(26, 1);
  u16(28, 24);
  u32(30, 0);  // no compression
  u32(34, static_cast<quint32>(dataBytes));
  u32(38, static_cast<quint32>(std::max(img.dotsPerMeterX(), 0)));
  u32(42, static_cast<quint32>(std::max(img.dotsPerMeterY(), 0)));
  for (int y = 0; y < h; ++y) {
    const uchar* line = img.constScanLine(h - 1 - y);
    uchar* dst = p + kHeaderBytes + rowBytes * y;
    for (int x = 0; x < w; ++x) {
      const QRgb c = indexed ? table[line[x]] : reinterpret_cast<const QRgb*>(line)[x];
      dst[3 * x] = static_cast<uchar>(qBlue(c));
      dst[3 * x + 1] = static_cast<uchar>(qGreen(c));
      dst[3 * x + 2] = static_cast<uchar>(qRed(c));
    }
  }
  return out;
}

void SaveCurveBmp(const QImage& picture) {
  for (;;) {
    const QString name =
        Ui().SaveFileName(QStringLiteral("请输入图片文件名称："), QString(), QStringLiteral("图形文件(*.bmp)"));
    if (name.isEmpty()) return;
    // Refusing to overwrite asks for a name again; an empty name ends the loop.
    if (QFileInfo::exists(name) &&
        Ui().Message(QStringLiteral("是否覆盖原有文件？"), QStringLiteral("提示："), Buttons::YesNo) != Answer::Yes)
      continue;
    // Only a name ending in "bmp" is written; any other writes nothing and says nothing.
    if (name.right(3).compare(QStringLiteral("bmp"), Qt::CaseInsensitive) != 0) return;
    if (picture.isNull()) return;
    if (const FileWriteResult written = WriteFileAtomically(name, CurveBmpBytes(picture)); !written) {
      Ui().Message(NotWrittenText(name, written.Cause()), QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
      return;
    }
    Ui().Message(QStringLiteral("输出图片文件成功"));
    return;
  }
}

}  // namespace qz
