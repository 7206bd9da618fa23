// The main window offscreen: menus, GSM panel, pause around the chooser, list, tray, shut-down.
#include "device/ui/Frm_GetDataFromQzViaSdCard.h"
#include "device/ui/Frm_GetDataFromQzViaUsb.h"
#include "device/ui/Frm_SdFileInfo.h"
#include "platform/Twips.h"
#include "shell/ui/FrmSelectSty2Pc.h"
#include "shell/ui/MainWindowFactory.h"
#include "shell/MainWindowModel.h"
#include "core/ui/FrmMyTip.h"
#include "core/TrayIcon.h"
#include "core/Waits.h"
#include "sim/InProcessLogger.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/UnwritableSettings.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

namespace qz::testing {

// Drives the main window through its menu entries, timer slots and sent events, then reads back
// what a user would notice: label texts and colours, list rows, recorded messages, tray state and
// the stored GsmUseCheck value. Settings and dataset files are mostly prepared before Load, and
// the link callbacks are replaced after it, just before the action under test. A modal window
// blocks the call that opens it, so the code that works inside it is queued on a zero-delay timer
// beforehand. Column reads one list column from top to bottom, so row order and content are
// compared together.
QStringList MainWindowTest::Column(int col) {
  QStringList out;
  for (int i = 0; i < win->ListView1->topLevelItemCount(); ++i) out << win->ListView1->topLevelItem(i)->text(col);
  return out;
}

namespace {

// A menu as "caption" (enabled), "(caption)" (disabled), "-" (separator), "[hidden caption]".
QStringList Describe(QMenu* m) {
  // The result keeps the order of the menu's actions, so a comparison with a literal list also
  // checks where the separators stand.
  QStringList out;
  for (QAction* a : m->actions()) {
    QString d = a->isSeparator() ? QStringLiteral("-") : a->text();
    // Applied before the hidden mark, so an entry that is both disabled and hidden reads "[hidden
    // (caption)]". Separators are left out, so a disabled separator still reads "-".
    if (!a->isSeparator() && !a->isEnabled()) d = "(" + d + ")";
    if (!a->isVisible()) d = "[hidden " + d + "]";
    out << d;
  }
  return out;
}

// Reads the WindowText palette role, the one a QLabel draws its text with.
QColor TextColor(QWidget* w) { return w->palette().color(QPalette::WindowText); }

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray ReadFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QColor equality compares the colour spec and alpha as well as the components, so the expected
// values are plain opaque RGB.
const QColor kRedRgb(255, 0, 0), kBlueRgb(0, 0, 255), kOrangeRgb(255, 128, 0);

// The bar check takes visible entries alone. The item check finds menus by object name and so also
// reaches those without a caption on the bar, such as Right_button_Menu and menu_renew.
TEST_F(MainWindowTest, MenuBarCaptionsAndEnabledEntries) {
  Load();
  QStringList bar;
  for (QAction* a : win->menuBar()->actions())
    if (a->isVisible()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{"文件(&F)", "QZ现场定时测温记录仪设备(&S)", "GSM短信接收(&G)", "数据库维护(&B)",
                              "升级信息(&U)", "帮助(&H)"}));

  const struct {
    const char* menu;
    QStringList items;
  } menus[] = {
      {"MenuFile", {"-", "刷新已上传的数据列表", "-", "退出(&E)"}},
      {"Menu_Settings",
       {"QZ现场设备参数配置(&E)", "-", "QZ现场设备数据获取(&R)", "[hidden -]", "[hidden (Qz-SD系列 设备调试)]"}},
      {"menu_Gsm", {"参数设置", "立即接收(测试)", "-", "短信中心在线查询"}},
      {"menu_bak", {"数据恢复", "数据库压缩"}},
      {"Menu_UpD", {"版本信息(&I)", "在线升级(&U)", "-", "历史升级(&H)", "-", "作者网站(&W)"}},
      {"mnuHelp",
       {"(目录(&C))", "(搜索帮助主题(&S)...)", "-", "网上在线帮助主题(&N)...", "在线协助(&A)", "[hidden -]",
        "[hidden (用户操作过程分析)]", "-", "关于(&A)..."}},
      {"Right_button_Menu",
       {"温度报表", "-", "温度曲线(&D)", "-", "将数据复制到...", "将数据通过Email发送给...", "-", "删除本项数据", "-",
        "刷新列表"}},
      {"Menu_TB", {"网页格式(&H)", "文本格式(&T)", "Excel表格格式(&E)"}},
      {"menu_renew", {"刷新列表(&F)", "-", "删除所有数据", "-", "删除所有QZ数据", "删除所有GSM数据"}},
  };
  for (const auto& m : menus) {
    QMenu* menu = Find<QMenu>(m.menu);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Describe(menu), m.items) << m.menu;
  }
}

TEST_F(MainWindowTest, VersionWebAndAboutEntries) {
  Load();
  // Saved after Load and still used below, so the address is read when the entry is triggered and
  // not kept from start-up.
  EXPECT_TRUE(SaveSetting(QStringLiteral("WebRoot"), QStringLiteral("http://www.example.com")));
  win->menu_VerInfo->trigger();
  const UiCall& version = ui.Last(UiCall::Message);
  EXPECT_EQ(version.title, "软件版本号：");
  // Just the fixed start and end of the text are compared, which leaves the version number between
  // them free to change.
  EXPECT_TRUE(version.text.startsWith("QZ(免驱动USB)，版本：【 ")) << version.text.toStdString();
  EXPECT_TRUE(version.text.endsWith("】\n\n"));

  win->Menu_web->trigger();  // the home page needs no online check
  EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, "http://www.example.com");

  QString aboutTitle;
  // Queued before the trigger because the dialog runs its own event loop and the trigger returns
  // once it has closed. The timer fires inside that loop, where the dialog is the active modal
  // widget. If no dialog is found, the title stays empty and the comparison below fails.
  QTimer::singleShot(0, [&] {
    if (auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      aboutTitle = about->windowTitle();
      about->accept();
    }
  });
  win->menu_about->trigger();
  EXPECT_EQ(aboutTitle, "关于Calvorin ");

  QString updateTitle;
  QTimer::singleShot(0, [&] {
    if (auto* update = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      updateTitle = update->windowTitle();
      update->reject();
    }
  });
  win->menu_Update->trigger();
  EXPECT_EQ(updateTitle, "在线升级：");
}

// Either condition alone shows the entry. The last case repeats the accepted word in capitals and
// expects it hidden, so the comparison is case-sensitive. Mode and command line are set before
// Load because visibility is checked straight after it.
TEST_F(MainWindowTest, ServiceItemFollowsServiceModeOrExactCommandLine) {
  const struct {
    bool serviceMode;
    const char* commandLine;
    bool visible;
  } cases[] = {{false, "", false}, {true, "", true}, {false, "kalpo", true}, {false, "KALPO", false}};
  for (const auto& c : cases) {
    ServiceMode = c.serviceMode;
    SetCommandLine(c.commandLine);
    Load();
    EXPECT_EQ(win->Menu_Service->isVisible(), c.visible) << c.serviceMode << c.commandLine;
    EXPECT_EQ(win->Menu_Service->text(), "Qz-SD系列 设备调试");
  }
}

TEST_F(MainWindowTest, LoadSwitchesScreenSaverOffAndRegistersTheWindow) {
  // Created directly and held in a local pointer, so the test can destroy the window itself and
  // watch the registration go with it.
  auto w = CreateMainWindow();
  EXPECT_EQ(w->objectName(), "frmMain");
  EXPECT_EQ(screenSaver.calls, QStringList{"off"});
  ASSERT_TRUE(TheMainWindow());
  EXPECT_EQ(TheMainWindow()->Window(), w.get());
  TheMainWindow()->SetUsbStateText("USB数据通讯器已连接");
  EXPECT_EQ(w->findChild<QLabel*>("StatusBar1_Panel1")->text(), "USB数据通讯器已连接");
  w.reset();
  // Destroying the window clears the registration, so code that goes through TheMainWindow() has
  // to expect null once the window is gone.
  EXPECT_EQ(TheMainWindow(), nullptr);
}

TEST_F(MainWindowTest, GsmPanelShowsTheStoredReceptionState) {
  const struct {
    const char* stored;
    const char* text;
    QColor color;
    bool armed;
  } cases[] = {{"1", "◆短信接收功能启用中", kRedRgb, true},
               {"0", "◇短信接收功能关闭中", kBlueRgb, false},
               {nullptr, "◇短信接收功能关闭中", kBlueRgb, false}};
  // The nullptr case, with no stored value, has to stay last: the check after the loop reads what
  // that load left in the settings.
  for (const auto& c : cases) {
    Load(c.stored);
    EXPECT_EQ(win->Lab_GsmUseing->text(), c.text);
    EXPECT_EQ(TextColor(win->Lab_GsmUseing), c.color);
    EXPECT_EQ(win->GsmStratTimer->isActive(), c.armed);
    // The interval is 60000 ms, one minute, whether or not the timer is armed.
    EXPECT_EQ(win->GsmStratTimer->interval(), 60000);
    // The same label also shows "◆短信接收功能<正在设置中>". Plain text format keeps Qt from taking the part
    // in angle brackets for markup.
    EXPECT_EQ(win->Lab_GsmUseing->textFormat(), Qt::PlainText);
  }
  EXPECT_EQ(Stored("GsmUseCheck"), "0");  // a missing key is stored with its default
}

TEST_F(MainWindowTest, DelayedStartLoadsTheEngineOnceAndOffUnloadsIt) {
  Load("1");
  int loads = 0, unloads = 0;
  // Set after Load, so the counters cover what the calls below do and nothing from the load
  // itself.
  win->links.loadGsmReceiving = [&] { ++loads; };
  win->links.unloadGsmReceiving = [&] { ++unloads; };
  // Calls the timer's slot by hand instead of waiting out its minute. The slot also stops the
  // timer, which makes the delayed start a single event.
  win->GsmStratTimer_Timer();
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(win->GsmStratTimer->isActive());
  // Must come before ShowGsmWhileUsing, which goes by the stored value: finding "0" there is what
  // makes it unload the engine.
  EXPECT_TRUE(SaveSetting("GsmUseCheck", "0"));
  win->ShowGsmWhileUsing();
  EXPECT_EQ(unloads, 1);
}

// Opens the data chooser from the menu; `inside` runs while it is open, then its close box closes it.
void RunReceiveDataChooser(frmMain& w, const std::function<void(FrmSelectSty2Pc&)>& inside) {
  // Tells a chooser that was opened and worked on from one that never appeared. An ASSERT inside
  // the lambda leaves the lambda alone, not the test, so the flag is checked again after the
  // trigger.
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<FrmSelectSty2Pc*>(QApplication::activeModalWidget());
    ASSERT_TRUE(chooser);
    seen = true;
    inside(*chooser);
    // `inside` may already have closed the chooser by pressing Cmd_Next, as the two import tests
    // do.
    if (chooser->isVisible()) chooser->close();
  });
  w.Menu_ReceiveData->trigger();
  EXPECT_TRUE(seen);
}

// The second dataset is created while the chooser is open, so it can appear in the list only if
// the list is read again after the chooser closes.
TEST_F(MainWindowTest, ReceptionPausedAroundTheDataChooserAndListRefreshed) {
  MakeDataset("SN_00000001_SD201105230108.mdb", QDateTime(QDate(2011, 5, 23), QTime(9, 0)));
  Load("1");
  RunReceiveDataChooser(*win, [&](FrmSelectSty2Pc&) {
    ExpectReceptionPaused();
    EXPECT_EQ(TextColor(win->Lab_GsmUseing), kRedRgb);
    // What an import leaves behind.
    MakeDataset("SN_00000002_SD201105230108.mdb", QDateTime(QDate(2011, 5, 24), QTime(9, 0)));
  });
  ExpectReceptionResumed();
  // Both file names carry the same digits after "SD". The order comes from the times given to
  // MakeDataset: 24 May stands above 23 May.
  EXPECT_EQ(Column(0), (QStringList{"设备SN_00000002", "设备SN_00000001"}));
  // The second refresh, a second later.
  EXPECT_TRUE(win->Timer1->isActive());
  EXPECT_EQ(win->Timer1->interval(), 1000);
  // Created between the two refreshes, so its arrival at the top shows that the timer's slot reads
  // the datasets again and does not just redraw the rows.
  MakeDataset("SN_00000003_SD201105230108.mdb", QDateTime(QDate(2011, 5, 25), QTime(9, 0)));
  win->Timer1_Timer();
  // The slot stops its own timer, so there is one delayed refresh and not a repeating one.
  EXPECT_FALSE(win->Timer1->isActive());
  EXPECT_EQ(Column(0).first(), "设备SN_00000003");
}

TEST_F(MainWindowTest, ChooserWithReceptionOffRewritesTheValueAndStaysBlue) {
  Load("0");
  RunReceiveDataChooser(*win, [&](FrmSelectSty2Pc&) {
    EXPECT_EQ(win->Lab_GsmUseing->text(), "◇短信接收功能关闭中");
    EXPECT_EQ(Stored("GsmUseCheck"), "0");
    // With reception already off there is nothing to pause, so the flag stays false even while the
    // chooser is open.
    EXPECT_FALSE(IsGsmPaused);
  });
  EXPECT_EQ(Stored("GsmUseCheck"), "0");
  EXPECT_EQ(TextColor(win->Lab_GsmUseing), kBlueRgb);
  EXPECT_FALSE(win->GsmStratTimer->isActive());
}

TEST_F(MainWindowTest, SettingRestoredWhenTheChooserFails) {
  Load("1");
  // The exception does not leave RunWithGsmPaused: it is caught and turned into a message, and the
  // pause is still undone. With true as the second argument the delayed list refresh is armed
  // after a failure too, as the Timer1 check below shows.
  win->RunWithGsmPaused([] { throw std::runtime_error("import failed"); }, true);
  // The failure is told with its reason, not swallowed.
  EXPECT_EQ(ui.Messages(), QStringList({"处理时发生意外错误：import failed"}));
  EXPECT_EQ(ui.Last(testing::UiCall::Message).icon, Icon::Critical);
  EXPECT_FALSE(IsGsmPaused);
  EXPECT_EQ(Stored("GsmUseCheck"), "1");
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
  EXPECT_TRUE(win->Timer1->isActive());
}

TEST_F(MainWindowTest, ThePauseNeverWritesTheSettingsFile) {
  Load("1");
  // Taken after Load, because loading may itself store a default. From here on the file has to
  // stay the same byte for byte.
  const QByteArray before = ReadFileBytes(IniFileName());
  // A disk that takes no write changes nothing either: there is nothing to write, nothing to tell.
  std::optional<testing::FailingSettingsWrites> failing;
  win->RunWithGsmPaused(
      [&] {
        // Started inside the pause but held by the outer optional, so writes still fail while
        // RunWithGsmPaused ends the pause and restores reception. Were it a local of this lambda,
        // that last step would run with a writable file.
        failing.emplace();
        ExpectReceptionPaused();
        EXPECT_EQ(ReadFileBytes(IniFileName()), before);
      },
      false);
  // Lifted before the checks below, after the pause has fully ended.
  failing.reset();
  ExpectReceptionResumed();
  EXPECT_EQ(ReadFileBytes(IniFileName()), before);
  EXPECT_TRUE(ui.Messages().isEmpty());
}

// Three modal windows are nested here: chooser, import window and file confirmation. Each blocks
// the click that opens it, so the work for the next one is queued before that click. They close
// from the inside out, and the chooser goes last.
TEST_F(MainWindowTest, SdCardImportThroughTheChooserListsTheNewDatasetOnTop) {
  MakeDataset("SN_00000001_SD201105230108.mdb", QDateTime(QDate(2011, 5, 23), QTime(9, 0)));
  Load("1");
  ui.files = {Fixture("device/fixtures/kind2011_8ch.txt")};
  QString importTitle;
  RunReceiveDataChooser(*win, [&](FrmSelectSty2Pc& chooser) {
    // "下一步" opens the import window; open the card file there, confirm it, close the window.
    QTimer::singleShot(0, [&] {
      auto* import = qobject_cast<Frm_GetDataFromQzViaSdCard*>(QApplication::activeModalWidget());
      ASSERT_TRUE(import);
      importTitle = import->windowTitle();
      ExpectReceptionPaused();
      // Queued before Cmd_open is clicked, since that click does not return until the confirmation
      // has been answered. The confirmation is looked up as a child of the import window.
      QTimer::singleShot(0, [import] {
        auto* confirm = import->findChild<Frm_SdFileInfo*>();
        ASSERT_TRUE(confirm);
        confirm->Cmd_ok->click();
      });
      import->Cmd_open->click();
      import->CmdExit->click();
    });
    EXPECT_TRUE(chooser.Option1[0]->isChecked());
    chooser.Cmd_Next->click();
    EXPECT_FALSE(chooser.isVisible());  // closed when the import window has closed
  });
  EXPECT_EQ(importTitle, "从QZ设备中获取数据：");
  // The whole message list is compared, so the import has to produce exactly this one message:
  // four records taken over and one left out.
  EXPECT_EQ(ui.Messages(),
            QStringList{
                "共复制处理了4条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第16行。"});
  ASSERT_EQ(win->ListView1->topLevelItemCount(), 2);
  QTreeWidgetItem* top = win->ListView1->topLevelItem(0);
  // The list keeps the bare file name in the first column's user data, while the visible text is
  // built from parts of it. "SN_12345678" gives the device name and "2025013114" the start time
  // 14:00.
  EXPECT_EQ(top->data(0, Qt::UserRole).toString(), "SN_12345678_SD202501311408.mdb");
  EXPECT_EQ(top->text(0), "设备SN_12345678");
  EXPECT_EQ(top->text(1), "2025-01-31 14:00:00");
  EXPECT_EQ(top->text(3), "QZ-SD");
  EXPECT_EQ(top->text(4), "QZ8,0.1℃");
  EXPECT_EQ(Stored("GsmUseCheck"), "1");
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
}

TEST_F(MainWindowTest, UsbDownloadThroughTheChooserListsTheNewDatasetOnTop) {
  sim::InProcessLogger logger;
  // Loads the simulated logger with 20 records before the window is used. The same 20 comes back
  // in the closing message, so a lost or repeated record would show.
  ASSERT_TRUE(logger.Model().LoadRecords(
      8, 1, sim::LoggerModel::SampleRecords(8, 20, QDateTime(QDate(2025, 1, 30), QTime(8, 0)), 10)));
  MakeDataset("SN_00000001_SD201105230108.mdb", QDateTime(QDate(2011, 5, 23), QTime(9, 0)));
  Load("1");
  QString dialogTitle;
  RunReceiveDataChooser(*win, [&](FrmSelectSty2Pc& chooser) {
    // "下一步" on the USB way opens the download dialog: connect, read, save, leave.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Frm_GetDataFromQzViaUsb*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      dialogTitle = dialog->windowTitle();
      ExpectReceptionPaused();
      PumpEvents();  // the adapter's notifications reach the link just loaded
      // The order matters: each button relies on the step before it. The label is checked after
      // the last one, so that the data is known to be saved before the dialog is left.
      dialog->Cmd_[0]->click();
      dialog->Cmd_[2]->click();
      dialog->Cmd_[3]->click();
      EXPECT_EQ(dialog->LabHasReadBytes->text(), "数据已保存。");
      dialog->CmdExit->click();
    });
    chooser.Option1[1]->setChecked(true);
    chooser.Cmd_Next->click();
    EXPECT_FALSE(chooser.isVisible());  // closed when the dialog has closed
  });
  EXPECT_EQ(dialogTitle, "从QZ设备中获取数据(通过USB数据线方式)：");
  // Compares the last message alone, so earlier messages during the download do not affect the
  // result.
  EXPECT_EQ(ui.Messages().last(), "共复制处理了20条有效记录。");
  ASSERT_EQ(win->ListView1->topLevelItemCount(), 2);
  QTreeWidgetItem* top = win->ListView1->topLevelItem(0);
  EXPECT_EQ(top->text(0), "设备SN_12345678");
  // Matches the name down to the day and leaves the digits after it open.
  EXPECT_TRUE(top->data(0, Qt::UserRole).toString().startsWith("SN_12345678_SD20250131"));
  EXPECT_EQ(top->text(4), "QZ8,0.1℃");
}

// Runs without the main window fixture, so the chooser has to work on its own. The radio buttons
// are reached both by object name and through the Option1 array, which ties index 0 to the SD card
// way and index 1 to the USB way.
TEST(FrmSelectSty2PcTest, SdCardWayPreselectedUsbWayOffered) {
  FrmSelectSty2Pc chooser;
  EXPECT_EQ(chooser.windowTitle(), "请选择QZ内数据上传到PC的方式：");
  EXPECT_EQ(chooser.Label1->text(),
            "“Quorvane(R)”开发组，提供了多种将QZ设备内的数据转存(或传输)到PC中的方法，供您选择：");
  EXPECT_EQ(chooser.findChild<QRadioButton*>("Option1_0")->text(), "通过SD卡转存的方式 (默认的主要方式)；");
  EXPECT_EQ(chooser.findChild<QRadioButton*>("Option1_1")->text(),
            "通过专用“USB数据适配线”直接连接QZ设备和电脑的方式 (仅作备用)");
  EXPECT_TRUE(chooser.Option1[0]->isChecked());
  EXPECT_TRUE(chooser.Option1[1]->isEnabled());
  EXPECT_EQ(chooser.findChild<QPushButton*>("Cmd_Next")->text(), "下一步");
  chooser.show();
  chooser.close();  // the close box opens neither way
  EXPECT_EQ(chooser.result(), QDialog::Rejected);
}

TEST_F(MainWindowTest, ListShowsFiveColumnsNewestFirst) {
  const QDate day(2011, 5, 23);
  MakeDataset("SN_00000001_SD201105231016.mdb", QDateTime(day, QTime(10, 5, 33)));
  // An "SM" name holds zeros where an "SD" name has its start time, so this row shows placeholders
  // in three columns. It is still sorted by its file time, and 10:07:12 puts it first.
  MakeDataset("SN_00000002_SM000000000000.mdb", QDateTime(day, QTime(10, 7, 12)));
  MakeDataset("SN_00000003_SD201105220908.mdb", QDateTime(day, QTime(9, 59, 59)));
  Load();
  QStringList headers;
  for (int i = 0; i < win->ListView1->columnCount(); ++i) headers << win->ListView1->headerItem()->text(i);
  EXPECT_EQ(headers, (QStringList{"设备名称", "开始记录时间", "数据上传/转存时间", "来源", "数据刷新"}));
  // Design widths, widened where a column's values or heading need more ("GSM短信" in "来源").
  const int design[] = {2000, 2000, 2000, 800, 1200};
  for (int i = 0; i < 5; ++i) EXPECT_GE(win->ListView1->columnWidth(i), Tw(design[i])) << i;
  // Strictly wider than the text, so that the cell has room for its margins beside the value.
  EXPECT_GT(win->ListView1->columnWidth(3), win->ListView1->fontMetrics().horizontalAdvance("GSM短信"));
  EXPECT_EQ(Column(0), (QStringList{"设备SN_00000002", "设备SN_00000001", "设备SN_00000003"}));
  // The start time comes from the file name: "201105231016" is 2011-05-23, hour 10, shown with
  // zero minutes. The last two digits give the number after "QZ" in the last column, here 16, and
  // 08 gives "QZ8".
  EXPECT_EQ(Column(1), (QStringList{"<短信数据>", "2011-05-23 10:00:00", "2011-05-22 09:00:00"}));
  // Taken from the file time with the seconds dropped: 10:05:33 is shown as 10:05:00.
  EXPECT_EQ(Column(2), (QStringList{"-", "2011-05-23 10:05:00", "2011-05-23 09:59:00"}));
  EXPECT_EQ(Column(3), (QStringList{"GSM短信", "QZ-SD", "QZ-SD"}));
  EXPECT_EQ(Column(4), (QStringList{"-", "QZ16,0.1℃", "QZ8,0.1℃"}));
}

TEST_F(MainWindowTest, HeaderClicksSortAndReverseAndRefreshHeaderRebuilds) {
  const QDate day(2011, 5, 23);
  MakeDataset("SN_00000002_SD201105231016.mdb", QDateTime(day, QTime(10, 5)));
  MakeDataset("SN_00000001_SM000000000000.mdb", QDateTime(day, QTime(10, 7)));
  MakeDataset("SN_00000003_SD201105220908.mdb", QDateTime(day, QTime(9, 59)));
  Load();
  QHeaderView* header = win->ListView1->header();
  // Emits the header's signal directly, which runs the sort without needing a shown window or
  // click coordinates.
  emit header->sectionClicked(3);
  EXPECT_EQ(Column(3), (QStringList{"GSM短信", "QZ-SD", "QZ-SD"}));
  // The tag holds the sorted column and the direction. The first click on column 3 gives "3,0",
  // ascending, and the second "3,1", descending. Changing to column 0 starts again at ascending,
  // "0,0".
  EXPECT_EQ(win->ListView1->property("Tag").toString(), "3,0");
  emit header->sectionClicked(3);
  EXPECT_EQ(Column(3), (QStringList{"QZ-SD", "QZ-SD", "GSM短信"}));
  EXPECT_EQ(win->ListView1->property("Tag").toString(), "3,1");
  emit header->sectionClicked(0);
  EXPECT_EQ(Column(0), (QStringList{"设备SN_00000001", "设备SN_00000002", "设备SN_00000003"}));
  EXPECT_EQ(win->ListView1->property("Tag").toString(), "0,0");

  MakeDataset("SN_00000004_SD201105220908.mdb", QDateTime(day, QTime(11, 0)));
  // Column 4 is the refresh heading and does not sort. The kept tag "0,0" would put device
  // 00000004 last, but the rebuilt list shows it first because its 11:00 file time is the newest.
  emit header->sectionClicked(4);
  EXPECT_EQ(Column(0).first(), "设备SN_00000004");  // rebuilt newest first, the sort kept in the tag
  EXPECT_EQ(win->ListView1->property("Tag").toString(), "0,0");
}

TEST_F(MainWindowTest, RowClickSelectsTheFileAndOpensTheDatasetMenu) {
  // The apostrophe checks that a name with a quote in it passes unaltered from the file through
  // the list into CurMdbName.
  MakeDataset("SN_0000'001_SD201105231016.mdb", QDateTime(QDate(2011, 5, 23), QTime(10, 5)));
  Load();
  win->show();
  QTreeWidgetItem* item = win->ListView1->topLevelItem(0);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text(0), "设备SN_0000'001");
  emit win->ListView1->itemClicked(item, 2);
  EXPECT_EQ(CurMdbName, "SN_0000'001_SD201105231016.mdb");
  EXPECT_TRUE(win->Right_button_Menu->isVisible());
  win->Right_button_Menu->hide();
  // Kept across a refresh.
  win->ListMdb();
  EXPECT_EQ(CurMdbName, "SN_0000'001_SD201105231016.mdb");
}

TEST_F(MainWindowTest, RightButtonOpensTheListMenuWithDeleteAllOnlyWhenDatasetsExist) {
  Load();
  win->show();
  int deletes = 0;
  auto rightPress = [&] {
    QWidget* vp = win->ListView1->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), vp->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // Sent to the viewport because that is the widget of an item view that receives mouse events,
    // not the tree widget itself.
    QCoreApplication::sendEvent(vp, &press);
    EXPECT_TRUE(win->menu_renew->isVisible());
    // Read while the menu is still open, before it is hidden for the next press.
    const bool enabled = win->menu_KILL_ALL_MDB->isEnabled();
    win->menu_renew->hide();
    return enabled;
  };
  EXPECT_FALSE(rightPress());  // not connected: never pretends to work
  win->ConnectEntry(win->menu_KILL_ALL_MDB, [&] { ++deletes; });
  EXPECT_FALSE(rightPress());  // connected, but no dataset
  // No refresh is called after this, so the right press itself has to notice the new dataset and
  // enable the entry.
  MakeDataset("SN_00000001_SD201105231016.mdb", QDateTime(QDate(2011, 5, 23), QTime(10, 5)));
  EXPECT_TRUE(rightPress());
}

TEST_F(MainWindowTest, NewDataLabelShownByOthersAndClickRefreshes) {
  Load();
  TheMainWindow()->ShowNewDataLabel();
  // isHidden asks about the label's own state. isVisible would be false in any case here, because
  // the test never shows the window.
  EXPECT_FALSE(win->LabNews->isHidden());
  EXPECT_EQ(win->LabNews->text(), "有新数据。");
  MakeDataset("SN_00000001_SD201105231016.mdb", QDateTime(QDate(2011, 5, 23), QTime(10, 5)));
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(win->LabNews, &release);
  EXPECT_TRUE(win->LabNews->isHidden());
  EXPECT_EQ(win->ListView1->topLevelItemCount(), 1);
}

TEST_F(MainWindowTest, SignalQualityAndReceiveBlink) {
  Load();
  const struct {
    const char* quality;
    int bar;
  } cases[] = {{"54%", 54}, {"100%", 100}, {"不明", 0}, {"", 0}};
  // The label repeats the quality text as it is, while the bar needs a number: "54%" gives 54, and
  // text without a number, or none at all, gives 0.
  for (const auto& c : cases) {
    GsmSignalQuality = QString::fromUtf8(c.quality);
    win->TimerMov_Timer();
    EXPECT_EQ(win->Lbl_SignalQuality->text(), c.quality);
    EXPECT_EQ(win->ProgressBar1->value(), c.bar) << c.quality;
  }
  EXPECT_TRUE(win->Image6->isHidden());
  EXPECT_TRUE(win->Lab_Last->isHidden());
  IsGsmReceiving = true;
  win->TimerMov_Timer();
  EXPECT_FALSE(win->Image6->isHidden());
  EXPECT_EQ(win->Lab_Last->text(), "上次查询于 14:05:00");
  EXPECT_FALSE(win->Lab_Last->isHidden());
  // The image changes over on each tick during a pass: shown by the first tick, hidden again by
  // this one.
  win->TimerMov_Timer();
  EXPECT_TRUE(win->Image6->isHidden());
  IsGsmReceiving = false;
  win->TimerMov_Timer();
  win->TimerMov_Timer();
  EXPECT_TRUE(win->Image6->isHidden());
  EXPECT_FALSE(win->Lab_Last->isHidden());  // the last time stays
}

TEST_F(MainWindowTest, ClockStripWithRedWeekend) {
  Load();
  // The values run from the smallest unit up, with the weekday between day and month and no
  // leading zeros: 2025-02-01 09:03:07 gives 7, 3, 9, 1, 六, 2, 2025. Saturday and Sunday are red,
  // and Monday has the ordinary orange.
  const struct {
    QDateTime now;
    QStringList values;  // Txt_date(0..6)
    QColor weekday;
  } cases[] = {
      {QDateTime(QDate(2025, 2, 1), QTime(9, 3, 7)), {"7", "3", "9", "1", "六", "2", "2025"}, kRedRgb},
      {QDateTime(QDate(2025, 2, 2), QTime(23, 59, 0)), {"0", "59", "23", "2", "日", "2", "2025"}, kRedRgb},
      {QDateTime(QDate(2025, 2, 3), QTime(0, 0, 0)), {"0", "0", "0", "3", "一", "2", "2025"}, kOrangeRgb},
  };
  for (const auto& c : cases) {
    clock.SetNow(c.now);
    win->Timer2_Timer();
    QStringList got;
    for (int i = 0; i < 7; ++i) got << Find<QLabel>(QStringLiteral("Txt_date_%1").arg(i))->text();
    EXPECT_EQ(got, c.values);
    EXPECT_EQ(TextColor(win->Txt_date[4]), c.weekday);
  }
  QStringList units;
  for (int i = 1; i <= 6; ++i) units << Find<QLabel>(QStringLiteral("Label1_%1").arg(i))->text();
  EXPECT_EQ(units, (QStringList{"月", "日,星期", "时", "分", "秒", "年"}));
}

TEST_F(MainWindowTest, MinimisingWithReceptionOnGoesToTheTrayAndIconClickBringsItBack) {
  Load("1");
  win->show();
  win->showMinimized();
  // Lets the window handle its change to the minimised state, which is what sends it to the tray.
  QCoreApplication::processEvents();
  EXPECT_TRUE(win->isHidden());
  ASSERT_TRUE(win->HasTrayIcon());
  EXPECT_EQ(TrayIcon.szTip, "短信接收功能启用中。\n<Quorvane-QZ系列数据处理软件>");
  // The reception engine uses the record for its own icon meanwhile.
  TrayIcon.hIcon = QIcon();
  TrayIcon.szTip = QStringLiteral("短信接收中");
  // A context click on the icon leaves the window hidden. Just the plain click below restores it
  // and takes the icon away.
  win->TrayActivated(QSystemTrayIcon::Context);
  EXPECT_TRUE(win->isHidden());
  win->TrayActivated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(win->isHidden());
  EXPECT_FALSE(win->isMinimized());
  EXPECT_FALSE(win->HasTrayIcon());
}

TEST_F(MainWindowTest, FixedSizeWithoutMaximise) {
  Load("0");
  win->show();
  QCoreApplication::processEvents();
  const QSize size = win->size();
  // The form (13020 x 7950 twips) fills the window between the menu bar and the status bar.
  EXPECT_EQ(win->centralWidget()->size(), QSize(868, 530));
  EXPECT_EQ(win->minimumSize(), size);
  EXPECT_EQ(win->maximumSize(), size);
  EXPECT_FALSE(win->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(win->windowFlags() & Qt::WindowMinimizeButtonHint);

  win->resize(size + QSize(300, 200));
  QCoreApplication::processEvents();
  EXPECT_EQ(win->size(), size);
  // Leaving out the maximise button does not stop a call from code, so the window has to undo the
  // maximised and full-screen states itself. The event pass gives it the chance to do so.
  win->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_FALSE(win->isMaximized());
  EXPECT_EQ(win->size(), size);
  win->showFullScreen();
  QCoreApplication::processEvents();
  EXPECT_FALSE(win->isFullScreen());
  EXPECT_EQ(win->size(), size);
}

TEST_F(MainWindowTest, MinimisingNormallyWithReceptionOffOrWithoutTray) {
  // Going to the tray needs both reception on and a tray to go to. Each case takes away one of the
  // two, and the window then stays minimised in the usual way.
  for (const auto& [useCheck, tray] : {std::pair{"0", true}, {"1", false}}) {
    trayAvailable = tray;
    Load(useCheck);
    win->show();
    win->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(win->isHidden()) << useCheck;
    EXPECT_TRUE(win->isMinimized());
    EXPECT_FALSE(win->HasTrayIcon());
  }
}

TEST_F(MainWindowTest, ShutDownAsksOnlyWithReceptionOn) {
  const struct {
    const char* useCheck;
    std::optional<Answer> answer;
    bool closes;
    bool toTray;
  } cases[] = {{"1", Answer::Cancel, false, false},
               {"1", Answer::No, false, true},
               {"1", Answer::Yes, true, false},
               {"0", std::nullopt, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.useCheck);
    ui.calls.clear();
    ended = 0;
    Load(c.useCheck);
    // Load switches the screen saver off and records that. Clearing it here leaves the list with
    // what closing does.
    screenSaver.calls.clear();
    win->show();
    if (c.answer) ui.answers.push_back(*c.answer);
    int disconnects = 0;
    win->links.disconnectUsb = [&] { ++disconnects; };
    // The clock is a manual one, so the wait before the program ends is measured in its own slept
    // time, as a difference from this point.
    const qint64 slept = clock.TotalSleptMs();
    const bool closed = win->close();
    QCoreApplication::processEvents();

    // The screen saver is switched back on in all four cases, even when the user cancels and the
    // window stays open.
    EXPECT_EQ(screenSaver.calls, QStringList{"on"});
    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(ended, c.closes ? 1 : 0);
    EXPECT_EQ(disconnects, c.closes ? 1 : 0);
    EXPECT_EQ(win->HasTrayIcon(), c.toTray);
    // Hidden for either of two reasons: the window has closed, or the answer No has sent it to the
    // tray. After Cancel it stays on screen.
    EXPECT_EQ(win->isHidden(), c.closes || c.toTray);
    if (c.answer) {
      ASSERT_EQ(ui.Count(UiCall::Message), 1);
      const UiCall& q = ui.Last(UiCall::Message);
      EXPECT_EQ(q.title, "短信接收功能正在启用中");
      EXPECT_EQ(
          q.text,
          "关闭主程序将导致短信接收功能关闭。\n您可以将主窗口最小化，程序将仅以图标方式显示在桌面的“任务栏”内。\n\n"
          "按“是”将关闭程序，按“否”将使程序窗口最小化，按“取消”将取消本操作：");
      EXPECT_EQ(q.buttons, Buttons::YesNoCancel);
      EXPECT_EQ(q.icon, Icon::Question);
    } else {
      EXPECT_EQ(ui.Count(UiCall::Message), 0);
    }
    if (c.closes) {
      EXPECT_EQ(StationShow()->Label1->text(), "请稍等，正在安全退出程序.....");
      EXPECT_GE(clock.TotalSleptMs() - slept, 1000);
      // Removes the farewell window, so the next case does not start with it still loaded.
      UnloadStationShow();
    }
  }
}

TEST_F(MainWindowTest, GsmSettingsHoldReceptionOffAndLoadTheEngineAfter) {
  Load("0");
  int loads = 0, shown = 0;
  win->links.loadGsmReceiving = [&] { ++loads; };
  // Stands in for the settings window and runs while it would be open, which is the one moment
  // when the flag and the temporary label text can be seen.
  win->links.showGsmSettings = [&] {
    ++shown;
    EXPECT_TRUE(IsGsmSetting);
    EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能<正在设置中>");
    EXPECT_EQ(TextColor(win->Lab_GsmUseing), kBlueRgb);  // colour unchanged
  };
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(win->Lab_GsmUseing, &release);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(IsGsmSetting);
  EXPECT_EQ(loads, 1);  // loaded even though reception is off
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◇短信接收功能关闭中");
}

// Leaves the settings link as Load set it, so the menu entry opens the real dialog. The flag is
// copied while the dialog is open, because it is false again once the trigger returns.
TEST_F(MainWindowTest, GsmSettingsEntryOpensTheSettingsDialog) {
  Load("0");
  int loads = 0;
  win->links.loadGsmReceiving = [&] { ++loads; };
  ASSERT_TRUE(win->menuGsmSettings->isEnabled());
  QString title;
  bool settingFlag = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_TRUE(dialog);
    title = dialog->windowTitle();
    settingFlag = IsGsmSetting;
    dialog->close();
  });
  win->menuGsmSettings->trigger();
  EXPECT_EQ(title, "接收短信-通讯参数配置:");
  EXPECT_TRUE(settingFlag);
  EXPECT_FALSE(IsGsmSetting);
  EXPECT_EQ(loads, 1);
}

TEST_F(MainWindowTest, GsmSettingsRefusedWithATipDuringAPass) {
  Load("1");
  int shown = 0;
  QStringList tips;
  win->links.showGsmSettings = [&] { ++shown; };
  win->links.tipHeight = [] { return 2085; };
  // Records the text and the modal flag instead of showing a balloon. Both values of the entry's
  // argument have to end in a modeless tip while a pass is running.
  win->links.showTip = [&](const QString& text, int, int, bool modal) {
    tips << text + (modal ? " modal" : " modeless");
  };
  IsGsmReceiving = true;
  win->GsmSettingsEntry(false);
  win->GsmSettingsEntry(true);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(tips, (QStringList{"正在接收短信，请稍后再进行。 modeless", "正在接收短信，请稍后再进行。 modeless"}));
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
}

TEST_F(MainWindowTest, ReceiveIndicatorExplainsItselfInTheTipBalloon) {
  Load("1");
  win->show();
  IsGsmReceiving = true;
  win->TimerMov_Timer();
  ASSERT_FALSE(win->Image6->isHidden());
  // During a pass the balloon opens no loop of its own (the pass's waits would run inside it).
  QEvent enter(QEvent::Enter);
  // Entering the image with the mouse is what brings up the balloon, so the event is sent to it
  // directly.
  QCoreApplication::sendEvent(win->Image6, &enter);
  ASSERT_TRUE(MyTipLoaded());
  EXPECT_EQ(MyTip()->Text1->toPlainText(), "闪烁时表示正在接收短信");
  EXPECT_TRUE(MyTip()->isVisible());
  EXPECT_EQ(MyTip()->windowModality(), Qt::NonModal);
  UnloadMyTip();
  // Carries out pending deferred deletions now, since they otherwise wait for an event loop. The
  // next balloon then does not meet the remains of this one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Reports a failure if the settings open after all. During a pass the entry must stop at the
  // tip.
  win->links.showGsmSettings = [] { FAIL() << "settings opened during a pass"; };
  win->GsmSettingsEntry(false);  // modeless
  ASSERT_TRUE(MyTipLoaded());
  EXPECT_EQ(MyTip()->Text1->toPlainText(), "正在接收短信，请稍后再进行。");
  UnloadMyTip();
}

TEST_F(MainWindowTest, ExcelExportAsksFirst) {
  Load();
  // Answers are used up in order: the first question gets Cancel and returns false, the second
  // gets Ok and returns true.
  ui.answers = {Answer::Cancel, Answer::Ok};
  EXPECT_FALSE(frmMain::ConfirmExcelExport());
  EXPECT_TRUE(frmMain::ConfirmExcelExport());
  const UiCall& q = ui.Last(UiCall::Message);
  EXPECT_EQ(q.title, "请确认：");
  EXPECT_EQ(q.text,
            "将选定的温度数据转换成“Ms-Excel”报表格式，\n\n需要这台计算机上安装有微软公司的“Microsoft Office "
            "Excel”办公软件。\n");
  EXPECT_EQ(q.buttons, Buttons::OkCancel);

  // From the dataset menu: cancelled, nothing more; agreed, the export runs on the selected dataset.
  MakeDataset("SN_00000001_SD201105230108.mdb", QDateTime(QDate(2011, 5, 23), QTime(9, 0)));
  // Selects the dataset directly, in place of the row click that normally sets this name.
  CurMdbName = "SN_00000001_SD201105230108.mdb";
  ui.answers = {Answer::Cancel};
  win->Excel_温度报表->trigger();
  // The question is still the last message after Cancel, so the export has not gone on to report
  // anything.
  EXPECT_EQ(ui.Last(UiCall::Message).title, "请确认：");
  ui.answers = {Answer::Ok};
  win->Excel_温度报表->trigger();
  // The list's test file is no database: the export says so instead of "no data".
  EXPECT_EQ(ui.Last(UiCall::Message).text, "数据文件“SN_00000001_SD201105230108.mdb”无法读取：不是数据库文件。");
}

}  // namespace
}  // namespace qz::testing
