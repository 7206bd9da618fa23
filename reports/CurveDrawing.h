#pragma once
// The temperature-curve sheet of a dataset: a time axis in half-hour slots, a temperature axis
// from -20 to 100 degrees, one polyline per sensor, a legend and a two-line header.
//
// DrawCurvePic draws the sheet a CurveRequest asks for, for the dataset its CurveSource names
// (read-only, from the data folder), and ends by calling DrawCurveData, which files every record
// into its half-hour slot and draws the curves. Everything is placed in twips on a CurveSurface.
// The status texts go to the caller's status box through the request's `status`; what the caller
// reads back (the picture's width, the values as the drawing took them) comes in a CurveSheet.
#include "reports/CurveSurface.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace qz {

// Replaces the whole text of the curve window's status box.
using CurveStatus = std::function<void(const QString&)>;

// What a sheet is drawn from: the dataset's file name in the data folder, and one character per
// sensor check box, "1" ticked and "0" not (a sensor without a character is drawn).
struct CurveSource {
  QString fileName;
  QString sensorFlags;
};

inline const QString kCurveNoDataText = QStringLiteral("该站点在设定的时间段内尚无数据！");
inline const QString kCurveHasDataText = QStringLiteral("该站点在设定的时间段内有数据存在！");

// The sheet's fixed geometry (twips).
inline constexpr int kCurveUnitTwips = 200;    // unit of the left margin
inline constexpr int kCurveZeroOffset = 5050;  // y of 0 degrees below the top
inline constexpr int kCurveTwipsPerDegree = 40;
inline constexpr int kCurveSlotMinutes = 30;
inline constexpr int kCurveSlotsPerDay = 48;
inline constexpr int kCurveMaxSensors = 32;
inline constexpr int kCurvePictureHeight = 6135;  // the curve window's picture, twips

// What a sheet is drawn for: the dataset, the device named in the header, the sheet's place on
// the surface, its span and scale, and where the status texts go.
struct CurveRequest {
  CurveSource source{};
  QString devNo{};
  qint32 leftUnits = 0;    // left margin, in units of kCurveUnitTwips
  qint32 topY = 0;         // twips
  qint16 days = 0;         // below 2: 2
  qint16 hourW = 0;        // twips per hour; 0 or less: 200
  QDateTime startDate{};   // the sheet starts at the first record after it; invalid: one month before now
  quint8 chCount = 0;      // sensors; above 32: 32, and 0 becomes 8 when the legend is drawn
  bool withLegend = true;  // the legend and the header
  CurveStatus status{};
};

// A drawn sheet as its caller reads it back: the width given to a picture box (twips; 0 for any
// other surface), the request's values as the drawing took them, and whether the dataset could not
// be read (told through the request's `status`; nothing is drawn then, so the picture is no sheet
// of the dataset).
struct CurveSheet {
  qint32 width = 0;
  qint16 days = 0;
  qint16 hourW = 0;
  QDateTime startDate{};
  quint8 chCount = 0;
  bool unreadable = false;
};

// Draws the sheet the request asks for on `pic`.
CurveSheet DrawCurvePic(const CurveRequest& request, CurveSurface& pic);

// Files every record of the dataset (no date filter) into the half-hour slots after t0 and draws
// one curve per sensor from slot 1 up to the newest record's slot, with a red line at the latter.
// False when the dataset could not be read (told through `status`; the picture is cleared).
[[nodiscard]] bool DrawCurveData(const CurveSource& source, const QDateTime& t0, qint16 days, CurveSurface& pic,
                                 qint64 x0, qint64 y0, qint64 slotWidth, int twipsPerDegree, quint8 chCount,
                                 const CurveStatus& status = {});

// The time of a record: characters 1 to 12 of MyId as yyyymmddhhnn, seconds 00; nothing when they
// are not a valid date and time.
[[nodiscard]] std::optional<QDateTime> CurveRecordTime(const QString& myId);

// The whole number nearest to v, halves to the even neighbour.
double RoundHalfEven(double v);

// The colour of sensor k's curve and of the legend sample that names it: sixteen colours, none
// of them the sheet's background, frame, grid, hour-line or red-mark colour. Sensor k + 16 shares
// the colour of sensor k, as the 32-sensor legend pairs them.
QColor CurveSensorColor(int k, int chCount);

// Where the legend's rows go (twips). Panels exist for 8, 15 and 32 sensors (16 rows naming
// pairs); other counts get the title alone. Rows are spaced by their text height plus a gap,
// closer when the picture is too short for that but never so close that two rows overlap, and
// the panel is at least as high as designed and holds every row.
struct CurveLegendLayout {
  int rows = 0;
  int panelTop = 0;
  int panelHeight = 0;  // 0: no panel
  int rowPitch = 0;
  int RowTop(int n) const;  // top of row n's text, n = 1 .. rows
};
CurveLegendLayout LegendLayout(int chCount, int textHeight);

// A number as the sheet prints it: a blank (or the minus sign) before the digits, a blank after.
QString CurveNumberText(qint64 n);

}  // namespace qz
