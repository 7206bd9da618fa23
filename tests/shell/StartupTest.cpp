#include "shell/ui/Startup.h"

#include "shell/ui/frmLogin.h"
#include "core/Globals.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace qz {
namespace {

QWidget* VisibleWindow(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
}

struct Seen {
  QRect splash;
  QRect login;
};

// How long the start-up may take to show its log-in, and how long it may then take to end once
// whatever it shows instead was closed.
constexpr qint64 kLogInDeadlineMs = 5000;
constexpr qint64 kGiveUpMs = 3000;

// Runs the start-up until the log-in is up, notes where things are, then answers the log-in.
// A log-in that never comes fails the test within seconds: whatever modal window is up instead
// is closed, and a start-up that still does not end stops the test program.
std::unique_ptr<QWidget> StartWith(const std::function<void(frmLogin&)>& answer, Seen* seen) {
  QTimer poll;
  poll.setInterval(1);
  QElapsedTimer waited;
  waited.start();
  bool failed = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* login = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
    if (!login || !login->isVisible()) {
      if (!failed && waited.elapsed() > kLogInDeadlineMs) {
        failed = true;
        ADD_FAILURE() << "the log-in window did not appear within " << kLogInDeadlineMs << " ms";
      }
      if (failed) {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        if (waited.elapsed() > kLogInDeadlineMs + kGiveUpMs) {
          std::fprintf(stderr, "the start-up did not end after its log-in failed to appear\n");
          std::_Exit(1);
        }
      }
      return;
    }
    poll.stop();
    if (QWidget* s = VisibleWindow("frmSplash")) seen->splash = s->frameGeometry();
    seen->login = QRect(login->pos(), frmLogin::DesignSize());
    answer(*login);
  });
  poll.start();
  return LogInAndCreateMainWindow();
}

TEST(Startup, CancelledLogInEndsWithoutAMainWindowOrAMessage) {
  testing::TempAppFolder app;
  testing::ScriptedUi ui;
  Seen seen;
  auto w = StartWith([](frmLogin& l) { l.cmdCancel->click(); }, &seen);
  EXPECT_FALSE(w);
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_FALSE(VisibleWindow("frmSplash"));
  EXPECT_FALSE(VisibleWindow("frmMain"));
  // The log-in sat inside the splash's lower-right corner.
  ASSERT_FALSE(seen.splash.isEmpty());
  EXPECT_EQ(seen.splash.x() + seen.splash.width() - seen.login.right() - 1, 13);    // 200 twips
  EXPECT_EQ(seen.splash.y() + seen.splash.height() - seen.login.bottom() - 1, 27);  // 400 twips
}

TEST(Startup, AcceptedLogInCreatesTheMainWindowAndRemovesTheSplash) {
  testing::TempAppFolder app;
  testing::ScriptedUi ui;
  Seen seen;
  ServiceMode = false;
  auto w = StartWith(
      [](frmLogin& l) {
        l.txtPassword->setText("nope");
        l.cmdOK->click();  // refused, another try
        l.txtPassword->setText("KALPO");
        l.cmdOK->click();
      },
      &seen);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->objectName(), "frmMain");
  EXPECT_TRUE(ServiceMode);
  EXPECT_FALSE(VisibleWindow("frmSplash"));
  EXPECT_EQ(ui.Messages(), QStringList({"密码错误，再试一次！"}));
  ServiceMode = false;
}

}  // namespace
}  // namespace qz
