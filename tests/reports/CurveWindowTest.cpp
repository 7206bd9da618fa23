// The curve window driven offscreen: load defaults, the first drawing, redraw, panning, output.
#include "reports/ui/CurveWindow.h"

#include "platform/Clock.h"
#include "reports/CurveDrawing.h"
#include "reports/CurveOutput.h"
#include "core/Globals.h"
#include "tests/reports/CurveDataset.h"
#include "tests/support/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::CurveDataset;
using testing::ScriptedUi;
using testing::UiCall;

// The status texts the drawing reports.
const QString kNoDataShown = "该站点在设定的时间段内尚无数据！";
const QString kHasDataShown = "该站点在设定的时间段内有数据存在！";

// Records of 2024-11-20 and 21, more than a month before the test clock's 2025-01-31 14:05.
std::vector<testing::CurveRow> OldRows() {
  // Both records lie before the default start date of 2024-12-31, so a window left at its defaults
  // finds nothing; the tests that need data set the start to 2024-11-01.
  return {{"20241120080000", "", {"10", "11"}}, {"20241121080000", "", {"12", "13"}}};
}

class CurveWindowTest : public ::testing::Test {
 protected:
  // Declared before useClock, which takes its address: members are built in this order and
  // destroyed in reverse, so the clock outlives the scope that points to it.
  ManualClock clock;
  ScopedClock useClock{&clock};
  ScriptedUi ui;
};

TEST_F(CurveWindowTest, LoadSetsTheDefaultsAndArmsTheFirstDrawing) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202411200808.mdb"), OldRows());
  frm温度曲线 w;
  EXPECT_EQ(w.Lbl_Sn->text(), "SN_12345678");
  // The list runs from 2 to 180 days, so entry i holds i + 2 and there are 180 - 2 + 1 = 179
  // entries.
  EXPECT_EQ(w.Combo1->count(), 179);
  EXPECT_EQ(w.Combo1->itemText(0), "2");
  EXPECT_EQ(w.Combo1->itemText(178), "180");
  EXPECT_EQ(w.Combo1->currentText(), "31");
  EXPECT_EQ(w.Combo2->count(), 6);
  EXPECT_EQ(w.Combo2->itemText(5), "10");
  EXPECT_EQ(w.Combo2->currentText(), "200");
  // The start is the clock's day less the default day count: 2025-01-31 minus 31 days.
  EXPECT_EQ(w.DTPicker1->date(), QDate(2024, 12, 31));
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(w.Check1[static_cast<size_t>(i)]->text(), QStringLiteral("传感器%1").arg(i + 1));
    EXPECT_EQ(w.Check1[static_cast<size_t>(i)]->isChecked(), i < 16) << i;
    EXPECT_EQ(w.Check1[static_cast<size_t>(i)]->objectName(), QStringLiteral("Check1_%1").arg(i));
  }
  EXPECT_EQ(w.Text1->toPlainText(), "操作结果：\n");
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_EQ(w.Timer1->interval(), 1000);
  EXPECT_EQ(w.Picture1->toolTip(), "按住鼠标左右移动，可以拖动画面");
  for (const char* name : {"Frame3", "Picture1",  "Label3",  "Image1", "Image2",       "HScroll1",     "FrameBoot",
                           "Frame1", "DTPicker1", "Combo1",  "Combo2", "Lab_Sensor_0", "Lab_Sensor_1", "Lbl_Sn",
                           "Text1",  "Cmd_刷新",  "cmdExit", "Frame2", "CmdPrn",       "cmdPrnHalf",   "cmd2Bmp"})
    EXPECT_TRUE(w.findChild<QWidget*>(QString::fromUtf8(name))) << name;
  EXPECT_TRUE(w.findChild<QTimer*>("Timer1"));
}

TEST_F(CurveWindowTest, FirstDrawingFindsNoRecentDataUntilAnEarlierStartIsRedrawn) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202411200808.mdb"), OldRows());
  frm温度曲线 w;
  w.Combo1->setEditText("2");
  w.Timer1_Timer();
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_EQ(w.Text1->toPlainText(), kNoDataShown);

  // A changed start alone redraws nothing; the refresh button does.
  w.DTPicker1->setDate(QDate(2024, 11, 1));
  EXPECT_EQ(w.Text1->toPlainText(), kNoDataShown);
  w.Cmd_刷新->click();
  EXPECT_EQ(w.Text1->toPlainText(), kHasDataShown);
  EXPECT_EQ(w.Picture1->PictureWidth(), 13800);
  // Choosing a day count in the list redraws too.
  w.Combo1->setCurrentIndex(2);  // "4", as the user picks it
  // setCurrentIndex() changes the text but doesn't emit activated(), which Qt sends for a user's
  // choice. DayCount() therefore still gives the count of the last drawing until the signal is
  // emitted by hand.
  EXPECT_EQ(w.DayCount(), 2);
  emit w.Combo1->activated(2);
  EXPECT_EQ(w.DayCount(), 4);
  EXPECT_EQ(w.Picture1->PictureWidth(), 4000 + 200 * 24 * 4 + 200);
}

TEST_F(CurveWindowTest, RedrawTakesSensorsFromTheFileNameAndTheBoxes) {
  // The last two digits of an SD name give the channel count, 08 or 32. The SM name gives 0: the
  // label says so and no box is enabled, yet the drawing falls back to 8 sensors.
  const struct {
    const char* file;
    int enabled;
    const char* label;
    int drawn;
  } cases[] = {
      {"SN_12345678_SD202411200808.mdb", 8, "8", 8},
      {"SN_12345678_SD202411200832.mdb", 32, "32", 32},
      {"SN_12345678_SM000000000000.mdb", 0, "0", 8},
  };
  for (const auto& c : cases) {
    CurveDataset ds(QString::fromLatin1(c.file), OldRows());
    frm温度曲线 w;
    w.Combo1->setEditText("999");
    w.Combo2->setEditText("0");
    w.DTPicker1->setDate(QDate(2024, 11, 1));
    w.Check1[2]->setChecked(false);
    w.Cmd_刷新->click();
    for (int i = 0; i < 32; ++i) EXPECT_EQ(w.Check1[static_cast<size_t>(i)]->isEnabled(), i < c.enabled) << c.file << i;
    EXPECT_EQ(w.Lab_Sensor[0]->text(), c.label);
    EXPECT_EQ(w.Lab_Sensor[1]->text(), "0.1℃");
    // One digit per box, in box order: the first 16 are ticked by default and the third was
    // cleared above. The number of enabled boxes plays no part, so the three files give the same
    // flags.
    EXPECT_EQ(CurveSensorFlags, QString("11011111111111110000000000000000"));
    EXPECT_EQ(w.SensorCountOfDrawing(), c.drawn);
    // Typed 999 days and a scale of 0: 180 days at 200 twips per hour.
    EXPECT_EQ(w.DayCount(), 180);
    EXPECT_EQ(w.Picture1->PictureWidth(), 4000 + 200 * 24 * 180 + 200);
    EXPECT_EQ(w.HScroll1->maximum(), 179);
  }
}

TEST_F(CurveWindowTest, ScrollBarAndDragPanTheWidePicture) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202411200808.mdb"), OldRows());
  frm温度曲线 w;
  // Qt holds back resize events for a hidden window, so it must be shown before the layout can
  // follow resize().
  w.show();
  w.resize(700, w.height());
  const int frame = w.Frame3->width() * kPictureTwipsPerPixel;
  EXPECT_EQ(w.Frame3->width(), w.width() - 13);
  EXPECT_EQ(w.HScroll1->width(), w.Frame3->width());
  EXPECT_EQ(w.FrameBoot->x(), (w.width() - w.FrameBoot->width()) / 2);
  w.Combo1->setEditText("4");
  w.DTPicker1->setDate(QDate(2024, 11, 1));
  w.Cmd_刷新->click();
  const int picture = w.Picture1->PictureWidth();  // 19800
  // Four days give 4000 + 19200 + 200 = 23400 twips. Panning has no room unless this exceeds the
  // viewport, so the rest of the test depends on it.
  ASSERT_GT(picture, frame);
  EXPECT_EQ(w.Picture1->PictureLeft(), 0);
  EXPECT_EQ(w.HScroll1->maximum(), 3);

  // Steps of a quarter of the picture, never beyond its right end.
  w.HScroll1->setValue(1);
  EXPECT_EQ(w.Picture1->PictureLeft(), -ScrollStep(picture, 4));
  w.HScroll1->setValue(3);
  // Three steps of 5850 would be 17550 twips, but a viewport of 687 pixels, 10305 twips, leaves
  // only 23400 - 10305 = 13095 to move.
  EXPECT_EQ(w.Picture1->PictureLeft(), frame - picture);
  // A redraw brings the picture back to its left end; the scroll value stays.
  w.Cmd_刷新->click();
  EXPECT_EQ(w.Picture1->PictureLeft(), 0);
  EXPECT_EQ(w.HScroll1->value(), 3);

  // Dragging moves it once, on release with the left button.
  w.Picture1_MouseDown(QPoint(100, 50));
  EXPECT_EQ(w.Picture1->cursor().shape(), Qt::ClosedHandCursor);
  // A release of the right button neither moves the picture nor ends the drag: the left release
  // after it still measures from x = 100, so 60 pixels to the left at 15 twips each make -900.
  w.Picture1_MouseUp(QPoint(40, 50), Qt::RightButton);
  EXPECT_EQ(w.Picture1->PictureLeft(), 0);
  w.Picture1_MouseUp(QPoint(40, 50), Qt::LeftButton);
  EXPECT_EQ(w.Picture1->cursor().shape(), Qt::OpenHandCursor);
  EXPECT_EQ(w.Picture1->PictureLeft(), -900);
  w.Picture1_MouseDown(QPoint(0, 50));
  w.Picture1_MouseUp(QPoint(500, 50), Qt::LeftButton);
  EXPECT_EQ(w.Picture1->PictureLeft(), 0);

  // A resize cuts the picture to the viewport's width until the next drawing.
  w.resize(800, w.height());
  EXPECT_EQ(w.Picture1->PictureWidth(), w.Frame3->width() * kPictureTwipsPerPixel);
}

TEST_F(CurveWindowTest, SavesAndPrintsThroughTheDialogs) {
  CurveDataset ds(QStringLiteral("SN_12345678_SD202411200808.mdb"), OldRows());
  QTemporaryDir dir;
  frm温度曲线 w;
  w.Combo1->setEditText("2");
  w.DTPicker1->setDate(QDate(2024, 11, 1));
  w.Cmd_刷新->click();

  ui.files = {dir.filePath("curve.bmp")};
  w.cmd2Bmp->click();
  QFile bmp(dir.filePath("curve.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  // A 54-byte header, then 409 rows of 920 pixels at 3 bytes. 2760 is a multiple of 4, so the rows
  // need no padding.
  EXPECT_EQ(bmp.size(), 54 + 2760 * 409);  // 13800 twips: 920 pixels
  EXPECT_EQ(ui.Messages(), QStringList{"输出图片文件成功"});

  // Cancelling the printer dialog ends quietly.
  ui.calls.clear();
  // No print answer is scripted, which counts as a cancelled dialog. The calls were cleared above
  // so that the success message of the saved picture doesn't show up in Messages() below.
  w.CmdPrn->click();
  w.cmdPrnHalf->click();
  EXPECT_EQ(ui.Count(UiCall::Print), 2);
  EXPECT_EQ(ui.Last(UiCall::Print).text, "图形打印：");
  EXPECT_TRUE(ui.Messages().isEmpty());
}

}  // namespace
}  // namespace qz
