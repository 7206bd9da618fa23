#pragma once
// Sizes and places of the windows are given in twips (1/1440 inch); colours in &H00BBGGRR form.
#include <QColor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qz {

// Logical dots per inch of the primary screen (96 when there is none).
inline double LogicalDpi() {
  if (auto* s = QGuiApplication::primaryScreen()) return s->logicalDotsPerInch();
  return 96.0;
}

// Twips to device-independent pixels: 15 twips per pixel at 96 dpi.
inline int Tw(int twips) { return static_cast<int>(std::lround(twips * LogicalDpi() / 1440.0)); }
inline int PxToTw(int px) { return static_cast<int>(std::lround(px * 1440.0 / LogicalDpi())); }

// &H00BBGGRR to a colour.
inline QColor VbColor(unsigned int bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace qz
