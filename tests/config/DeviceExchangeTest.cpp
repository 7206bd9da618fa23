// One exchange at a time: an exchange (A) runs, and inside its first wait a handler asks for
// another (B), as a timer, a network reply or a click would. Each row of the table has its one
// outcome; B spends no virtual time in any of them. A taker refused its device tells it as busy
// and sends nothing. All on the virtual clock, against the in-process logger (USB and serial
// faces), the in-process modem and a local web server.
#include "config/AbnormalRecovery.h"
#include "config/QzCheckModel.h"
#include "config/ServiceModel.h"
#include "config/Set2EquipmentModel.h"
#include "core/BusyScope.h"
#include "core/DeviceOwner.h"
#include "core/IniFile.h"
#include "device/QzSdConversion.h"
#include "device/UsbDownload.h"
#include "device/UsbDownloadModel.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "gsm/GsmSettingsModel.h"
#include "gsm/Sounds.h"
#include "update/OnlineSite.h"
#include "sim/InProcessModem.h"
#include "sim/InProcessSerialLogger.h"
#include "tests/config/ServiceFixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace qz::testing {
namespace {

class RecordingNotices : public GsmReceptionNotices {
 public:
  void PlaceInTray() override { log << "tray+"; }
  void RemoveFromTray() override { log << "tray-"; }
  QStringList log;
};

class SilentSounds : public SoundPlayer {
 public:
  bool Play(const QString&) override { return true; }
};

// A web server that holds each request until Release() and then answers "200 OK" with "ok".
class HeldServer {
 public:
  HeldServer() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        held_.push_back(s);
        Answer();
      }
    });
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/NewVer.txt").arg(server_.serverPort()); }
  void Release() {
    released_ = true;
    Answer();
  }

 private:
  void Answer() {
    if (!released_) return;
    for (QTcpSocket* s : held_) {
      s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
      s->disconnectFromHost();
    }
    held_.clear();
  }
  QTcpServer server_;
  std::vector<QTcpSocket*> held_;
  bool released_ = false;
};

constexpr int kModemPort = 3;
constexpr int kSerialLoggerPort = 5;
// What a taker refused its device shows.
const QString kBusyMessage = kDeviceBusyTitle + "|" + kDeviceBusyText;

class DeviceExchangeTest;

// One row: the setting, A, B (asked inside A's first wait) and the one outcome, checked when A
// has returned.
struct Row {
  const char* id;
  std::function<void(DeviceExchangeTest&)> before;
  std::function<void(DeviceExchangeTest&)> running;
  std::function<void(DeviceExchangeTest&)> asked;
  std::function<void(DeviceExchangeTest&)> outcome;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.id; }

class DeviceExchangeTest : public ServiceFixture, public ::testing::WithParamInterface<Row> {
 public:
  DeviceExchangeTest() {
    EXPECT_TRUE(modem.UseAsPort(kModemPort));
    EXPECT_TRUE(serialLogger.UseAsPort(kSerialLoggerPort));
    EXPECT_TRUE(SaveSetting("GSM_Port", QString::number(kModemPort)));
    EXPECT_TRUE(SaveSetting("GsmUseCheck", "1"));
    EXPECT_TRUE(SaveSetting("GsmReceiveTimedist", "1"));  // a pass at every second tick
    IsGsmSetting = false;
    SetSoundPlayer(&sounds);
    engine.Timer1->stop();  // the test gives the ticks
    FrmGsmReceiving::ReceiveTickCount = 1;
    special.start = [](QString*) { return SpecialStart{25, 2, 1, 8, 4}; };
    special.pcClock = [] { return SpecialClockNow(); };
    special.channels = 15;
  }
  ~DeviceExchangeTest() override {
    SetSoundPlayer(nullptr);
    GsmModemPort().Close();
    FrmGsmReceiving::ReceiveTickCount = 0;
  }

  // The reception timer's tick; the pass is due at the first one.
  void Tick() { engine.Timer1_Timer(); }
  bool PassRan() const { return notices.log.contains("tray+"); }
  QStringList UsbReports() const { return Received(); }

  // The configuration dialog's connect step (USB link).
  void Configure() {
    config = std::make_unique<Set2EquipmentModel>(false, status);
    config->Load();
    Model().ClearLog();
    config->Cmd_Click(Set2EquipmentModel::kConnect);
  }
  // The special function of the configuration dialog (serial link).
  void RunSpecial() {
    ui.inputs.push_back(QStringLiteral("40293751"));
    specialOutcome = RunSpecialFunction(special, status);
  }
  // A reception pass on demand (the modem's port).
  void Receive() { engine.ReceiveImmediately(); }
  // The service window's memory dump (USB link).
  void ServiceDump() {
    ServiceModel service(status);
    service.Cmd_Dump_Click();
  }
  // The USB download of a logger whose memory status is known.
  void Download() {
    QzReadoutFacts facts;
    facts.channels = 8;
    facts.records = 10;
    facts.serial = QStringLiteral("12345678");
    facts.capacity = QStringLiteral("65536");
    download = GetAt24512Dates(facts, &status);
  }
  // A fetch from the web site; the server holds its answer until released.
  void Fetch() { fetched = FetchBytes(web.Url(), FetchLimits{}); }
  // The check window's automatic check (USB link).
  void Check() {
    check = std::make_unique<QzCheckModel>(QzCheckEntries{}, false, status);
    check->Activate();
  }
  // A fill of the service window (USB link).
  void ServiceFill() {
    ServiceModel service(status);
    service.TXT_SetVal = "1";
    service.Cmd_ClsEeprom0to255_Click();
  }
  // The USB download dialog's connect step and its power-down button (USB link).
  void DownloadDialog() {
    downloadDialog = std::make_unique<UsbDownloadModel>(false, status);
    downloadDialog->Load();
    downloadDialog->Cmd_Click(UsbDownloadModel::kConnect);
    connectShown = downloadDialog->LabHasReadBytes;
    downloadDialog->LabHasReadBytes = {};
    downloadDialog->CmdMcuShutDown_Click();
  }
  // The GSM settings dialog's automatic detection, guided detection, test message and one probe
  // (the modem's port).
  void GsmSettings() {
    gsm = std::make_unique<GsmSettingsModel>(GsmSettingsModel::Sources{[] { return QStringList(); }, {}});
    gsm->Load();
    gsm->Timer1_Timer();
    gsm->CmdTestForGsmOn_Click();
    gsm->Txt_MibolCode = QStringLiteral("13912345678");
    gsm->CmdSendTestSmS_Click();
    probed = gsm->ChkGsmPort(kModemPort);
  }

  QStringList Messages() const { return ui.TitledMessages(); }
  bool PageRequested() const {
    for (const QString& r : Received()) {
      if (r.startsWith("240,241,24,")) return true;
    }
    return false;
  }

  sim::InProcessModem modem;
  sim::InProcessSerialLogger serialLogger;
  SilentSounds sounds;
  RecordingNotices notices;
  FrmGsmReceiving engine{&notices};
  HeldServer web;
  SpecialFunctionInputs special;
  std::unique_ptr<Set2EquipmentModel> config;
  SpecialOutcome specialOutcome = SpecialOutcome::Refused;
  QzDownloadResult download;
  std::optional<QByteArray> fetched;
  std::unique_ptr<QzCheckModel> check;
  std::unique_ptr<UsbDownloadModel> downloadDialog;
  LabelState connectShown;
  std::unique_ptr<GsmSettingsModel> gsm;
  bool probed = true;
};

using T = DeviceExchangeTest;

const Row kRows[] = {
    {"PassDuringConfiguration_WaitsForTheNextTick", nullptr, [](T& t) { t.Configure(); }, [](T& t) { t.Tick(); },
     [](T& t) {
       EXPECT_FALSE(t.PassRan());
       EXPECT_TRUE(t.modem.Model().CommandLines().isEmpty());
       EXPECT_EQ(t.config->Ver_Label, "1.0.3.2.");  // the step ran undisturbed
       t.Tick();
       EXPECT_TRUE(t.PassRan());
       EXPECT_FALSE(t.modem.Model().CommandLines().isEmpty());
     }},
    {"PassDuringSpecialFunction_WaitsForTheNextTick",
     [](T&) { EXPECT_TRUE(SaveSetting("GSM_Port", QString::number(kSerialLoggerPort))); }, [](T& t) { t.RunSpecial(); },
     [](T& t) { t.Tick(); },
     [](T& t) {
       EXPECT_FALSE(t.PassRan());
       EXPECT_EQ(t.specialOutcome, SpecialOutcome::Done);
       EXPECT_EQ(t.serialLogger.Model().SerialLog().size(), 3u);
       EXPECT_TRUE(SaveSetting("GSM_Port", QString::number(kModemPort)));
       t.Tick();
       EXPECT_TRUE(t.PassRan());
     }},
    {"PassDuringUpdateFetch_WaitsForTheNextTick", nullptr, [](T& t) { t.Fetch(); },
     [](T& t) {
       t.Tick();
       t.web.Release();
     },
     [](T& t) {
       EXPECT_FALSE(t.PassRan());
       EXPECT_EQ(t.fetched, std::optional<QByteArray>("ok"));
       t.Tick();
       EXPECT_TRUE(t.PassRan());
     }},
    {"ConfigurationDuringPass_ToldBusy", nullptr, [](T& t) { t.Receive(); }, [](T& t) { t.Configure(); },
     [](T& t) {
       EXPECT_TRUE(t.UsbReports().isEmpty());
       EXPECT_EQ(t.Messages(), QStringList{kBusyMessage});  // not even the plug-in instruction
       EXPECT_EQ(t.config->Ver_Label, "?.?.?.?.");          // no logger fault shown
       EXPECT_FALSE(t.config->enabled[Set2EquipmentModel::kClear]);
       EXPECT_EQ(t.notices.log, (QStringList{"tray+", "tray-"}));  // the pass went on to its end
     }},
    {"CheckDuringPass_ToldBusy", nullptr, [](T& t) { t.Receive(); }, [](T& t) { t.Check(); },
     [](T& t) {
       EXPECT_TRUE(t.UsbReports().isEmpty());
       EXPECT_EQ(t.Messages(), QStringList{kBusyMessage});  // not "设备时钟有错误！"
       EXPECT_EQ(t.check->LBL_Huikui[4].text, "");          // not "通讯失败,请重试！"
     }},
    {"ServiceFillDuringPass_ToldBusyNeverOk", nullptr, [](T& t) { t.Receive(); }, [](T& t) { t.ServiceFill(); },
     [](T& t) {
       EXPECT_TRUE(t.UsbReports().isEmpty());
       EXPECT_EQ(t.Messages(), QStringList{kBusyMessage});
     }},
    {"UsbDownloadDialogDuringPass_ToldBusyInItsLabel", nullptr, [](T& t) { t.Receive(); },
     [](T& t) { t.DownloadDialog(); },
     [](T& t) {
       EXPECT_TRUE(t.UsbReports().isEmpty());
       EXPECT_TRUE(t.Messages().isEmpty());  // the dialog tells it in its label
       for (const LabelState& shown : {t.connectShown, t.downloadDialog->LabHasReadBytes}) {
         EXPECT_EQ(shown.text, kDeviceBusyText);
         EXPECT_TRUE(shown.visible);
       }
       EXPECT_FALSE(t.downloadDialog->Ver_Label.visible);  // no "不可识别的版本号,请重新联机。"
     }},
    {"SpecialFunctionDuringPass_ToldBusyWithoutATry", nullptr, [](T& t) { t.Receive(); }, [](T& t) { t.RunSpecial(); },
     [](T& t) {
       EXPECT_EQ(t.specialOutcome, SpecialOutcome::Busy);
       EXPECT_TRUE(t.serialLogger.Model().SerialLog().empty());
       for (const QString& line : t.modem.Model().CommandLines())
         EXPECT_TRUE(line.startsWith("AT")) << line.toStdString();
       EXPECT_EQ(t.Messages(), QStringList{kBusyMessage});
     }},
    {"GsmSettingsDuringServiceExchange_ToldBusyNoPortTouched", nullptr, [](T& t) { t.ServiceDump(); },
     [](T& t) { t.GsmSettings(); },
     [](T& t) {
       EXPECT_TRUE(t.modem.Model().CommandLines().isEmpty());
       EXPECT_FALSE(t.probed);
       // The automatic detection, the guided one and the test message; no caution, no "失败！".
       EXPECT_EQ(t.Messages(), QStringList(3, kBusyMessage));
       EXPECT_EQ(t.gsm->LabCOM.text, "<-正在侦测...");
       EXPECT_FALSE(t.gsm->Busy());
     }},
    {"UsbDownloadDuringServiceExchange_TheBusyAnswer", nullptr, [](T& t) { t.ServiceDump(); },
     [](T& t) { t.Download(); },
     [](T& t) {
       EXPECT_EQ(t.download.outcome, QzDownloadResult::Outcome::Busy);
       EXPECT_EQ(t.download.text, "设备正在通讯中，请稍后再读取数据。");
       EXPECT_FALSE(t.PageRequested());
     }},
};

TEST_P(DeviceExchangeTest, TheSecondHasItsOneOutcome) {
  const Row& row = GetParam();
  if (row.before) row.before(*this);
  bool insideA = false;
  qint64 askedMs = -1;
  QTimer::singleShot(0, [&] {
    insideA = DeviceInUse();
    const qint64 before = clock.ElapsedMs();
    row.asked(*this);
    askedMs = clock.ElapsedMs() - before;
  });
  row.running(*this);
  EXPECT_TRUE(insideA);   // B came while A held its device
  EXPECT_EQ(askedMs, 0);  // B waited for nothing
  row.outcome(*this);
  EXPECT_FALSE(DeviceInUse());  // every lease was given back
}

INSTANTIATE_TEST_SUITE_P(Pairs, DeviceExchangeTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace qz::testing
