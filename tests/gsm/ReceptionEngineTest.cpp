// The reception engine against the modem simulator on a pseudo-terminal, on virtual time.
#include "gsm/FrmGsmReceiving.h"

#include "core/DeviceOwner.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Waits.h"
#include "gsm/GsmModemPort.h"
#include "gsm/SmsPopup.h"
#include "gsm/Sounds.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/GbkText.h"
#include "sim/InProcessModem.h"
#include "tests/maintenance/OpenTransaction.h"
#include "tests/support/AppFolder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace qz {
namespace {

using sim::ModemFailure;

const QString kItems =
    QStringLiteral("t1=20.5,t2=21,t3=E1,t4=4,t5=5,t6=6,t7=7,t8=8,t9=9,t10=10,t11=11,t12=12,t13=13,t14=14,t15=15");

class RecordingNotices : public GsmReceptionNotices {
 public:
  void PlaceInTray() override { log << "tray+"; }
  void RemoveFromTray() override { log << "tray-"; }
  void ModemFailed(const QString& why) override { log << "fail:" + why; }
  void ShowPopup(const QString& messages, int dataMessages) override {
    log << QStringLiteral("popup:%1").arg(dataMessages);
    popupText = messages;
  }
  void TimedPassDone(bool newData) override { log << (newData ? "done:new" : "done"); }
  void EndingPass(bool ending) override { log << (ending ? "ending+" : "ending-"); }
  void PassHeldBack(bool held) override { log << (held ? "held+" : "held-"); }
  QStringList log;
  QString popupText;
};

class RecordingSounds : public SoundPlayer {
 public:
  bool Play(const QString& path) override {
    played << QFileInfo(path).fileName();
    return true;
  }
  QStringList played;
};

class ReceptionEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem.ok());
    EXPECT_TRUE(modem.UseAsPort(2, false));
    EXPECT_TRUE(SaveSetting("GSM_Port", "2"));
    SetSoundPlayer(&sounds);
    IsGsmReceiving = false;
    IsGsmSetting = false;
    IsGsmPaused = false;
    GsmSignalQuality.clear();
    FrmGsmReceiving::ReceiveTickCount = 0;
    FrmGsmReceiving::HeldForwards.clear();
  }
  void TearDown() override {
    FrmGsmReceiving::HeldForwards.clear();
    SetSoundPlayer(nullptr);
    GsmModemPort().Close();
  }
  sim::ModemModel& Model() { return modem.Model(); }
  QString Smstmp() { return DecodeGbk(ReadAll(app.File("Smstmp.txt"))); }
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList DatasetKeys(const QString& serial) {
    QStringList keys;
    auto db = Database::Open(app.DataFolder() + "SN_" + serial + "_SM000000000000.mdb", Database::Mode::ReadOnly);
    if (!db) return {"<none>"};
    auto rs = db->Query("SELECT MyId, t3 FROM [测量数据] ORDER BY rowid");
    if (!rs || rs->ForEach([&](const RowSet& r) { keys << r.Text(0) + "/" + r.Text(1); }) != RowStep::End)
      return {"<unreadable>"};
    return keys;
  }
  // Forwarding on, every hour, to +8613900000009.
  static void ForwardHourly() {
    EXPECT_TRUE(SaveSetting("FwGsmCode", "+8613900000009"));
    EXPECT_TRUE(SaveSetting("FwGsmFun", "1"));
    EXPECT_TRUE(SaveSetting("FwGsmTimedist", "60"));
  }
  // The dataset of `serial` is a file that is no database: storing into it fails. Callers wrap it
  // in ASSERT_NO_FATAL_FAILURE.
  void PutUnreadableDataset(const QString& serial) {
    QDir().mkpath(app.DataFolder());
    QFile bad(app.DataFolder() + "SN_" + serial + "_SM000000000000.mdb");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(2048, 'x'));
    bad.close();
  }

  testing::TempAppFolder app;
  ManualClock clock;
  ScopedClock useClock{&clock};
  sim::InProcessModem modem;
  RecordingNotices notices;
  RecordingSounds sounds;
  FrmGsmReceiving engine{&notices};
};

const QStringList kPassHead = {"AT", "AT+CNMI=0,1", "AT+CSQ", "AT+CMGF=1", "AT+CPMS=\"ME\",\"ME\",\"MT\""};

TEST_F(ReceptionEngineTest, AnEmptyModemEndsThePassBeforeTheListing) {
  Model().SetSignal(20, 0);
  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_EQ(r.end, GsmPassResult::NothingStored);
  EXPECT_EQ(Model().CommandLines(), kPassHead);
  EXPECT_EQ(GsmSignalQuality, "65%");
  EXPECT_EQ(sounds.played, QStringList{"beep1.wav"});
  EXPECT_FALSE(QFile::exists(app.File("Smstmp.txt")));
  EXPECT_FALSE(GsmModemPort().IsOpen());
  // probe 3 s, re-opening 3.1 s, then 1 s for each of CNMI, CMGF and CPMS and 0.1 s for CSQ.
  EXPECT_EQ(clock.ElapsedMs(), 9200);
}

TEST_F(ReceptionEngineTest, DataMessagesAreStoredThenDeletedLastFirst) {
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  Model().AddMessage("10086", QStringLiteral("余额不足"));
  Model().AddMessage("+8613900000002", "2025-01-31 15:00 SN12345678 " + kItems);
  EXPECT_TRUE(SaveSetting("GsmSmsShow", "0"));
  EXPECT_TRUE(SaveSetting("GsmComeSound", "1"));

  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_EQ(r.end, GsmPassResult::Handled);
  QStringList expected = kPassHead;
  expected << "AT+CMGL=\"ALL\""
           << "AT+CMGR=3"
           << "AT+CMGR=2"
           << "AT+CMGR=1"
           << "AT+CMGD=3"
           << "AT+CMGD=2"
           << "AT+CMGD=1";
  EXPECT_EQ(Model().CommandLines(), expected);
  EXPECT_TRUE(Model().Messages().empty());
  EXPECT_EQ(DatasetKeys("12345678"), (QStringList{"20250131150000/241", "20250131140000/241"}));
  EXPECT_EQ(sounds.played, (QStringList{"beep1.wav", "notify.wav"}));
  EXPECT_EQ(r.handling.dataMessages, 2);
  EXPECT_TRUE(r.handling.newSmsText.startsWith(QStringLiteral("发送人：+8613900000002\r\n")));
  EXPECT_TRUE(r.handling.newSmsText.contains(QStringLiteral("内容为：余额不足\r\n\r\n")));
  // The raw listing, as the modem gave it, then CR LF.
  EXPECT_EQ(Smstmp(), DecodeGbk(r.listing) + "\r\n");
  EXPECT_TRUE(Smstmp().contains("t1=20.5"));
}

TEST_F(ReceptionEngineTest, TheStoreComesBeforeTheFirstDelete) {
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  // The pop-up is on: the engine hands the count over instead of playing the arrival sound.
  EXPECT_TRUE(SaveSetting("GsmSmsShow", "1"));
  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_EQ(r.end, GsmPassResult::Handled);
  const auto& c = Model().Commands();
  ASSERT_EQ(c.back().line, "AT+CMGD=1");
  EXPECT_EQ(notices.log, QStringList{"popup:1"});
  // The messages reach the pop-up with the count: the sender, time and text of each.
  EXPECT_EQ(notices.popupText, r.handling.newSmsText);
  EXPECT_TRUE(notices.popupText.startsWith(QStringLiteral("发送人：+8613900000001\r\n")));
  EXPECT_TRUE(notices.popupText.endsWith(QString(kItems).replace('=', '#') + "\r\n\r\n"));  // "#" for "="
  EXPECT_EQ(sounds.played, QStringList{"beep1.wav"});
  EXPECT_EQ(DatasetKeys("12345678").size(), 1);
}

TEST_F(ReceptionEngineTest, AMessageThatCannotBeStoredStaysInTheModem) {
  ASSERT_NO_FATAL_FAILURE(PutUnreadableDataset("12345678"));
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN87654321 " + kItems);
  EXPECT_EQ(engine.ReceiveSms().end, GsmPassResult::Handled);
  ASSERT_EQ(Model().Messages().size(), 1u);
  EXPECT_TRUE(Model().Messages()[0].text.contains("SN12345678"));
  EXPECT_EQ(DatasetKeys("87654321").size(), 1);
}

TEST_F(ReceptionEngineTest, ALongListingAtLineSpeedIsReadWhole) {
  Model().SetPaced(true);
  for (int k = 0; k < 7; ++k)
    Model().AddMessage("+8613900000001",
                       QStringLiteral("2025-01-31 14:%1 SN12345678 ").arg(k, 2, 10, QChar('0')) + kItems);
  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_GT(r.listing.size(), 960);  // more than a second of the line
  EXPECT_EQ(r.incomplete, 0);
  EXPECT_EQ(r.handling.deletable.size(), 7u);
  EXPECT_EQ(DatasetKeys("12345678").size(), 7);
  EXPECT_TRUE(Model().Messages().empty());
}

TEST_F(ReceptionEngineTest, ACutListingLeavesItsLastEntryForTheNextPass) {
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  const QByteArray raw =
      "AT+CMGL=\"ALL\"\r\r\n+CMGL: 1,\"REC UNREAD\",\"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\n"
      "2025-01-31 14:00 SN12345678 " +
      kItems.toLatin1() +
      "\r\n"
      "+CMGL: 2,\"REC UNREAD\",\"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\n2025-01-31 15:00 SN12345678 t1=1,t2";
  Model().SetRawListing(raw);
  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_EQ(r.incomplete, 1);
  EXPECT_EQ(r.handling.deletable, std::vector<int>{1});
  EXPECT_EQ(Model().CommandLines().filter("AT+CMGD").size(), 1);
}

TEST_F(ReceptionEngineTest, AListingThatComesOnlyAtTheSecondRead) {
  Model().SetFailure(ModemFailure::CmglDelayed);
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_EQ(r.end, GsmPassResult::Handled);
  EXPECT_EQ(DatasetKeys("12345678").size(), 1);
}

TEST_F(ReceptionEngineTest, ASilentModemGivesTheFailureBalloonAfterFourProbes) {
  Model().SetFailure(ModemFailure::Silent);
  GsmSignalQuality = "65%";
  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_EQ(r.end, GsmPassResult::ModemSilent);
  EXPECT_EQ(Model().CommandLines(), (QStringList{"AT", "AT", "AT", "AT"}));
  EXPECT_EQ(notices.log, QStringList{"fail:"});
  EXPECT_EQ(GsmSignalQuality, "65%");
  EXPECT_EQ(clock.ElapsedMs(), 12000);
}

TEST_F(ReceptionEngineTest, APortThatDoesNotExistCountsAsNoModem) {
  EXPECT_TRUE(SaveSetting("GSM_Port", "9"));
  const GsmPassResult r = engine.ReceiveSms();
  EXPECT_EQ(r.end, GsmPassResult::ModemSilent);
  EXPECT_EQ(notices.log, QStringList{"fail:"});
  EXPECT_TRUE(Model().CommandLines().isEmpty());
}

TEST_F(ReceptionEngineTest, TimedPassesFollowTheIntervalAndForward) {
  EXPECT_TRUE(SaveSetting("GsmUseCheck", "1"));
  EXPECT_TRUE(SaveSetting("GsmReceiveTimedist", "15分钟"));
  ForwardHourly();
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  for (int tick = 1; tick < 30; ++tick) engine.Timer1_Timer();
  EXPECT_TRUE(Model().CommandLines().isEmpty());
  EXPECT_EQ(engine.Timer1->interval(), 30000);
  engine.Timer1_Timer();  // the 30th tick: 15 minutes
  EXPECT_EQ(notices.log, (QStringList{"tray+", "tray-", "done:new"}));
  EXPECT_FALSE(IsGsmReceiving);
  ASSERT_EQ(Model().Sent().size(), 1u);
  EXPECT_EQ(Model().Sent()[0].number, "+8613900000009");
  EXPECT_EQ(Model().Sent()[0].text,
            QStringLiteral("2025-01-31,14:00:00,SN12345678:20.5,21,E1,4,5,6,7,8,9,10,11,12,13,14,15,(Fw By PC)."));
}

TEST_F(ReceptionEngineTest, TicksThatDoNothing) {
  // Reception off: nothing counted, the port never touched.
  EXPECT_TRUE(SaveSetting("GsmUseCheck", "0"));
  for (int tick = 0; tick < 100; ++tick) engine.Timer1_Timer();
  EXPECT_EQ(FrmGsmReceiving::ReceiveTickCount, 0);
  // The settings dialog open when a pass falls due: dropped, the count starts again.
  EXPECT_TRUE(SaveSetting("GsmUseCheck", "1"));
  EXPECT_TRUE(SaveSetting("GsmReceiveTimedist", "1"));
  IsGsmSetting = true;
  engine.Timer1_Timer();
  engine.Timer1_Timer();
  EXPECT_EQ(FrmGsmReceiving::ReceiveTickCount, 0);
  IsGsmSetting = false;
  EXPECT_TRUE(Model().CommandLines().isEmpty());
  EXPECT_TRUE(notices.log.isEmpty());
}

TEST_F(ReceptionEngineTest, AnImmediatePassOnlyReceives) {
  ForwardHourly();
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  engine.ReceiveImmediately();
  EXPECT_EQ(notices.log, (QStringList{"tray+", "tray-"}));
  EXPECT_TRUE(Model().Sent().empty());
  EXPECT_EQ(DatasetKeys("12345678").size(), 1);
  EXPECT_FALSE(IsGsmReceiving);
}

TEST_F(ReceptionEngineTest, TheIntervalIsTheLeadingNumberFractionsIncluded) {
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "1.5分钟"));
  for (int tick = 1; tick < 3; ++tick) engine.Timer1_Timer();
  EXPECT_TRUE(Model().CommandLines().isEmpty());
  engine.Timer1_Timer();  // 3 ticks of 30 s: one and a half minutes
  EXPECT_FALSE(Model().CommandLines().isEmpty());
  EXPECT_EQ(FrmGsmReceiving::ReceiveTickCount, 0);
}

TEST_F(ReceptionEngineTest, ATimedPassWithoutDataMessagesStillEndsWithTheNewDataLabel) {
  // After every timed pass the list is refreshed and "有新数据。" shown, whether or not a message came.
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  Model().AddMessage("10086", QStringLiteral("余额不足"));
  engine.Timer1_Timer();
  EXPECT_EQ(notices.log, (QStringList{"tray+", "tray-", "done:new"}));
  EXPECT_TRUE(Model().Messages().empty());
}

TEST_F(ReceptionEngineTest, AStopRequestEndsThePassAtItsNextStep) {
  for (int k = 0; k < 3; ++k)
    Model().AddMessage("+8613900000001", QStringLiteral("2025-01-31 14:0%1 SN12345678 ").arg(k) + kItems);
  int deletes = 0;
  Model().afterCommand = [&](const sim::ModemCommand& c) {
    if (c.line.startsWith("AT+CMGD") && ++deletes == 1) engine.RequestStop();
  };
  const GsmPassResult r = engine.ReceiveSms();
  Model().afterCommand = nullptr;
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(Model().CommandLines().filter("AT+CMGD").size(), 1);
  EXPECT_EQ(Model().Messages().size(), 2u);
  EXPECT_EQ(DatasetKeys("12345678").size(), 3);  // what was stored is kept
}

TEST_F(ReceptionEngineTest, ATimedPassThatCouldNotStoreSaysSoAndClaimsNoNewData) {
  ASSERT_NO_FATAL_FAILURE(PutUnreadableDataset("12345678"));
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  ASSERT_TRUE(SaveSetting("GsmSmsShow", "0"));
  ASSERT_TRUE(SaveSetting("GsmComeSound", "1"));
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  Model().AddMessage("+8613900000001", "2025-01-31 14:30 SN12345678 " + kItems);
  engine.Timer1_Timer();
  ASSERT_EQ(notices.log.size(), 4);
  EXPECT_TRUE(
      notices.log[2].startsWith(QStringLiteral("fail:2条短信未能存入数据文件“SN_12345678_SM000000000000.mdb”（")));
  EXPECT_EQ(notices.log[3], "done");                   // no "有新数据。"
  EXPECT_EQ(sounds.played, QStringList{"beep1.wav"});  // no arrival sound
  EXPECT_EQ(Model().Messages().size(), 2u);
}

TEST_F(ReceptionEngineTest, AfterAPassNewMessagesAreStoredInTheModem) {
  static_cast<void>(engine.ReceiveSms());  // what it did is read from the modem and the datasets
  // "AT+CNMI=0,1": a message of no class is stored where the next listing finds it.
  EXPECT_GT(Model().Arrive("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems), 0);
  EXPECT_TRUE(Model().Unsolicited().empty());
  static_cast<void>(engine.ReceiveSms());  // what it did is read from the modem and the datasets
  EXPECT_EQ(DatasetKeys("12345678").size(), 1);
  EXPECT_TRUE(Model().Messages().empty());
}

// How many read-backs waited for their answer until the limit: from an AT+CMGR to the next command
// (the last command of a row has none after it and is not counted).
int FullReadBackWaits(const sim::ModemModel& m) {
  const auto& c = m.Commands();
  int waits = 0;
  for (size_t k = 0; k + 1 < c.size(); ++k)
    if (c[k].line.startsWith(QLatin1String("AT+CMGR")) && c[k + 1].atMs - c[k].atMs >= gsmrx::kReplyLimitMs) ++waits;
  return waits;
}

// Timed passes against a modem that refuses, falls silent or puts lines of its own inside its
// answers: each failure is told once per pass with the modem's words and the count of what is
// really left in the modem, nothing is lost or stored twice, a pass that kept no new reading shows
// no "有新数据。", and only an unanswered read-back waits until the limit.
TEST_F(ReceptionEngineTest, ReceptionEngineFailures) {
  const QString readRefused = QStringLiteral("fail:3条短信未能从Gsm-Modem读出（%1），仍保留在Gsm-Modem中。");
  const QString deleteRefused = QStringLiteral("fail:3条已收到的短信未能从Gsm-Modem删除（%1），仍保留在Gsm-Modem中。");
  const QString silentBefore = QStringLiteral("fail:Gsm-Modem在接收过程中停止应答，本次没有接收短信。");
  const QString silentDuring = QStringLiteral("fail:Gsm-Modem在接收过程中停止应答：3条短信仍保留在Gsm-Modem中。");
  const QString mismatched = QStringLiteral("fail:3条短信从Gsm-Modem读回的内容与列表不符，仍保留在Gsm-Modem中。");
  const struct {
    const char* name;
    std::function<void(sim::ModemModel&)> failure;
    bool popup;
    QStringList log;     // the notices of two passes
    int rows;            // readings in the dataset
    size_t left;         // messages left in the modem
    QStringList played;  // the sounds of the two passes
    int fullWaits = 0;   // read-backs that waited until the limit
  } rows[] = {
      {"read-backs refused",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::CmgrFailure); },
       false,
       {"tray+", "tray-", readRefused.arg("ERROR"), "done", "tray+", "tray-", readRefused.arg("ERROR"), "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"read-backs refused with a code",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::CmgrFailure, 321); },
       false,
       {"tray+", "tray-", readRefused.arg("+CMS ERROR: 321"), "done", "tray+", "tray-",
        readRefused.arg("+CMS ERROR: 321"), "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"read-backs refused with a TS 27.007 code",
       [](sim::ModemModel& m) {
         m.SetFailure(ModemFailure::CmgrFailure, 21);
         m.SetCmeErrors(true);
       },
       false,
       {"tray+", "tray-", readRefused.arg("+CME ERROR: 21"), "done", "tray+", "tray-",
        readRefused.arg("+CME ERROR: 21"), "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"read-backs refused, a RING after each",
       [](sim::ModemModel& m) {
         m.SetFailure(ModemFailure::CmgrFailure);
         m.AddUnsolicited(sim::UnsolicitedPlace::AfterRead, 0, "RING");
       },
       false,
       {"tray+", "tray-", readRefused.arg("ERROR"), "done", "tray+", "tray-", readRefused.arg("ERROR"), "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"deletes refused, pop-up off",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::CmgdFailure); },
       false,
       {"tray+", "tray-", deleteRefused.arg("ERROR"), "done:new", "tray+", "tray-", deleteRefused.arg("ERROR"), "done"},
       3,
       3,
       {"beep1.wav", "notify.wav", "beep1.wav"}},
      {"deletes refused with a code, pop-up on",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::CmgdFailure, 500); },
       true,
       {"tray+", "popup:3", "tray-", deleteRefused.arg("+CMS ERROR: 500"), "done:new", "tray+", "tray-",
        deleteRefused.arg("+CMS ERROR: 500"), "done"},
       3,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"silent from the probe",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::Silent); },
       false,
       {"tray+", "fail:", "tray-", "done", "tray+", "fail:", "tray-", "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      // The probe, AT+CNMI and AT+CSQ answered.
      {"silent from AT+CMGF",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::Silent, 3); },
       false,
       {"tray+", "tray-", silentBefore, "done", "tray+", "fail:", "tray-", "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"silent from AT+CPMS",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::Silent, 4); },
       false,
       {"tray+", "tray-", silentBefore, "done", "tray+", "fail:", "tray-", "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"silent from the listing",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::Silent, 5); },
       false,
       {"tray+", "tray-", silentBefore, "done", "tray+", "fail:", "tray-", "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"echoes the listing, then silent",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::EchoThenSilent, 5); },
       false,
       {"tray+", "tray-", silentBefore, "done", "tray+", "fail:", "tray-", "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      // Two read-backs unanswered, the third not asked.
      {"silent from the read-backs",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::Silent, 6); },
       false,
       {"tray+", "tray-", silentDuring, "done", "tray+", "fail:", "tray-", "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"},
       2},
      // The first read-back only echoed: no answer either.
      {"echoes a read-back, then silent",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::EchoThenSilent, 6); },
       false,
       {"tray+", "tray-", silentDuring, "done", "tray+", "fail:", "tray-", "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"},
       2},
      // Every reading stored (so the first pass has new data), two deletes unanswered, one not sent.
      {"silent from the deletes",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::Silent, 9); },
       false,
       {"tray+", "tray-", silentDuring, "done:new", "tray+", "fail:", "tray-", "done"},
       3,
       3,
       {"beep1.wav", "notify.wav", "beep1.wav"}},
      {"echoes a delete, then silent",
       [](sim::ModemModel& m) { m.SetFailure(ModemFailure::EchoThenSilent, 9); },
       false,
       {"tray+", "tray-", silentDuring, "done:new", "tray+", "fail:", "tray-", "done"},
       3,
       3,
       {"beep1.wav", "notify.wav", "beep1.wav"}},
      // A vendor's own code is no unsolicited code of the standard: each entry's text differs from
      // its read-back, so every message stays, told.
      {"an unknown code after every entry",
       [](sim::ModemModel& m) {
         for (int n = 1; n <= 3; ++n) m.AddUnsolicited(sim::UnsolicitedPlace::AfterEntry, n, "^RSSI: 14");
       },
       false,
       {"tray+", "tray-", mismatched, "done", "tray+", "tray-", mismatched, "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
      {"a refused listing",
       [](sim::ModemModel& m) { m.SetRawListing(QByteArray("\r\n+CMS ERROR: 500\r\n")); },
       false,
       {"tray+", "tray-",
        QStringLiteral("fail:Gsm-Modem不接受命令“AT+CMGL=\"ALL\"”（+CMS ERROR: 500）：3条短信仍保留在Gsm-Modem中。"),
        "done", "tray+", "tray-",
        QStringLiteral("fail:Gsm-Modem不接受命令“AT+CMGL=\"ALL\"”（+CMS ERROR: 500）：3条短信仍保留在Gsm-Modem中。"),
        "done"},
       0,
       3,
       {"beep1.wav", "beep1.wav"}},
  };
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  ASSERT_TRUE(SaveSetting("GsmComeSound", "1"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QDir(app.DataFolder()).removeRecursively();
    Model().ClearMessages();
    Model().SetFailure(ModemFailure::None);
    Model().SetCmeErrors(false);
    Model().ClearUnsolicited();
    Model().SetRawListing(std::nullopt);
    Model().ClearLogs();
    for (int k = 0; k < 3; ++k)
      Model().AddMessage("+8613900000001", QStringLiteral("2025-01-31 14:0%1 SN12345678 ").arg(k) + kItems);
    ASSERT_TRUE(SaveSetting("GsmSmsShow", row.popup ? "1" : "0"));
    row.failure(Model());
    notices.log.clear();
    sounds.played.clear();
    engine.Timer1_Timer();
    engine.Timer1_Timer();
    EXPECT_EQ(notices.log, row.log);
    EXPECT_EQ(row.rows == 0 ? QStringList{"<none>"} : DatasetKeys("12345678"),
              row.rows == 0 ? QStringList{"<none>"}
                            : (QStringList{"20250131140200/241", "20250131140100/241", "20250131140000/241"}));
    EXPECT_EQ(Model().Messages().size(), row.left);
    EXPECT_EQ(sounds.played, row.played);
    EXPECT_EQ(FullReadBackWaits(Model()), row.fullWaits);
  }
}

// "Log.mdb" held by another connection across timed passes: a forward whose count it refuses is
// not sent again, a reading whose copy it refuses stays in the modem, each told once per pass;
// once the log is free the next pass completes both, nothing twice.
TEST_F(ReceptionEngineTest, ALogHeldByAnotherConnectionLosesAndRepeatsNothing) {
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  ForwardHourly();
  const QString storeRefused =
      QStringLiteral("fail:1条短信未能存入数据文件“Log.mdb”（文件正被其他程序使用），仍保留在Gsm-Modem中。");
  const QString countRefused =
      QStringLiteral("fail:短信已转发，但转发次数未能写入数据文件“Log.mdb”（文件正被其他程序使用）。");
  auto logRows = [&] {
    auto db = Database::Open(app.File("Log.mdb"), Database::Mode::ReadOnly);
    QStringList rows;
    auto rs =
        db ? db->Query("SELECT MyId, 短信转发次数 FROM [测量数据] WHERE 主地址 = '12345678' ORDER BY Id") : nullptr;
    if (!rs || rs->ForEach([&](const RowSet& r) { rows << r.Text(0) + "/" + r.Text(1); }) != RowStep::End)
      return QStringList{"<unreadable>"};
    return rows;
  };

  // The first pass stores and forwards; the log is taken by another connection as the forward goes.
  std::unique_ptr<testing::OpenTransaction> writer;
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  Model().afterCommand = [&](const sim::ModemCommand& c) {
    if (c.line.startsWith("AT+CMGS") && !writer) writer = testing::BeginWriting(false, app.File("Log.mdb"));
  };
  engine.Timer1_Timer();
  Model().afterCommand = nullptr;
  EXPECT_EQ(notices.log, (QStringList{"tray+", "tray-", countRefused, "done:new"}));
  EXPECT_EQ(logRows(), QStringList{"20250131140000/0"});

  // An hour on, the log still held: a new reading stays in the modem, nothing is sent again. Both
  // failures are told in the pass's one balloon.
  notices.log.clear();
  clock.Advance(61 * 60 * 1000);
  Model().AddMessage("+8613900000001", "2025-01-31 15:00 SN12345678 " + kItems);
  engine.Timer1_Timer();
  EXPECT_EQ(notices.log, (QStringList{"tray+", "tray-", storeRefused + "\r\n" + countRefused.mid(5), "done:new"}));
  EXPECT_EQ(Model().Messages().size(), 1u);
  EXPECT_EQ(Model().Sent().size(), 1u);

  // The log free: the held count lands, the kept reading gets its log copy and leaves the modem,
  // and the newer record goes.
  ASSERT_TRUE(writer->Commit());
  notices.log.clear();
  engine.Timer1_Timer();
  EXPECT_EQ(notices.log, (QStringList{"tray+", "tray-", "done:new"}));
  EXPECT_TRUE(Model().Messages().empty());
  EXPECT_EQ(DatasetKeys("12345678"), (QStringList{"20250131140000/241", "20250131150000/241"}));
  EXPECT_EQ(logRows(), (QStringList{"20250131140000/1", "20250131150000/1"}));
  ASSERT_EQ(Model().Sent().size(), 2u);
  EXPECT_TRUE(Model().Sent()[0].text.startsWith("2025-01-31,14:00:00,SN12345678:"));
  EXPECT_TRUE(Model().Sent()[1].text.startsWith("2025-01-31,15:00:00,SN12345678:"));
}

TEST_F(ReceptionEngineTest, APausedReceptionCountsNoTicks) {
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  IsGsmPaused = true;
  engine.Timer1_Timer();
  IsGsmPaused = false;
  EXPECT_EQ(FrmGsmReceiving::ReceiveTickCount, 0);
  EXPECT_TRUE(Model().CommandLines().isEmpty());
  engine.Timer1_Timer();
  EXPECT_FALSE(Model().CommandLines().isEmpty());
}

// A pass starts only when nothing else runs that it could run inside. Each row runs a due timed
// tick and an immediate pass from a place where one may not start: the timed pass is held back
// (told) and runs at the next idle tick, the immediate one is dropped.
struct NotIdleRow {
  const char* id;
  std::function<void(const std::function<void()>&)> from;
};

void PrintTo(const NotIdleRow& row, std::ostream* os) { *os << row.id; }

class PassStartTest : public ReceptionEngineTest, public ::testing::WithParamInterface<NotIdleRow> {};

TEST_P(PassStartTest, ADuePassIsHeldBackUntilTheNextIdleTick) {
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "1"));  // due at every second tick
  FrmGsmReceiving::ReceiveTickCount = 1;
  bool asked = false;
  GetParam().from([&] {
    asked = true;
    engine.Timer1_Timer();
    engine.ReceiveImmediately();
  });
  ASSERT_TRUE(asked);
  EXPECT_TRUE(Model().CommandLines().isEmpty());
  EXPECT_EQ(notices.log, QStringList{"held+"});
  // The due pass was kept for the next tick.
  engine.Timer1_Timer();
  EXPECT_EQ(notices.log, (QStringList{"held+", "held-", "tray+", "tray-", "done:new"}));
  EXPECT_FALSE(Model().CommandLines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(NotIdle, PassStartTest,
                         ::testing::Values(NotIdleRow{"InsideAnotherStepsWait",
                                                      [](const std::function<void()>& ask) {
                                                        QTimer::singleShot(0, ask);
                                                        WaitMs(1);
                                                      }},
                                           NotIdleRow{"WhileADeviceIsHeld",
                                                      [](const std::function<void()>& ask) {
                                                        const DeviceLease usb(SharedDevice::UsbLink);
                                                        ask();
                                                      }}),
                         [](const auto& info) { return std::string(info.param.id); });

// A window that uses no device (any modal dialog, a message box) runs the reception timer in its
// loop, and the due pass runs under it. When the window closes during the pass, the pass ends at
// its next step (what its opener does next runs once the pass has returned); otherwise it runs to
// its end.
struct UnderRow {
  const char* id;
  std::function<std::unique_ptr<QDialog>()> window;
  bool closedDuringPass;
};

void PrintTo(const UnderRow& row, std::ostream* os) { *os << row.id; }

class PassUnderAWindowTest : public ReceptionEngineTest, public ::testing::WithParamInterface<UnderRow> {};

TEST_P(PassUnderAWindowTest, ADuePassRunsUnderTheWindowAndEndsWhenItCloses) {
  const UnderRow& row = GetParam();
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  for (int k = 0; k < 3; ++k)
    Model().AddMessage("+8613900000001", QStringLiteral("2025-01-31 14:0%1 SN12345678 ").arg(k) + kItems);
  const std::unique_ptr<QDialog> window = row.window();
  qsizetype commandsAtClose = -1;
  int reads = 0;
  if (row.closedDuringPass) {
    // The window is closed inside the pass's wait after the second read-back, as a click would.
    Model().afterCommand = [&](const sim::ModemCommand& c) {
      if (!c.line.startsWith(QLatin1String("AT+CMGR")) || ++reads != 2) return;
      QTimer::singleShot(0, window.get(), [&] {
        commandsAtClose = Model().CommandLines().size();
        window->reject();
      });
    };
  }
  bool passRan = false;
  QTimer::singleShot(0, window.get(), [&] {
    engine.Timer1_Timer();
    passRan = !Model().CommandLines().isEmpty();
    if (window->isVisible()) window->reject();
  });
  window->exec();
  Model().afterCommand = nullptr;
  EXPECT_TRUE(passRan);
  EXPECT_FALSE(IsGsmReceiving);  // the window's opener goes on once the pass has returned
  EXPECT_EQ(notices.log.filter("held"), QStringList());
  if (!row.closedDuringPass) {
    EXPECT_EQ(notices.log, (QStringList{"tray+", "tray-", "done:new"}));
    EXPECT_EQ(DatasetKeys("12345678").size(), 3);
    EXPECT_TRUE(Model().Messages().empty());
    return;
  }
  EXPECT_EQ(Model().CommandLines().size(), commandsAtClose);  // nothing sent after the close
  EXPECT_EQ(notices.log, (QStringList{"tray+", "ending+", "tray-", "done:new", "ending-"}));
  EXPECT_EQ(Model().Messages().size(), 3u);  // none deleted: the pass ended before its deletes
  // The next pass takes them, none twice.
  engine.Timer1_Timer();
  EXPECT_EQ(DatasetKeys("12345678").size(), 3);
  EXPECT_TRUE(Model().Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PassUnderAWindowTest,
    ::testing::Values(UnderRow{"Dialog", [] { return std::make_unique<QDialog>(); }, false},
                      UnderRow{"MessageBox",
                               [] {
                                 return std::make_unique<QMessageBox>(QMessageBox::Information,
                                                                      QStringLiteral("提示："),
                                                                      QStringLiteral("任务完成！"));
                               },
                               false},
                      UnderRow{"MessageBoxClosedDuringThePass",
                               [] {
                                 return std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("提示："),
                                                                      QStringLiteral("将删除指定的测温数据！请确认："),
                                                                      QMessageBox::Yes | QMessageBox::No);
                               },
                               true}),
    [](const auto& info) { return std::string(info.param.id); });

// An entry of the main window asked during a timed pass (from one of its waits, where the user's
// click arrives): the pass sends nothing more after the step it was at, the entry runs once the
// pass has returned, and no pass starts until it has run.
struct AskRow {
  const char* id;
  const char* command;  // the entry is asked after this command...
  int occurrence;       // ...its n-th time
  int sent;             // forwarded messages the modem took in that pass
};

void PrintTo(const AskRow& row, std::ostream* os) { *os << row.id; }

class EntryDuringAPassTest : public ReceptionEngineTest, public ::testing::WithParamInterface<AskRow> {};

TEST_P(EntryDuringAPassTest, TheEntryRunsOnceThePassHasReturned) {
  const AskRow& row = GetParam();
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
  ForwardHourly();
  Model().AddMessage("+8613900000001", "2025-01-31 14:00 SN12345678 " + kItems);
  Model().AddMessage("+8613900000002", "2025-01-31 14:00 SN87654321 " + kItems);
  Model().AddMessage("+8613900000003", "2025-01-31 14:10 SN12345678 " + kItems);

  int seen = 0;
  int commandsWhenAsked = -1;
  EntryRun asked = EntryRun::Dropped;
  std::vector<bool> ranDuringPass;
  Model().afterCommand = [&](const sim::ModemCommand& c) {
    if (!c.line.startsWith(QLatin1String(row.command)) || ++seen != row.occurrence) return;
    QTimer::singleShot(0, [&] {
      commandsWhenAsked = static_cast<int>(Model().CommandLines().size());
      asked = RunOutsideReception([&] { ranDuringPass.push_back(IsGsmReceiving); });
    });
  };
  engine.Timer1_Timer();
  Model().afterCommand = nullptr;
  EXPECT_EQ(asked, EntryRun::AfterPass);
  EXPECT_EQ(Model().CommandLines().size(), commandsWhenAsked);  // nothing sent after the ask
  EXPECT_EQ(Model().Sent().size(), static_cast<size_t>(row.sent));
  EXPECT_EQ(notices.log.filter("ending"), (QStringList{"ending+", "ending-"}));
  EXPECT_TRUE(ranDuringPass.empty());  // posted, not run inside whoever ran the pass

  // Until the entry has run no pass starts, and a second entry is not run.
  const qsizetype commands = Model().CommandLines().size();
  engine.ReceiveImmediately();
  EXPECT_EQ(Model().CommandLines().size(), commands);
  EXPECT_EQ(RunOutsideReception([] { ADD_FAILURE() << "a second entry ran"; }), EntryRun::Dropped);
  QCoreApplication::processEvents();
  EXPECT_EQ(ranDuringPass, std::vector<bool>{false});
  EXPECT_EQ(RunOutsideReception([] {}), EntryRun::Now);

  // What the pass left goes with the next due run: the rest of the messages, and the record not
  // forwarded.
  clock.Advance(61 * 60 * 1000);
  engine.Timer1_Timer();
  EXPECT_TRUE(Model().Messages().empty());
  EXPECT_EQ(DatasetKeys("12345678").size(), 2);
  EXPECT_EQ(DatasetKeys("87654321").size(), 1);
  ASSERT_EQ(Model().Sent().size(), 2u);
  EXPECT_TRUE(Model().Sent()[0].text.contains("SN12345678"));
  EXPECT_TRUE(Model().Sent()[1].text.contains("SN87654321"));
}

INSTANTIATE_TEST_SUITE_P(Asks, EntryDuringAPassTest,
                         ::testing::Values(AskRow{"DuringTheReadBacks", "AT+CMGR", 2, 0},
                                           AskRow{"DuringTheForwarding", "AT+CMGS", 1, 1}),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace qz
