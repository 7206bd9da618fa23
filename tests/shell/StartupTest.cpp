#include "shell/ui/Startup.h"

#include "shell/StartupRules.h"
#include "shell/ui/frmLogin.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

// A settings file that is there but cannot be read is told once before the log-in, after what
// went wrong with the program folder; every setting then reads as its default and the file stays
// as it was.
TEST(Startup, UnreadableSettingsAreToldWithTheirCause) {
  const struct {
    const char* what;
    std::function<bool(const QString& path)> spoil;
    const char* cause;
  } cases[] = {
      {"a folder of its name", [](const QString& p) { return QDir().mkpath(p); }, "同名的文件夹占用了文件名"},
      // Reading the start of a process's memory fails with an input/output error.
      {"a read error", [](const QString& p) { return QFile::link("/proc/self/mem", p); }, "读写文件时出错"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempAppFolder app;
    testing::ScriptedUi ui;
    const QString ini = app.File("AppSetting.ini");
    TellStartupFailures(QString());
    EXPECT_TRUE(ui.calls.empty());  // no file: nothing to tell
    ASSERT_TRUE(c.spoil(ini));
    TellStartupFailures(QStringLiteral("程序文件夹“/x”不能建立：磁盘已满。"));
    EXPECT_EQ(ui.TitledMessages(), QStringList({"错误发生：|程序文件夹“/x”不能建立：磁盘已满。",
                                                QStringLiteral("错误发生：|无法读取设置文件“AppSetting.ini”（%1），"
                                                               "本次使用默认设置。")
                                                    .arg(QString::fromUtf8(c.cause))}));
    // Reception stays off as the default says, and the default is not stored over the file.
    EXPECT_EQ(Setting(QStringLiteral("GsmUseCheck"), QStringLiteral("0")), "0");
    EXPECT_EQ(SettingsUnreadableText(), ui.Messages().last());
    EXPECT_FALSE(QFileInfo(ini).isFile() && !QFileInfo(ini).isSymLink());
  }
}

}  // namespace
}  // namespace qz
