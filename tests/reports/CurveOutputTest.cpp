// Panning, typed numbers, printing in strips and the BMP file of the curve window.
#include "reports/CurveOutput.h"

#include "reports/CurveDrawing.h"
#include "core/Globals.h"
#include "reports/ui/CurvePrint.h"
#include "tests/reports/CurveDataset.h"
#include "tests/support/ScriptedUi.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::CurveDataset;
using testing::ScriptedUi;
using testing::UiCall;

// Both functions read the leading number and round halves to even: 12.5 gives 12 and 13.5x gives
// 14. Their limits differ. A day count is pulled to the nearer end of 2 to 180, while an hour
// width that is zero, negative, too large or not a number falls back to 200, so 1 becomes 2 days
// but stays a width of 1.
TEST(CurveOutput, TypedNumbersAreBoundedToTheLists) {
  const struct {
    const char* text;
    int days, hourWidth;
  } cases[] = {
      {"31", 31, 31},  {"2", 2, 2},       {"1", 2, 1},         {"0", 2, 200},    {"-5", 2, 200},
      {"abc", 2, 200}, {"500", 180, 200}, {"99999", 180, 200}, {"12.5", 12, 12}, {"13.5x", 14, 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypedDayCount(c.text), c.days) << c.text;
    EXPECT_EQ(TypedHourWidth(c.text), c.hourWidth) << c.text;
  }
}

// Left is the picture's x inside the viewport, in twips. A wide picture moves between 0 and frame
// minus picture, here 13350 - 153000 = -139650, so no gap opens on either side.
TEST(CurveOutput, PanningStaysInsideTheViewport) {
  // A picture of 153000 twips (31 days at 200 per hour) behind a viewport of 13350.
  EXPECT_EQ(LeftAfterRedraw(13350, 153000), 0);
  EXPECT_EQ(LeftAfterRedraw(13350, 9000), 4350);  // narrower: right-aligned
  EXPECT_EQ(ScrollStep(153000, 31), 4935);        // 4935.48...
  EXPECT_EQ(ScrollStep(13800, 4), 3450);
  EXPECT_EQ(ScrollStep(10, 4), 2);  // 2.5 -> 2
  EXPECT_EQ(ScrollStep(14, 4), 4);  // 3.5 -> 4
  EXPECT_EQ(ScrollStep(100, 0), 0);

  // The position is minus step times value, but not below frame minus picture: 4935 x 30 = 148050
  // would pass the right end, so it stops at -139650. Likewise 6900 stops at 10305 - 13800 =
  // -3495.
  const struct {
    int step, value, frame, picture, left;
  } scrolls[] = {
      {4935, 0, 13350, 153000, 0},        {4935, 10, 13350, 153000, -49350},
      {4935, 30, 13350, 153000, -139650},  // past the right end: the picture's end at the viewport's
      {6900, 1, 10305, 13800, -3495},     {4500, 1, 13350, 9000, 4350},  // narrower than the viewport: right-aligned
  };
  for (const auto& s : scrolls) EXPECT_EQ(LeftAfterScroll(s.step, s.value, s.frame, s.picture), s.left) << s.value;

  // The new position is left plus dx, checked against 0 and frame minus picture. For the narrow
  // picture the lower bound, 13350 - 9000 = 4350, lies above 0, so the side that is crossed
  // decides: 4365 is over 0 and gives 0, while -650 is under 4350 and gives 4350. Applying the
  // lower bound again after the upper one would turn that 0 into 4350.
  const struct {
    int left, dx, frameLeft, frame, picture, result;
  } drags[] = {
      {0, -900, 0, 13350, 153000, -900},
      {-900, 1500, 0, 13350, 153000, 0},             // above 0: back to 0
      {-100000, -90000, 0, 13350, 153000, -139650},  // past the right end
      {4350, 15, 0, 13350, 9000, 0},                 // a narrow picture dragged ends at 0
      {4350, -5000, 0, 13350, 9000, 4350},           // below the lower bound: right-aligned again
  };
  for (const auto& d : drags)
    EXPECT_EQ(LeftAfterDrag(d.left, d.dx, d.frameLeft, d.frame, d.picture), d.result) << d.left << " " << d.dx;
}

// A strip on paper is the page width less 2000 twips at each side: 12000 - 4000 = 8000. The
// quotient 30000 / 8000 = 3.75 rounds up to 4 pages, and the last source, 24000 to 32000, runs
// past the picture's end.
TEST(CurveOutput, PrintPlanCutsStripsOfThePageWidth) {
  // 30000 twips on pages 12000 wide: strips of 8000, 4 pages; at half width 20000, 2 pages.
  const auto full = PlanCurvePrint(30000, 6135, 12000, 16000, false);
  ASSERT_EQ(full.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(full[static_cast<size_t>(i)].source, QRectF(8000.0 * i, 0, 8000, 6135));
    EXPECT_EQ(full[static_cast<size_t>(i)].target, QRectF(2000, (16000 - 6135) / 2.0, 8000, 6135));
    EXPECT_EQ(full[static_cast<size_t>(i)].caption, QStringLiteral("第 %1 页").arg(i + 1));
  }
  // At half width a strip takes 20000 twips of the picture and squeezes them into the same 8000.
  // The height stays 6135, so only the horizontal scale changes.
  const auto half = PlanCurvePrint(30000, 6135, 12000, 16000, true);
  ASSERT_EQ(half.size(), 2u);
  EXPECT_EQ(half[1].source, QRectF(20000, 0, 20000, 6135));
  EXPECT_EQ(half[1].target, QRectF(2000, (16000 - 6135) / 2.0, 8000, 6135));
  EXPECT_EQ(PlanCurvePrint(24000, 6135, 12000, 16000, false).size(), 3u);  // no remainder
  EXPECT_TRUE(PlanCurvePrint(30000, 6135, 4000, 16000, false).empty());    // no room for a strip
  EXPECT_TRUE(PlanCurvePrint(30000, 6135, 3000, 16000, true).empty());
}

// Counts the page objects of a PDF; [^s] keeps the /Pages tree node out of the count. A file that
// cannot be opened gives -1, which is what a declined print must leave behind.
int PdfPages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  return static_cast<int>(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

TEST(CurveOutput, PrintsEveryStripAsAJobOfItsOwn) {
  ScriptedUi ui;
  QTemporaryDir dir;
  QImage picture(2000, 409, QImage::Format_RGB32);  // 30000 x 6135 twips
  picture.fill(Qt::white);
  const struct {
    bool half;
    Answer answer;
    const char* question;
    int printed;
  } cases[] = {
      {false, Answer::Yes, "当前图形需4页纸，纸张的大小和方向可通过打印机属性设置,打印吗？", 4},
      {true, Answer::Yes, "当前图形需2页纸，纸张的大小和方向可通过打印机属性设置,打印吗？", 2},
      {false, Answer::No, "当前图形需4页纸，纸张的大小和方向可通过打印机属性设置,打印吗？", 0},
  };
  for (const auto& c : cases) {
    // The name holds both half and answer, so the declined full-width print cannot pick up the
    // file of the accepted one, and -1 really means that nothing was written.
    const QString pdf = dir.filePath(QStringLiteral("strip%1%2.pdf").arg(c.half).arg(static_cast<int>(c.answer)));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QSizeF(600, 800), QPageSize::Point));  // 12000 x 16000 twips
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    ui.answers = {c.answer};
    EXPECT_EQ(PrintCurveStrips(picture, printer, c.half), c.printed);
    EXPECT_EQ(ui.Last(UiCall::Message).text, QString::fromUtf8(c.question));
    EXPECT_EQ(ui.Last(UiCall::Message).title, "提示：");
    EXPECT_EQ(ui.Last(UiCall::Message).buttons, Buttons::YesNo);
    // Each page ended its own job, so the file holds only the last one.
    EXPECT_EQ(PdfPages(pdf), c.printed ? 1 : -1);
  }

  // A page with no room beside the margins prints nothing and asks nothing.
  QPrinter narrow(QPrinter::HighResolution);
  narrow.setOutputFormat(QPrinter::PdfFormat);
  narrow.setOutputFileName(dir.filePath("narrow.pdf"));
  // 150 points are 3000 twips, less than the 4000 that the two side margins take, so the plan has
  // no strips and the question is skipped.
  narrow.setPageSize(QPageSize(QSizeF(150, 800), QPageSize::Point));
  const int before = ui.Count(UiCall::Message);
  EXPECT_EQ(PrintCurveStrips(picture, narrow, false), 0);
  EXPECT_EQ(ui.Count(UiCall::Message), before);
}

// Colour of pixel (x, y) of a 24-bit BMP file.
QColor BmpPixel(const QByteArray& bmp, int x, int y) {
  const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
  const int w = qFromLittleEndian<qint32>(p + 18), h = qFromLittleEndian<qint32>(p + 22);
  // Rows are padded to a multiple of 4 bytes: 30 pixels need 90 bytes and take 92, while 920
  // pixels fill 2760 exactly.
  const int row = (w * 3 + 3) / 4 * 4;
  // The pixels follow the 54 header bytes with the bottom row first, so y = 0, the top, is stored
  // last. Each pixel is kept as blue, green, red, hence the reversed order in the colour below.
  const uchar* px = p + 54 + row * (h - 1 - y) + 3 * x;
  return QColor(px[2], px[1], px[0]);
}

TEST(CurveOutput, BmpHoldsThePictureAt15TwipsPerPixel) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202501100808.mdb"),
                  {{"20250110080000", "", {"5"}}, {"20250110083000", "", {"14"}}, {"20250110100000", "", {"20"}}});
  // The surface starts at 13575 twips, or 905 pixels, so the width of 920 checked below also
  // proves that the drawing widened it to 13800.
  PictureSurface pic(13575, 6135);
  DrawCurvePic({.source = {CurMdbName, CurveSensorFlags},
                .devNo = "SN_12345678",
                .leftUnits = 20,
                .topY = 0,
                .days = 2,
                .hourW = 200,
                .startDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                .chCount = 8},
               pic);
  const QByteArray bmp = CurveBmpBytes(pic.Image());

  // 13800 x 6135 twips: 920 x 409 pixels, 24 bits, rows padded to 2760 bytes.
  ASSERT_EQ(bmp.size(), 54 + 2760 * 409);
  const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
  EXPECT_EQ(bmp.left(2), "BM");
  EXPECT_EQ(qFromLittleEndian<quint32>(p + 2), static_cast<quint32>(bmp.size()));
  EXPECT_EQ(qFromLittleEndian<quint32>(p + 10), 54u);
  EXPECT_EQ(qFromLittleEndian<qint32>(p + 18), 920);
  EXPECT_EQ(qFromLittleEndian<qint32>(p + 22), 409);
  EXPECT_EQ(qFromLittleEndian<quint16>(p + 28), 24);
  EXPECT_EQ(qFromLittleEndian<quint32>(p + 30), 0u);

  // Twips are divided by 15 and rounded to the nearest pixel: 5050 / 15 = 336.67 gives row 337.
  // Column 603 lies between the slot lines at 600 and 607 and beyond the newest record, so no
  // vertical line or curve disturbs it. Sensor 1 at 14 degrees stands at 5050 - 40 x 14 = 4490
  // twips, which is row 299.
  const struct {
    int x, y;
    QColor color;
    const char* what;
  } pixels[] = {
      {603, 67, QColor(0, 0, 0), "top border at 1000 twips"},
      {603, 97, QColor(192, 192, 192), "grid line at 90 degrees (1450 twips)"},
      {603, 110, QColor(255, 255, 255), "between grid lines"},
      {603, 335, QColor(255, 255, 255), "above the 0-degree band"},
      {603, 336, QColor(255, 0, 0), "0-degree band (5035 twips)"},
      {603, 337, QColor(0, 0, 0), "0-degree line (5050 twips)"},
      {603, 338, QColor(255, 0, 0), "0-degree band (5065 twips)"},
      {266, 200, QColor(255, 0, 0), "left axis band"},
      {267, 200, QColor(0, 0, 255), "first hour line over the axis"},
      {283, 299, QColor(0, 0, 128), "sensor 1 at 14 degrees between slots 2 and 3"},
      {293, 200, QColor(255, 0, 0), "the newest record's line (slot 4, 4400 twips)"},
  };
  for (const auto& px : pixels) EXPECT_EQ(BmpPixel(bmp, px.x, px.y), px.color) << px.what;
}

TEST(CurveOutput, SavingAsBmpAsksBeforeOverwritingAndWritesOnlyBmpNames) {
  ScriptedUi ui;
  QTemporaryDir dir;
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const QString existing = dir.filePath("old.bmp");
  // Opening for writing creates an empty file, so a size of 0 later on proves that answering No
  // left it untouched.
  QFile(existing).open(QIODevice::WriteOnly);

  // Capital letters are fine; the success message follows.
  ui.files = {dir.filePath("curve.BMP")};
  SaveCurveBmp(picture);
  EXPECT_EQ(ui.Last(UiCall::Save).text, "请输入图片文件名称：");
  EXPECT_EQ(ui.Last(UiCall::Save).args, QStringList{"图形文件(*.bmp)"});
  EXPECT_EQ(ui.Messages(), QStringList{"输出图片文件成功"});
  QFile saved(dir.filePath("curve.BMP"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), CurveBmpBytes(picture));

  // An existing file: No shows the dialog again (cancelled here); nothing is written.
  ui.calls.clear();
  ui.files = {existing};
  ui.answers = {Answer::No};
  SaveCurveBmp(picture);
  EXPECT_EQ(ui.Count(UiCall::Save), 2);
  EXPECT_EQ(ui.Messages(), QStringList{"是否覆盖原有文件？"});
  EXPECT_EQ(QFileInfo(existing).size(), 0);
  // Yes overwrites.
  ui.calls.clear();
  ui.files = {existing};
  ui.answers = {Answer::Yes};
  SaveCurveBmp(picture);
  EXPECT_EQ(ui.Messages(), QStringList({"是否覆盖原有文件？", "输出图片文件成功"}));
  EXPECT_EQ(QFileInfo(existing).size(), CurveBmpBytes(picture).size());

  // Any other name writes nothing and says nothing.
  ui.calls.clear();
  ui.files = {dir.filePath("curve.jpg")};
  SaveCurveBmp(picture);
  EXPECT_TRUE(ui.Messages().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("curve.jpg")));
}

}  // namespace
}  // namespace qz
