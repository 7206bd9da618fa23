// The update dialog offscreen: its controls, one run per opening, the question before closing,
// no closing while its check runs.
#include "update/ui/FrmUpdate.h"
#include "core/DeviceOwner.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "sim/InProcessModem.h"
#include "tests/update/UpdateFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace qz::testing {
namespace {

QStringList Lines(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

TEST_F(UpdateTest, DialogControlsAndOfflineRun) {
  FrmUpdate dlg(nullptr, Run(false));
  EXPECT_EQ(dlg.windowTitle(), "在线升级：");
  auto* list = dlg.findChild<QListWidget*>("List1");
  auto* cmdDo = dlg.findChild<QPushButton*>("CmdDo");
  auto* cmdExit = dlg.findChild<QPushButton*>("CmdExit");
  ASSERT_TRUE(list && cmdDo && cmdExit);
  EXPECT_EQ(cmdDo->text(), "开始进行");
  EXPECT_EQ(cmdExit->text(), "退  出");
  EXPECT_EQ(Lines(list), QStringList{"信息："});

  cmdDo->click();
  EXPECT_EQ(Lines(list), (QStringList{"信息：", "必须先连接到互联网！升级任务被中断退出。"}));
  EXPECT_EQ(cmdDo->text(), "执行完毕。");
  EXPECT_FALSE(cmdDo->isEnabled());
  EXPECT_EQ(dlg.Outcome(), UpdateOutcome::Offline);
}

TEST_F(UpdateTest, DialogAsksBeforeClosingTheProgram) {
  ASSERT_TRUE(Kit().ready) << Kit().error.toStdString();
  server.Serve(kBase + "/Update.exe", Kit().signedByMaker);
  for (Answer a : {Answer::No, Answer::Yes}) {
    ui.calls.clear();
    ui.answers = {a};
    FrmUpdate dlg(nullptr, Run());
    QString captionWhileAsking;
    ui.onMessage = [&](const MessageBoxRequest&) { captionWhileAsking = dlg.CmdDo->text(); };
    dlg.CmdDo->click();
    const UiCall& asked = ui.Last(UiCall::Message);
    EXPECT_EQ(asked.text, "升级引擎需要关闭正在运行的主程序才能执行下一步操作，同意吗？");
    EXPECT_EQ(asked.title, "提示：");
    EXPECT_EQ(asked.buttons, Buttons::YesNo);
    EXPECT_EQ(captionWhileAsking, "执行中。。。");
    EXPECT_EQ(Lines(dlg.List1).last(), a == Answer::No ? "升级任务被中断退出。" : "获取到可用的升级引擎！");
    EXPECT_EQ(ui.Count(UiCall::Start), a == Answer::Yes ? 1 : 0);
  }
  EXPECT_EQ(ended, 1);
}

// The check's fetches take up to minutes: meanwhile neither the close box nor the exit closes the
// window (the check would go on behind it and could end the program unseen). Once it has ended the
// window closes as usual.
TEST_F(UpdateTest, DialogRefusesToCloseDuringItsFetch) {
  const struct {
    const char* way;
    std::function<void(FrmUpdate&)> close;
  } ways[] = {{"close box", [](FrmUpdate& d) { d.close(); }}, {"exit", [](FrmUpdate& d) { d.CmdExit->click(); }}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    FrmUpdate dlg(nullptr, Run());
    dlg.show();
    QApplication::processEvents();
    bool fetching = false;
    bool shownAfterClose = false;
    // Runs inside the first fetch's wait.
    QTimer::singleShot(0, &dlg, [&] {
      fetching = DeviceInUse(SharedDevice::WebFetch);
      w.close(dlg);
      shownAfterClose = dlg.isVisible();
    });
    dlg.CmdDo->click();
    EXPECT_TRUE(fetching);
    EXPECT_TRUE(shownAfterClose);
    EXPECT_TRUE(dlg.isVisible());
    // The check ran to its end: the program is not served, so it stops there.
    EXPECT_EQ(Lines(dlg.List1).last(), "没有获取到可用的升级引擎！升级任务被中断退出。");
    EXPECT_EQ(dlg.CmdDo->text(), "执行完毕。");

    w.close(dlg);
    EXPECT_FALSE(dlg.isVisible());
  }
}

// The dialog left open with reception on: a timed pass runs under it, and "开始进行" clicked during
// the pass (the click reaches the dialog inside the pass's wait, where a fetch would be refused)
// waits for the pass: the pass ends at its next step, the check runs once it has returned and
// fetches as ever, and the dialog refuses its close meanwhile.
TEST_F(UpdateTest, ACheckAskedDuringAReceptionPassRunsOnceThePassHasEnded) {
  sim::InProcessModem modem;
  ASSERT_TRUE(modem.ok());
  ASSERT_TRUE(modem.UseAsPort(1));
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  for (int k = 0; k < 3; ++k) modem.Model().AddMessage("10086", QStringLiteral("余额不足%1").arg(k));
  FrmGsmReceiving engine(nullptr);
  engine.Timer1->stop();

  FrmUpdate dlg(nullptr, Run());
  qsizetype commandsWhenAsked = -1;
  bool askedDuringPass = false;
  bool openAfterClose = false;
  QStringList requestsDuringPass;
  modem.Model().afterCommand = [&](const sim::ModemCommand& c) {
    if (!c.line.startsWith(QLatin1String("AT+CMGR")) || commandsWhenAsked >= 0) return;
    commandsWhenAsked = 0;
    QTimer::singleShot(0, &dlg, [&] {
      commandsWhenAsked = modem.Model().CommandLines().size();
      askedDuringPass = IsGsmReceiving;
      dlg.CmdDo->click();
      dlg.close();
      openAfterClose = dlg.isVisible();
    });
  };
  std::function<void()> closeOnceChecked = [&] {
    if (dlg.Outcome())
      dlg.close();
    else
      QTimer::singleShot(0, &dlg, closeOnceChecked);
  };
  QTimer::singleShot(0, &dlg, [&] {
    engine.Timer1_Timer();  // the pass, under the dialog
    requestsDuringPass = server.requests;
    closeOnceChecked();
  });
  dlg.exec();
  modem.Model().afterCommand = nullptr;
  GsmModemPort().Close();

  EXPECT_TRUE(askedDuringPass);
  EXPECT_EQ(modem.Model().CommandLines().size(), commandsWhenAsked);  // the pass sent nothing more
  EXPECT_TRUE(openAfterClose);
  EXPECT_TRUE(requestsDuringPass.isEmpty());
  // The check as it runs without a pass: the program is not served, so it stops there.
  EXPECT_TRUE(Lines(dlg.List1).contains("获取升级服务器地址成功；"));
  EXPECT_EQ(Lines(dlg.List1).last(), "没有获取到可用的升级引擎！升级任务被中断退出。");
  EXPECT_EQ(dlg.CmdDo->text(), "执行完毕。");
}

}  // namespace
}  // namespace qz::testing
