#include "core/ui/StatusWindow.h"

#include "core/Waits.h"
#include "core/ui/StatusWindowProgress.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <gtest/gtest.h>

namespace qz {
namespace {

class StatusWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The placement figures below are for the offscreen 800 x 800 screen at 96 dpi.
    const QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_EQ(s->geometry(), QRect(0, 0, 800, 800));
    ASSERT_DOUBLE_EQ(s->logicalDotsPerInch(), 96.0);
  }
  void TearDown() override { UnloadStationShow(); }
};

TEST_F(StatusWindowTest, ShowBusyPreparesTheWindowWithoutShowingIt) {
  ASSERT_FALSE(StationShowLoaded());
  ShowBusy();
  ASSERT_TRUE(StationShowLoaded());
  Frm_Station_Show* w = StationShow();
  EXPECT_EQ(w->windowTitle(), "操作状态显示：");
  EXPECT_EQ(w->Label1->text(), "请稍等，正在通讯.....");
  EXPECT_TRUE(w->Label1->isVisibleTo(w));
  EXPECT_FALSE(w->ProgressBar1->isVisibleTo(w));
  EXPECT_FALSE(w->Label2->isVisibleTo(w));
  EXPECT_TRUE(w->Timer1->isActive());
  EXPECT_EQ(w->Timer1->interval(), 1000);
  EXPECT_FALSE(w->isVisible());
  // The first line covers the whole window.
  EXPECT_EQ(w->Label1->geometry(), w->rect());
}

// Where a label draws its text: its line box at the label's alignment, in window coordinates.
QRect TextBox(const QLabel* l) {
  const QRect r =
      l->style()->itemTextRect(l->fontMetrics(), l->contentsRect(), static_cast<int>(l->alignment()), true, l->text());
  return r.translated(l->pos());
}

TEST_F(StatusWindowTest, BothLinesOfADownloadAreReadable) {
  ShowBusy();
  Frm_Station_Show* w = StationShow();
  w->Label1->setText("共占用15片区，正读取[00]片区的[0344],总第[000344]");
  w->Label2->setText("数据传输过程中请不要操作电脑！估计还有：13分39秒");
  w->Label2->show();
  w->Timer1_Timer();
  QApplication::processEvents();
  ASSERT_TRUE(w->Label2->isVisible());
  const QRect first = TextBox(w->Label1), second = TextBox(w->Label2);
  // Each line lies whole inside its own label and inside the window ...
  EXPECT_TRUE(w->Label1->geometry().contains(first)) << first.y() << "+" << first.height();
  EXPECT_TRUE(w->Label2->geometry().contains(second)) << second.y() << "+" << second.height();
  EXPECT_TRUE(w->rect().contains(first.united(second)));
  // ... and the first ends above the second line's label, which is drawn over the first label.
  EXPECT_LE(first.bottom(), w->Label2->geometry().top());

  // One line: it reads at the top, as in the two-line state.
  w->Label2->hide();
  EXPECT_TRUE(w->rect().contains(TextBox(w->Label1)));
  EXPECT_EQ(TextBox(w->Label1), first);
}

TEST_F(StatusWindowTest, AnOperationThatEndsWithoutTheTimerTickingLeavesNothingOnScreen) {
  ShowBusy();
  StationShow()->Label1->setText("正在导入.....");
  UnloadStationShow();
  EXPECT_FALSE(StationShowLoaded());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->objectName() == "Frm_Station_Show");
}

TEST_F(StatusWindowTest, TickShowsItOneHeightAboveCentreWithoutTakingFocus) {
  QWidget work;
  work.setObjectName("work");
  work.show();
  work.activateWindow();
  QApplication::processEvents();
  ShowBusy();
  Frm_Station_Show* w = StationShow();
  w->Timer1_Timer();
  EXPECT_TRUE(w->isVisible());
  // The offscreen frame adds 2 px on each side: 414 x 52 px = 6210 x 780 twips on 12000 x 12000.
  // left (12000-6210)\2 = 2895 tw = 193 px, top (12000-780)\2 - 780 = 4830 tw = 322 px.
  ASSERT_EQ(w->frameGeometry().size(), QSize(414, 52));
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(193, 322));
  EXPECT_EQ(QApplication::activeWindow(), &work);

  // Dragged away, it jumps back at the next tick.
  w->move(10, 10);
  w->Timer1_Timer();
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(193, 322));

  // Activated, it goes to the exact centre: top (12000-780)\2 = 5610 tw = 374 px.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(w, &activate);
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(193, 374));
}

// An operation that shows the window at once (the compaction) sees it in the middle of the screen
// from the start, not where a new window would open; the first tick lifts it one height.
TEST_F(StatusWindowTest, ShownAtOnceItStandsInTheMiddleOfTheScreen) {
  ShowBusy();
  Frm_Station_Show* w = StationShow();
  w->move(0, 0);
  w->show();
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(w->frameGeometry().size(), QSize(414, 52));
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(193, 374));
  w->Timer1_Timer();
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(193, 322));

  // Hidden and shown again by an operation: in the middle again.
  w->hide();
  w->show();
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(193, 374));
}

TEST_F(StatusWindowTest, TheTimerShowsTheWindowOnlyWhileEventsArePumped) {
  ShowBusy();
  StationShow()->Timer1->setInterval(1);
  EXPECT_FALSE(StationShow()->isVisible());
  WaitMs(30);
  EXPECT_TRUE(StationShow()->isVisible());
}

TEST_F(StatusWindowTest, ShowBusyOnALoadedWindowOnlyResetsTheFirstLineAndTheBar) {
  Frm_Station_Show* w = StationShow();
  EXPECT_FALSE(w->Timer1->isActive());
  w->Label2->setText("第二行");
  w->Label2->show();
  w->Label1->setText("旧的");
  ShowBusy();
  EXPECT_EQ(StationShow(), w);
  EXPECT_EQ(w->Label1->text(), "请稍等，正在通讯.....");
  EXPECT_EQ(w->Label2->text(), "第二行");
  EXPECT_TRUE(w->Label2->isVisibleTo(w));
}

TEST_F(StatusWindowTest, UnloadedWindowComesBackFreshAtTheNextReference) {
  ShowBusy();
  StationShow()->Timer1_Timer();
  StationShow()->Label1->setText("x");
  UnloadStationShow();
  EXPECT_FALSE(StationShowLoaded());
  // A handler that writes into it afterwards loads a new, hidden window with its timer off.
  Frm_Station_Show* w = StationShow();
  EXPECT_TRUE(w->Label1->text().isEmpty());
  EXPECT_TRUE(w->ProgressBar1->isVisibleTo(w));
  EXPECT_FALSE(w->Timer1->isActive());
  EXPECT_FALSE(w->isVisible());
}

// The adapter through which operations without windows drive the status window.
TEST_F(StatusWindowTest, OperationStatusDrivesTheWindowsLines) {
  OperationStatus& status = StatusWindowProgress();
  status.Begin("正在读取设备内的记录......");
  ASSERT_TRUE(StationShowLoaded());
  EXPECT_TRUE(StationShow()->Timer1->isActive());
  EXPECT_EQ(StationShow()->Label1->text(), "正在读取设备内的记录......");
  status.Second("数据传输中丢失，重传中...,请不要操作电脑。");
  EXPECT_EQ(StationShow()->Label2->text(), "数据传输中丢失，重传中...,请不要操作电脑。");
  EXPECT_TRUE(StationShow()->Label2->isVisibleTo(StationShow()));
  status.HideSecond();
  EXPECT_FALSE(StationShow()->Label2->isVisibleTo(StationShow()));
  // Kept busy: a prepared window keeps its line; an unprepared one is prepared first.
  status.First("正在处理10条");
  status.KeepBusy();
  EXPECT_EQ(StationShow()->Label1->text(), "正在处理10条");
  StationShow()->Timer1->stop();
  status.KeepBusy();
  EXPECT_TRUE(StationShow()->Timer1->isActive());
  EXPECT_EQ(StationShow()->Label1->text(), "请稍等，正在通讯.....");
  status.End();
  EXPECT_FALSE(StationShowLoaded());
  status.KeepBusy();
  EXPECT_TRUE(StationShowLoaded());
  EXPECT_TRUE(StationShow()->Timer1->isActive());
}

TEST_F(StatusWindowTest, ClosingTheWindowUnloadsIt) {
  ShowBusy();
  StationShow()->Timer1_Timer();
  StationShow()->close();
  EXPECT_FALSE(StationShowLoaded());
}

}  // namespace
}  // namespace qz
