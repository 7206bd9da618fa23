#pragma once
// Printing the curve picture in strips, as PlanCurvePrint lays them out.
#include <QImage>

class QPrinter;

namespace qz {

// Prints the picture in strips on `printer` (already set up by the printer dialog) after asking
// how many pages it takes; every page is a print job of its own. Returns the number of pages
// printed (0 when the user declined, the page is too narrow or the printer failed).
int PrintCurveStrips(const QImage& picture, QPrinter& printer, bool halfWidth);

}  // namespace qz
