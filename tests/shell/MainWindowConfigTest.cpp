// The main window's configuration entry: enabled, SMS reception paused around the chooser and
// the saved value written back, no list refresh afterwards.
#include "config/ui/FrmSelectSettingSty.h"
#include "config/ui/Frm_QZ_Answer.h"
#include "config/ui/Frm_Set2Equipment.h"
#include "core/Waits.h"
#include "device/Frm_usb.h"
#include "platform/Database.h"
#include "sim/InProcessLogger.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace qz::testing {
namespace {

void RunSettingChooser(frmMain& w, const std::function<void(FrmSelectSettingSty&)>& inside) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<FrmSelectSettingSty*>(QApplication::activeModalWidget());
    ASSERT_TRUE(chooser);
    seen = true;
    inside(*chooser);
    if (chooser->isVisible()) chooser->close();
  });
  w.Menu_Set2Equipment->trigger();
  EXPECT_TRUE(seen);
}

TEST_F(MainWindowTest, ConfigurationEntryPausesReceptionAroundTheChooser) {
  Load("1");
  ASSERT_TRUE(win->Menu_Set2Equipment->isEnabled());
  EXPECT_EQ(win->Menu_Set2Equipment->text(), "QZ现场设备参数配置(&E)");
  RunSettingChooser(*win, [&](FrmSelectSettingSty& chooser) {
    EXPECT_EQ(chooser.windowTitle(), "请选择QZ内参数设置的方式：");
    ExpectReceptionPaused();
  });
  ExpectReceptionResumed();
  EXPECT_FALSE(win->Timer1->isActive());  // only the data chooser refreshes the list

  Load("0");
  RunSettingChooser(*win, [&](FrmSelectSettingSty&) { EXPECT_EQ(Stored("GsmUseCheck"), "0"); });
  EXPECT_EQ(Stored("GsmUseCheck"), "0");
}

// The program killed (kill -9, as a power cut would end it) while a device window is open with
// reception paused: the settings file still says reception is on, and the next start runs it.
TEST_F(MainWindowTest, AKillWithADeviceWindowOpenLeavesReceptionOn) {
  Load("1");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    QTimer::singleShot(0, [] {
      const bool open = qobject_cast<FrmSelectSettingSty*>(QApplication::activeModalWidget()) && IsGsmPaused;
      if (open) ::kill(::getpid(), SIGKILL);
      _exit(3);  // the chooser was not open, or reception not paused
    });
    win->Menu_Set2Equipment->trigger();
    _exit(4);  // the chooser never opened
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Stored("GsmUseCheck"), "1");
  Load();  // the next start, from what the file holds
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
  EXPECT_TRUE(win->GsmStratTimer->isActive());
}

// Runs `inside` on the modal window of type T once it is open and `ready`.
template <class T>
void WhenOpen(
    std::function<void(T&)> inside, std::function<bool(T&)> ready = [](T&) { return true; }) {
  auto* poll = new QTimer;
  poll->setInterval(0);
  QObject::connect(poll, &QTimer::timeout, [poll, inside, ready] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && ready(*w)) {
      poll->stop();
      poll->deleteLater();
      inside(*w);
    }
  });
  poll->start();
}

// A new user's road: the menu entry, the chooser's USB way, connect, the automatic sequence, every
// verdict right in the check window, and the check in "Log.mdb".
TEST_F(MainWindowTest, ConfigurationFromTheMenuToTheLoggedCheck) {
  sim::InProcessLogger logger;
  UsbLink();
  PumpEvents();
  Load("0");
  bool dialogSeen = false, checkSeen = false;
  QStringList verdicts;
  WhenOpen<Frm_QZ_Answer>(
      [&](Frm_QZ_Answer& check) {
        checkSeen = true;
        for (int k : {1, 2, 4, 6}) verdicts << check.LBL_Huikui[k]->text();
        check.findChild<QPushButton*>("Command1")->click();
      },
      [](Frm_QZ_Answer& check) { return check.Model().Tag == "has run" && !check.Model().Busy(); });
  WhenOpen<Frm_Set2Equipment>([&](Frm_Set2Equipment& d) {
    dialogSeen = true;
    d.findChild<QPushButton*>("Cmd__0")->click();
    EXPECT_EQ(d.findChild<QLabel*>("Lbl_Sn_1")->text(), "12345678");
    d.findChild<QPushButton*>("AutoCmd")->click();
    d.findChild<QPushButton*>("CmdExit")->click();
  });
  RunSettingChooser(*win, [&](FrmSelectSettingSty& chooser) {
    EXPECT_TRUE(chooser.findChild<QRadioButton*>("Option1_0")->isChecked());
    chooser.findChild<QPushButton*>("Cmd_Next")->click();
  });
  EXPECT_TRUE(dialogSeen);
  EXPECT_TRUE(checkSeen);
  ASSERT_EQ(verdicts.size(), 4);
  EXPECT_TRUE(verdicts[0].endsWith(" [正确]")) << verdicts[0].toStdString();
  EXPECT_EQ(verdicts[1], "30分钟 [正确]");
  EXPECT_EQ(verdicts[2], "已经被清空 (正确) ");
  EXPECT_TRUE(verdicts[3].endsWith(" [自动]"));

  auto db = Database::Open(app.File("Log.mdb"), Database::Mode::ReadOnly);
  ASSERT_TRUE(db);
  auto rs = db->Query("select [序列号], [自动巡检间隔] from [settinglog]");
  ASSERT_TRUE(rs && rs->LastStep() == RowStep::Row);
  EXPECT_EQ(rs->Text(0), "12345678");
  EXPECT_EQ(rs->Text(1), "30分钟 [正确]");
  EXPECT_EQ(rs->Next(), RowStep::End);
}

}  // namespace
}  // namespace qz::testing
