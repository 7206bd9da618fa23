#include "reports/CurveDrawing.h"

#include "device/DatasetFile.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/LeadingNumber.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qz {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrid(192, 192, 192);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kLegendTitle(0, 0, 192);

// The sensor colours: sixteen colours that stand out on the white sheet and that no line of the
// sheet itself uses (not its background, frame, grid, hour lines or red marks).
const std::array<QColor, 16> kSensorColors = {
    QColor(0, 0, 128),   QColor(0, 128, 0),   QColor(0, 128, 128), QColor(128, 0, 0),
    QColor(128, 0, 128), QColor(128, 128, 0), QColor(255, 128, 0), QColor(96, 96, 96),
    QColor(0, 112, 192), QColor(0, 176, 0),   QColor(0, 160, 160), QColor(192, 0, 96),
    QColor(255, 0, 255), QColor(176, 144, 0), QColor(112, 64, 16), QColor(128, 96, 255),
};

// Slot values that mean "no value in this slot".
constexpr qint16 kNoValue = 200;
bool IsNoValue(qint16 v) { return v >= 200 && v <= 202; }
// A value that rounds to this or more is drawn at 0 degrees.
constexpr double kTooHot = 131;

// Legend panel height by sensor count as the sheet is designed (0: no panel).
int LegendDesignHeight(int chCount) {
  switch (chCount) {
    case 8: return 2000;
    case 15: return 3400;
    case 32: return 3600;
    default: return 0;
  }
}

constexpr int kLegendTop = 2250;
constexpr int kLegendRowBase = 2450;  // row n's text top is this plus n row pitches
constexpr int kLegendDesignPitch = 200;
constexpr int kLegendRowGap = 40;  // between one row's text and the next, when there is room
constexpr int kLegendBottomMargin = 60;
constexpr int kLegendShadow = 100;

QString Two(int n) { return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

struct OpenedDataset {
  std::unique_ptr<Database> db;
  std::unique_ptr<RowSet> rows;
};

// Opens the dataset read-only and runs `sql`; reports a failure in the status box.
OpenedDataset QueryDataset(const CurveSource& source, const QString& sql, const QVariantList& params,
                           const CurveStatus& status) {
  OpenedDataset out;
  QString error;
  out.db = Database::Open(DataFolder() + source.fileName, Database::Mode::ReadOnly, &error);
  if (out.db) out.rows = out.db->Query(sql, params, &error);
  if (!out.rows) {
    out.db.reset();
    if (status) status(DatasetUnreadableText(source.fileName, error));
  }
  return out;
}

int ColumnIndex(const QStringList& columns, const QString& name) {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The leading number of a channel cell (the rule of val()). Plain decimal text, by far the most
// common cell, is read directly; anything else goes through the full rule.
double CellValue(const QString& text) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kExactDigits = 15;  // below 2^53: the quotient is rounded once, like the full rule
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  qsizetype i = 0;
  bool negative = false;
  if (i < n && (p[i] == QLatin1Char('-') || p[i] == QLatin1Char('+'))) negative = p[i++] == QLatin1Char('-');
  quint64 mantissa = 0;
  int digits = 0, fraction = 0;
  bool dot = false;
  for (; i < n; ++i) {
    const char16_t c = p[i].unicode();
    if (c >= u'0' && c <= u'9') {
      if (++digits > kExactDigits) return LeadingNumber(text);
      mantissa = mantissa * 10 + (c - u'0');
      if (dot) ++fraction;
    } else if (c == u'.' && !dot) {
      dot = true;
    } else {
      return LeadingNumber(text);
    }
  }
  if (digits == 0) return LeadingNumber(text);
  const double v = static_cast<double>(mantissa) / kPow10[fraction];
  return negative ? -v : v;
}

// Minutes of a wall-clock time counted from the start of the Julian calendar.
qint64 WallMinute(const QDate& d, int hour, int minute) { return d.toJulianDay() * 1440 + hour * 60 + minute; }

// The record time of MyId (characters 1 to 12 as yyyymmddhhnn) as a wall-clock minute; nothing
// when it is not a valid date and time.
[[nodiscard]] std::optional<qint64> RecordMinute(const QString& myId) {
  if (myId.size() < 12) return std::nullopt;
  const QChar* p = myId.constData();
  int parts[5];
  const int lengths[5] = {4, 2, 2, 2, 2};
  int at = 0;
  for (int i = 0; i < 5; ++i) {
    int v = 0;
    for (int k = 0; k < lengths[i]; ++k, ++at) {
      const char16_t c = p[at].unicode();
      if (c < u'0' || c > u'9') return std::nullopt;
      v = v * 10 + (c - u'0');
    }
    parts[i] = v;
  }
  if (!QDate::isValid(parts[0], parts[1], parts[2]) || parts[3] > 23 || parts[4] > 59) return std::nullopt;
  return WallMinute(QDate(parts[0], parts[1], parts[2]), parts[3], parts[4]);
}

}  // namespace

std::optional<QDateTime> CurveRecordTime(const QString& myId) {
  const auto minute = RecordMinute(myId);
  if (!minute) return std::nullopt;
  // Record times are plain wall-clock values: kept in UTC so no daylight-saving shift enters the
  // labels.
  const QTime time(static_cast<int>(*minute % 1440 / 60), static_cast<int>(*minute % 60));
  return QDateTime(QDate::fromJulianDay(*minute / 1440), time, Qt::UTC);
}

double RoundHalfEven(double v) {
  // Beyond 2^52 every double is already whole.
  if (!(std::fabs(v) < 4503599627370496.0)) return v;
  auto i = static_cast<long long>(v);
  if (v < static_cast<double>(i)) --i;  // floor
  const double diff = v - static_cast<double>(i);
  if (diff > 0.5) return static_cast<double>(i + 1);
  if (diff < 0.5) return static_cast<double>(i);
  return static_cast<double>(i % 2 == 0 ? i : i + 1);
}

QColor CurveSensorColor(int k, int /*chCount*/) {
  // Sensor k + 16 takes the colour of sensor k, as the 32-sensor legend pairs them.
  return kSensorColors[static_cast<size_t>((((k - 1) % 16) + 16) % 16)];
}

CurveLegendLayout LegendLayout(int chCount, int textHeight) {
  CurveLegendLayout l;
  const int design = LegendDesignHeight(chCount);
  if (design == 0) return l;
  l.rows = chCount == 32 ? 16 : chCount;
  l.panelTop = kLegendTop;
  // Rows as far apart as their text needs plus a gap, closer when the picture is too short for
  // that, but never closer than the text is high (nor than the designed 200 twips).
  const int lowest = kCurvePictureHeight - kLegendShadow;
  const int roomy = std::max(kLegendDesignPitch, textHeight + kLegendRowGap);
  const int fits = (lowest - textHeight - kLegendRowBase) / l.rows;
  l.rowPitch = std::max({std::min(roomy, fits), textHeight, kLegendDesignPitch});
  const int lastBottom = l.RowTop(l.rows) + textHeight;
  const int bottom = std::min(lastBottom + kLegendBottomMargin, std::max(lastBottom, lowest));
  l.panelHeight = std::max(design, bottom - kLegendTop);
  return l;
}

int CurveLegendLayout::RowTop(int n) const { return kLegendRowBase + rowPitch * n; }

QString CurveNumberText(qint64 n) {
  return (n < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(n < 0 ? -n : n) + QLatin1Char(' ');
}

namespace {

// The sheet's lengths in twips, from the request's place and the scale it is drawn at.
struct SheetGeometry {
  qint64 T = 0;   // top
  qint64 x0 = 0;  // left end of the time axis
  qint64 H = 0;   // one hour
  qint64 D = 0;   // days
  qint64 S = 0;   // one half-hour slot
  qint64 xR = 0;  // right end of the time axis
  qint64 y0 = 0;  // 0 degrees
};

// The request's values as the sheet takes them (the start is settled later, only when needed).
CurveSheet Settled(const CurveRequest& r) {
  CurveSheet sheet{0, r.days, r.hourW, r.startDate, r.chCount};
  if (sheet.days < 2) sheet.days = 2;
  if (sheet.hourW <= 0) sheet.hourW = 200;
  if (sheet.chCount > kCurveMaxSensors) sheet.chCount = kCurveMaxSensors;
  return sheet;
}

SheetGeometry GeometryOf(const CurveRequest& r, const CurveSheet& sheet) {
  SheetGeometry g;
  g.T = r.topY;
  g.x0 = qint64{kCurveUnitTwips} * r.leftUnits;
  g.H = sheet.hourW;
  g.D = sheet.days;
  g.S = static_cast<qint64>(RoundHalfEven(g.H / 2.0));
  g.xR = g.x0 + g.H * 24 * g.D;
  g.y0 = g.T + kCurveZeroOffset;
  return g;
}

// The time of the first record after `start`, with "has data" in the status box; nothing when
// there is none ("no data") or the dataset cannot be read (told as well, and `*unreadable` set).
std::optional<QDateTime> FirstRecordAfter(const CurveSource& source, const QDateTime& start, const CurveStatus& status,
                                          bool* unreadable) {
  QDateTime t0;
  {
    OpenedDataset ds =
        QueryDataset(source, QStringLiteral("select [MyId] from [测量数据] where [接收日期] > ? order by val(MyId)"),
                     {start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}, status);
    if (!ds.rows) {
      *unreadable = true;
      return std::nullopt;
    }
    const int idColumn = ColumnIndex(ds.rows->Columns(), QStringLiteral("MyId"));
    RowStep step = ds.rows->LastStep();
    for (; step == RowStep::Row; step = ds.rows->Next()) {
      if (auto t = CurveRecordTime(ds.rows->Text(idColumn))) {
        t0 = *t;
        break;
      }
    }
    if (step == RowStep::Failed) {
      if (status) status(DatasetUnreadableText(source.fileName, ds.rows->Error()));
      *unreadable = true;
      return std::nullopt;
    }
  }
  if (!t0.isValid()) {
    if (status) status(kCurveNoDataText);
    return std::nullopt;
  }
  if (status) status(kCurveHasDataText);
  return t0;
}

// Frame and grid, and the temperature labels on the left axis.
void DrawFrame(CurveSurface& pic, const SheetGeometry& g) {
  const qint64 T = g.T, x0 = g.x0, xR = g.xR, y0 = g.y0;
  pic.Line(x0, T + 1000, xR, T + 1000, kBlack);
  for (qint64 k = 1450; k <= 5850; k += 400) pic.Line(x0, T + k, xR, T + k, kGrid);
  pic.Line(x0, T + 5850, xR, T + 5850, kBlack);
  pic.FillBox(x0, y0 - 15, xR, y0 + 15, kRed);
  pic.Line(x0, y0, xR, y0, kBlack);
  pic.FillBox(x0 - 15, T + 1000, x0 + 15, y0 + 800, kRed);

  pic.SetTextColor(kBlack);
  for (qint64 k = 1000; k <= 5800; k += 400) pic.Text(x0 - 400, T + k, CurveNumberText((5000 - k) / 40));
}

// Slot grid, at the larger scales only.
void DrawSlotGrid(CurveSurface& pic, const SheetGeometry& g) {
  if (g.H >= 100)
    for (qint64 x = g.x0; x <= g.xR; x += g.S) pic.Line(x, g.T + 1000, x, g.y0 + 800, kGrid);
}

// Hour lines, ticks, date and hour labels from t0 on, and the temperatures again at every day
// at the larger scales.
void DrawTimeAxis(CurveSurface& pic, const SheetGeometry& g, const QDateTime& t0) {
  const qint64 T = g.T, x0 = g.x0, H = g.H, D = g.D, y0 = g.y0;
  const int charH = pic.TextHeight(QStringLiteral("字"));
  const qint64 yT = T + 780;
  const QString dateFormat = H >= 150   ? QStringLiteral("yyyy年mm月dd日")
                             : H >= 100 ? QStringLiteral("yy年mm月dd日")
                                        : QStringLiteral("mm.dd");
  const QString dateQtFormat = H >= 150   ? QStringLiteral("yyyy年MM月dd日")
                               : H >= 100 ? QStringLiteral("yy年MM月dd日")
                                          : QStringLiteral("MM.dd");
  const int dateHalf = pic.TextWidth(dateFormat) / 2;
  const int monthHalf = pic.TextWidth(QStringLiteral("mm月")) / 2;
  const int dayHalf = pic.TextWidth(QStringLiteral("dd日")) / 2;
  const double hourHalf = pic.TextWidth(QStringLiteral("dd日")) / 2.0;
  const int hundredW = pic.TextWidth(QStringLiteral("100"));
  const int hundredLift = 2 * pic.TextHeight(QStringLiteral("100 ")) / 3;
  for (qint64 i = 0; i <= D * 24; ++i) {
    const qint64 x = x0 + H * i;
    const bool hourLine = (H > 10 && i % 6 == 0) || (H <= 10 && i % 48 == 0) || i == D * 24;
    if (hourLine) pic.Line(x, T + 1000, x, y0 + 800, kBlue);
    if (i % 12 != 0) continue;
    const bool narrow = H < 50;
    const QDateTime at = t0.addSecs(i * 3600);
    if (!narrow || i % 48 == 0) pic.Line(x, yT, x, yT + 200, kBlue);
    if (!narrow) {
      pic.Text(x - dateHalf, yT - 2 * charH - 100, at.toString(dateQtFormat));
    } else if (i % 48 == 0) {
      pic.Text(x - monthHalf, yT - 3 * charH - 100, at.toString(QStringLiteral("MM月")));
      pic.Text(x - dayHalf, yT - 2 * charH - 100, at.toString(QStringLiteral("dd日")));
    }
    if (!narrow || i % 48 == 0) pic.Text(x - hourHalf, yT - charH, at.toString(QStringLiteral("HH时")));
    if (H >= 100 && i > 0 && i % 24 == 0) {
      for (qint64 k = 1000; k <= 5800; k += 800) {
        const qint64 value = (5000 - k) / 40;
        if (value != 100) pic.Text(x - hundredW, T + k - hundredLift, CurveNumberText(value));
      }
    }
  }
}

void DrawAxisTitle(CurveSurface& pic, const SheetGeometry& g) {
  const QString title[] = {QStringLiteral("温"), QStringLiteral("度"), QStringLiteral("值"), QStringLiteral("℃")};
  for (int n = 0; n < 4; ++n) pic.Text(g.x0 - 650, g.T + 1850 + 400 * n, title[n]);
}

// The legend panel, at its fixed place: its title, and a sample and name per row.
void DrawLegend(CurveSurface& pic, quint8 chCount) {
  const CurveLegendLayout legend = LegendLayout(chCount, pic.TextHeight(QStringLiteral("传感器")));
  const int height = legend.panelHeight;
  if (height > 0) {
    pic.FillBox(900, 2350, 2900, 2350 + height, QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
    pic.FillBox(800, 2250, 2800, 2250 + height, kWhite);
    pic.Box(800, 2250, 2800, 2250 + height, kBlue);
  }
  pic.SetTextColor(kLegendTitle);
  pic.Text(1500, 2350, QStringLiteral("图  例"));
  pic.SetTextColor(kBlack);
  if (height <= 0) return;
  const double sampleDrop = pic.TextHeight(QStringLiteral("h")) / 2.0;
  for (int n = 1; n <= legend.rows; ++n) {
    const QString name = chCount == 32 ? Two(n) + QStringLiteral("#  ") + Two(n + 16) + QStringLiteral("#")
                                       : QStringLiteral("传感器%1").arg(n);
    const double y = legend.RowTop(n) + sampleDrop;
    pic.SetPenWidth(2);
    pic.Line(1000, y, 1800, y, CurveSensorColor(n, chCount));
    pic.SetPenWidth(1);
    pic.Text(2000, legend.RowTop(n), name);
  }
}

// The two-line header in its double box, at its fixed place.
void DrawHeader(CurveSurface& pic, const QString& devNo) {
  const int h = pic.TextHeight(QStringLiteral("h"));
  const QString heading = QStringLiteral("    各传感器温度记录曲线");
  const int w = pic.TextWidth(heading + QStringLiteral("    "));
  pic.Text(600, 1350 - 1.5 * h, QStringLiteral("    设备编号:") + devNo);
  pic.Text(600, 1350, heading);
  pic.Box(600, 1350 - 3 * h, 600 + w, 1350 + 2 * h, kBlue);
  pic.Box(650, 1350 - 3 * h + 50, 550 + w, 1350 + 2 * h - 50, kRed);
}

}  // namespace

CurveSheet DrawCurvePic(const CurveRequest& request, CurveSurface& pic) {
  // 1. Preparation: the values the sheet goes by, the picture box's width, the start.
  const bool pictureBox = pic.IsPictureBox();
  if (pictureBox) pic.Clear();
  CurveSheet sheet = Settled(request);
  const SheetGeometry g = GeometryOf(request, sheet);
  if (pictureBox) {
    sheet.width = static_cast<qint32>(std::clamp<qint64>(g.xR + 200, 0, std::numeric_limits<qint32>::max()));
    pic.SetWidth(sheet.width);
  }
  if (!sheet.startDate.isValid()) sheet.startDate = TheClock().Now().addMonths(-1);

  // 2. The first record after the start.
  const std::optional<QDateTime> t0 =
      FirstRecordAfter(request.source, sheet.startDate, request.status, &sheet.unreadable);
  if (!t0) return sheet;

  // 3. The axes.
  DrawFrame(pic, g);
  DrawSlotGrid(pic, g);
  DrawTimeAxis(pic, g, *t0);
  DrawAxisTitle(pic, g);

  // 4. Legend and header.
  if (request.withLegend) {
    if (sheet.chCount == 0) sheet.chCount = 8;
    DrawLegend(pic, sheet.chCount);
    DrawHeader(pic, request.devNo);
  }

  // 5. The curves.
  sheet.unreadable = !DrawCurveData(request.source, *t0, sheet.days, pic, g.x0, g.y0, g.S, kCurveTwipsPerDegree,
                                    sheet.chCount, request.status);
  return sheet;
}

bool DrawCurveData(const CurveSource& source, const QDateTime& t0, qint16 days, CurveSurface& pic, qint64 x0, qint64 y0,
                   qint64 slotWidth, int twipsPerDegree, quint8 chCount, const CurveStatus& status) {
  // 1. The slot table: sensors 1 to 32, slots 0 to days x 48; slot 0 starts at 0, the others empty.
  const int sensors = std::min<int>(chCount, kCurveMaxSensors);
  const qint64 lastSlotOfTable = qint64{std::max<qint16>(days, 0)} * kCurveSlotsPerDay;
  const size_t width = static_cast<size_t>(lastSlotOfTable + 1);
  std::vector<qint16> table(static_cast<size_t>(kCurveMaxSensors) * width, kNoValue);
  auto cell = [&](int k, qint64 slot) -> qint16& {
    return table[static_cast<size_t>(k - 1) * width + static_cast<size_t>(slot)];
  };
  for (int k = 1; k <= kCurveMaxSensors; ++k) cell(k, 0) = 0;

  // 2. Every record, no date filter.
  qint64 lastSlot = 0;
  {
    OpenedDataset ds = QueryDataset(source, QStringLiteral("select * from [测量数据] order by val(MyId)"), {}, status);
    if (!ds.rows) {
      pic.Clear();
      return false;
    }
    if (ds.rows->LastStep() == RowStep::End) {
      if (status) status(kCurveNoDataText);
      return true;
    }
    if (status) status(kCurveHasDataText);
    const QStringList columns = ds.rows->Columns();
    const int idColumn = ColumnIndex(columns, QStringLiteral("MyId"));
    int channel[kCurveMaxSensors + 1];
    for (int k = 1; k <= kCurveMaxSensors; ++k) channel[k] = ColumnIndex(columns, QStringLiteral("t%1").arg(k));
    const QString& flags = source.sensorFlags;
    const qint64 t0Minute = WallMinute(t0.date(), t0.time().hour(), t0.time().minute());

    // 3. File each record into its slot; a later record in the same slot wins.
    RowStep step = ds.rows->LastStep();
    for (; step == RowStep::Row; step = ds.rows->Next()) {
      const auto t = RecordMinute(ds.rows->Text(idColumn));
      if (!t) continue;
      const qint64 slot = (*t - t0Minute) / kCurveSlotMinutes;
      lastSlot = slot;
      if (slot < 0 || slot > lastSlotOfTable) continue;
      for (int k = 1; k <= sensors; ++k) {
        if (channel[k] < 0) continue;  // a missing column leaves the slot as it was
        const double v = RoundHalfEven(CellValue(ds.rows->Text(channel[k])));
        if (v >= kTooHot || v != v) {
          cell(k, slot) = 0;
        } else {
          cell(k, slot) = static_cast<qint16>(std::max(v, double{std::numeric_limits<qint16>::min()}));
        }
      }
      for (int k = 1; k <= kCurveMaxSensors; ++k)
        if (cell(k, slot) >= kTooHot) cell(k, slot) = 0;
      for (int k = 1; k <= std::min<int>(kCurveMaxSensors, static_cast<int>(flags.size())); ++k)
        if (flags.at(k - 1) == QLatin1Char('0')) cell(k, slot) = 0;
    }
    if (step == RowStep::Failed) {
      // Curves of part of the records would pass for the whole: nothing is drawn.
      pic.Clear();
      if (status) status(DatasetUnreadableText(source.fileName, ds.rows->Error()));
      return false;
    }
  }

  // 4. The newest record's place, from 0 up to 100 degrees.
  const qint64 xLast = x0 + slotWidth * lastSlot;
  pic.Line(xLast, y0, xLast, y0 - 100 * twipsPerDegree, kRed);

  // 5. The curves; a gap carries the last value forward; nothing right of the newest record.
  pic.SetPenWidth(2);
  for (int k = 1; k <= sensors; ++k) {
    const QColor color = CurveSensorColor(k, chCount);
    double px = 0, py = 0;
    for (qint64 f = 1; f <= lastSlotOfTable; ++f) {
      qint16& v = cell(k, f);
      if (IsNoValue(v)) v = f == 1 ? qint16{0} : cell(k, f - 1);
      const double x = static_cast<double>(x0 + slotWidth * f);
      const double y = static_cast<double>(y0 - qint64{twipsPerDegree} * v);
      if (f == 1) {
        pic.Line(x, y, x, y, color);
      } else {
        if (x > static_cast<double>(xLast)) break;
        pic.Line(px, py, x, y, color);
      }
      px = x, py = y;
    }
  }
  // 6.
  pic.SetPenWidth(1);
  return true;
}

}  // namespace qz
