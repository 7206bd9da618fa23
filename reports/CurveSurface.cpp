/*
 * Carries out the sheet's drawing calls in two ways: PictureSurface paints them into an 8-bit
 * indexed image, RecordingSurface appends them to a list that can be searched. Painting converts
 * twips to pixels and writes colour indexes straight into the image memory. Line, FillBox and Text
 * therefore start with Own, which carries out a postponed clear and fetches the pixel pointer, and
 * only then ask IndexOf for a colour. Clear, a resize and Image drop that pointer. The blank and
 * pending-clear flags tell SetWidth whether old pixels are worth copying.
 */
#include "reports/CurveSurface.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qz {
namespace {

// The picture's font: 12 pixels (9 points at 96 dpi), the size the sheet is laid out for.
// A text cell is 14 pixels high with the baseline 11 pixels below its top, which holds the CJK
// glyphs and the Latin descenders; the font's own line height (17 pixels) would push the upper
// date labels off the top of the sheet.
constexpr int kFontPixels = 12;
constexpr int kTextCellPixels = kFontPixels + 2;
constexpr int kTextBaselinePixels = kFontPixels - 1;
const char* const kFontFamily = "Noto Sans CJK SC";

// 96 dpi, so the picture file records the scale it was drawn at.
constexpr int kDotsPerMeter = 3780;

// The widest picture kept (pixels): 180 days at 200 twips per hour need 57880.
constexpr int kMaxPicturePixels = 1 << 17;

// Blank pixels around a rendered text, for glyphs that overhang.
constexpr int kMaskPad = 3;

// The pixels of a line from (ax, ay) to (bx, by), both ends included.
template <typename PlotFn>
void Bresenham(long long ax, long long ay, long long bx, long long by, PlotFn plot) {
  long long x = ax, y = ay;
  const long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  const long long ex = std::llabs(bx - ax), ey = -std::llabs(by - ay);
  long long err = ex + ey;
  for (;;) {
    plot(x, y);
    if (x == bx && y == by) break;
    // The doubled error is taken once before both tests, so one pass can step in x and y together.
    // From (0,0) to (4,2) the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    const long long e2 = 2 * err;
    if (e2 >= ey) {
      err += ey;
      x += sx;
    }
    if (e2 <= ex) {
      err += ex;
      y += sy;
    }
  }
}

}  // namespace

PictureSurface::PictureSurface(int widthTwips, int heightTwips)
    : widthTw_(std::max(widthTwips, 0)), heightTw_(std::max(heightTwips, 0)) {
  font_ = QFont(QString::fromLatin1(kFontFamily));
  font_.setPixelSize(kFontPixels);
  font_.setStyleStrategy(QFont::NoAntialias);
  font_.setHintingPreference(QFont::PreferFullHinting);
  // Index 0 is white throughout, so filling with 0 blanks the picture.
  colors_ = {qRgb(255, 255, 255)};
  PictureSurface::SetWidth(widthTw_);
}

// The next Own, or a SetWidth that changes the pixel size, settles the pending clear; a SetWidth
// to the same size returns early and leaves it to Own.
void PictureSurface::Clear() {
  // The fill is left to the next change of the picture: a drawing widens the picture at once,
  // and a new picture starts white anyway.
  pendingClear_ = true;
  blank_ = true;
  bits_ = nullptr;
}

void PictureSurface::SetWidth(int twips) {
  widthTw_ = std::clamp(twips, 0, kMaxPicturePixels * kPictureTwipsPerPixel);
  // At least one pixel each way, as a QImage of size 0 is null and could not be drawn on.
  const int w = static_cast<int>(std::max<long long>(ToPixel(widthTw_), 1));
  const int h = static_cast<int>(std::max<long long>(ToPixel(heightTw_), 1));
  if (!image_.isNull() && image_.width() == w && image_.height() == h) return;
  const bool keep = !blank_ && !pendingClear_ && !image_.isNull();
  // With nothing to keep, the table shrinks back to white; otherwise it stays, because the copied
  // bytes are indexes into it.
  if (!keep) colors_ = {qRgb(255, 255, 255)};
  QImage next(w, h, QImage::Format_Indexed8);
  // A failed allocation leaves a null picture; the drawing calls then find no pixel pointer and
  // return.
  if (!next.isNull()) {
    next.setColorTable(colors_);
    next.setDotsPerMeterX(kDotsPerMeter);
    next.setDotsPerMeterY(kDotsPerMeter);
    next.fill(0);
    if (keep) {
      // A narrower or wider picture keeps what it had at the left; the rest is white.
      const int cols = std::min(w, image_.width());
      const int rows = std::min(h, image_.height());
      for (int y = 0; y < rows; ++y) std::memcpy(next.scanLine(y), image_.constScanLine(y), static_cast<size_t>(cols));
    }
  }
  image_ = std::move(next);
  pendingClear_ = false;
  bits_ = nullptr;
}

const QImage& PictureSurface::Image() {
  Own();
  // The caller may keep a copy; the next change must not write into it.
  bits_ = nullptr;
  return image_;
}

// Must run before pixels are written or IndexOf is called: it may reset the colour table, and it
// sets the bounds that clipping uses.
void PictureSurface::Own() {
  if (pendingClear_) {
    colors_ = {qRgb(255, 255, 255)};
    image_.setColorTable(colors_);
    image_.fill(0);
    pendingClear_ = false;
  }
  if (!bits_ && !image_.isNull()) {
    // bits() detaches from copies held elsewhere, so later writes stay private to this picture.
    // The pointer is kept to spare that step on each drawing call.
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
  }
  w_ = image_.width();
  h_ = image_.height();
}

uchar PictureSurface::IndexOf(const QColor& c) {
  const QRgb rgb = c.rgb();
  // The remembered index is checked against the table again, as a clear may have shortened or
  // refilled the table since.
  if (lastIndex_ >= 0 && rgb == lastRgb_ && lastIndex_ < colors_.size() && colors_[lastIndex_] == rgb)
    return static_cast<uchar>(lastIndex_);
  lastRgb_ = rgb;
  lastIndex_ = -1;
  for (qsizetype i = 0; i < colors_.size(); ++i)
    if (colors_[i] == rgb) return static_cast<uchar>(lastIndex_ = static_cast<int>(i));
  if (colors_.size() < 256) {
    colors_.append(rgb);
    image_.setColor(static_cast<int>(colors_.size() - 1), rgb);
    return static_cast<uchar>(lastIndex_ = static_cast<int>(colors_.size() - 1));
  }
  // A full table: the nearest colour it holds.
  qsizetype best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (qsizetype i = 0; i < colors_.size(); ++i) {
    const int dr = qRed(colors_[i]) - qRed(rgb), dg = qGreen(colors_[i]) - qGreen(rgb),
              db = qBlue(colors_[i]) - qBlue(rgb);
    const int d = dr * dr + dg * dg + db * db;
    // Squared RGB distance; on a tie the lower index wins. lastIndex_ stays -1 here, so this
    // colour is searched for again next time.
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return static_cast<uchar>(best);
}

inline void PictureSurface::Plot(long long x, long long y, uchar c) {
  // Odd pens are centred, even ones reach one pixel further right and down: width 3 covers -1 to
  // 1, width 2 covers 0 to 1.
  const long long lo = -(penWidth_ - 1) / 2;
  for (long long py = y + lo; py < y + lo + penWidth_; ++py) {
    if (py < 0 || py >= h_) continue;
    uchar* row = bits_ + py * stride_;
    for (long long px = x + lo; px < x + lo + penWidth_; ++px)
      if (px >= 0 && px < w_) row[px] = c;
  }
}

// Fills one row from x1 to x2, both included and in either order; the part outside the picture is
// cut off before the memset.
void PictureSurface::Span(long long x1, long long x2, long long y, uchar c) {
  if (y < 0 || y >= h_) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max<long long>(x1, 0);
  x2 = std::min<long long>(x2, w_ - 1);
  if (x1 <= x2) std::memset(bits_ + y * stride_ + x1, c, static_cast<size_t>(x2 - x1 + 1));
}

void PictureSurface::Line(double x1, double y1, double x2, double y2, const QColor& color) {
  Own();
  if (!bits_) return;
  long long ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
  const long long margin = penWidth_;
  const long long minX = -margin, maxX = w_ + margin;
  const long long minY = -margin, maxY = h_ + margin;
  // Returns before IndexOf, so a line out of sight takes no table entry. The margin keeps lines
  // whose centre is outside but whose edge may show.
  if (std::max(ax, bx) < minX || std::min(ax, bx) > maxX || std::max(ay, by) < minY || std::min(ay, by) > maxY) return;
  const uchar c = IndexOf(color);
  blank_ = false;
  const long long lo = -(penWidth_ - 1) / 2, hi = lo + penWidth_ - 1;
  if (ay == by) {
    if (ax > bx) std::swap(ax, bx);
    // Extended by the pen at both ends, as stamping Plot along the line would give.
    for (long long y = ay + lo; y <= ay + hi; ++y) Span(ax + lo, bx + hi, y, c);
    return;
  }
  if (ax == bx) {
    if (ay > by) std::swap(ay, by);
    const long long x1 = std::max<long long>(ax + lo, 0), x2 = std::min<long long>(ax + hi, w_ - 1);
    const long long y1 = std::max<long long>(ay + lo, 0), y2 = std::min<long long>(by + hi, h_ - 1);
    for (long long y = y1; y <= y2; ++y)
      for (long long x = x1; x <= x2; ++x) bits_[y * stride_ + x] = c;
    return;
  }
  if (std::min(ax, bx) + lo >= 0 && std::max(ax, bx) + hi < w_ && std::min(ay, by) + lo >= 0 &&
      std::max(ay, by) + hi < h_) {
    // Wholly inside: no bounds checks.
    Bresenham(ax, ay, bx, by, [&](long long x, long long y) {
      uchar* at = bits_ + (y + lo) * stride_ + (x + lo);
      for (int py = 0; py < penWidth_; ++py, at += stride_)
        for (int px = 0; px < penWidth_; ++px) at[px] = c;
    });
    return;
  }
  // Clip a slanted line to the picture (plus the pen's margin) so a far end costs nothing.
  double t0 = 0, t1 = 1;
  const double dx = static_cast<double>(bx - ax), dy = static_cast<double>(by - ay);
  // Narrows the visible part t0 to t1 of the line at one border; p below 0 means the line enters
  // there, above 0 that it leaves. With a 1-pixel pen, x from -101 to 99 has p = -200 and q = -100
  // at the left border, so t0 becomes 0.5 and the line starts at x = -1.
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!clip(-dx, static_cast<double>(ax - minX)) || !clip(dx, static_cast<double>(maxX - ax)) ||
      !clip(-dy, static_cast<double>(ay - minY)) || !clip(dy, static_cast<double>(maxY - ay)))
    return;
  if (t0 > 0 || t1 < 1) {
    // Both ends are computed from the unchanged start before either is assigned.
    const long long cx1 = ax + std::llround(t0 * dx), cy1 = ay + std::llround(t0 * dy);
    const long long cx2 = ax + std::llround(t1 * dx), cy2 = ay + std::llround(t1 * dy);
    ax = cx1, ay = cy1, bx = cx2, by = cy2;
  }
  // Plot's bounds checks are still needed, since the clipped line may run in the margin.
  Bresenham(ax, ay, bx, by, [&](long long x, long long y) { Plot(x, y, c); });
}

void PictureSurface::FillBox(double x1, double y1, double x2, double y2, const QColor& color) {
  Own();
  if (!bits_) return;
  const uchar c = IndexOf(color);
  long long ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
  if (ay > by) std::swap(ay, by);
  // Clipped before the loop, so a box reaching far outside costs no extra rows.
  ay = std::max<long long>(ay, 0);
  by = std::min<long long>(by, h_ - 1);
  for (long long y = ay; y <= by; ++y) Span(ax, bx, y, c);
  blank_ = false;
}

void PictureSurface::Box(double x1, double y1, double x2, double y2, const QColor& c) {
  Line(x1, y1, x2, y1, c);
  Line(x2, y1, x2, y2, c);
  Line(x2, y2, x1, y2, c);
  Line(x1, y2, x1, y1, c);
}

// Renders a text once and keeps the offsets of its inked pixels from the cell's top left corner.
// Colour is no part of it, so one entry serves any text colour.
const PictureSurface::TextPixels& PictureSurface::TextMask(const QString& text) {
  auto it = masks_.constFind(text);
  if (it != masks_.constEnd()) return *it;
  // Room for glyphs that reach beyond their advance or below the cell.
  const int width = QFontMetrics(font_).horizontalAdvance(text) + 2 * kMaskPad;
  QImage mask(std::max(width, 1), kTextCellPixels + 2 * kMaskPad, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font_);
    p.setPen(Qt::black);
    p.drawText(QPoint(kMaskPad, kMaskPad + kTextBaselinePixels), text);
  }
  TextPixels pixels;
  pixels.width = width - 2 * kMaskPad;
  for (int y = 0; y < mask.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    // Pixels at least half opaque count as ink; the padding is subtracted, so offsets can be as
    // low as -3.
    for (int x = 0; x < mask.width(); ++x)
      if (qAlpha(line[x]) >= 128)
        pixels.points.emplace_back(static_cast<qint16>(x - kMaskPad), static_cast<qint16>(y - kMaskPad));
  }
  return *masks_.emplace(text, std::move(pixels));
}

void PictureSurface::Text(double x, double y, const QString& text) {
  Own();
  if (!bits_) return;
  const long long px = ToPixel(x), py = ToPixel(y);
  // Texts wholly outside the picture are not rendered.
  if (px - kMaskPad >= w_ || py - kMaskPad >= h_ || py + kTextCellPixels + kMaskPad <= 0) return;
  const TextPixels& mask = TextMask(text);
  if (px + mask.width + kMaskPad <= 0) return;
  const uchar c = IndexOf(textColor_);
  for (const auto& [dx, dy] : mask.points) {
    const long long tx = px + dx, ty = py + dy;
    if (tx >= 0 && tx < w_ && ty >= 0 && ty < h_) bits_[ty * stride_ + tx] = c;
  }
  blank_ = false;
}

int PictureSurface::TextWidth(const QString& text) const {
  return QFontMetrics(font_).horizontalAdvance(text) * kPictureTwipsPerPixel;
}

// The cell height whatever the text, 14 pixels or 210 twips, instead of the font's taller line
// height.
int PictureSurface::TextHeight(const QString&) const { return kTextCellPixels * kPictureTwipsPerPixel; }

void RecordingSurface::SetWidth(int twips) {
  width_ = twips;
  ops.push_back({Op::SetWidth, 0, 0, 0, 0, {}, {}, twips});
}

// The current pen width goes into the entry, so a later SetPenWidth does not change what was
// recorded.
void RecordingSurface::Line(double x1, double y1, double x2, double y2, const QColor& c) {
  ops.push_back({Op::Line, x1, y1, x2, y2, c, {}, penWidth_});
}

void RecordingSurface::FillBox(double x1, double y1, double x2, double y2, const QColor& c) {
  ops.push_back({Op::FillBox, x1, y1, x2, y2, c, {}, 0});
}

void RecordingSurface::Box(double x1, double y1, double x2, double y2, const QColor& c) {
  ops.push_back({Op::Box, x1, y1, x2, y2, c, {}, penWidth_});
}

void RecordingSurface::Text(double x, double y, const QString& text) {
  ops.push_back({Op::Text, x, y, 0, 0, textColor_, text, 0});
}

void RecordingSurface::SetPenWidth(int pixels) {
  penWidth_ = pixels;
  ops.push_back({Op::PenWidth, 0, 0, 0, 0, {}, {}, pixels});
}

// Copies in drawing order; empty when nothing of that kind was recorded.
std::vector<RecordingSurface::Op> RecordingSurface::Of(Op::Kind k) const {
  std::vector<Op> out;
  for (const Op& o : ops)
    if (o.kind == k) out.push_back(o);
  return out;
}

std::vector<RecordingSurface::Op> RecordingSurface::Texts(const QString& text) const {
  std::vector<Op> out;
  for (const Op& o : ops)
    if (o.kind == Op::Text && o.text == text) out.push_back(o);
  return out;
}

}  // namespace qz
