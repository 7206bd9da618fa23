// The main window's GSM entries against the modem simulator: the immediate pass from the menu, an
// entry that opens a window asked during a pass (the pass ends first, the window's step then
// works against the logger), and a close asked during a pass.
#include "config/ui/FrmSelectSettingSty.h"
#include "config/ui/Frm_Service.h"
#include "config/ui/Frm_Set2Equipment.h"
#include "core/Waits.h"
#include "core/ui/StatusWindow.h"
#include "device/Frm_usb.h"
#include "device/ui/Frm_GetDataFromQzViaUsb.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "platform/Database.h"
#include "shell/ui/FrmSelectSty2Pc.h"
#include "sim/InProcessLogger.h"
#include "sim/InProcessModem.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <set>

namespace qz::testing {
namespace {

class MainWindowGsmTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(modem.ok());
    EXPECT_TRUE(modem.UseAsPort(1));
  }
  void TearDown() override {
    modem.Model().afterCommand = nullptr;
    UnloadGsmReceiving();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GsmModemPort().Close();
    MainWindowTest::TearDown();
  }
  // The time keys in the logger's SMS dataset, in the order stored.
  QStringList StoredKeys() {
    auto db = Database::Open(app.DataFolder() + "SN_12345678_SM000000000000.mdb", Database::Mode::ReadOnly);
    QStringList keys;
    if (!db) return keys;
    auto rs = db->Query("SELECT MyId FROM [测量数据] ORDER BY rowid");
    if (!rs || rs->ForEach([&](const RowSet& r) { keys << r.Text(0); }) != RowStep::End) return {"<unreadable>"};
    return keys;
  }
  sim::InProcessModem modem;
};

QString Message(int minute) {
  return QStringLiteral(
             "2025-01-31 %1:%2 SN12345678 t1=1,t2=2,t3=3,t4=4,t5=5,t6=6,t7=7,t8=8,t9=9,t10=10,t11=11,"
             "t12=12,t13=13,t14=14,t15=15")
      .arg(10 + minute / 60, 2, 10, QChar('0'))
      .arg(minute % 60, 2, 10, QChar('0'));
}
QString Key(int minute) {
  return QStringLiteral("20250131%1%2").arg(10 + minute / 60, 2, 10, QChar('0')).arg(minute % 60, 2, 10, QChar('0')) +
         QStringLiteral("00");
}

const QString kMessage = Message(0);

// Runs `inside` on the modal window of type T once it is open.
template <class T>
void WhenOpen(std::function<void(T&)> inside) {
  auto* poll = new QTimer;
  poll->setInterval(0);
  QObject::connect(poll, &QTimer::timeout, [poll, inside] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      inside(*w);
    }
  });
  poll->start();
}

TEST_F(MainWindowGsmTest, TheImmediateReceptionEntryRunsOnePass) {
  Load("0");
  modem.Model().AddMessage("+8613900000001", kMessage);
  win->menuReceiveImmediately->trigger();
  EXPECT_TRUE(QFile::exists(app.DataFolder() + "SN_12345678_SM000000000000.mdb"));
  EXPECT_TRUE(modem.Model().Messages().empty());
  EXPECT_FALSE(IsGsmReceiving);
  EXPECT_NE(GsmReceiving(), nullptr);
}

// What the window opened by an entry saw of the logger, and whether a pass ran meanwhile.
struct Seen {
  QString serial;
  QString version;
  bool duringPass = true;
};

// One entry that opens a window with a step on the logger: which menu entry, and how the window's
// step is driven once its window is open.
struct EntryRow {
  const char* id;
  QAction* frmMain::*entry;
  std::function<void(Seen&)> drive;
};

void PrintTo(const EntryRow& row, std::ostream* os) { *os << row.id; }

class EntryDuringAPassTest : public MainWindowGsmTest, public ::testing::WithParamInterface<EntryRow> {};

QString LabelText(QWidget& w, const char* name) {
  auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QStringLiteral("<none>");
}

// "设备联机" in the configuration dialog, reached through the configuration chooser's USB way.
void ConfigurationConnect(Seen& seen) {
  WhenOpen<Frm_Set2Equipment>([&seen](Frm_Set2Equipment& d) {
    seen.duringPass = IsGsmReceiving;
    d.findChild<QPushButton*>("Cmd__0")->click();
    seen.serial = LabelText(d, "Lbl_Sn_1");
    seen.version = LabelText(d, "Ver_Label");
    d.findChild<QPushButton*>("CmdExit")->click();
  });
  WhenOpen<FrmSelectSettingSty>([](FrmSelectSettingSty& chooser) {
    chooser.findChild<QRadioButton*>("Option1_0")->setChecked(true);
    chooser.findChild<QPushButton*>("Cmd_Next")->click();
    if (chooser.isVisible()) chooser.close();
  });
}

// The connect step of the USB download, reached through the transfer chooser's USB way.
void UsbDownloadConnect(Seen& seen) {
  WhenOpen<Frm_GetDataFromQzViaUsb>([&seen](Frm_GetDataFromQzViaUsb& d) {
    seen.duringPass = IsGsmReceiving;
    PumpEvents();  // the adapter's notifications reach the link just loaded
    d.Cmd_[0]->click();
    seen.serial = d.LBL_Huikui[3]->text();
    seen.version = LabelText(d, "Ver_Label");
    d.CmdExit->click();
  });
  WhenOpen<FrmSelectSty2Pc>([](FrmSelectSty2Pc& chooser) {
    chooser.Option1[1]->setChecked(true);
    chooser.Cmd_Next->click();
    if (chooser.isVisible()) chooser.close();
  });
}

// The service window's first connect ("仅仅联机").
void ServiceConnect(Seen& seen) {
  WhenOpen<Frm_Service>([&seen](Frm_Service& service) {
    seen.duringPass = IsGsmReceiving;
    service.findChild<QPushButton*>("Cmd_Conn_0")->click();
    seen.serial = LabelText(service, "Lbl_Sn");
    seen.version = LabelText(service, "Lbl_QzVer");
    service.close();
  });
}

constexpr int kMessages = 60;
constexpr int kAskAfterCommand = 42;  // inside the read-backs

// 60 messages in the modem; the entry is asked after the pass's 42nd modem command, inside one of
// the pass's waits (where the user's click arrives). The pass sends nothing more, the window opens
// once the pass has returned and its step works; every message is stored once or still in the
// modem, and the next pass takes the rest.
TEST_P(EntryDuringAPassTest, ThePassEndsFirstAndTheWindowsStepWorks) {
  const EntryRow& row = GetParam();
  sim::InProcessLogger logger;
  UsbLink();
  PumpEvents();
  ServiceMode = true;
  Load("0");
  modem.Model().SetCapacity(kMessages);
  for (int k = 0; k < kMessages; ++k) modem.Model().AddMessage("+8613900000001", Message(k));

  int commands = 0;
  int commandsWhenAsked = -1;
  QString waitShown;
  modem.Model().afterCommand = [&](const sim::ModemCommand&) {
    if (++commands != kAskAfterCommand) return;
    QTimer::singleShot(0, win.get(), [&] {
      commandsWhenAsked = commands;
      (win.get()->*row.entry)->trigger();
      waitShown = StationShowLoaded() ? StationShow()->Label1->text() : QString();
    });
  };
  Seen seen;
  row.drive(seen);
  win->menuReceiveImmediately->trigger();
  EXPECT_EQ(commandsWhenAsked, kAskAfterCommand);
  EXPECT_EQ(commands, kAskAfterCommand);  // the pass sent nothing more
  EXPECT_EQ(waitShown, "请稍等，正在结束本次短信接收.....");
  EXPECT_TRUE(seen.serial.isEmpty());  // no window inside the pass

  QCoreApplication::processEvents();  // the entry, posted once the pass had returned
  EXPECT_FALSE(seen.duringPass);
  EXPECT_EQ(seen.serial, "12345678");
  EXPECT_EQ(seen.version, "1.0.3.2.");
  EXPECT_EQ(commands, kAskAfterCommand);
  EXPECT_FALSE(StationShowLoaded() && StationShow()->isVisible());

  // Stored once, or still in the modem.
  const QStringList stored = StoredKeys();
  EXPECT_EQ(std::set<QString>(stored.begin(), stored.end()).size(), static_cast<size_t>(stored.size()));
  std::set<QString> inModem;
  for (const sim::StoredSms& m : modem.Model().Messages()) inModem.insert(m.text);
  for (int k = 0; k < kMessages; ++k)
    EXPECT_TRUE(stored.contains(Key(k)) || inModem.count(Message(k))) << Key(k).toStdString();

  // The next pass takes the rest, nothing twice.
  modem.Model().afterCommand = nullptr;
  win->menuReceiveImmediately->trigger();
  EXPECT_TRUE(modem.Model().Messages().empty());
  QStringList all = StoredKeys();
  all.sort();
  QStringList expected;
  for (int k = 0; k < kMessages; ++k) expected << Key(k);
  EXPECT_EQ(all, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryDuringAPassTest,
    ::testing::Values(EntryRow{"ConfigurationConnect", &frmMain::Menu_Set2Equipment, ConfigurationConnect},
                      EntryRow{"UsbDownloadConnect", &frmMain::Menu_ReceiveData, UsbDownloadConnect},
                      EntryRow{"ServiceStart", &frmMain::Menu_Service, ServiceConnect}),
    [](const auto& info) { return std::string(info.param.id); });

TEST_F(MainWindowGsmTest, ACloseDuringAPassEndsItFirstAndAsksAfterwards) {
  Load("1");
  modem.Model().AddMessage("+8613900000001", kMessage);
  bool closedDuringPass = false;
  std::vector<bool> askedDuringPass;
  ui.onMessage = [&](const MessageBoxRequest&) { askedDuringPass.push_back(IsGsmReceiving); };
  // The close comes from inside the pass, while it waits on the modem.
  QTimer::singleShot(0, win.get(), [&] {
    win->close();
    closedDuringPass = IsGsmReceiving && ended == 0;
  });
  win->menuReceiveImmediately->trigger();
  EXPECT_TRUE(closedDuringPass);
  EXPECT_TRUE(askedDuringPass.empty());  // no question inside the pass
  EXPECT_EQ(ended, 0);
  // The pass ended at its next step: the message, not yet stored, is left in the modem.
  EXPECT_EQ(modem.Model().Messages().size(), 1u);
  EXPECT_FALSE(QFile::exists(app.DataFolder() + "SN_12345678_SM000000000000.mdb"));
  QCoreApplication::processEvents();  // the close, posted once the pass had returned
  EXPECT_EQ(askedDuringPass, std::vector<bool>{false});
  EXPECT_EQ(ui.Last(UiCall::Message).title, "短信接收功能正在启用中");
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace qz::testing
