/*
 * Covers the popup that announces new messages, from its motion and texts as plain values to the
 * real window and its sounds. The window rises in steps on one timer, rests, sinks on a second
 * timer and deletes itself; the tests call the timer handlers directly, so no event loop has to
 * run. Clock, sound player and random pick are global hooks that the fixture replaces and puts
 * back.
 */
#include "gsm/SmsPopup.h"
#include "gsm/Sounds.h"
#include "gsm/ui/frmShowSmsContents.h"

#include "core/IniFile.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "tests/support/AppFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace qz {
namespace {

class RecordingPlayer : public SoundPlayer {
 public:
  // A path is noted even when its file is missing, so an empty list proves that nothing was asked
  // to play.
  bool Play(const QString& path) override {
    played << QFileInfo(path).fileName();
    return QFile::exists(path);
  }
  QStringList played;
};

TEST(SmsPopupMotionTest, RisesInStepsRestsBelowItsFullHeightAndSinksBack) {
  SmsPopupMotion m(2685);
  std::vector<int> rise, sink;
  int at = 0;
  while (!m.Rise(&at)) rise.push_back(at);
  // The call that returns true still writes a position, the last one, which the loop leaves out.
  // From 0 to 3200 in steps of 200 makes 17 values.
  rise.push_back(at);
  while (!m.Sink(&at)) sink.push_back(at);
  sink.push_back(at);
  ASSERT_EQ(rise.size(), 17u);
  EXPECT_EQ(rise.front(), 0);
  EXPECT_EQ(rise.back(), 3200);  // the largest multiple of 200 below 2685 + 600
  EXPECT_EQ(sink.front(), 3200);
  EXPECT_EQ(sink.back(), 0);
  EXPECT_EQ(sink.size(), 17u);
}

TEST(SmsPopupTextsTest, EmptyTextBecomesNoContent) {
  const SmsPopupTexts t = PopupTexts(QString(), 0);
  EXPECT_EQ(t.text, QStringLiteral("无内容"));
  EXPECT_EQ(t.count, QStringLiteral("0条"));
  const SmsPopupTexts u = PopupTexts(QStringLiteral("发送人：+861\r\n"), 12);
  EXPECT_EQ(u.text, QStringLiteral("发送人：+861\r\n"));
  EXPECT_EQ(u.count, QStringLiteral("12条"));
}

class SmsPopupWindowTest : public ::testing::Test {
 protected:
  // clock_ is declared before scoped_, so it exists when its address is taken. The fixed pick n -
  // 1 takes the last match and makes the random choice repeatable.
  SmsPopupWindowTest() : scoped_(&clock_) {
    SetSoundPlayer(&player_);
    SetSoundPick([](int n) { return n - 1; });
  }
  // The hooks hold a pointer to player_ and must be reset before it goes. A window left by a
  // failed test is deleted here, or the next LoadSmsPopup would do nothing.
  ~SmsPopupWindowTest() override {
    SetSoundPlayer(nullptr);
    SetSoundPick({});
    if (frmShowSmsContents::Loaded()) delete frmShowSmsContents::Loaded();
  }
  void AddSounds(std::initializer_list<const char*> names) {
    QDir().mkpath(app_.File("wav"));
    for (const char* n : names) {
      QFile f(app_.File(QStringLiteral("wav/") + n));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  testing::TempAppFolder app_;
  ManualClock clock_;
  ScopedClock scoped_;
  RecordingPlayer player_;
};

TEST_F(SmsPopupWindowTest, ShowsTheMessagesRisesRestsAndSinksWithoutTakingFocus) {
  AddSounds({"s01.wav", "s02.wav", "notify.wav"});
  LoadSmsPopup(QStringLiteral("发送人：+861\r\n发送于：24/05/01\r\n内容为：<b>x</b>\r\n\r\n"), 3);
  frmShowSmsContents* w = frmShowSmsContents::Loaded();
  ASSERT_NE(w, nullptr);
  // The markup must appear as typed, so the text is shown as plain text; the editor reports its
  // line breaks as single line feeds.
  EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("发送人：+861\n发送于：24/05/01\n内容为：<b>x</b>\n\n"));
  EXPECT_EQ(w->Label2->text(), QStringLiteral("3条"));
  EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(w->size(), QSize(Tw(4035), Tw(2685)));

  // A second load while it is on screen changes nothing.
  LoadSmsPopup(QStringLiteral("other"), 1);
  EXPECT_EQ(frmShowSmsContents::Loaded(), w);
  EXPECT_TRUE(w->Text1->toPlainText().startsWith(QStringLiteral("发送人")));

  w->TimerSong_Timer();
  EXPECT_EQ(player_.played, QStringList{"s02.wav"});  // the last of the two "s??" files, as picked

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // 17 ticks match the positions of the motion test. The last one also sleeps through the rest on
  // the manual clock and hands over to Timer2.
  for (int step = 0; step < 17; ++step) w->Timer1_Timer();
  EXPECT_FALSE(w->Timer1->isActive());
  EXPECT_TRUE(w->Timer2->isActive());
  EXPECT_EQ(w->x(), screen.right() + 1 - w->width() - Tw(200));
  const int bottomGapTw = PxToTw(screen.bottom() + 1 - (w->y() + w->height()));
  // The largest multiple of 200 below height + 600 exceeds the height by 400 to 600; here 3200 -
  // 2685 = 515. The 15 on each side allows for rounding to whole pixels.
  EXPECT_GE(bottomGapTw, 400 - 15);
  EXPECT_LE(bottomGapTw, 600 + 15);
  EXPECT_GE(clock_.TotalSleptMs(), 5000);  // the rest

  // QPointer turns null when the window is destroyed, which stops the loop from calling into it.
  QPointer<frmShowSmsContents> alive(w);
  for (int step = 0; step < 17 && alive; ++step) w->Timer2_Timer();
  EXPECT_EQ(frmShowSmsContents::Loaded(), nullptr);
  // Without an event loop a deferred delete stays queued, so it is carried out here by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

// The count stands readable beside the heading, and the messages' box is orange (&H0080C0FF)
// where no text is drawn.
TEST_F(SmsPopupWindowTest, CountBesideTheHeadingAndAnOrangeMessageBox) {
  for (const int count : {0, 7, 128}) {
    SCOPED_TRACE(count);
    LoadSmsPopup(QStringLiteral("x"), count);
    frmShowSmsContents* w = frmShowSmsContents::Loaded();
    ASSERT_NE(w, nullptr);
    w->show();
    QCoreApplication::processEvents();
    const QString shown = QString::number(count) + QStringLiteral("条");
    EXPECT_EQ(w->Label2->text(), shown);
    EXPECT_TRUE(w->Label2->isVisible());
    EXPECT_EQ(w->Label2->geometry().top(), w->Label1->geometry().top());
    EXPECT_GE(w->Label2->height(), w->Label2->fontMetrics().height());
    EXPECT_GE(w->Label2->width(), w->Label2->fontMetrics().horizontalAdvance(shown));
    EXPECT_FALSE(w->Label2->geometry().intersects(w->Label1->geometry()));
    EXPECT_FALSE(w->Label2->geometry().intersects(w->Text1->geometry()));
    EXPECT_TRUE(w->rect().contains(w->Label2->geometry()));
    EXPECT_EQ(w->Label2->palette().color(QPalette::WindowText), QColor(255, 255, 255));

    const QImage box = w->Text1->grab().toImage();
    // A point near the lower left corner, away from the single "x" at the top.
    const QPoint empty = w->Text1->viewport()->geometry().bottomLeft() + QPoint(4, -4);
    EXPECT_EQ(QColor(box.pixel(empty)).name(), "#ffc080");  // &H0080C0FF
    // Loading while a window exists changes nothing, so the next count needs this one gone.
    delete w;
  }
}

TEST_F(SmsPopupWindowTest, NoArrivalSoundWhenSoundsAreOffOrNoFileMatches) {
  // First sounds are off although a file matches, then they are on with no file left; each
  // condition alone must keep the player silent.
  EXPECT_TRUE(SaveSetting("GsmComeSound", "0"));
  AddSounds({"s01.wav"});
  LoadSmsPopup(QStringLiteral("x"), 1);
  frmShowSmsContents::Loaded()->TimerSong_Timer();
  EXPECT_TRUE(player_.played.isEmpty());
  delete frmShowSmsContents::Loaded();

  EXPECT_TRUE(SaveSetting("GsmComeSound", "1"));
  QFile::remove(app_.File("wav/s01.wav"));
  PlayRandomSound();
  EXPECT_TRUE(player_.played.isEmpty());
}

TEST_F(SmsPopupWindowTest, BeepAndNotifyPlayTheirFiles) {
  // No setting is saved first, so both sounds play with the settings a new folder starts with.
  AddSounds({"beep1.wav", "notify.wav"});
  PlayBeep();
  PlayNotify();
  EXPECT_EQ(player_.played, (QStringList{"beep1.wav", "notify.wav"}));
}

}  // namespace
}  // namespace qz
