#include "reports/CurveSurface.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qz {
namespace {

// The picture's font: 12 pixels (9 points at 96 dpi), as the original sheet was laid out for.
// A text cell is 14 pixels high with the baseline 11 pixels below its top, which holds the CJK
// glyphs and the Latin descenders; the font's own line height (17 pixels) would push the upper
// date labels off the top of the sheet.
constexpr int kFontPixels = 12;
constexpr int kTextCellPixels = kFontPixels + 2;
constexpr int kTextBaselinePixels = kFontPixels - 1;
const char* const kFontFamily = "Noto Sans CJK SC";

// 96 dpi, so the picture file records the scale it was drawn at.
constexpr int kDotsPerMeter = 3780;

// Coordinates beyond this (in twips) are far outside any picture; they are clamped before
// converting to pixels so nothing overflows.
constexpr double kFarTwips = 1e12;

}  // namespace

PictureSurface::PictureSurface(int widthTwips, int heightTwips)
    : widthTw_(std::max(widthTwips, 0)), heightTw_(std::max(heightTwips, 0)) {
  font_ = QFont(QString::fromLatin1(kFontFamily));
  font_.setPixelSize(kFontPixels);
  font_.setStyleStrategy(QFont::NoAntialias);
  font_.setHintingPreference(QFont::PreferFullHinting);
  textAscentPx_ = kTextBaselinePixels;
  textCellPx_ = kTextCellPixels;
  SetWidth(widthTw_);
  Clear();
}

PictureSurface::~PictureSurface() { EndText(); }

long long PictureSurface::ToPixel(double twips) {
  const double t = std::clamp(twips, -kFarTwips, kFarTwips);
  return static_cast<long long>(std::floor(t / kPictureTwipsPerPixel + 0.5));
}

void PictureSurface::EndText() {
  if (textPainter_) {
    textPainter_->end();
    textPainter_.reset();
  }
}

void PictureSurface::Clear() {
  EndText();
  image_.fill(Qt::white);
  blank_ = true;
}

void PictureSurface::SetWidth(int twips) {
  EndText();
  widthTw_ = std::max(twips, 0);
  const int w = static_cast<int>(std::max<long long>(ToPixel(widthTw_), 1));
  const int h = static_cast<int>(std::max<long long>(ToPixel(heightTw_), 1));
  if (!image_.isNull() && image_.width() == w && image_.height() == h) return;
  QImage next(w, h, QImage::Format_RGB32);
  next.setDotsPerMeterX(kDotsPerMeter);
  next.setDotsPerMeterY(kDotsPerMeter);
  next.fill(Qt::white);
  if (!blank_ && !image_.isNull()) {
    // A narrower or wider picture keeps what it had at the left; the rest is white.
    const int keep = std::min(w, image_.width());
    const int rows = std::min(h, image_.height());
    for (int y = 0; y < rows; ++y)
      std::memcpy(next.scanLine(y), image_.constScanLine(y), static_cast<size_t>(keep) * 4);
  }
  image_ = std::move(next);
}

const QImage& PictureSurface::Image() {
  EndText();
  return image_;
}

void PictureSurface::Plot(long long x, long long y, QRgb c) {
  const long long lo = -(penWidth_ - 1) / 2;
  for (long long dy = 0; dy < penWidth_; ++dy) {
    const long long py = y + lo + dy;
    if (py < 0 || py >= image_.height()) continue;
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(py)));
    for (long long dx = 0; dx < penWidth_; ++dx) {
      const long long px = x + lo + dx;
      if (px >= 0 && px < image_.width()) row[px] = c;
    }
  }
}

void PictureSurface::Span(long long x1, long long x2, long long y, QRgb c) {
  if (y < 0 || y >= image_.height()) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max<long long>(x1, 0);
  x2 = std::min<long long>(x2, image_.width() - 1);
  auto* row = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)));
  for (long long x = x1; x <= x2; ++x) row[x] = c;
}

void PictureSurface::Line(double x1, double y1, double x2, double y2, const QColor& c) {
  EndText();
  const QRgb rgb = c.rgb();
  long long ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
  const long long margin = penWidth_;
  const long long minX = -margin, maxX = image_.width() + margin;
  const long long minY = -margin, maxY = image_.height() + margin;
  if (std::max(ax, bx) < minX || std::min(ax, bx) > maxX || std::max(ay, by) < minY || std::min(ay, by) > maxY)
    return;
  blank_ = false;
  if (ay == by && penWidth_ == 1) {
    Span(ax, bx, ay, rgb);
    return;
  }
  if (ax == bx) {
    if (ay > by) std::swap(ay, by);
    ay = std::max(ay, minY);
    by = std::min(by, maxY);
    for (long long y = ay; y <= by; ++y) Plot(ax, y, rgb);
    return;
  }
  // Clip a slanted line to the picture (plus the pen's margin) so a far end costs nothing.
  double t0 = 0, t1 = 1;
  const double dx = static_cast<double>(bx - ax), dy = static_cast<double>(by - ay);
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
    const long long cx1 = ax + std::llround(t0 * dx), cy1 = ay + std::llround(t0 * dy);
    const long long cx2 = ax + std::llround(t1 * dx), cy2 = ay + std::llround(t1 * dy);
    ax = cx1, ay = cy1, bx = cx2, by = cy2;
  }
  // Bresenham, both ends included.
  long long x = ax, y = ay;
  const long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  const long long ex = std::llabs(bx - ax), ey = -std::llabs(by - ay);
  long long err = ex + ey;
  for (;;) {
    Plot(x, y, rgb);
    if (x == bx && y == by) break;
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

void PictureSurface::FillBox(double x1, double y1, double x2, double y2, const QColor& c) {
  EndText();
  long long ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
  if (ay > by) std::swap(ay, by);
  ay = std::max<long long>(ay, 0);
  by = std::min<long long>(by, image_.height() - 1);
  for (long long y = ay; y <= by; ++y) Span(ax, bx, y, c.rgb());
  blank_ = false;
}

void PictureSurface::Box(double x1, double y1, double x2, double y2, const QColor& c) {
  Line(x1, y1, x2, y1, c);
  Line(x2, y1, x2, y2, c);
  Line(x2, y2, x1, y2, c);
  Line(x1, y2, x1, y1, c);
}

void PictureSurface::Text(double x, double y, const QString& text) {
  const long long px = ToPixel(x), py = ToPixel(y);
  // Texts wholly outside the picture are not rendered.
  if (px > image_.width() || py > image_.height() || py < -textCellPx_ ||
      px + TextWidth(text) / kPictureTwipsPerPixel < 0)
    return;
  if (!textPainter_) {
    textPainter_ = std::make_unique<QPainter>(&image_);
    textPainter_->setRenderHint(QPainter::Antialiasing, false);
    textPainter_->setRenderHint(QPainter::TextAntialiasing, false);
    textPainter_->setFont(font_);
  }
  textPainter_->setPen(textColor_);
  textPainter_->drawText(QPoint(static_cast<int>(px), static_cast<int>(py) + textAscentPx_), text);
  blank_ = false;
}

int PictureSurface::TextWidth(const QString& text) const {
  return QFontMetrics(font_).horizontalAdvance(text) * kPictureTwipsPerPixel;
}

int PictureSurface::TextHeight(const QString&) const { return textCellPx_ * kPictureTwipsPerPixel; }

void RecordingSurface::SetWidth(int twips) {
  width_ = twips;
  ops.push_back({Op::SetWidth, 0, 0, 0, 0, {}, {}, twips});
}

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
