/*
 * Checks the login rules and dialog, the splash window and the lock file that admits one running
 * instance. The rule tests press OK without a window and read two results, the return value and
 * the global ServiceMode; the dialog tests click real widgets while a scripted UI records the
 * messages. ServiceMode, the command line and the application version are shared by the whole
 * process, so a test sets what it relies on, and the last two are reset afterwards.
 */
#include "shell/LoginRules.h"
#include "shell/SingleInstance.h"
#include "shell/StartupRules.h"
#include "shell/ui/frmLogin.h"
#include "shell/ui/frmSplash.h"

#include "core/AccessWord.h"
#include "core/Globals.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz {
namespace {

TEST(Login, PressingOkAcceptsAnEmptyPasswordOrTheAccessWordInAnyCase) {
  testing::TempAppFolder app(false);
  // Acceptance and service mode are separate results: an empty password logs in without service
  // mode. The word must match whole, so an extra trailing character or a leading space is refused.
  const struct {
    const char* password;
    bool accepted;
    bool serviceMode;
  } cases[] = {
      {"", true, false},        {"kalpo", true, true},    {"KALPO", true, true},   {"kAlPo", true, true},
      {"kalpo1", false, false}, {" kalpo", false, false}, {"wrong", false, false},
  };
  for (const auto& c : cases) {
    ServiceMode = true;  // every press sets it anew
    EXPECT_EQ(PressLoginOk(c.password), c.accepted) << c.password;
    EXPECT_EQ(ServiceMode, c.serviceMode) << c.password;
  }
}

TEST(Login, AChangedAccessWordReplacesTheBuiltInOne) {
  testing::TempAppFolder app(false);
  EXPECT_TRUE(SetSecret(Secret::AccessWord, "Feld2"));
  EXPECT_TRUE(PressLoginOk("FELD2"));
  EXPECT_TRUE(ServiceMode);
  EXPECT_FALSE(PressLoginOk("kalpo"));
  // The refused press must also clear the mode that the accepted press before it switched on.
  EXPECT_FALSE(ServiceMode);
}

TEST(Login, DialogSitsInsideTheSplashsLowerRightCorner) {
  // 96 dpi: 200 twips = 13 px, 400 twips = 27 px.
  const QRect splash(100, 50, 711, 473);
  const QSize dialog(250, 112);
  const QPoint at = LoginDialogPosition(splash, dialog);
  // Twips are 1/1440 inch, so 200 * 96 / 1440 = 13.3 gives 13 and 400 * 96 / 1440 = 26.7 gives 27,
  // each rounded to nearest. The expected corner is (548, 384).
  EXPECT_EQ(at, QPoint(100 + 711 - 250 - 13, 50 + 473 - 112 - 27));
  EXPECT_EQ(frmLogin::DesignSize(), QSize(250, 112));
}

class LoginDialogTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the folder and the scripted UI
  // outlive the dialog.
  testing::TempAppFolder app{false};
  testing::ScriptedUi ui;
  frmLogin dlg;
};

TEST_F(LoginDialogTest, ShowsTheUserAndMasksThePassword) {
  EXPECT_EQ(dlg.windowTitle(), "登录");
  EXPECT_EQ(dlg.lblLabels_0->text(), "用户名(&U):");
  EXPECT_EQ(dlg.lblLabels_1->text(), "密码(&P):");
  EXPECT_EQ(dlg.txtUserName->text(), LoggedOnUserName());
  // Without this the comparison above would also pass with two empty names.
  EXPECT_FALSE(LoggedOnUserName().isEmpty());
  EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dlg.cmdOK->isDefault());
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(LoginDialogTest, AWrongPasswordIsRefusedAndSelectedForAnotherTry) {
  dlg.show();
  dlg.txtPassword->setText("geheim");
  bool selectedAfterMessage = false;
  dlg.cmdOK->click();
  ASSERT_EQ(ui.Messages(), QStringList({"密码错误，再试一次！"}));
  EXPECT_EQ(ui.Last(testing::UiCall::Message).title, "登录");
  EXPECT_EQ(ui.Last(testing::UiCall::Message).buttons, Buttons::Ok);
  // The whole text has to be selected, so that typing replaces the refused password.
  selectedAfterMessage = dlg.txtPassword->selectedText() == "geheim";
  EXPECT_TRUE(selectedAfterMessage);
  EXPECT_FALSE(dlg.OK);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), 0);

  // Another try with the access word.
  dlg.txtPassword->setText("Kalpo");
  dlg.cmdOK->click();
  EXPECT_TRUE(dlg.OK);
  EXPECT_TRUE(ServiceMode);
  EXPECT_FALSE(dlg.isVisible());
  // Still the one message from the first try: an accepted password adds none.
  EXPECT_EQ(ui.Messages().size(), 1);
}

TEST_F(LoginDialogTest, CancelAndEscEndWithoutAMessage) {
  for (int way = 0; way < 2; ++way) {
    frmLogin d;
    d.show();
    // Preset to true, so the check below proves that cancelling clears it.
    d.OK = true;
    if (way == 0) {
      d.cmdCancel->click();
    } else {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      // sendEvent delivers synchronously, so the outcome can be checked without running an event
      // loop.
      QApplication::sendEvent(&d, &esc);
    }
    EXPECT_FALSE(d.OK) << way;
    EXPECT_FALSE(d.isVisible()) << way;
  }
  EXPECT_TRUE(ui.calls.empty());
}

TEST(Splash, VersionIsMajorMinorRevisionWithoutLeadingZeros) {
  const QString saved = QCoreApplication::applicationVersion();
  const struct {
    const char* version;
    const char* text;
  } cases[] = {{"3.1.0", "版本： 3.1.0"}, {"10.02.0030", "版本： 10.2.30"}};
  for (const auto& c : cases) {
    // Set before the splash is built, because the label is read straight after construction. Each
    // part is taken as a number: "02" shows as 2 and "0030" as 30.
    QCoreApplication::setApplicationVersion(c.version);
    frmSplash s;
    EXPECT_EQ(s.lblVersion->text(), c.text);
  }
  QCoreApplication::setApplicationVersion(saved);
}

TEST(Splash, ShowsTheFeatureLinesAsPlainText) {
  frmSplash s;
  EXPECT_EQ(s.size(), QSize(711, 473));
  QStringList texts;
  for (const QLabel* l : s.findChildren<QLabel*>()) {
    // QLabel's default format guesses whether a text is rich text; plain text rules that out.
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    texts << l->text();
  }
  for (const char* t :
       {"支持ＱＺ-ＳＤ系列(QZ8/16/24/32-SD)现场定时测温记录仪；", "支持ＳＤ卡数据转存方式和通过USB数据线读取方式；",
        "支持ＧＳＭ短信数据收发器；", "(USB免驱动版)"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
  EXPECT_EQ(texts.count("★"), 3);
}

TEST(SingleInstance, TheStartOfASecondInstanceSaysSoAndGoesNoFurther) {
  testing::ScriptedUi ui;
  QTemporaryDir dir;
  const QString path = dir.filePath("Calvorin.lock");
  SingleInstance first(path);
  ASSERT_TRUE(first.TryAcquire());
  // A marker: if the refused start had stored its own arguments, the marker would be gone.
  SetCommandLine(QStringLiteral("before"));
  SingleInstance second(path);
  EXPECT_FALSE(PrepareProgramStart(second, {QStringLiteral("Calvorin"), QStringLiteral("/x")}));
  EXPECT_EQ(ui.Messages(), QStringList({"内存中已经有一个该程序的实例在运行！"}));
  EXPECT_EQ(CommandLine(), QStringLiteral("before"));
  SetCommandLine(QString());
}

TEST(SingleInstance, ASecondInstanceIsRefusedAndACrashedOneDoesNotBlock) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Calvorin.lock");
  {
    SingleInstance first(path);
    ASSERT_TRUE(first.TryAcquire());
    SingleInstance second(path);
    EXPECT_FALSE(second.TryAcquire());
  }
  // The first ended normally: the lock is free again.
  {
    SingleInstance again(path);
    EXPECT_TRUE(again.TryAcquire());
  }
  // A process that takes the lock and dies without releasing it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SingleInstance crashed(path);
    // _exit skips destructors, so the lock is not released by the object; the exit code tells the
    // parent whether it was taken.
    _exit(crashed.TryAcquire() ? 0 : 1);
  }
  int status = 0;
  // Waiting also reaps the child, so its process is gone before the lock is tried again.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The leftover file shows that the last attempt really meets a stale lock.
  ASSERT_TRUE(QFile::exists(path));
  SingleInstance after(path);
  EXPECT_TRUE(after.TryAcquire());
}

}  // namespace
}  // namespace qz
