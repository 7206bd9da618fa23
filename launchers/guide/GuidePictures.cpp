/*
 * Draws the backdrop of the guide's window and the sheet under its entries, using nothing but the
 * painter and size passed in. Both functions save the painter's state and restore it, so pens,
 * brushes and hints do not leak to the caller.
 */
#include "launchers/guide/GuidePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qz::guide {

void PaintBackground(QPainter& p, QSize size) {
  const double w = size.width(), h = size.height();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(0x0B, 0x24, 0x45));
  sky.setColorAt(1.0, QColor(0x12, 0x5E, 0x78));
  p.fillRect(QRectF(0, 0, w, h), sky);

  // A faint chart grid, as on a temperature plot.
  p.setPen(QPen(QColor(255, 255, 255, 22), 1));
  // One step serves both directions, so the cells are square: a width of 648 gives 27 pixels.
  const double step = w / 24.0;
  for (int i = 1; i * step < w; ++i) p.drawLine(QPointF(i * step, 0), QPointF(i * step, h));
  for (int i = 1; i * step < h; ++i) p.drawLine(QPointF(0, i * step), QPointF(w, i * step));

  // Three curves rising and settling like the core of a fresh concrete pour.
  const QColor curveColours[] = {QColor(255, 128, 0, 150), QColor(192, 192, 255, 120), QColor(255, 255, 255, 90)};
  for (int c = 0; c < 3; ++c) {
    QPainterPath curve;
    const double base = h * (0.92 - 0.05 * c);
    const double peak = h * (0.38 + 0.06 * c);
    for (int i = 0; i <= 100; ++i) {
      const double t = i / 100.0;
      const double rise = 1.0 - std::exp(-7.0 * t);
      const double fall = std::exp(-1.6 * t);
      // y grows downwards, so subtracting lifts the curve. The factor after (base - peak) is 0 at
      // t = 0, tops out near 0.89 at t = 0.24 and ends near 0.32; `peak` itself is not reached.
      const QPointF pt(t * w, base - (base - peak) * rise * fall * 1.6);
      if (i == 0)
        curve.moveTo(pt);
      else
        curve.lineTo(pt);
    }
    p.setPen(QPen(curveColours[c], 2.0));
    p.drawPath(curve);
  }

  p.restore();
}

void PaintEntryPanel(QPainter& p, QSize size) {
  // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
  // widget.
  const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient paper(0, 0, 0, size.height());
  paper.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
  paper.setColorAt(1.0, QColor(0xDD, 0xE8, 0xF3));
  p.setBrush(paper);
  p.setPen(QPen(QColor(0x8A, 0xA8, 0xC8), 1));
  p.drawRoundedRect(r, 6, 6);
  p.restore();
}

}  // namespace qz::guide
