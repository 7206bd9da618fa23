#pragma once
// The guide's two pictures, drawn rather than shipped: the window's background and the panel
// behind the entries. Both scale to the size they are given.
#include <QSize>

class QPainter;

namespace qz::guide {

void PaintBackground(QPainter& p, QSize size);
void PaintEntryPanel(QPainter& p, QSize size);

}  // namespace qz::guide
