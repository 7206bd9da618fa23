#pragma once
// What the curve window does with its picture besides drawing it, kept apart from the widgets:
// the numbers typed into its lists, panning by scroll bar and by dragging, printing in strips and
// saving as a BMP file (the printing itself is reports/ui/CurvePrint.h). All sizes are twips of the picture (15 per
// pixel).
#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

namespace qz {

// The day count typed or chosen in the days list: the number at the start of the text, bounded
// to the list's range 2 to 180.
qint16 TypedDayCount(const QString& text);
// The twips per hour typed or chosen in the scale list: bounded to 1 to 200; 0 or less means 200.
qint16 TypedHourWidth(const QString& text);

// Where the picture stands after a drawing: at its left end, or right-aligned when it is
// narrower than the viewport.
int LeftAfterRedraw(int frameWidth, int pictureWidth);
// The scroll bar's step: the picture's width per day, halves to the even neighbour.
int ScrollStep(int pictureWidth, int dayCount);
// The picture's left for a scroll value, kept between the viewport's edges.
int LeftAfterScroll(int step, int value, int frameWidth, int pictureWidth);
// The picture's left after a drag of `dx`: never right of 0, never left of the viewport's right
// edge less the picture's width.
int LeftAfterDrag(int left, int dx, int frameLeft, int frameWidth, int pictureWidth);

// One page of a printout in strips: the part of the picture it shows and where it goes on the
// page (twips), and its caption.
struct CurvePrintPage {
  QRectF source;
  QRectF target;
  QString caption;  // "第 1 页"
};

inline constexpr int kCurvePrintMargin = 2000;  // left edge of the strip on the page

// The pages for a picture of the given size on a page of width `pageWidth` and height
// `pageHeight`; at half width every page takes twice the picture and squeezes it. Empty when the
// page is not wider than both margins.
std::vector<CurvePrintPage> PlanCurvePrint(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight,
                                           bool halfWidth);

// The picture as a 24-bit BMP file.
QByteArray CurveBmpBytes(const QImage& picture);
// Asks for a file name and saves the picture there as a BMP file, with the overwrite question
// and the success message.
void SaveCurveBmp(const QImage& picture);

}  // namespace qz
