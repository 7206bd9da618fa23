// The main window's GSM entries against the modem simulator: the immediate pass from the menu, an
// entry that opens a window asked during a pass (the pass ends first, the window's step then
// works against the logger), a close asked during a pass, timed passes under the windows that use
// no device (and none under a device window), the restore window's step during a pass under it,
// the panel while a due pass is held back, and an entry asked during the new-message pop-up's rest.
#include "config/ui/FrmSelectSettingSty.h"
#include "config/ui/Frm_Service.h"
#include "config/ui/Frm_Set2Equipment.h"
#include "core/Waits.h"
#include "core/ui/StatusWindow.h"
#include "device/Frm_usb.h"
#include "device/ui/Frm_GetDataFromQzViaUsb.h"
#include "core/DeviceOwner.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "gsm/ui/frmShowSmsContents.h"
#include "maintenance/ui/Frm_dataBak.h"
#include "platform/Database.h"
#include "platform/ui/QtUiServices.h"
#include "reports/ui/CurveWindow.h"
#include "shell/ui/FrmSelectSty2Pc.h"
#include "sim/InProcessLogger.h"
#include "sim/InProcessModem.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/shell/MainWindowFixture.h"
#include "update/ui/frmAbout.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QPointer>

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
  // The time keys in the logger's SMS dataset (or in the dataset file `path`), in the order stored.
  QStringList StoredKeys(const QString& path = QString()) {
    auto db = Database::Open(path.isEmpty() ? app.DataFolder() + kSmsDataset : path, Database::Mode::ReadOnly);
    QStringList keys;
    if (!db) return keys;
    auto rs = db->Query("SELECT MyId FROM [测量数据] ORDER BY rowid");
    if (!rs || rs->ForEach([&](const RowSet& r) { keys << r.Text(0); }) != RowStep::End) return {"<unreadable>"};
    return keys;
  }
  // The reception engine, loaded, its ticks given by the test; a pass is due at every tick.
  FrmGsmReceiving& Engine() {
    EXPECT_TRUE(SaveSetting("GsmReceiveTimedist", "0"));
    FrmGsmReceiving* engine = LoadGsmReceiving();
    engine->Timer1->stop();
    return *engine;
  }
  static inline const QString kSmsDataset = QStringLiteral("SN_12345678_SM000000000000.mdb");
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
    if (auto* w = dynamic_cast<T*>(QApplication::activeModalWidget())) {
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

// A window that uses no device, left open, lets the timed passes run under it (its loop runs the
// reception timer) and the panel keeps saying reception is on; a device window pauses them and the
// panel says so.
struct OpenWindowRow {
  const char* id;
  QAction* frmMain::*entry;
  std::function<void(const std::function<void(QWidget&)>&)> whenOpen;
  bool passRuns;
};

void PrintTo(const OpenWindowRow& row, std::ostream* os) { *os << row.id; }

class PassUnderAWindowTest : public MainWindowGsmTest, public ::testing::WithParamInterface<OpenWindowRow> {};

TEST_P(PassUnderAWindowTest, ATimedPassRunsUnderAWindowThatUsesNoDevice) {
  const OpenWindowRow& row = GetParam();
  Load("1");
  modem.Model().AddMessage("+8613900000001", Message(0));
  win->menuReceiveImmediately->trigger();  // the dataset the windows show
  ASSERT_EQ(StoredKeys(), QStringList{Key(0)});
  CurMdbName = kSmsDataset;
  FrmGsmReceiving& engine = Engine();
  modem.Model().AddMessage("+8613900000001", Message(1));

  QString panel;
  row.whenOpen([&](QWidget& w) {
    engine.Timer1_Timer();
    panel = win->Lab_GsmUseing->text();
    w.close();
  });
  (win.get()->*row.entry)->trigger();
  if (row.passRuns) {
    EXPECT_EQ(panel, "◆短信接收功能启用中");
    EXPECT_EQ(StoredKeys(), (QStringList{Key(0), Key(1)}));
    EXPECT_TRUE(modem.Model().Messages().empty());
    return;
  }
  EXPECT_EQ(panel, "◆短信接收功能启用中<暂停>");
  EXPECT_EQ(StoredKeys(), QStringList{Key(0)});
  EXPECT_EQ(modem.Model().Messages().size(), 1u);
  // Once the device window has closed the next tick receives.
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
  engine.Timer1_Timer();
  EXPECT_EQ(StoredKeys(), (QStringList{Key(0), Key(1)}));
}

template <class T>
std::function<void(const std::function<void(QWidget&)>&)> Opened() {
  return [](const std::function<void(QWidget&)>& inside) { WhenOpen<T>([inside](T& w) { inside(w); }); };
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PassUnderAWindowTest,
    ::testing::Values(OpenWindowRow{"CurveWindow", &frmMain::RbM_温度曲线, Opened<frm温度曲线>(), true},
                      OpenWindowRow{"AboutBox", &frmMain::menu_about, Opened<frmAbout>(), true},
                      OpenWindowRow{"TransferChooser", &frmMain::Menu_ReceiveData, Opened<FrmSelectSty2Pc>(), false}),
    [](const auto& info) { return std::string(info.param.id); });

// The restore window left open, a timed pass running under it, and "将选定数据进行恢复" clicked while
// the pass deletes what it stored: the restore replaces the very dataset the pass writes, so it
// waits. The pass sends nothing more, the window stays open for the restore, and the restore runs
// once the pass has returned: the dataset is the backup's, the one it replaced (with every reading
// the pass stored) is kept in a new backup folder, and what was not deleted is still in the modem.
TEST_F(MainWindowGsmTest, ARestoreAskedDuringAPassUnderTheRestoreWindowRunsOnceThePassHasEnded) {
  Load("1");
  const QString dat = app.DataFolder();
  const QByteArray backup = PutDatabase(dat + "bak_090315142507/" + kSmsDataset, "the deleted dataset");
  FrmGsmReceiving& engine = Engine();
  constexpr int kStored = 6;
  for (int k = 0; k < kStored; ++k) modem.Model().AddMessage("+8613900000001", Message(k));

  int deletes = 0;
  qsizetype commandsWhenAsked = -1;
  bool openAfterClose = false;
  std::vector<bool> restoredDuringPass;
  ui.onMessage = [&](const MessageBoxRequest& m) {
    if (m.text == "“文件恢复”操作完毕！") restoredDuringPass.push_back(IsGsmReceiving);
  };
  WhenOpen<Frm_dataBak>([&](Frm_dataBak& w) {
    w.Combo1->setCurrentIndex(0);
    w.Combo1_Click();
    ASSERT_EQ(w.List1->count(), 1);
    w.List1->item(0)->setCheckState(Qt::Checked);
    modem.Model().afterCommand = [&](const sim::ModemCommand& c) {
      if (!c.line.startsWith(QLatin1String("AT+CMGD")) || ++deletes != 3) return;
      QTimer::singleShot(0, &w, [&] {
        commandsWhenAsked = modem.Model().CommandLines().size();
        w.Cmd_Restore->click();
        w.close();  // refused: the restore waits
        openAfterClose = w.isVisible();
      });
    };
    engine.Timer1_Timer();
    modem.Model().afterCommand = nullptr;
    EXPECT_TRUE(restoredDuringPass.empty());  // posted, not run inside whoever ran the pass
    QTimer::singleShot(0, &w, [&w] { w.close(); });
  });
  win->menu_数据回收站->trigger();

  EXPECT_EQ(modem.Model().CommandLines().size(), commandsWhenAsked);  // the pass sent nothing more
  EXPECT_TRUE(openAfterClose);
  EXPECT_EQ(restoredDuringPass, std::vector<bool>{false});
  EXPECT_EQ(ReadBytes(dat + kSmsDataset), backup);
  // The dataset it replaced, kept, holds every reading the pass stored, each once; the messages
  // not yet deleted are still in the modem.
  QStringList replaced;
  for (const QString& folder : QDir(dat).entryList({"bak_*"}, QDir::Dirs))
    if (folder != "bak_090315142507") replaced << dat + folder + "/" + kSmsDataset;
  ASSERT_EQ(replaced.size(), 1);
  QStringList kept = StoredKeys(replaced[0]);
  kept.sort();
  QStringList all;
  for (int k = 0; k < kStored; ++k) all << Key(k);
  EXPECT_EQ(kept, all);
  EXPECT_EQ(modem.Model().Messages().size(), static_cast<size_t>(kStored - 3));
}

// "删除本项数据" on the dataset a timed pass writes, its question left open, the pass running under
// it and "是" clicked while the pass deletes what it stored: the deletion is the step after the
// question, so the question's close ends the pass at its next step and the deletion runs once the
// pass has returned. The backup holds every reading the pass stored; the rest is still in the modem.
TEST_F(MainWindowGsmTest, ADeletionAnsweredDuringAPassUnderItsQuestionRunsOnceThePassHasEnded) {
  Load("1");
  const QString dat = app.DataFolder();
  modem.Model().AddMessage("+8613900000001", Message(0));
  win->menuReceiveImmediately->trigger();
  CurMdbName = kSmsDataset;
  FrmGsmReceiving& engine = Engine();
  constexpr int kStored = 6;
  for (int k = 1; k < kStored; ++k) modem.Model().AddMessage("+8613900000001", Message(k));

  SetUi(&QtUi());  // the question is a real message box, whose loop runs the reception timer
  int deletes = 0;
  qsizetype commandsWhenAnswered = -1;
  bool passRanUnderTheQuestion = false;
  WhenOpen<QMessageBox>([&](QMessageBox& question) {
    modem.Model().afterCommand = [&](const sim::ModemCommand& c) {
      if (!c.line.startsWith(QLatin1String("AT+CMGD")) || ++deletes != 3) return;
      QTimer::singleShot(0, &question, [&] {
        commandsWhenAnswered = modem.Model().CommandLines().size();
        question.button(QMessageBox::Yes)->click();
      });
    };
    engine.Timer1_Timer();
    passRanUnderTheQuestion = deletes == 3 && QFile::exists(dat + kSmsDataset);
    modem.Model().afterCommand = nullptr;
  });
  win->Menu_del_This->trigger();
  SetUi(&ui);

  EXPECT_TRUE(passRanUnderTheQuestion);
  EXPECT_EQ(modem.Model().CommandLines().size(), commandsWhenAnswered);  // the pass sent nothing more
  EXPECT_FALSE(QFile::exists(dat + kSmsDataset));
  const QStringList backups = QDir(dat).entryList({"bak_*"}, QDir::Dirs);
  ASSERT_EQ(backups.size(), 1);
  QStringList kept = StoredKeys(dat + backups[0] + "/" + kSmsDataset);
  kept.sort();
  QStringList all;
  for (int k = 0; k < kStored; ++k) all << Key(k);
  EXPECT_EQ(kept, all);
  EXPECT_EQ(modem.Model().Messages().size(), static_cast<size_t>(kStored - 1 - 3));
}

// Wherever a due pass is held back the panel says reception is paused, until the pass has run or
// reception is switched off.
TEST_F(MainWindowGsmTest, ThePanelShowsADuePassHeldBackUntilItHasRun) {
  const struct {
    const char* id;
    std::function<void(const std::function<void()>&)> from;
  } rows[] = {{"inside another step's wait",
               [](const std::function<void()>& tick) {
                 QTimer::singleShot(0, tick);
                 WaitMs(1);
               }},
              {"while a device is held", [](const std::function<void()>& tick) {
                 const DeviceLease usb(SharedDevice::UsbLink);
                 tick();
               }}};
  Load("1");
  FrmGsmReceiving& engine = Engine();
  const QColor red = win->Lab_GsmUseing->palette().color(QPalette::WindowText);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    modem.Model().AddMessage("+8613900000001", kMessage);
    row.from([&] { engine.Timer1_Timer(); });
    EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中<暂停>");
    EXPECT_EQ(win->Lab_GsmUseing->palette().color(QPalette::WindowText), red);
    EXPECT_EQ(modem.Model().Messages().size(), 1u);
    engine.Timer1_Timer();
    EXPECT_TRUE(modem.Model().Messages().empty());
    EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
  }
  // Held back, then reception switched off and on again: no pass is held back any more.
  rows[0].from([&] { engine.Timer1_Timer(); });
  ASSERT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中<暂停>");
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "0"));
  win->ShowGsmWhileUsing();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◇短信接收功能关闭中");
  ASSERT_TRUE(SaveSetting("GsmUseCheck", "1"));
  win->ShowGsmWhileUsing();
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
}

// The new-message pop-up rests five seconds inside a wait that lets the user work. An entry asked
// then ends the rest at once: its window opens after the rest has returned, with the pop-up sinking
// away, not standing frozen in the corner for as long as the window is open.
TEST_F(MainWindowGsmTest, AnEntryAskedDuringThePopupsRestEndsItAndThenOpens) {
  Load("0");
  ASSERT_TRUE(SaveSetting("GsmSmsShow", "1"));
  modem.Model().AddMessage("+8613900000001", kMessage);
  win->menuReceiveImmediately->trigger();
  const QPointer<frmShowSmsContents> popup = frmShowSmsContents::Loaded();
  ASSERT_TRUE(popup);
  popup->TimerSong->stop();

  bool askedInRest = false;
  bool opened = false;
  bool sinkingWhenOpen = false;
  QTimer::singleShot(0, win.get(), [&] {
    askedInRest = !popup->Timer1->isActive() && !popup->Timer2->isActive();
    win->menu_about->trigger();
  });
  WhenOpen<frmAbout>([&](frmAbout& about) {
    opened = true;
    sinkingWhenOpen = popup && popup->Timer2->isActive();
    about.close();
  });
  const qint64 start = TheClock().ElapsedMs();
  // The rising steps (no events run between them), the last one followed by the rest.
  while (popup->Timer1->isActive()) popup->Timer1_Timer();
  EXPECT_TRUE(askedInRest);
  EXPECT_LT(TheClock().ElapsedMs() - start, 100);  // the rest ended at once
  EXPECT_FALSE(opened);                            // not inside the rest
  EXPECT_TRUE(popup->Timer2->isActive());
  QCoreApplication::processEvents();  // the entry, posted once the rest had returned
  EXPECT_TRUE(opened);
  EXPECT_TRUE(sinkingWhenOpen);
  delete popup.data();
}

}  // namespace
}  // namespace qz::testing
