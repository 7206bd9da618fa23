// The GSM settings dialog's logic against modem simulators on pseudo-terminals, on virtual time.
#include "gsm/GsmSettingsModel.h"

#include "core/AccessWord.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "platform/Clock.h"
#include "platform/GbkText.h"
#include "sim/InProcessModem.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/UnwritableSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace qz {
namespace {

using sim::ModemFailure;
using testing::ScriptedUi;
using testing::UiCall;

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
// well. The folder has to exist already.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Fixture for the model without a window. Two simulated modems can be given COM numbers, and all
// waits run on the manual clock, so a test can state the exact duration of a probe without really
// waiting. The clock is declared before the object that installs it, and both before the modems,
// so it outlives them.
class GsmSettingsModelTest : public ::testing::Test {
 protected:
  // Without a working pseudo-terminal the port tests would fail for the wrong reason, so they stop
  // here. The two globals are reset because they decide whether Check_ifDele is visible.
  void SetUp() override {
    ASSERT_TRUE(modemA.ok());
    ASSERT_TRUE(modemB.ok());
    ServiceMode = false;
    SetCommandLine(QString());
  }
  // TheKeepOption leaves service mode on, and the flag would reach tests outside this fixture.
  void TearDown() override { ServiceMode = false; }

  // Only the ports the test names with "COM<n>" keys; no kernel driver.
  GsmSettingsModel::Sources TestSources() {
    return {[] { return QStringList(); }, {drivers.path() + "/bus", drivers.path() + "/modules"}};
  }
  // Loading reads the settings and the port list once and stores the defaults of missing keys.
  // Tests therefore prepare settings and ports before calling this, and edit the model's fields
  // afterwards.
  std::unique_ptr<GsmSettingsModel> Loaded() {
    auto m = std::make_unique<GsmSettingsModel>(TestSources());
    m->Load();
    return m;
  }

  testing::TempAppFolder app{false};
  QTemporaryDir drivers;
  ManualClock clock;
  ScopedClock useClock{&clock};
  ScriptedUi ui;
  sim::InProcessModem modemA;
  sim::InProcessModem modemB;
};

TEST_F(GsmSettingsModelTest, AFirstOpeningShowsAndStoresTheDefaults) {
  auto m = Loaded();
  EXPECT_EQ(m->Combo_Timedist, "15分钟");
  EXPECT_EQ(m->Combo_TimedistList.size(), 10);
  EXPECT_EQ(m->Combo_TimedistList.first(), "1分钟");
  EXPECT_EQ(m->Combo_TimedistList.last(), "120分钟");
  EXPECT_EQ(m->FwGsmCode, "在此输入手机号");
  EXPECT_EQ(m->Combo_FwGsm, "1");
  EXPECT_EQ(m->Combo_FwGsmList.size(), 12);
  EXPECT_EQ(m->Combo_FwGsmList[4], "60分钟(1时)");
  EXPECT_EQ(m->Combo_FwGsmList.last(), "2880分钟(2天)");
  // The order is sound, immediate display, forwarding, stored as GsmComeSound, GsmSmsShow and
  // FwGsmFun.
  EXPECT_EQ(m->Check1, (std::array<bool, 3>{true, false, false}));
  EXPECT_TRUE(m->Com_xList.isEmpty());
  EXPECT_EQ(m->Com_x, "0");
  // No colour of its own. Where one is given, blue is in the high byte: 0xFF0000 is shown as blue.
  EXPECT_EQ(m->LabCOM, (GsmLabelState{"<-正在侦测...", std::nullopt}));
  EXPECT_TRUE(m->Timer1Enabled);
  EXPECT_FALSE(m->GsmUseCheck);
  EXPECT_FALSE(m->FrameMoreEnabled);
  EXPECT_EQ(m->Label3, (GsmLabelState{"◇USB数据适配线驱动程序 -> 尚未安装", 0x0000FF}));
  EXPECT_FALSE(m->Check_ifDele);
  EXPECT_FALSE(m->Check_ifDeleVisible);
  EXPECT_EQ(m->Txt_MibolCode, "在此输入接收“测试短信”的手机号");
  EXPECT_FALSE(m->Text1.visible);

  // Every key read is stored with this dialog's default, in the order of reading.
  EXPECT_EQ(FileBytes(app.File("AppSetting.ini")), EncodeGbk("[设置]\r\n"
                                                             "GsmReceiveTimedist=15\r\n"
                                                             "FwGsmCode=在此输入手机号\r\n"
                                                             "FwGsmTimedist=1\r\n"
                                                             "FwGsmFun=0\r\n"
                                                             "GSM_Port=0\r\n"
                                                             "GsmUseCheck=0\r\n"
                                                             "GsmComeSound=1\r\n"
                                                             "GsmSmsShow=0\r\n"
                                                             "GsmAutoDele=0\r\n"
                                                             "TestPhoneCode=在此输入接收“测试短信”的手机号\r\n"));

  // Pressing "确定" without touching anything keeps them, the placeholder number included.
  EXPECT_TRUE(m->MymySaveSettg());
  EXPECT_EQ(Setting("FwGsmCode", ""), "在此输入手机号");
  // Loading stored the bare number 15, while saving stores the text of the box with its unit. The
  // fallback "5" differs from both, so a missing key would be noticed.
  EXPECT_EQ(Setting("GsmReceiveTimedist", "5"), "15分钟");
}

TEST_F(GsmSettingsModelTest, StoredValuesAreShownAsTheDialogReadsThem) {
  const struct {
    const char* what;
    QStringList settings;  // key=value
    const char* timedist;
    const char* fwTimedist;
    // The reception interval is shown as its number plus the unit: "30分钟" and "45" become "30分钟"
    // and "45分钟", and "abc" reads as 0 and gives "0分钟". The forwarding interval is shown as
    // stored, so "5" stays "5", but a text that reads as 0, such as "每天", falls back to "1".
    bool use, sound, show, forward, dele;
  } cases[] = {
      {"entry texts",
       {"GsmReceiveTimedist=30分钟", "FwGsmTimedist=240分钟(4时)", "GsmUseCheck=1", "GsmComeSound=0", "GsmSmsShow=1",
        "FwGsmFun=1", "GsmAutoDele=1"},
       "30分钟",
       "240分钟(4时)",
       true,
       false,
       true,
       true,
       true},
      {"numbers only", {"GsmReceiveTimedist=45", "FwGsmTimedist=5"}, "45分钟", "5", false, true, false, false, false},
      {"forwarding interval that reads as 0", {"FwGsmTimedist=每天"}, "15分钟", "1", false, true, false, false, false},
      {"reception interval that reads as 0",
       {"GsmReceiveTimedist=abc"},
       "0分钟",
       "1",
       false,
       true,
       false,
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading the previous case has stored its defaults, so without this the keys a case leaves
    // out would not be missing.
    QFile::remove(app.File("AppSetting.ini"));
    // Splits at the first "=" only; a further one would belong to the value.
    for (const QString& kv : c.settings) EXPECT_TRUE(SaveSetting(kv.section('=', 0, 0), kv.section('=', 1)));
    auto m = Loaded();
    EXPECT_EQ(m->Combo_Timedist, c.timedist);
    EXPECT_EQ(m->Combo_FwGsm, c.fwTimedist);
    EXPECT_EQ(m->GsmUseCheck, c.use);
    EXPECT_EQ(m->FrameMoreEnabled, c.use);
    EXPECT_EQ(m->Check1, (std::array<bool, 3>{c.sound, c.show, c.forward}));
    EXPECT_EQ(m->Check_ifDele, c.dele);
  }
}

TEST_F(GsmSettingsModelTest, SavingWritesTheNineKeysInTheirOrder) {
  auto m = Loaded();
  m->Combo_Timedist = "5分钟";
  // The handler is used and not the field, because it also switches FrameMoreEnabled.
  m->GsmUseCheck_Click(true);
  m->Com_x = "7";  // typed, not in the list
  m->Check1 = {false, true, true};
  m->FwGsmCode = "13800001111";
  m->Combo_FwGsm = "60分钟(1时)";
  m->Check_ifDele = true;
  // Loading created the keys in the order of reading. Only a new file shows the order in which
  // saving writes them, and that saving leaves out TestPhoneCode, which the test message stores.
  QFile::remove(app.File("AppSetting.ini"));
  EXPECT_TRUE(m->MymySaveSettg());
  EXPECT_EQ(FileBytes(app.File("AppSetting.ini")), EncodeGbk("[设置]\r\n"
                                                             "GsmReceiveTimedist=5分钟\r\n"
                                                             "GsmUseCheck=1\r\n"
                                                             "GSM_Port=7\r\n"
                                                             "GsmComeSound=0\r\n"
                                                             "GsmSmsShow=1\r\n"
                                                             "FwGsmCode=13800001111\r\n"
                                                             "FwGsmTimedist=60分钟(1时)\r\n"
                                                             "FwGsmFun=1\r\n"
                                                             "GsmAutoDele=1\r\n"));
}

TEST_F(GsmSettingsModelTest, TheDefaultButtonResetsOnlyTheReceptionInterval) {
  auto m = Loaded();
  m->Combo_Timedist = "2分钟";
  m->Combo_FwGsm = "10分钟";
  m->CmdDefault_Click();
  EXPECT_EQ(m->Combo_Timedist, "15分钟");
  EXPECT_EQ(m->Combo_FwGsm, "10分钟");
  // Neither a question nor a beep.
  EXPECT_EQ(ui.calls.size(), 0u);
}

TEST_F(GsmSettingsModelTest, AutomaticDetectionProbesFromTheLastListedPort) {
  const struct {
    const char* what;
    bool aSilent, bSilent;  // A is COM1, B is COM5
    bool found;
    const char* comX;
    const char* labCom;
    std::optional<unsigned> color;
    const char* gsmPort;
    // A probe of a port that opens takes 4000 ms and its "AT" arrives after 2000. COM5 goes first
    // and gets it at 2000; COM1 follows at 4000 + 2000 = 6000 and the run ends at 8000. If COM5
    // answers, the run ends at 4000 and COM1 is never touched, hence -1.
    qint64 aAt, bAt;  // when each modem received "AT" (-1: never)
    qint64 elapsed;
  } cases[] = {
      {"modem on the first port, the last one silent", false, true, true, "1", "<-自动捕捉成功", 0xFF0000, "1", 6000,
       2000, 8000},
      {"modem on the last port", true, false, true, "5", "<-自动捕捉成功", 0xFF0000, "5", -1, 2000, 4000},
      {"both silent", true, true, false, "0", "<-没有收到应答", std::nullopt, "0", 6000, 2000, 8000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the port that an earlier case stored. It has to come before UseAsPort, whose port
    // entries are kept in the same settings.
    QFile::remove(app.File("AppSetting.ini"));
    EXPECT_TRUE(modemA.UseAsPort(1, false));
    EXPECT_TRUE(modemB.UseAsPort(5, false));
    modemA.Model().SetFailure(c.aSilent ? ModemFailure::Silent : ModemFailure::None);
    modemB.Model().SetFailure(c.bSilent ? ModemFailure::Silent : ModemFailure::None);
    // Cleared before loading, so a command sent by loading itself would show up in the counts
    // below.
    modemA.Model().ClearLogs();
    modemB.Model().ClearLogs();
    auto m = Loaded();
    // The higher number comes first, and this is also the order of probing.
    EXPECT_EQ(m->Com_xList, (QStringList{"5", "1"}));

    bool noteShownDuringProbe = false;
    // Collected over all notifications, since the note is gone again when the call returns.
    m->changed = [&] { noteShownDuringProbe |= m->Busy() && m->Text1.visible; };
    const qint64 start = clock.ElapsedMs();
    m->Timer1_Timer();
    EXPECT_TRUE(noteShownDuringProbe);
    EXPECT_EQ(m->Text1.text, "请稍等，正在捕捉GSM-MODEM.....");
    EXPECT_EQ(m->Text1.left, 360);
    EXPECT_EQ(m->Text1.top, 1680);
    EXPECT_FALSE(m->Text1.visible);
    EXPECT_FALSE(m->Timer1Enabled);
    EXPECT_FALSE(m->Busy());
    EXPECT_EQ(m->Com_x, c.comX);
    EXPECT_EQ(m->LabCOM, (GsmLabelState{c.labCom, c.color}));
    // The fallback "x" cannot be mistaken for a port, so the "0" of the failed case is really the
    // stored default.
    EXPECT_EQ(Setting("GSM_Port", "x"), c.gsmPort);
    EXPECT_EQ(clock.ElapsedMs() - start, c.elapsed);
    // Time of the first command relative to the start of the detection, or -1 if the modem
    // received none.
    const auto atOf = [&](sim::InProcessModem& modem) -> qint64 {
      const auto& cmds = modem.Model().Commands();
      return cmds.empty() ? -1 : cmds.front().atMs - start;
    };
    EXPECT_EQ(modemA.Model().CommandLines(), c.aAt < 0 ? QStringList() : QStringList{"AT"});
    EXPECT_EQ(modemB.Model().CommandLines(), QStringList{"AT"});
    EXPECT_EQ(atOf(modemA), c.aAt);
    EXPECT_EQ(atOf(modemB), c.bAt);
    EXPECT_EQ(ui.calls.size(), 0u);  // no message box

    // Once per load.
    m->Timer1_Timer();
    // The clock has not moved, so the second call probed nothing: the first one had switched
    // Timer1Enabled off.
    EXPECT_EQ(clock.ElapsedMs() - start, c.elapsed);
  }
}

TEST_F(GsmSettingsModelTest, DetectionWithoutPortsOrWithAMissingDevice) {
  // No port at all: nothing is probed and the label keeps its state.
  auto m = Loaded();
  const qint64 start = clock.ElapsedMs();
  // Only the missing port list makes this fail; the unchanged clock shows that no wait took place.
  EXPECT_FALSE(m->isOk());
  EXPECT_EQ(m->LabCOM.text, "<-正在侦测...");
  EXPECT_EQ(clock.ElapsedMs(), start);

  // A listed device that does not exist: the probe gives up after its two waits.
  EXPECT_TRUE(SaveSetting("COM2", "/dev/no-such-modem"));
  // The model is built anew because the port list is read on loading.
  m = Loaded();
  const qint64 second = clock.ElapsedMs();
  EXPECT_FALSE(m->ChkGsmPort(2));
  // Half of the 4000 ms that a port takes which opens but stays silent.
  EXPECT_EQ(clock.ElapsedMs() - second, 2000);
  // Unlike the run without ports, this one did probe something, so the label now reports that no
  // answer came. The stored port stays at its default.
  EXPECT_FALSE(m->isOk());
  EXPECT_EQ(m->LabCOM.text, "<-没有收到应答");
  EXPECT_EQ(Setting("GSM_Port", "x"), "0");
}

TEST_F(GsmSettingsModelTest, GuidedDetectionTellsTheOutcome) {
  EXPECT_TRUE(modemA.UseAsPort(1, false));
  auto m = Loaded();
  bool busyAtCaution = false;
  // Becomes true if the model is busy at either of the two boxes, the caution or the outcome.
  ui.onMessage = [&](const MessageBoxRequest&) { busyAtCaution = busyAtCaution || m->Busy(); };
  m->CmdTestForGsmOn_Click();
  // The caution comes before the probe and the outcome after it.
  ASSERT_EQ(ui.Count(UiCall::Message), 2);
  EXPECT_EQ(ui.calls[0].title, "提示：");
  EXPECT_EQ(ui.calls[0].text,
            "　　　！！！插入或拔除ＳＩＭ卡时，必须关闭“GSM-MODEM”的电源！！！\r\n"
            "\r\n"
            "请确认：\r\n"
            "    1.与本计算机连接的“GSM-MODEM”内正确插有ＳＩＭ卡；\r\n"
            "    2.ＳＩＭ卡有足够的余额(注意：一定用GSM卡，不能用CDMA卡)；\r\n"
            "    3.电源及“ＵＳＢ数据适配线”都已正确连接；\r\n"
            "    4.“GSM-MODEM”已经开启10秒钟，并且其上指示灯进入闪烁状态：\r\n"
            "                   指示灯进入的状态应该是：亮75毫秒-灭3秒，循环闪烁");
  EXPECT_EQ(ui.calls[1].text, "自动捕捉成功！");
  EXPECT_EQ(ui.calls[1].title, "恭喜：");
  EXPECT_TRUE(busyAtCaution);
  EXPECT_FALSE(m->Busy());
  EXPECT_EQ(m->Com_x, "1");
  EXPECT_EQ(Setting("GSM_Port", "x"), "1");
  // The pending automatic detection is not run again.
  EXPECT_FALSE(m->Timer1Enabled);
}

TEST_F(GsmSettingsModelTest, AFailedGuidedDetectionStartsTheDialogAgainInPlace) {
  EXPECT_TRUE(modemA.UseAsPort(1, false));
  modemA.Model().SetFailure(ModemFailure::Silent);
  // Stored, typed and default interval all differ (10, 45 and 15), so the value after the restart
  // shows where it came from.
  EXPECT_TRUE(SaveSetting("GsmReceiveTimedist", "10分钟"));
  auto m = Loaded();
  m->Combo_Timedist = "45分钟";  // not saved
  m->Check1[0] = false;
  QString labelAtFailure;
  // The label has to be caught while the failure box is up, because the reload that follows sets
  // it back to "正在侦测".
  ui.onMessage = [&](const MessageBoxRequest& r) {
    if (r.text == "自动捕捉失败！") labelAtFailure = m->LabCOM.text;
  };
  m->CmdTestForGsmOn_Click();
  ASSERT_EQ(ui.Count(UiCall::Message), 2);
  EXPECT_EQ(ui.calls[1].text, "自动捕捉失败！");
  EXPECT_EQ(ui.calls[1].title, "提示：");
  EXPECT_EQ(labelAtFailure, "<-没有收到应答");
  // Reloaded: the stored settings, and the automatic detection due again.
  EXPECT_EQ(m->Combo_Timedist, "10分钟");
  // The box was unticked but not saved, so the stored default returns.
  EXPECT_TRUE(m->Check1[0]);
  EXPECT_EQ(m->LabCOM.text, "<-正在侦测...");
  EXPECT_TRUE(m->Timer1Enabled);
  EXPECT_FALSE(m->Busy());
  EXPECT_EQ(Setting("GSM_Port", "x"), "0");
  EXPECT_EQ(Setting("GsmReceiveTimedist", "x"), "10分钟");
}

TEST_F(GsmSettingsModelTest, SettingsThatCannotBeStoredAreToldOnce) {
  EXPECT_TRUE(modemA.UseAsPort(1));  // GSM_Port = 1: the test message needs no stored port
  EXPECT_TRUE(SaveSetting("TestPhoneCode", "13912345678"));
  const struct {
    const char* action;
    std::function<void(GsmSettingsModel&)> run;
    // The two detections and the test message tell the failure themselves, once each, even if they
    // write more than one key. Saving only returns false and leaves the message to its caller,
    // hence 0.
    int told;          // messages that the settings were not saved
    // The outcome is still told after a failed write: a found modem remains a success and a sent
    // message remains sent. The automatic detection has no outcome box, so there the last message
    // is the one about the settings.
    const char* last;  // title of the last message ("": none)
  } cases[] = {
      {"automatic detection", [](GsmSettingsModel& m) { m.Timer1_Timer(); }, 1, "错误发生："},
      {"guided detection", [](GsmSettingsModel& m) { m.CmdTestForGsmOn_Click(); }, 1, "恭喜："},
      {"test message", [](GsmSettingsModel& m) { m.CmdSendTestSmS_Click(); }, 1, "已经向13912345678发出短信，内容为："},
      // The window tells it.
      {"确定", [](GsmSettingsModel& m) { EXPECT_FALSE(m.MymySaveSettg()); }, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Loaded while writing still works, so the defaults are in the file before its bytes are
    // remembered.
    auto m = Loaded();
    m->Com_x = "1";
    const QByteArray before = FileBytes(IniFileName());
    ui.calls.clear();
    {
      // Writes fail only inside this block; the checks after it run with normal writing again.
      testing::FailingSettingsWrites failing;
      c.run(*m);
    }
    EXPECT_EQ(ui.Messages().count(testing::kSettingsNotSavedFullDiskText), c.told);
    const QString lastTitle = ui.Count(UiCall::Message) ? ui.Last(UiCall::Message).title : QString();
    EXPECT_EQ(lastTitle, QString::fromUtf8(c.last));
    EXPECT_EQ(FileBytes(IniFileName()), before);  // the file as it was
    EXPECT_FALSE(m->Busy());
  }
  // Written again once the file can be.
  auto m = Loaded();
  m->Combo_Timedist = "30分钟";
  EXPECT_TRUE(m->MymySaveSettg());
  EXPECT_EQ(Setting("GsmReceiveTimedist", "x"), "30分钟");
}

TEST_F(GsmSettingsModelTest, TheTestNumberRule) {
  EXPECT_TRUE(modemA.UseAsPort(3));  // GSM_Port = 3
  // The text is trimmed and must then have 11 characters or begin with 106. So " 13912345678 " and
  // the short "1061" pass, 10 or 12 digits do not, and neither does "10 6", because a blank inside
  // is not removed.
  const struct {
    const char* typed;
    bool accepted;
  } cases[] = {
      {"13912345678", true}, {" 13912345678 ", true}, {"106", true}, {"10601012345678901", true},
      {"1391234567", false}, {"139123456789", false}, {"", false},   {"1061", true},
      {"10 6", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Stored so that a refused number can be seen to leave the key alone.
    EXPECT_TRUE(SaveSetting("TestPhoneCode", "placeholder"));
    auto m = Loaded();
    m->Com_x = "3";
    m->Txt_MibolCode = c.typed;
    int focusMoves = 0;
    // The model has no widgets; it asks for the focus through this callback, which the dialog
    // turns into a real focus change.
    m->focusTestNumber = [&] { ++focusMoves; };
    modemA.Model().ClearLogs();
    ui.calls.clear();
    m->CmdSendTestSmS_Click();
    ASSERT_EQ(ui.Count(UiCall::Message), 1);
    EXPECT_FALSE(m->Text1.visible);
    if (c.accepted) {
      const QString number = QString::fromUtf8(c.typed).trimmed();
      EXPECT_EQ(ui.calls[0].title, "已经向" + number + "发出短信，内容为：");
      ASSERT_EQ(modemA.Model().Sent().size(), 1u);
      EXPECT_EQ(modemA.Model().Sent()[0].number, number);
      // The trimmed number is stored, not the text as typed.
      EXPECT_EQ(Setting("TestPhoneCode", ""), number);
      EXPECT_EQ(focusMoves, 0);
    } else {
      EXPECT_EQ(ui.calls[0].text, "手机位数应该为11位！");
      EXPECT_EQ(ui.calls[0].title, "提示");
      // A refused number is removed and the focus asked for once, so the user types it afresh.
      EXPECT_EQ(m->Txt_MibolCode, "");
      EXPECT_EQ(focusMoves, 1);
      EXPECT_TRUE(modemA.Model().Received().isEmpty());  // no port touched
      EXPECT_EQ(Setting("TestPhoneCode", ""), "placeholder");
    }
  }
}

TEST_F(GsmSettingsModelTest, ASuccessfulTestMessage) {
  EXPECT_TRUE(modemA.UseAsPort(4, false));
  auto m = Loaded();
  m->Com_x = "4";
  m->Txt_MibolCode = "13912345678";
  // Takes a copy of the note at each notification, because the model reuses the one object for the
  // probe and for the sending.
  std::vector<GsmBusyNote> notes;
  m->changed = [&] {
    if (m->Text1.visible) notes.push_back(m->Text1);
  };
  const qint64 start = clock.ElapsedMs();
  m->CmdSendTestSmS_Click();

  // The probe's "AT", then the message with the time of the click.
  EXPECT_EQ(modemA.Model().Received(), QByteArray("AT\rAT+CNMI=0,1\rAT+CNMI?\rAT+CMGF=1\rAT+CMGS=\"13912345678\",129\r"
                                                  "2025-01-31 14:05:00 GSM-MODEM(from Pc) Test!\x1a"));
  ASSERT_EQ(modemA.Model().Sent().size(), 1u);
  // The time is that of the click although the probe took 4 virtual seconds before the message
  // went out, so the text is fixed before probing.
  EXPECT_EQ(modemA.Model().Sent()[0].text, "2025-01-31 14:05:00 GSM-MODEM(from Pc) Test!");
  const UiCall& box = ui.Last(UiCall::Message);
  // The box shows the text with a line end added, which is not part of the message sent.
  EXPECT_EQ(box.text, "2025-01-31 14:05:00 GSM-MODEM(from Pc) Test!\r\n");
  EXPECT_EQ(box.title, "已经向13912345678发出短信，内容为：");
  EXPECT_EQ(Setting("GSM_Port", "x"), "4");
  EXPECT_EQ(Setting("TestPhoneCode", ""), "13912345678");
  // 13100 ms in all: the sending starts only after the full probe.
  EXPECT_EQ(clock.ElapsedMs() - start, 4000 + 9100);  // probe, then the message
  ASSERT_FALSE(notes.empty());
  // The last note is the one for sending; any note for the probe comes before it. It sits lower in
  // the window than the note of the detection, at 3360 instead of 1680.
  EXPECT_EQ(notes.back().text, "请稍等，正在发送测试短信.....");
  EXPECT_EQ(notes.back().left, 360);
  EXPECT_EQ(notes.back().top, 3360);
  EXPECT_FALSE(m->Text1.visible);
  EXPECT_FALSE(m->Busy());
}

TEST_F(GsmSettingsModelTest, TestMessageFailures) {
  const struct {
    const char* what;
    ModemFailure failure;
    // How many commands the modem still answers before the failure sets in: with 1 the probe
    // succeeds and the first command of the message gets no answer.
    int k;
    const char* comX;
    int probes;  // "AT" lines the modem received
    int sent;
    // A silent modem costs 4 * 4000 + 3 * 1000 = 19000 ms. "COM2" is no number, so no device is
    // opened and each of the four tries takes only 2000: 4 * 2000 + 3 * 1000 = 11000.
    qint64 elapsed;
  } cases[] = {
      // Four probes of 4 s with a 1 s sleep between them.
      {"silent modem", ModemFailure::Silent, 0, "2", 4, 0, 4 * 4000 + 3 * 1000},
      {"falls silent after the probe", ModemFailure::Silent, 1, "2", 1, 0, 4000 + 5100},
      {"the message is refused", ModemFailure::CmgsError, 0, "2", 1, 1, 4000 + 9100},
      {"not a port number", ModemFailure::None, 0, "COM2", 0, 0, 4 * 2000 + 3 * 1000},
  };
  EXPECT_TRUE(modemA.UseAsPort(2, false));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A port that none of the cases tries, so the check at the end can tell whether the key was
    // written.
    EXPECT_TRUE(SaveSetting("GSM_Port", "9"));
    modemA.Model().SetFailure(c.failure, c.k);
    modemA.Model().ClearLogs();
    ui.calls.clear();
    auto m = Loaded();
    m->Com_x = c.comX;
    m->Txt_MibolCode = "13912345678";
    const qint64 start = clock.ElapsedMs();
    m->CmdSendTestSmS_Click();
    // Virtual time, subtracted again from the duration below. It lets the simulator finish
    // reading, so the counts of commands and messages are final.
    TheClock().SleepMs(70000);  // the modem takes the rest of what was written
    ASSERT_EQ(ui.Count(UiCall::Message), 1);
    EXPECT_EQ(ui.calls[0].text, "失败！");
    EXPECT_EQ(ui.calls[0].title, "提示");
    EXPECT_EQ(modemA.Model().CommandLines().count("AT"), c.probes);
    // A refused message still counts here, because the modem had received it in full before it
    // answered with an error.
    EXPECT_EQ(static_cast<int>(modemA.Model().Sent().size()), c.sent);
    EXPECT_EQ(clock.ElapsedMs() - start - 70000, c.elapsed);
    // The port is stored only once a probe answered.
    EXPECT_EQ(Setting("GSM_Port", "x"), c.probes == 1 ? "2" : "9");
    EXPECT_FALSE(m->Text1.visible);
  }
  modemA.Model().SetFailure(ModemFailure::None);
}

TEST_F(GsmSettingsModelTest, APortRefusedForLackOfPermissionIsToldAsSuch) {
  // Root ignores the permission bits, so the device could not be made to refuse.
  if (geteuid() == 0) GTEST_SKIP() << "the administrator opens every device";
  EXPECT_TRUE(modemA.UseAsPort(2, false));
  const QString device = modemA.DeviceName();
  // Takes away all access while the device still exists, which separates this refusal from a
  // missing port.
  ASSERT_EQ(chmod(device.toLocal8Bit().constData(), 0), 0);
  auto m = Loaded();
  m->Com_x = "2";
  m->Txt_MibolCode = "13912345678";
  m->CmdSendTestSmS_Click();
  EXPECT_EQ(ui.Last(UiCall::Message).text, "没有权限打开串口：" + device);
  ui.calls.clear();
  m->CmdTestForGsmOn_Click();
  // The guided detection appends the reason to its usual failure text; the test message shows the
  // reason alone.
  EXPECT_EQ(ui.Last(UiCall::Message).text, "自动捕捉失败！\r\n没有权限打开串口：" + device);
  // Gives the owner access again before the modem is torn down.
  chmod(device.toLocal8Bit().constData(), 0600);
}

TEST_F(GsmSettingsModelTest, ForwardingNeedsReception) {
  const struct {
    bool useBefore;
    bool forwardTicked;
    Answer answer;
    // The question comes only when forwarding is ticked while reception is off. With reception on
    // already, or when the box is being unticked, nothing is asked.
    bool asked;
    bool useAfter;
  } cases[] = {
      {false, true, Answer::Yes, true, true},
      {false, true, Answer::No, true, false},
      {true, true, Answer::Yes, false, true},
      {false, false, Answer::Yes, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.useBefore << c.forwardTicked << static_cast<int>(c.answer));
    auto m = Loaded();
    m->GsmUseCheck_Click(c.useBefore);
    ui.calls.clear();
    ui.answers = {c.answer};
    m->Check1_2_MouseUp(c.forwardTicked);
    EXPECT_EQ(ui.Count(UiCall::Message), c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_EQ(ui.calls[0].text, "启用短信转发功能，必须先启用“启用本机短信接收功能”");
      EXPECT_EQ(ui.calls[0].title, "提示");
      EXPECT_EQ(ui.calls[0].buttons, Buttons::YesNo);
    }
    // Forwarding keeps its tick whatever the answer is; "No" only leaves reception off.
    EXPECT_EQ(m->Check1[2], c.forwardTicked);
    EXPECT_EQ(m->GsmUseCheck, c.useAfter);
    EXPECT_EQ(m->FrameMoreEnabled, c.useAfter);
    // Cases without a question leave their answer in the queue.
    ui.answers.clear();
  }
}

TEST_F(GsmSettingsModelTest, TheKeepOption) {
  const struct {
    bool serviceMode;
    const char* commandLine;
    // Service mode or the exact command line word makes the option visible; another case of
    // letters or an additional argument does not.
    bool visible;
  } cases[] = {
      {false, "", false}, {true, "", true}, {false, "kalpo", true}, {false, "KALPO", false}, {false, "kalpo x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    ServiceMode = c.serviceMode;
    SetCommandLine(c.commandLine);
    EXPECT_EQ(Loaded()->Check_ifDeleVisible, c.visible);
  }
  // Stored by "确定", whatever the mode.
  ServiceMode = true;
  auto m = Loaded();
  m->Check_ifDele = true;
  EXPECT_TRUE(m->MymySaveSettg());
  EXPECT_EQ(Setting("GsmAutoDele", 0), "1");
  // A new model reads the option back from the file, so it was stored and not just kept in memory.
  EXPECT_TRUE(Loaded()->Check_ifDele);
}

TEST_F(GsmSettingsModelTest, NumberBoxesAreEmptiedWhenEntered) {
  EXPECT_TRUE(SaveSetting("FwGsmCode", "13800001111"));
  EXPECT_TRUE(SaveSetting("TestPhoneCode", "13912345678"));
  auto m = Loaded();
  EXPECT_EQ(m->FwGsmCode, "13800001111");
  // The dialog calls these two when the focus moves into a box; the model does not check whether
  // the text was a placeholder or a real number.
  m->FwGsmCode_GotFocus();
  m->Txt_MibolCode_GotFocus();
  EXPECT_EQ(m->FwGsmCode, "");
  EXPECT_EQ(m->Txt_MibolCode, "");
  EXPECT_EQ(Setting("FwGsmCode", ""), "13800001111");  // until saved
}

TEST_F(GsmSettingsModelTest, TheDriverStateOfTheModemCable) {
  // A folder with the driver's name under the bus is enough to count as installed. It has to exist
  // before loading, where the state is looked up.
  QDir(drivers.path()).mkpath("bus/pl2303");
  auto m = Loaded();
  EXPECT_EQ(m->Label3, (GsmLabelState{"◆USB数据适配线驱动程序 -> 已经安装", 0xFF0000}));
}

TEST(UsbSerialDriver, FoundLoadedBuiltInOrAsAModule) {
  const struct {
    const char* what;
    const char* busFolder;  // a folder under the bus's drivers, or ""
    QByteArray builtin;
    QByteArray alias;
    bool found;
  } cases[] = {
      {"nothing", "", "", "", false},
      {"loaded", "pl2303", "", "", true},
      {"another driver loaded", "ftdi_sio", "", "", false},
      {"built in", "", "kernel/drivers/usb/serial/usbserial.ko\nkernel/drivers/usb/serial/pl2303.ko\n", "", true},
      {"built in under another name", "", "kernel/drivers/usb/serial/xpl2303.ko\n", "", false},
      {"a module", "", "",
       "alias usb:v0403p6001d*dc*dsc*dp*ic*isc*ip*in* ftdi_sio\n"
       "alias usb:v067Bp2303d*dc*dsc*dp*ic*isc*ip*in* pl2303\n",
       true},
      {"a module of a longer name", "", "", "alias usb:v067Bp2303d*dc*dsc*dp*ic*isc*ip*in* pl2303x\n", false},
      {"named only as an alias", "", "", "alias pl2303 something_else\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so the files of one cannot satisfy the next.
    QTemporaryDir dir;
    const UsbSerialDriverPaths paths{dir.path() + "/drivers", dir.path() + "/modules"};
    QDir(dir.path()).mkpath("drivers");
    QDir(dir.path()).mkpath("modules");
    if (*c.busFolder) QDir(paths.busDrivers).mkpath(c.busFolder);
    // An empty text means that the file is not created at all, so most cases also run with one or
    // both lists missing.
    if (!c.builtin.isEmpty()) {
      ASSERT_NO_FATAL_FAILURE(WriteFile(paths.modulesFolder + "/modules.builtin", c.builtin));
    }
    if (!c.alias.isEmpty()) {
      ASSERT_NO_FATAL_FAILURE(WriteFile(paths.modulesFolder + "/modules.alias", c.alias));
    }
    EXPECT_EQ(ChkPl2303Driver(paths), c.found);
  }
  // Folders that do not exist mean "not installed", not an error.
  EXPECT_FALSE(ChkPl2303Driver({"/nonexistent/drivers", "/nonexistent/modules"}));
}

TEST(GsmNumberText, OnlyDigitsAreKept) {
  EXPECT_EQ(KeepAllowedChars("139-1234 5678", kGsmNumberChars), "13912345678");
  // Only the ASCII digits count: the full-width "１３" is dropped like the sign and the letters,
  // which leaves 8, 6 and 9.
  EXPECT_EQ(KeepAllowedChars("+86１３9abc", kGsmNumberChars), "869");
  EXPECT_EQ(KeepAllowedChars("", kGsmNumberChars), "");
}

}  // namespace
}  // namespace qz
