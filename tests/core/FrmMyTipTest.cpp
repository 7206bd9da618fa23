/*
 * Tests the one shared balloon: its shape, its timer, what closes it and its modal wait. MyTip()
 * hands out the loaded balloon or makes a new one; Show(false) returns at once, while Show(true)
 * waits for the close unless such a wait is already running. Closing by mouse or timer also
 * unloads it, after which MyTipLoaded() is false and MyTip() gives a fresh object, so a pointer
 * must be taken anew after each close.
 */
#include "core/ui/FrmMyTip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace qz {
namespace {

// The button that caused the event and the buttons still held differ: a release names the left
// button but holds none, and a move has neither.
void Mouse(QWidget* target, QEvent::Type type, QPoint at = {5, 5}) {
  QMouseEvent e(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                Qt::NoModifier);
  QApplication::sendEvent(target, &e);
}

class FrmMyTipTest : public ::testing::Test {
 protected:
  void TearDown() override { UnloadMyTip(); }
};

TEST_F(FrmMyTipTest, TheRegionCutsAwayTheCaptionAndKeepsTheBalloon) {
  FrmMyTip* tip = MyTip();
  // At 15 twips to the pixel, 2775 / 15 = 185 and 2085 / 15 = 139.
  EXPECT_EQ(tip->size(), QSize(185, 139));  // 2775 x 2085 twips
  const QRegion m = tip->mask();
  EXPECT_EQ(m.boundingRect().top(), 24);
  const struct {
    QPoint p;
    bool inside;
  } cases[] = {
      {{100, 10}, false},  // caption area
      {{100, 23}, false},  {{100, 24}, true},  {{100, 80}, true},
      {{2, 80}, false},    {{184, 80}, true},  {{30, 137}, true},   // the pointer, as far as the window reaches
      {{100, 137}, false}, {{16, 152}, false}, {{186, 80}, false},  // beyond the window's own rectangle
  };
  // Row 137 is inside at x 30 and outside at x 100: that far down the region holds the pointer but
  // not the balloon's body.
  for (const auto& c : cases) EXPECT_EQ(m.contains(c.p), c.inside) << c.p.x() << "," << c.p.y();
  // The controls lie inside the balloon.
  EXPECT_TRUE(m.contains(tip->Text1->geometry()));
  EXPECT_TRUE(m.contains(tip->Image1->geometry()));
}

TEST_F(FrmMyTipTest, TimerRunsFromShowingWithTenSecondsUnlessTheCallerSetsAnother) {
  FrmMyTip* tip = MyTip();
  EXPECT_FALSE(tip->Timer1->isActive());
  tip->Text1->setPlainText("正在接收短信，请稍后再进行。");
  tip->Timer1->setInterval(60000);
  tip->Show(false);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_TRUE(tip->Timer1->isActive());
  EXPECT_EQ(tip->Timer1->interval(), 60000);
  // Unloading hides the balloon and leaves its deletion for later, which the QPointer shows. While
  // the old object exists, a new one cannot have the same address, so comparing the pointers below
  // is meaningful.
  QPointer<FrmMyTip> old(tip);
  tip->Timer1_Timer();
  EXPECT_FALSE(MyTipLoaded());
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->isVisible());

  // The next balloon is a fresh one with the default interval.
  FrmMyTip* next = MyTip();
  EXPECT_NE(next, old.data());
  EXPECT_EQ(next->Timer1->interval(), 10000);
  EXPECT_TRUE(next->Text1->toPlainText().isEmpty());
  next->Show(false);
  EXPECT_EQ(next->Timer1->interval(), 10000);
  EXPECT_TRUE(next->Timer1->isActive());
}

TEST_F(FrmMyTipTest, ClosingRules) {
  const struct {
    const char* name;
    std::function<void(FrmMyTip*)> act;
    bool closes;
  } cases[] = {
      {"click on the surface",
       [](FrmMyTip* t) {
         Mouse(t, QEvent::MouseButtonPress, {100, 128});
         Mouse(t, QEvent::MouseButtonRelease, {100, 128});
       },
       true},
      {"double click on the surface",
       [](FrmMyTip* t) {
         Mouse(t, QEvent::MouseButtonDblClick, {100, 128});
       },
       true},
      {"click on the close mark", [](FrmMyTip* t) { Mouse(t->Image1, QEvent::MouseButtonPress); }, true},
      {"mouse moving over the close mark", [](FrmMyTip* t) { Mouse(t->Image1, QEvent::MouseMove); }, true},
      {"click into the text",
       [](FrmMyTip* t) {
         // QTextEdit takes its mouse events in the viewport, not in the outer widget.
         Mouse(t->Text1->viewport(), QEvent::MouseButtonPress);
         Mouse(t->Text1->viewport(), QEvent::MouseButtonRelease);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrmMyTip* tip = MyTip();
    tip->Text1->setPlainText("闪烁时表示正在接收短信");
    tip->Show(false);
    c.act(tip);
    EXPECT_EQ(!MyTipLoaded(), c.closes);
    EXPECT_EQ(!tip->isVisible(), c.closes);
    UnloadMyTip();
  }
}

TEST_F(FrmMyTipTest, ModalShowingWaitsUntilClosedAndIsNeverReentered) {
  FrmMyTip* tip = MyTip();
  tip->Text1->setPlainText("<b>not rich</b>");
  // The timer is what ends the modal wait, after 30 ms.
  tip->Timer1->setInterval(30);
  bool nestedReturned = false, nestedReturnedBeforeClose = false;
  // Noted at the moment of closing: had the nested Show waited as well, nestedReturned would still
  // be false here.
  QObject::connect(tip, &FrmMyTip::unloaded, [&] { nestedReturnedBeforeClose = nestedReturned; });
  QTimer::singleShot(0, [&] {
    // Another modal caller while the first waits: it must not start a second wait.
    MyTip()->Show(true);
    nestedReturned = true;
  });
  tip->Show(true);
  EXPECT_FALSE(MyTipLoaded());
  EXPECT_TRUE(nestedReturned);
  EXPECT_TRUE(nestedReturnedBeforeClose);
}

}  // namespace
}  // namespace qz
