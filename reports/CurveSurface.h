#pragma once
// The surface the temperature curves are drawn on, in twips (x to the right, y downwards).
//
// Two kinds: PictureSurface, the persistent picture of the curve window (a QImage at a fixed
// 15 twips per pixel, drawn without anti-aliasing so a saved picture is the same everywhere), and
// RecordingSurface, which keeps every call with its exact coordinates and texts and measures text
// with fixed metrics.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace qz {

class CurveSurface {
 public:
  virtual ~CurveSurface() = default;

  // A picture box is cleared and given its width by the drawing; other surfaces are not.
  virtual bool IsPictureBox() const = 0;
  virtual void Clear() = 0;
  virtual int Width() const = 0;  // twips
  virtual void SetWidth(int twips) = 0;

  // Straight line, both ends included, in the current pen width.
  virtual void Line(double x1, double y1, double x2, double y2, const QColor& c) = 0;
  virtual void FillBox(double x1, double y1, double x2, double y2, const QColor& c) = 0;
  // Rectangle outline in the current pen width.
  virtual void Box(double x1, double y1, double x2, double y2, const QColor& c) = 0;

  virtual void SetTextColor(const QColor& c) = 0;
  // Draws `text` with its top-left corner at (x, y) in the text colour.
  virtual void Text(double x, double y, const QString& text) = 0;
  virtual int TextWidth(const QString& text) const = 0;   // twips
  virtual int TextHeight(const QString& text) const = 0;  // twips

  // Line width in pixels.
  virtual void SetPenWidth(int pixels) = 0;
};

// Twips per pixel of the picture.
inline constexpr int kPictureTwipsPerPixel = 15;

// The persistent picture: white, drawn at 15 twips per pixel, no anti-aliasing. Pixels are 8-bit
// indexes into a colour table holding every colour drawn (the sheet uses a few dozen), so the
// widest picture (57880 x 409 pixels) takes 24 MB.
class PictureSurface : public CurveSurface {
 public:
  explicit PictureSurface(int widthTwips, int heightTwips);
  ~PictureSurface() override = default;

  bool IsPictureBox() const override { return true; }
  void Clear() override;
  int Width() const override { return widthTw_; }
  void SetWidth(int twips) override;
  int Height() const { return heightTw_; }

  void Line(double x1, double y1, double x2, double y2, const QColor& c) override;
  void FillBox(double x1, double y1, double x2, double y2, const QColor& c) override;
  void Box(double x1, double y1, double x2, double y2, const QColor& c) override;
  void SetTextColor(const QColor& c) override { textColor_ = c; }
  void Text(double x, double y, const QString& text) override;
  int TextWidth(const QString& text) const override;
  int TextHeight(const QString& text) const override;
  void SetPenWidth(int pixels) override { penWidth_ = pixels < 1 ? 1 : pixels; }

  // The picture as it stands (8-bit indexed pixels with their colour table).
  const QImage& Image();

  // Pixel column or row of a twips coordinate (the nearest; far coordinates are clamped so
  // nothing overflows).
  static long long ToPixel(double twips) {
    constexpr double kFarTwips = 1e12;
    const double q = std::clamp(twips, -kFarTwips, kFarTwips) / kPictureTwipsPerPixel + 0.5;
    // floor(q) without a library call: this runs for every end of every line.
    const auto i = static_cast<long long>(q);
    return q < static_cast<double>(i) ? i - 1 : i;
  }

 private:
  // Makes the picture ready for direct writes: pending clear done, pixels owned.
  void Own();
  uchar IndexOf(const QColor& c);
  void Plot(long long x, long long y, uchar c);
  void Span(long long x1, long long x2, long long y, uchar c);
  // The pixels a text sets, rendered once in the picture's font (offsets from its top-left
  // corner less the padding).
  struct TextPixels {
    int width = 0;  // advance, pixels
    std::vector<std::pair<qint16, qint16>> points;
  };
  const TextPixels& TextMask(const QString& text);

  int widthTw_;
  int heightTw_;
  QImage image_;
  QList<QRgb> colors_;
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  int w_ = 0, h_ = 0;
  bool blank_ = true;
  bool pendingClear_ = false;
  QFont font_;
  QColor textColor_ = Qt::black;
  int penWidth_ = 1;
  QHash<QString, TextPixels> masks_;
  QRgb lastRgb_ = 0;
  int lastIndex_ = -1;
};

// Keeps every call for inspection. Text metrics are fixed: every character is kCharWidth twips
// wide and every text kTextHeight twips high.
class RecordingSurface : public CurveSurface {
 public:
  static constexpr int kCharWidth = 100;
  static constexpr int kTextHeight = 200;

  struct Op {
    enum Kind { Clear, SetWidth, Line, FillBox, Box, Text, PenWidth } kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QColor color;
    QString text;
    int value = 0;  // width for SetWidth, pixels for PenWidth, pen width in force for lines
  };

  explicit RecordingSurface(bool pictureBox = true) : pictureBox_(pictureBox) {}

  bool IsPictureBox() const override { return pictureBox_; }
  void Clear() override { ops.push_back({Op::Clear, 0, 0, 0, 0, {}, {}, 0}); }
  int Width() const override { return width_; }
  void SetWidth(int twips) override;
  void Line(double x1, double y1, double x2, double y2, const QColor& c) override;
  void FillBox(double x1, double y1, double x2, double y2, const QColor& c) override;
  void Box(double x1, double y1, double x2, double y2, const QColor& c) override;
  void SetTextColor(const QColor& c) override { textColor_ = c; }
  void Text(double x, double y, const QString& text) override;
  int TextWidth(const QString& text) const override { return kCharWidth * static_cast<int>(text.size()); }
  int TextHeight(const QString&) const override { return kTextHeight; }
  void SetPenWidth(int pixels) override;

  std::vector<Op> ops;

  // The calls of one kind, in order.
  std::vector<Op> Of(Op::Kind k) const;
  // The text calls whose text equals `text`.
  std::vector<Op> Texts(const QString& text) const;

 private:
  bool pictureBox_;
  int width_ = 0;
  int penWidth_ = 1;
  QColor textColor_ = Qt::black;
};

}  // namespace qz
