// The curve sheet drawn on a recording surface (every character 100 twips wide, every text 200
// twips high), so each place is checked exactly.
#include "reports/CurveDrawing.h"

#include "platform/Clock.h"
#include "core/Globals.h"
#include "tests/reports/CurveDataset.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::CurveDataset;
using testing::CurveRow;
using Op = RecordingSurface::Op;

// The status texts the drawing reports.
const QString kNoDataShown = "该站点在设定的时间段内尚无数据！";
const QString kHasDataShown = "该站点在设定的时间段内有数据存在！";

const QColor kBlack(0, 0, 0), kGrid(192, 192, 192), kBlue(0, 0, 255), kRed(255, 0, 0);

struct Drawing {
  RecordingSurface pic;
  QStringList statuses;
  qint32 result = 0;
  qint16 days;
  qint16 hourW;
  quint8 chCount;
  QDateTime start;
};

// Draws the current dataset with the window's margins.
std::unique_ptr<Drawing> Draw(qint16 days, qint16 hourW, QDateTime start, quint8 chCount, bool pictureBox = true,
                              bool legend = true) {
  auto d = std::make_unique<Drawing>();
  d->pic = RecordingSurface(pictureBox);
  const CurveSheet sheet = DrawCurvePic({.source = {CurMdbName, CurveSensorFlags},
                                         .devNo = QStringLiteral("SN_12345678"),
                                         .leftUnits = 20,
                                         .topY = 0,
                                         .days = days,
                                         .hourW = hourW,
                                         .startDate = std::move(start),
                                         .chCount = chCount,
                                         .withLegend = legend,
                                         .status = [&s = d->statuses](const QString& t) { s << t; }},
                                        d->pic);
  d->result = sheet.width, d->days = sheet.days, d->hourW = sheet.hourW, d->chCount = sheet.chCount;
  d->start = sheet.startDate;
  return d;
}

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

bool SameLine(const Op& o, double x1, double y1, double x2, double y2, const QColor& c) {
  return o.x1 == x1 && o.y1 == y1 && o.x2 == x2 && o.y2 == y2 && o.color == c;
}

::testing::AssertionResult HasText(const RecordingSurface& pic, const QString& text, double x, double y,
                                   const QColor& c = QColor(0, 0, 0)) {
  for (const Op& o : pic.Texts(text))
    if (o.x1 == x && o.y1 == y && o.color == c) return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure() << "no text \"" << text.toStdString() << "\" at (" << x << ", " << y << ")";
  for (const Op& o : pic.Texts(text)) r << "; found at (" << o.x1 << ", " << o.y1 << ")";
  return r;
}

// Eight sensors, records from 2025-01-10 08:00 on.
std::vector<CurveRow> SmallRows() {
  return {
      {"20241231230000", "", {"50"}},                                         // long before the start: never shown
      {"20250110080000", "", {"5"}},                                          // t0, slot 0 (never drawn)
      {"20250110083000", "", {"12.5", "-3.6", "E1"}},                         // slot 1
      {"20250110084000", "", {"13.5", "-2.5", "135"}},                        // slot 1 again: this one wins
      {"xx", "2025-01-10", {"99"}},                                           // not a time: skipped
      {"20250110100000", "", {"20", "---", "130.4", "202", "131", "130.5"}},  // slot 4, after a gap
  };
}

TEST(CurveDrawing, FrameGridAxisLabelsLegendAndHeaderStandWhereTheSheetPutsThem) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202501100808.mdb"), SmallRows());
  auto d = Draw(2, 200, At(2025, 1, 1), 8);
  const auto& ops = d->pic.ops;
  // x0 = 4000, xR = 4000 + 200 x 48 = 13600, y0 = 5050; the picture is xR + 200 wide.
  EXPECT_EQ(d->result, 13800);
  ASSERT_GE(ops.size(), 20u);
  EXPECT_EQ(ops[0].kind, Op::Clear);
  EXPECT_EQ(ops[1].kind, Op::SetWidth);
  EXPECT_EQ(ops[1].value, 13800);
  EXPECT_EQ(d->statuses, QStringList({kHasDataShown, kHasDataShown}));

  // Frame and grid, in order.
  std::vector<Op> frame(ops.begin() + 2, ops.begin() + 2 + 17);
  EXPECT_TRUE(SameLine(frame[0], 4000, 1000, 13600, 1000, kBlack));
  for (int k = 0; k < 12; ++k)
    EXPECT_TRUE(SameLine(frame[1 + k], 4000, 1450 + 400 * k, 13600, 1450 + 400 * k, kGrid)) << k;
  EXPECT_TRUE(SameLine(frame[13], 4000, 5850, 13600, 5850, kBlack));
  EXPECT_EQ(frame[14].kind, Op::FillBox);
  EXPECT_TRUE(SameLine(frame[14], 4000, 5035, 13600, 5065, kRed));
  EXPECT_TRUE(SameLine(frame[15], 4000, 5050, 13600, 5050, kBlack));
  EXPECT_TRUE(SameLine(frame[16], 3985, 1000, 4015, 5850, kRed));

  // Left temperature labels: top edge 50 twips above the value's line.
  const char* left[] = {" 100 ", " 90 ", " 80 ", " 70 ", " 60 ", " 50 ", " 40 ",
                        " 30 ",  " 20 ", " 10 ", " 0 ",  "-10 ", "-20 "};
  for (int k = 0; k < 13; ++k) EXPECT_TRUE(HasText(d->pic, left[k], 3600, 1000 + 400 * k));

  // Slot grid (hour width 200: one grey line every 100 twips) and blue hour lines every 6 hours.
  int slotLines = 0, hourLines = 0, ticks = 0;
  for (const Op& o : d->pic.Of(Op::Line)) {
    if (o.x1 == o.x2 && o.y1 == 1000 && o.y2 == 5850 && o.color == kGrid) ++slotLines;
    if (o.x1 == o.x2 && o.y1 == 1000 && o.y2 == 5850 && o.color == kBlue) {
      EXPECT_EQ(static_cast<int>(o.x1 - 4000) % 1200, 0) << o.x1;
      ++hourLines;
    }
    if (o.x1 == o.x2 && o.y1 == 780 && o.y2 == 980 && o.color == kBlue) ++ticks;
  }
  EXPECT_EQ(slotLines, 97);
  EXPECT_EQ(hourLines, 9);
  EXPECT_EQ(ticks, 5);

  // Date labels centred by the width of "yyyy年mm月dd日" (11 characters), two text heights and 100
  // twips above the ticks; hour labels by half the width of "dd日".
  EXPECT_TRUE(HasText(d->pic, "2025年01月10日", 4000 - 550, 280));
  EXPECT_TRUE(HasText(d->pic, "2025年01月10日", 6400 - 550, 280));
  EXPECT_TRUE(HasText(d->pic, "2025年01月11日", 8800 - 550, 280));
  EXPECT_TRUE(HasText(d->pic, "2025年01月12日", 13600 - 550, 280));
  EXPECT_TRUE(HasText(d->pic, "08时", 4000 - 150, 580));
  EXPECT_TRUE(HasText(d->pic, "20时", 6400 - 150, 580));
  // Temperature labels repeated on each day line after the first: 80 down to -20.
  for (double x : {8800.0, 13600.0}) {
    const char* repeated[] = {" 80 ", " 60 ", " 40 ", " 20 ", " 0 ", "-20 "};
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(HasText(d->pic, repeated[k], x - 300, 1800 + 800 * k - 133));
    EXPECT_EQ(d->pic.Texts(" 100 ").size(), 1u);
  }
  // Axis title.
  const char* title[] = {"温", "度", "值", "℃"};
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(HasText(d->pic, title[n], 3350, 1850 + 400 * n));

  // Legend for 8 sensors: shadow, panel, outline, title, rows with samples in the curves' colours.
  // Rows are the text height (200) plus a 40-twip gap apart; the panel ends 60 below the last row.
  const auto boxes = d->pic.Of(Op::FillBox);
  const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
  EXPECT_TRUE(
      std::any_of(boxes.begin(), boxes.end(), [&](const Op& o) { return SameLine(o, 900, 2350, 2900, 4730, face); }));
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                          [&](const Op& o) { return SameLine(o, 800, 2250, 2800, 4630, Qt::white); }));
  const auto outlines = d->pic.Of(Op::Box);
  ASSERT_EQ(outlines.size(), 3u);
  EXPECT_TRUE(SameLine(outlines[0], 800, 2250, 2800, 4630, kBlue));
  EXPECT_TRUE(HasText(d->pic, "图  例", 1500, 2350, QColor(0, 0, 192)));
  for (int n = 1; n <= 8; ++n) {
    EXPECT_TRUE(HasText(d->pic, QStringLiteral("传感器%1").arg(n), 2000, 2450 + 240 * n));
    const double y = 2450 + 240 * n + 100;
    const auto lines = d->pic.Of(Op::Line);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Op& o) {
      return SameLine(o, 1000, y, 1800, y, CurveSensorColor(n, 8)) && o.value == 2;
    })) << n;
  }
  EXPECT_EQ(CurveSensorColor(1, 8), QColor(0, 0, 128));
  EXPECT_EQ(CurveSensorColor(15, 15), QColor(112, 64, 16));

  // Header: text height 200, title width 18 characters.
  EXPECT_TRUE(HasText(d->pic, "    设备编号:SN_12345678", 600, 1050));
  EXPECT_TRUE(HasText(d->pic, "    各传感器温度记录曲线", 600, 1350));
  EXPECT_TRUE(SameLine(outlines[1], 600, 750, 2400, 1750, kBlue));
  EXPECT_TRUE(SameLine(outlines[2], 650, 800, 2350, 1700, kRed));
}

// The curve calls of sensor k: (x, y) of each end, in order.
std::vector<std::array<double, 4>> CurveOf(const RecordingSurface& pic, int k, int chCount) {
  std::vector<std::array<double, 4>> out;
  bool inCurves = false;
  for (const Op& o : pic.ops) {
    if (o.kind == Op::Line && o.color == kRed && o.x1 == o.x2 && o.y2 == o.y1 - 4000) inCurves = true;
    if (inCurves && o.kind == Op::Line && o.value == 2 && o.color == CurveSensorColor(k, chCount))
      out.push_back({o.x1, o.y1, o.x2, o.y2});
  }
  return out;
}

TEST(CurveDrawing, CurvesFollowTheSlotRules) {
  // Slot 1 holds the later of two rows; slots 2 and 3 carry it; slot 4 is the newest row, where the
  // red line stands and the curves end.
  const struct {
    const char* flags;
    double sensor1[5];  // y at slots 1..4 (slot 0 unused)
    double sensor2[5];
    double sensor3[5];
  } cases[] = {
      // 13.5 -> 14; -2.5 -> -2; "E1" then 135 -> 0; "---" -> 0; 130.4 -> 130.
      {"",
       {0, 5050 - 560, 5050 - 560, 5050 - 560, 5050 - 800},
       {0, 5130, 5130, 5130, 5050},
       {0, 5050, 5050, 5050, -150}},
      // Sensor 3 unticked: flat on 0 degrees wherever a row set it.
      {"110",
       {0, 5050 - 560, 5050 - 560, 5050 - 560, 5050 - 800},
       {0, 5130, 5130, 5130, 5050},
       {0, 5050, 5050, 5050, 5050}},
  };
  for (const auto& c : cases) {
    CurveDataset ds(QStringLiteral("SN_12345678_SD202501100808.mdb"), SmallRows());
    CurveSensorFlags = QString::fromLatin1(c.flags);
    auto d = Draw(2, 200, At(2025, 1, 1), 8);
    // The red line at the newest row's slot, from 0 up to 100 degrees.
    const auto lines = d->pic.Of(Op::Line);
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const Op& o) { return SameLine(o, 4400, 5050, 4400, 1050, kRed); }));
    const double* ys[] = {c.sensor1, c.sensor2, c.sensor3};
    for (int k = 1; k <= 3; ++k) {
      const auto curve = CurveOf(d->pic, k, 8);
      ASSERT_EQ(curve.size(), 4u) << c.flags << " sensor " << k;
      const double* y = ys[k - 1];
      EXPECT_EQ(curve[0], (std::array<double, 4>{4100, y[1], 4100, y[1]})) << k;  // slot 1: a point
      for (int f = 2; f <= 4; ++f)
        EXPECT_EQ(curve[static_cast<size_t>(f - 1)],
                  (std::array<double, 4>{4000.0 + 100 * (f - 1), y[f - 1], 4000.0 + 100 * f, y[f]}))
            << c.flags << " sensor " << k << " slot " << f;
    }
    // 131 draws at 0; 130.5 rounds to the even 130 and is drawn.
    EXPECT_EQ(CurveOf(d->pic, 5, 8).back()[3], 5050);
    EXPECT_EQ(CurveOf(d->pic, 6, 8).back()[3], 5050 - 40 * 130);
    // Sensors without values run along 0 degrees.
    for (const auto& seg : CurveOf(d->pic, 8, 8)) EXPECT_EQ(seg[3], 5050);
    // The line width goes back to 1 pixel at the end.
    EXPECT_EQ(d->pic.ops.back().kind, Op::PenWidth);
    EXPECT_EQ(d->pic.ops.back().value, 1);
  }
}

TEST(CurveDrawing, OnlyRecordsDatedAfterTheStartChooseTheFirstHour) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202501050808.mdb"),
                  {{"20250105060000", "", {"1"}}, {"20250110080000", "", {"2"}}});
  const struct {
    QDateTime start;
    const char* firstDate;  // the label at the left axis, or none
  } cases[] = {
      {At(2025, 1, 4, 23, 0), "2025年01月05日"},
      {At(2025, 1, 5, 0, 0), "2025年01月10日"},  // a record dated the start day is not later than it
      {At(2025, 1, 5, 10, 0), "2025年01月10日"},
      {At(2025, 1, 10, 0, 0), nullptr},
  };
  for (const auto& c : cases) {
    auto d = Draw(2, 200, c.start, 8);
    if (c.firstDate) {
      EXPECT_TRUE(HasText(d->pic, c.firstDate, 3450, 280)) << c.firstDate;
      EXPECT_EQ(d->statuses.front(), kHasDataShown);
    } else {
      // Nothing after the start: the picture is cleared and widened, and nothing more is drawn.
      EXPECT_EQ(d->statuses, QStringList{kNoDataShown});
      ASSERT_EQ(d->pic.ops.size(), 2u);
      EXPECT_EQ(d->pic.ops[0].kind, Op::Clear);
      EXPECT_EQ(d->pic.ops[1].kind, Op::SetWidth);
    }
  }
}

TEST(CurveDrawing, ArgumentsAreRaisedAndReturnedToTheCaller) {
  ManualClock clock(At(2025, 3, 31, 9, 30));
  ScopedClock use(&clock);
  CurveDataset ds(QStringLiteral("SN_12345678_SM000000000000.mdb"), {{"20250330120000", "", {"1"}}});
  // days 0 -> 2, scale 0 -> 200, no start -> one month before now, 0 sensors -> 8 with the legend.
  auto d = Draw(0, 0, QDateTime(), 0);
  EXPECT_EQ(d->days, 2);
  EXPECT_EQ(d->hourW, 200);
  EXPECT_EQ(d->chCount, 8);
  EXPECT_EQ(d->start, At(2025, 2, 28, 9, 30));
  EXPECT_EQ(d->result, 13800);
  EXPECT_EQ(CurveOf(d->pic, 8, 8).size(), 1u);  // one point: the only row is in slot 0
  EXPECT_EQ(d->pic.Texts("传感器8").size(), 1u);

  // Any other surface is neither cleared nor resized and gives 0.
  auto other = Draw(2, 200, At(2025, 1, 1), 8, false);
  EXPECT_EQ(other->result, 0);
  EXPECT_TRUE(other->pic.Of(Op::Clear).empty());
  EXPECT_TRUE(other->pic.Of(Op::SetWidth).empty());

  // More than 32 channels draw 32.
  auto many = Draw(2, 200, At(2025, 1, 1), 99);
  EXPECT_EQ(many->chCount, 32);
}

TEST(CurveDrawing, LegendByChannelCount) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202501100832.mdb"), {{"20250110080000", "", {"1"}}});
  // 16 sensors: only the title.
  auto sixteen = Draw(2, 200, At(2025, 1, 1), 16);
  EXPECT_EQ(sixteen->pic.Texts("图  例").size(), 1u);
  EXPECT_TRUE(sixteen->pic.Texts("传感器1").empty());
  EXPECT_EQ(sixteen->pic.Of(Op::Box).size(), 2u);  // the header's two outlines only

  // 15 sensors: rows closer together (225 twips) so the panel stays 100 twips above the bottom of
  // the 6135-twip picture, leaving room for its shadow.
  auto fifteen = Draw(2, 200, At(2025, 1, 1), 15);
  EXPECT_TRUE(SameLine(fifteen->pic.Of(Op::Box)[0], 800, 2250, 2800, 6035, kBlue));
  EXPECT_TRUE(HasText(fifteen->pic, "传感器15", 2000, 5825));

  // 32 sensors: 16 rows naming pairs; curve k + 16 shares the colour of its row.
  auto all = Draw(2, 200, At(2025, 1, 1), 32);
  EXPECT_TRUE(SameLine(all->pic.Of(Op::Box)[0], 800, 2250, 2800, 6035, kBlue));
  EXPECT_TRUE(HasText(all->pic, "01#  17#", 2000, 2661));
  EXPECT_TRUE(HasText(all->pic, "16#  32#", 2000, 5826));
  for (int k = 1; k <= 16; ++k) {
    EXPECT_EQ(CurveSensorColor(k + 16, 32), CurveSensorColor(k, 32)) << k;
    EXPECT_NE(CurveSensorColor(k, 32), QColor(Qt::white));
  }
}

TEST(CurveDrawing, NarrowScalesLabelEveryTwoDays) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202501100808.mdb"), {{"20250110080000", "", {"1"}}});
  // 20 twips per hour: month and day on two lines, hour, and a tick only every 48 hours.
  auto d = Draw(4, 20, At(2025, 1, 1), 8);
  EXPECT_TRUE(HasText(d->pic, "01月", 4000 - 150, 780 - 600 - 100));
  EXPECT_TRUE(HasText(d->pic, "10日", 4000 - 150, 780 - 400 - 100));
  EXPECT_TRUE(HasText(d->pic, "08时", 4000 - 150, 580));
  EXPECT_TRUE(HasText(d->pic, "12日", 4000 + 960 - 150, 280));
  EXPECT_EQ(d->pic.Texts("08时").size(), 3u);  // hours 0, 48, 96
  int slotLines = 0;
  for (const Op& o : d->pic.Of(Op::Line)) slotLines += o.color == kGrid && o.x1 == o.x2 && o.y1 == 1000;
  EXPECT_EQ(slotLines, 0);
  // 10 twips per hour: hour lines only every 48 hours and at the end.
  auto ten = Draw(4, 10, At(2025, 1, 1), 8);
  int blue = 0;
  for (const Op& o : ten->pic.Of(Op::Line)) blue += o.color == kBlue && o.y1 == 1000;
  EXPECT_EQ(blue, 3);
  // 50 twips per hour: "mm.dd" labels.
  auto fifty = Draw(2, 50, At(2025, 1, 1), 8);
  EXPECT_TRUE(HasText(fifty->pic, "01.10", 4000 - 250, 280));
}

TEST(CurveDrawing, ValueRulesAndRecordTimes) {
  EXPECT_EQ(RoundHalfEven(12.5), 12);
  EXPECT_EQ(RoundHalfEven(13.5), 14);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(-3.6), -4);
  EXPECT_EQ(RoundHalfEven(0.4), 0);
  EXPECT_EQ(CurveNumberText(-20), "-20 ");
  EXPECT_EQ(CurveNumberText(0), " 0 ");
  EXPECT_EQ(CurveRecordTime("20250131140559"), QDateTime(QDate(2025, 1, 31), QTime(14, 5), Qt::UTC));
  for (const char* bad : {"", "2025013114", "20251331140500", "2025013125000", "2025-1-31 1405", "20250230120000"})
    EXPECT_FALSE(CurveRecordTime(QString::fromLatin1(bad))) << bad;
}

TEST(CurveDrawing, FarAndEarlyRowsAreSafe) {
  // A row long after the period puts the red line outside; every slot of the period is drawn.
  // A huge value draws at 0; a missing dataset is reported in the status text.
  CurveDataset ds(QStringLiteral("SN_12345678_SD202501100802.mdb"), {{"20250110080000", "", {"1e300", "-1e300"}},
                                                                     {"20250110090000", "", {"99999", "7"}},
                                                                     {"99991231235900", "2025-01-10", {"1"}}});
  auto d = Draw(2, 200, At(2025, 1, 1), 2);
  EXPECT_EQ(CurveOf(d->pic, 1, 2).size(), 96u);
  for (const auto& seg : CurveOf(d->pic, 1, 2)) EXPECT_EQ(seg[3], 5050);
  EXPECT_EQ(CurveOf(d->pic, 2, 2).back()[3], 5050 - 280);  // the last slot of the period carries 7

  CurMdbName = QStringLiteral("SN_00000000_SD202501100808.mdb");
  auto missing = Draw(2, 200, At(2025, 1, 1), 8);
  ASSERT_EQ(missing->statuses.size(), 1u);
  EXPECT_TRUE(missing->statuses[0].contains("SN_00000000_SD202501100808.mdb"));
}

}  // namespace
}  // namespace qz
