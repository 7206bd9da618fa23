// Every window of the program shown offscreen with realistic data, in the program's font: each
// label, button, check box, group box title and list column has room for its whole text, and no
// two visible controls overlap except where the window places one over another on purpose.
#include "config/ui/FrmSelectSettingSty.h"
#include "config/ui/Frm_QZ_Answer.h"
#include "config/ui/Frm_Service.h"
#include "config/ui/Frm_Set2Equipment.h"
#include "config/ui/Frm_Set2EquipmentByHand.h"
#include "core/ui/FrmMyTip.h"
#include "core/ui/StatusWindow.h"
#include "device/ui/Frm_GetDataFromQzViaSdCard.h"
#include "device/ui/Frm_GetDataFromQzViaUsb.h"
#include "device/ui/Frm_SdFileInfo.h"
#include "gsm/SmsPopup.h"
#include "gsm/ui/Frm_GSM.h"
#include "gsm/ui/frmShowSmsContents.h"
#include "launchers/guide/Form1.h"
#include "reports/ui/CurveWindow.h"
#include "reports/ui/FormTable.h"
#include "reports/ui/frm温度报表.h"
#include "shell/ui/FrmSelectSty2Pc.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmLogin.h"
#include "shell/ui/frmSplash.h"
#include "maintenance/ui/Frm_dataBak.h"
#include "maintenance/ui/frm_sendEmail.h"
#include "update/ui/FrmUpdate.h"
#include "update/ui/frmAbout.h"
#include "sim/InProcessLogger.h"
#include "tests/shell/MainWindowFixture.h"
#include "core/Waits.h"
#include "platform/Paths.h"
#include "platform/ui/QtUiServices.h"
#include "tests/shell/WindowFit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace qz::testing {

// tests/reports/ReportTestData: `count` records of `channels` channels in dat/<name>.
QString MakeSequenceDataset(const QString& name, int count, int channels);

namespace {

// Controls a window lays over others on purpose.
const std::vector<AllowedOverlap> kOverlays = {
    {"frm温度报表", "Picture2", "Txt_Dats", "the row marker is a line drawn across the report text"},
    {"Frm_dataBak", "Line1", "*", "the pointer is drawn over the list frame"},
    {"Frm_dataBak", "Line2_0", "*", "the pointer is drawn over the list frame"},
    {"Frm_dataBak", "Line2_1", "*", "the pointer is drawn over the list frame"},
    {"Frm_dataBak", "Line2_2", "*", "the pointer is drawn over the list frame"},
    {"FormTable", "Label5", "WebBrowser1", "the white area behind the page"},
    {"FormTable", "Label2_9", "Combo1", "the page box sits in the blanks of \"转到第             页\"", true},
    {"Frm_Set2Equipment", "Label5_1", "Label6_0", "the channel count sits in the blanks of its caption", true},
    {"Frm_GSM", "Label8", "Combo_FwGsm", "the interval box sits in the blanks of its caption", true},
    {"Frm_Station_Show", "Label1", "Label2",
     "the first line's label is as high as the window with its text at the top; the second line lies below that text"},
    {"frm温度曲线", "Frame3", "HScroll1", "the scroll bar's design top lies 15 twips above the picture frame's bottom",
     true},
    {"Frm_QZ_Answer", "Picture1", "*",
     "the feedback panel is a layer over the whole window that takes no mouse input; the buttons lie in its gaps",
     false, true},
};

// A window made for the check, and how it goes away again.
struct OpenWindow {
  // Not owned here: an OpenWindow going out of scope leaves its window alive. `close` is what ends
  // the window, or leaves it to its real owner as for the main window.
  QWidget* window = nullptr;
  std::function<void()> close;
};

// Gives up the unique_ptr because std::function wants a copyable callable, which a lambda holding
// a unique_ptr is not. From then on `close` has to run exactly once: a second run would delete the
// window again, and none would leak it.
template <class W>
OpenWindow Owned(std::unique_ptr<W> w) {
  QWidget* raw = w.release();
  return {raw, [raw] { delete raw; }};
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs the window's first-tick timer now.
void FireSoon(QTimer* t) {
  // With an interval of 0 the timer is due at the next pass of the event loop, so a case need not
  // wait out the real delay.
  t->setInterval(0);
  t->start();
  QApplication::processEvents();
  QApplication::processEvents();
}

// Checks windows in the program's font, because the room a text needs depends on it, and puts the
// former font back at the end: the application font is shared by the whole process and would carry
// over into later tests.
class WindowsReadWholeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    savedFont_ = QApplication::font();
    UseProgramFont();
  }
  void TearDown() override {
    UnloadMyTip();
    MainWindowTest::TearDown();
    QApplication::setFont(savedFont_);
  }

  // Shows `open`'s window and returns every fault of its texts and places.
  QStringList FaultsOf(const OpenWindow& open, const char* resultBox) {
    // Showing the window and letting its events run comes first, as Qt settles layout and sizes on
    // show. All faults are gathered before `close`, which may delete the window and with it the
    // controls being measured.
    open.window->show();
    QApplication::processEvents();
    QStringList faults = TextRoomFaults(open.window) + OverlapFaults(open.window, kOverlays);
    if (resultBox) faults += SoftWrapFaults(open.window->findChild<QWidget*>(QString::fromUtf8(resultBox)));
    open.close();
    QApplication::processEvents();
    return faults;
  }

  // The last name spells out the time passed beside it: 20090315142508 is 2009-03-15 14:25:08. The
  // other two have a pair of letters and twelve digits in that place, so the main window meets
  // both forms.
  void Datasets() {
    MakeDataset(QStringLiteral("SN_00000001_SD201105231016.mdb"), QDateTime(QDate(2011, 5, 23), QTime(10, 5, 33)));
    MakeDataset(QStringLiteral("SN_00000002_SM000000000000.mdb"), QDateTime(QDate(2011, 5, 24), QTime(9, 0, 0)));
    MakeDataset(QStringLiteral("SN_12345678_20090315142508.mdb"), QDateTime(QDate(2009, 3, 15), QTime(14, 25, 8)));
  }

  // A report window over `mdb`, which is first made unreadable when asked, shown and past its
  // first tick.
  template <class W>
  OpenWindow ReportWindow(const QString& mdb, bool unreadable = false) {
    // The window takes no dataset argument, so the name has to be in CurMdbName before the
    // constructor runs. It stays there for the cases that follow.
    CurMdbName = mdb;
    if (unreadable) WriteBytes(app.DataFolder() + CurMdbName, "not a database");
    auto w = std::make_unique<W>();
    w->show();
    FireSoon(w->Timer1);
    return Owned(std::move(w));
  }

  QFont savedFont_;
};

// `open` is a function and not a ready window because the cases share state such as CurMdbName and
// the files on disk: each window must be made when its turn comes.
struct WindowCase {
  const char* name;
  std::function<OpenWindow()> open;
  // A read-only box whose lines must come whole from the window, never broken by the box.
  const char* resultBox = nullptr;
};

// The cases run in table order over one program folder. The main window, opened first, is not
// closed by its case and stays loaded; each of the others is gone before the next opens. What a
// case leaves behind, such as a file or a name in CurMdbName, is there for the ones after it.
TEST_F(WindowsReadWholeTest, EveryWindowShowsItsTextsWholeAndNoControlOverAnother) {
  sim::InProcessLogger logger;
  MakeSequenceDataset(QStringLiteral("SN_12345678_SD202403010000.mdb"), 45, 16);
  MakeSequenceDataset(QStringLiteral("SN_87654321_SM000000000000.mdb"), 3, 0);
  // One byte is enough as content: the restore case picks a folder and a row of the list but
  // restores nothing.
  WriteBytes(app.DataFolder() + "bak_250131140500/SN_12345678_SD202403010000.mdb", "x");
  WriteBytes(app.DataFolder() + "bak_250131140500/SN_87654321_SM000000000000.mdb", "x");
  // The longest of the three names, with blanks and Chinese characters in it, asks the most of the
  // restore window's width.
  WriteBytes(app.DataFolder() + "bak_250131140500/SN_12345678_SD202403010000 - 第二次转存的副本.mdb", "x");
  // The report windows' datasets: one with records, one that is no database.
  const QString withRecords = QStringLiteral("SN_12345678_SD202403010000.mdb");
  const QString notADatabase = QStringLiteral("SN_00000009_SD201105231016.mdb");
  const WindowCase cases[] = {
      {"main window",
       [&]() {
         Datasets();
         Load();
         frmMain* w = win.get();
         return OpenWindow{w, [] {}};
       }},
      {"log-in", [&]() { return Owned(std::make_unique<frmLogin>()); }},
      {"splash", [&]() { return Owned(std::make_unique<frmSplash>()); }},
      {"status window",
       [&]() {
         ShowBusy();
         StationShow()->Label1->setText(QStringLiteral("请稍等，正在转化数据成ＴＸＴ格式....."));
         StationShow()->Label2->setText(QStringLiteral("进度：199/200=99%"));
         // The overlap check looks at visible controls, so the second line is shown explicitly to
         // have its text measured and its place checked against Label1.
         StationShow()->Label2->show();
         return OpenWindow{StationShow(), [] { UnloadStationShow(); }};
       }},
      {"tip balloon",
       [&]() {
         MyTip()->Text1->setPlainText(QStringLiteral("只能输入数字，例如：13700000000"));
         return OpenWindow{MyTip(), [] { UnloadMyTip(); }};
       }},
      {"data chooser", [&]() { return Owned(std::make_unique<FrmSelectSty2Pc>()); }},
      {"configuration chooser", [&]() { return Owned(std::make_unique<FrmSelectSettingSty>()); }},
      {"USB download", [&]() { return Owned(std::make_unique<Frm_GetDataFromQzViaUsb>(nullptr, false)); }},
      {"SD import", [&]() { return Owned(std::make_unique<Frm_GetDataFromQzViaSdCard>()); }},
      {"SD import confirm",
       [&]() {
         auto holder = std::make_shared<QLabel>();
         auto w = std::make_unique<Frm_SdFileInfo>(nullptr, holder.get());
         w->Text1->setPlainText(QStringLiteral("设备序列号：12345678\n开始时间：2009-03-15 14:08\n记录条数：1200"));
         QWidget* raw = w.release();
         // The window was given the label as a raw pointer. Capturing `holder` keeps the label
         // alive until the window has been deleted.
         return OpenWindow{raw, [raw, holder] { delete raw; }};
       }},
      {"curve", [&]() { return ReportWindow<frm温度曲线>(withRecords); }, "Text1"},
      {"curve, unreadable dataset", [&]() { return ReportWindow<frm温度曲线>(notADatabase, true); }, "Text1"},
      {"text report", [&]() { return ReportWindow<frm温度报表>(withRecords); }, "Text1"},
      {"HTML report", [&]() { return ReportWindow<FormTable>(withRecords); }, "Text1"},
      {"text report, unreadable dataset", [&]() { return ReportWindow<frm温度报表>(notADatabase, true); }, "Text1"},
      {"HTML report, unreadable dataset", [&]() { return ReportWindow<FormTable>(notADatabase, true); }, "Text1"},
      {"text report, working file refused",
       [&]() {
         const QString work = app.Path() + "txt.tmp";
         // A folder in the working file's place, which the cases before wrote.
         QFile::remove(work);
         // mkpath fails where a regular file stands, hence the removal before it. The removal's
         // own result goes unread, since the file may be missing; a file that stayed in place
         // fails here instead.
         EXPECT_TRUE(QDir().mkpath(work));
         const OpenWindow open = ReportWindow<frm温度报表>(withRecords);
         return OpenWindow{open.window, [close = open.close, work] {
                             // The window goes first and the folder after it, which leaves the
                             // working file's place free again for later cases.
                             close();
                             QDir(work).removeRecursively();
                           }};
       },
       "Text1"},
      {"configuration dialog",
       [&]() {
         auto w = std::make_unique<Frm_Set2Equipment>(nullptr, false);
         w->findChild<QLabel*>(QStringLiteral("Ver_Label"))->setText(QStringLiteral("不可识别的版本号,请重新联机。"));
         return Owned(std::move(w));
       }},
      {"configuration dialog, connected",
       [&]() {
         auto w = std::make_unique<Frm_Set2Equipment>(nullptr, false);
         w->show();
         w->findChild<QPushButton*>(QStringLiteral("Cmd__0"))->click();
         return Owned(std::move(w));
       }},
      {"check window", [&]() { return Owned(std::make_unique<Frm_QZ_Answer>(nullptr, QzCheckEntries{})); }},
      {"keypad help", [&]() { return Owned(std::make_unique<Frm_Set2EquipmentByHand>()); }},
      {"service window, dump shown",
       [&]() {
         auto w = std::make_unique<Frm_Service>();
         w->show();
         logger.Model().PowerOn();
         logger.Model().SetParam(8, 3);
         w->findChild<QPushButton*>(QStringLiteral("Cmd_Dump"))->click();
         // Controls on a tab page that is not in front are not visible and would escape the
         // checks, so page 1 is brought up after the dump.
         w->SSTab1->setCurrentIndex(1);
         return Owned(std::move(w));
       }},
      {"GSM settings",
       [&]() {
         GsmSettingsModel::Sources none{[] { return QStringList(); }, {QString(), QString()}};
         return Owned(std::make_unique<Frm_GSM>(nullptr, none));
       }},
      {"new-message pop-up",
       [&]() {
         LoadSmsPopup(QStringLiteral("12345678:2011-05-23 10:16 023.4 -05.3 -----"), 3);
         QWidget* w = frmShowSmsContents::Loaded();
         return OpenWindow{w, [] {
                             // Asks Loaded() again instead of using the pointer from above: the
                             // pop-up may be gone by then, and a stale pointer must not be
                             // deleted.
                             if (frmShowSmsContents::Loaded()) delete frmShowSmsContents::Loaded();
                           }};
       }},
      {"e-mail",
       [&]() {
         CurMdbName = QStringLiteral("SN_12345678_SD202403010000.mdb");
         return Owned(std::make_unique<frm_sendEmail>());
       }},
      {"restore",
       [&]() {
         auto w = std::make_unique<Frm_dataBak>();
         w->Combo1->setCurrentIndex(0);
         // setCurrentIndex emits no change signal when the index is already 0, so the handler is
         // called directly, before a row of List1 is picked.
         w->Combo1_Click();
         w->List1->setCurrentRow(0);
         return Owned(std::move(w));
       }},
      {"update", [&]() { return Owned(std::make_unique<FrmUpdate>()); }},
      {"About", [&]() { return Owned(std::make_unique<frmAbout>()); }},
      {"start-up guide", [&]() { return Owned(std::make_unique<guide::Form1>(QStringLiteral("/media/cdrom"))); }},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList faults = FaultsOf(c.open(), c.resultBox);
    // An EXPECT and not an ASSERT: a window with faults is reported under its case name, and the
    // remaining windows are still checked.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

// The USB download's outcomes that name a file or a cause, in a program folder with a long path as
// it is on a user's machine: the dialog's label shows its short text whole, and each message
// names the file and the cause whole in the real message box.
TEST_F(WindowsReadWholeTest, AnOutcomeNamingAFileIsToldWholeWithALongPath) {
  sim::InProcessLogger logger;
  ASSERT_TRUE(logger.Model().LoadRecords(
      8, 1, sim::LoggerModel::SampleRecords(8, 20, QDateTime(QDate(2024, 3, 1), QTime(8, 0)), 10)));
  const QString appPath = AppPath();
  const QString longFolder = app.Path() + "home/site-engineer/.local/share/Calvorin/";
  ASSERT_TRUE(QDir().mkpath(longFolder));
  // Set before the dialog is made and kept until after the last save, so the paths in the messages
  // carry the long folder.
  SetAppPath(longFolder);
  const QString folder = QStringLiteral("（同名的文件夹占用了文件名）");
  // Puts a folder in the place of `path` until the case is over.
  const auto folderAt = [](const QString& path) {
    // A folder of that name makes opening the file for writing fail whatever the user's rights,
    // root included, which a write-protected file would not do.
    EXPECT_TRUE(QDir().mkpath(path));
    return std::function<void()>([path] { QDir(path).removeRecursively(); });
  };
  const struct {
    const char* name;
    std::function<std::function<void()>()> spoil;  // makes the save fail; returns what undoes it
    QStringList told;                              // the messages titled "错误发生："
    QString label;
  } cases[] = {
      {"a folder in the converted file's place",
       [&] { return folderAt(longFolder + "12345678.txt"); },
       {"数据没有保存：不能写入文件“" + longFolder + "12345678.txt”" + folder + "。"},
       "数据没有保存：不能写入文件。"},
      {"no read-out file",
       [&] {
         // Moved aside and not deleted: the file comes from the single read before the loop, and
         // the case after this one needs it again.
         const QString tmp = longFolder + "TmpDat000.txt";
         EXPECT_TRUE(QFile::rename(tmp, tmp + ".kept"));
         return std::function<void()>([tmp] { EXPECT_TRUE(QFile::rename(tmp + ".kept", tmp)); });
       },
       {"数据没有保存：没有找到读取的数据（" + longFolder + "TmpDat000.txt），请先读取数据。"},
       "数据没有保存：没有找到读取的数据，请先读取数据。"},
      // The import tells its failure whole; the dialog's label says it in short, not again.
      {"a folder in the new dataset's place",
       [&] { return folderAt(longFolder + "dat/~SN_12345678_SD" + clock.Now().toString("yyyyMMddhh") + "08.mdb.tmp"); },
       {"数据处理未能完成：数据库文件不能打开" + folder + "。\n已保存0条记录。"},
       "数据没有完全保存：导入数据库时出错。"},
  };

  Frm_GetDataFromQzViaUsb w(nullptr, false);
  w.show();
  PumpEvents();  // the link sees the adapter plugged in
  // One dialog serves all the cases: connecting and reading happen once, and each case then
  // presses save on the same read-out data.
  w.Cmd_[UsbDownloadModel::kConnect]->click();
  w.Cmd_[UsbDownloadModel::kRead]->click();
  QStringList told;
  QStringList boxFaults;
  ui.onMessage = [&](const MessageBoxRequest& r) {
    if (r.title != "错误发生：") return;
    told << r.text;
    // The message box the user sees, checked as it stands on the screen and then closed.
    QTimer::singleShot(0, [&, text = r.text] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) {
        boxFaults << "no message box";
        return;
      }
      QApplication::processEvents();
      boxFaults << TextRoomFaults(box);
      // Qt gives the text label inside a QMessageBox this object name.
      const auto* shown = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (!shown || shown->text() != text) boxFaults << "the message box shows another text";
      box->close();
    });
    // Blocks in the box's own event loop until the box is closed. That is why the timer is set
    // before this call: it fires inside that loop, while set afterwards it would come too late to
    // check or close anything.
    static_cast<void>(QtUi().MessageBox(r));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    boxFaults.clear();
    const std::function<void()> undo = c.spoil();
    w.Cmd_[UsbDownloadModel::kSave]->click();
    // Undone right after the click, which has run the save and its message by then, and before the
    // expectations, so the next case starts from an intact folder.
    undo();
    // The whole list is compared, so a message told twice or an additional one fails just as a
    // wrong text does.
    EXPECT_EQ(told, c.told);
    EXPECT_TRUE(boxFaults.isEmpty()) << boxFaults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.LabHasReadBytes->text(), c.label);
    const QStringList faults = TextRoomFaults(&w) + OverlapFaults(&w, kOverlays);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
  // The hook holds `told` and `boxFaults` by reference, so it is removed before they go out of
  // scope.
  ui.onMessage = nullptr;
  SetAppPath(appPath);
}

}  // namespace
}  // namespace qz::testing
