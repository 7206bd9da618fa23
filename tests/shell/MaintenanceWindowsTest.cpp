// The maintenance entries of the main window, the restore window and the e-mail window, offscreen
// over a throw-away program folder with scripted dialogs and a manual clock (2025-01-31 14:05:00).
#include "tests/maintenance/ParsedMail.h"

#include "platform/Twips.h"
#include "maintenance/ui/Frm_dataBak.h"
#include "maintenance/ui/frm_sendEmail.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/maintenance/RecordingSendmail.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace qz::testing {
namespace {

// Three names for one device-number pattern but three kinds, told apart by what follows the second
// underscore: SD, bare digits, or SM. Expected lists below are in name order, so kOld comes before
// kSd ('2' sorts before 'S') and kSms, with its higher number, comes last.
const QString kSd = QStringLiteral("SN_12345678_SD200903151408.mdb");
const QString kOld = QStringLiteral("SN_12345678_20090315142508.mdb");
const QString kSms = QStringLiteral("SN_87654321_SM000000000000.mdb");

class MaintenanceWindowsTest : public MainWindowTest {
 protected:
  QString Dat() const { return app.DataFolder(); }
  // The content is derived from the file's own name, so comparing bytes later shows which dataset
  // a file really came from.
  void Put(const QString& name) { WriteBytes(Dat() + name, BytesOf(name)); }
  // Reads the rows the main window holds, not the folder, so a stale list shows up as a
  // difference. Sorted, because the tests compare the set of names and not the display order.
  // Needs `win`, so call it after Load().
  QStringList Listed() {
    QStringList out;
    for (const DatasetRow& r : win->Rows()) out << r.fileName;
    out.sort();
    return out;
  }
  // Runs `step` on the modal window that `open` brings up, then closes it.
  template <class W>
  void WithModal(const std::function<void()>& open, const std::function<void(W&)>& step) {
    // Stays false if no window of type W is active when the timer fires. The ASSERT inside the
    // lambda leaves just the lambda, so this flag is what tells the calling test that `step` never
    // ran.
    bool seen = false;
    // Queued before open(), because open() blocks in the modal window's own event loop. That loop
    // fires the timer, so `step` runs while the window is up; closing a window that is still
    // visible lets open() return.
    QTimer::singleShot(0, [&] {
      auto* w = dynamic_cast<W*>(QApplication::activeModalWidget());
      ASSERT_TRUE(w);
      seen = true;
      step(*w);
      if (w->isVisible()) w->close();
    });
    open();
    EXPECT_TRUE(seen);
  }
};

TEST_F(MaintenanceWindowsTest, DeleteThisAsksThenBacksUpDeletesAndRefreshes) {
  Put(kSd);
  Put(kSms);
  Load();
  CurMdbName = kSd;
  // The scripted reply to the next question. It is set afresh before each trigger: here a refusal,
  // which must leave both files in place and make no backup folder.
  ui.answers = {Answer::No};
  win->Menu_del_This->trigger();
  EXPECT_EQ(ui.Last(UiCall::Message).text, "将删除指定的测温数据！请确认：");
  EXPECT_EQ(ui.Last(UiCall::Message).title, "提示：");
  EXPECT_EQ(ui.Last(UiCall::Message).buttons, Buttons::YesNo);
  EXPECT_EQ(Entries(Dat()), (QStringList{kSd, kSms}));

  ui.answers = {Answer::Yes};
  win->Menu_del_This->trigger();
  // The folder name is the manual clock's time as yymmddhhmmss: 2025-01-31 14:05:00 gives
  // bak_250131140500. Upper-case names sort before it.
  EXPECT_EQ(Entries(Dat()), (QStringList{kSms, "bak_250131140500"}));
  EXPECT_EQ(ReadBytes(Dat() + "bak_250131140500/" + kSd), BytesOf(kSd));
  EXPECT_EQ(Listed(), QStringList{kSms});
  EXPECT_EQ(ui.Count(UiCall::Message), 2);  // the two questions, nothing more

  // The file has gone meanwhile: no new backup folder, only the refresh.
  clock.Advance(60000);
  // This dataset arrived after the last listing, so Listed() can show it only if the refresh ran
  // although there was nothing to delete. The clock is a minute further on, so a needless backup
  // would appear as a second folder, bak_250131140600, and not hide in the first.
  Put("SN_00000001_SD201105231016.mdb");
  ui.answers = {Answer::Yes};
  win->Menu_del_This->trigger();
  EXPECT_EQ(Entries(Dat()), (QStringList{"SN_00000001_SD201105231016.mdb", kSms, "bak_250131140500"}));
  EXPECT_EQ(Listed(), (QStringList{"SN_00000001_SD201105231016.mdb", kSms}));
}

TEST_F(MaintenanceWindowsTest, ADatasetWhoseBackupFailsStaysAndIsNamed) {
  Put(kSd);
  Load();
  CurMdbName = kSd;
  // Never handed to the window: it takes effect by existing, so it must stay in scope until the
  // menu entry has run. The failure is limited to copies whose source is kSd.
  FailingFileOps ops;
  ops.failCopyFrom = {kSd};
  ui.answers = {Answer::Yes};
  win->Menu_del_This->trigger();
  // Deleting depends on a successful backup. Were the order reversed or the copy's result ignored,
  // the one copy of the dataset would be lost here.
  EXPECT_EQ(ReadBytes(Dat() + kSd), BytesOf(kSd));
  EXPECT_EQ(ui.Last(UiCall::Message).text,
            "以下数据未能备份或删除，仍保留在数据目录中：\r\nSN_12345678_SD200903151408.mdb："
            "不能复制到备份文件夹（读写文件时出错）");
  EXPECT_EQ(Listed(), QStringList{kSd});
}

TEST_F(MaintenanceWindowsTest, DeleteAllEntriesAskTheirQuestionAndDeleteTheirKind) {
  // The cases run on one shared folder, so their order matters: each finds what the one before
  // left. kSms goes first, then kOld, then kSd. With the delete-all entry first, the other two
  // would have nothing left to prove.
  const struct {
    const char* entry;
    const char* question;
    QStringList left;
  } cases[] = {
      {"menu_KILL_ALL_Gsm_MDB", "将删除所有的从Gsm短信得到的测温数据！请确认：", {kOld, kSd}},
      {"menu_KILL_ALL_Qz_MDB", "将删除所有的从Qz得到的测温数据！请确认：", {kSd}},
      {"menu_KILL_ALL_MDB", "将删除所有的测温数据！请确认：", {}},
  };
  for (const char* n : {"SN_12345678_SD200903151408.mdb", "SN_12345678_20090315142508.mdb",
                        "SN_87654321_SM000000000000.mdb", "notes.txt"})
    Put(n);
  Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // One second per case gives each deletion its own backup folder: 14:05:01, 14:05:02 and
    // 14:05:03. The checks after the loop use this to see which entry removed which file.
    clock.Advance(1000);
    ui.answers = {Answer::No};
    Find<QAction>(c.entry)->trigger();
    EXPECT_EQ(ui.Last(UiCall::Message).text, QString::fromUtf8(c.question));
    EXPECT_EQ(ui.Last(UiCall::Message).title, "提示：");
    ui.answers = {Answer::Yes};
    Find<QAction>(c.entry)->trigger();
    EXPECT_EQ(Listed(), c.left);
  }
  // Even the entry that deletes all datasets must leave a file that is not a dataset.
  EXPECT_TRUE(QFileInfo::exists(Dat() + "notes.txt"));
  EXPECT_EQ(Entries(Dat() + "bak_250131140501"), QStringList{kSms});
  EXPECT_EQ(Entries(Dat() + "bak_250131140502"), QStringList{kOld});
  EXPECT_EQ(Entries(Dat() + "bak_250131140503"), QStringList{kSd});
}

TEST_F(MaintenanceWindowsTest, CompactionShowsItsStatusThenTheTotals) {
  // The sizes show how the total is made: whole kilobytes are counted per file and then added, 1 +
  // 2 = 3. Adding the bytes first (4499) or rounding to the nearest kilobyte would give at least
  // 4.
  WriteBytes(Dat() + kSd, QByteArray(1999, 'a'));
  WriteBytes(Dat() + kSms, QByteArray(2500, 'b'));
  Load();
  QString shown;
  QRect where;
  // Runs during the compaction, when the status window handles events. The text and position have
  // to be taken there, since the window is already unloaded when trigger() returns. If it was not
  // visible, `where` stays an empty rectangle, whose centre is far from the middle of the screen.
  QTimer::singleShot(0, [&] {
    shown = StationShow()->Label1->text();
    where = StationShow()->isVisible() ? StationShow()->frameGeometry() : QRect();
  });
  // Taken as a starting value, so that sleeps before the compaction do not count. The second for
  // which the status must stay up passes on the manual clock.
  const qint64 slept = clock.TotalSleptMs();
  win->menu_mdb_handle->trigger();
  EXPECT_EQ(shown, "请稍等，正在压缩数据库.....");
  // Shown at once, in the middle of the screen.
  const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
  // A distance of two pixels is allowed, because the centre of a rectangle with an even width or
  // height falls between pixels.
  EXPECT_LE((where.center() - middle).manhattanLength(), 2) << where.x() << "," << where.y();
  EXPECT_GE(clock.TotalSleptMs() - slept, 1000);
  EXPECT_FALSE(StationShowLoaded());
  // Neither file is a database: the totals, then what could not be compacted.
  EXPECT_EQ(ui.Last(UiCall::Message).text,
            "数据库压缩前共 3 KB，\r\n      压缩后共 3 KB。\r\n            任务完成！\r\n"
            "其中2个数据文件未能压缩，保持原样：\r\n"
            "SN_12345678_SD200903151408.mdb：不是数据库文件\r\n"
            "SN_87654321_SM000000000000.mdb：不是数据库文件");
  EXPECT_EQ(ui.Last(UiCall::Message).title, "");
  EXPECT_FALSE(QFileInfo::exists(Dat() + "xx.tmp"));
}

TEST_F(MaintenanceWindowsTest, CopyProposesTheDocumentsFolderAndCopiesOnlyWhenChosen) {
  QTemporaryDir home;
  // Both variables are needed for a predictable Documents folder: Qt looks for user-dirs.dirs in
  // the configuration folder and falls back to Documents under HOME. With HOME alone changed, an
  // XDG_CONFIG_HOME set by the user could still point elsewhere.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  Put(kSd);
  Load();
  CurMdbName = kSd;

  // No file has been scripted yet, so the save dialog returns without a choice. That must end the
  // copy silently, with no message.
  win->menu_copyMdb->trigger();  // cancelled
  const UiCall& save = ui.Last(UiCall::Save);
  // For a save dialog the recorded title holds the proposed path, and args the file filter.
  EXPECT_EQ(save.title, home.path() + "/Documents/SN_12345678_SD200903151408.mdb");
  EXPECT_EQ(save.args, QStringList{"Access数据库文件 (*.mdb)"});
  EXPECT_TRUE(save.askBeforeOverwrite);
  EXPECT_EQ(ui.Count(UiCall::Message), 0);

  ui.files = {home.path() + "/mine.mdb"};
  win->menu_copyMdb->trigger();
  EXPECT_EQ(ReadBytes(home.path() + "/mine.mdb"), BytesOf(kSd));

  // Choosing the dataset itself as the target must change nothing. A copy that first emptied or
  // removed its target would destroy the source.
  ui.files = {Dat() + kSd};  // onto itself
  win->menu_copyMdb->trigger();
  EXPECT_EQ(ReadBytes(Dat() + kSd), BytesOf(kSd));
  EXPECT_EQ(Entries(Dat()), QStringList{kSd});
  EXPECT_EQ(ui.Count(UiCall::Message), 0);
}

// A copy that fails says where it should have gone and why.
TEST_F(MaintenanceWindowsTest, AFailedCopyIsTold) {
  Put(kSd);
  Load();
  // Each case breaks a different link: the target's folder is missing, the copy comes out
  // incomplete, or the source is not there. An empty `fail` means that the paths alone cause the
  // failure.
  const struct {
    const char* what;
    QString selected;
    QString target;
    std::function<void(FailingFileOps&)> fail;
    const char* why;
  } cases[] = {
      {"no such folder", kSd, app.Path() + "missing/mine.mdb", nullptr, "不能复制数据库文件（文件夹不存在）"},
      {"the copy is short", kSd, app.Path() + "mine.mdb", [](FailingFileOps& o) { o.shortCopyFrom = {kSd}; },
       "复制后的文件与原文件不一致"},
      {"the dataset has gone", "SN_00000001_SD201105231016.mdb", app.Path() + "mine.mdb", nullptr, "文件不存在"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so the short copy of the second does not carry over into the third.
    FailingFileOps ops;
    if (c.fail) c.fail(ops);
    CurMdbName = c.selected;
    ui.files = {c.target};
    win->menu_copyMdb->trigger();
    EXPECT_EQ(ui.Last(UiCall::Message).text, "数据没有复制到：\r\n" + c.target + "\r\n" + QString::fromUtf8(c.why));
    EXPECT_EQ(ui.Last(UiCall::Message).title, "提示：");
  }
  EXPECT_EQ(ui.Count(UiCall::Message), 3);
  // Failures on the target's side must not touch the source.
  EXPECT_EQ(ReadBytes(Dat() + kSd), BytesOf(kSd));
}

TEST_F(MaintenanceWindowsTest, RestoreWindowListsFoldersFilesAndInformation) {
  WriteBytes(Dat() + "bak_090315142507/" + kSd, "sd");
  WriteBytes(Dat() + "bak_090315142507/" + kOld, "old");
  WriteBytes(Dat() + "bak_090315142507/notes.txt", "not a dataset");
  WriteBytes(Dat() + "bak_100101000009/" + kSms, "sms");
  {
    // The file time is set to 14:30:01 while the name says 14:25:08, so the two time labels
    // checked below cannot be confused. Qt sets a file time only on an open file; ReadWrite keeps
    // the content, and the block closes the file before the window reads it.
    QFile f(Dat() + "bak_090315142507/" + kOld);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2009, 3, 15), QTime(14, 30, 1)), QFileDevice::FileModificationTime));
  }
  Frm_dataBak w;
  EXPECT_EQ(w.windowTitle(), "数据备份及恢复");
  EXPECT_EQ(w.Frame1->title(), "从已经被删除的数据中恢复：");
  ASSERT_EQ(w.Combo1->count(), 2);
  EXPECT_EQ(w.Combo1->itemText(0), "09年03月15日14时25分07秒");
  EXPECT_EQ(w.Combo1->itemText(1), "10年01月01日00时00分09秒");
  EXPECT_EQ(w.Combo1->currentText(), "请指定数据删除的时间");
  // Full paths, each ended by '|', in the same order as the lines of the combo box, so a line's
  // index also finds its folder.
  EXPECT_EQ(w.BakDirList, Dat() + "bak_090315142507|" + Dat() + "bak_100101000009|");
  EXPECT_FALSE(w.Cmd_Restore->isEnabled());

  w.Combo1->setCurrentIndex(0);
  // Setting the index from code does not emit the signal for a user's choice, so the handler is
  // called directly.
  w.Combo1_Click();
  // Two lines for three files: notes.txt is left out.
  ASSERT_EQ(w.List1->count(), 2);
  EXPECT_EQ(w.List1->item(0)->text(), kOld);
  EXPECT_EQ(w.List1->item(1)->text(), kSd);
  EXPECT_EQ(w.List1->item(0)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(w.PointerShown());

  // The pointer starts where the mouse last was over the list.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, Tw(150)), QPointF(5, Tw(150)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(w.List1->viewport(), &move);
  ASSERT_EQ(w.List1->indexAt(QPoint(5, Tw(150))).row(), 0);
  w.List1->setCurrentRow(0);
  EXPECT_TRUE(w.PointerShown());
  // The pointer's position is in twips while the mouse moves in whole pixels. At 96 dpi a pixel is
  // 1440 / 96 = 15 twips, hence the tolerance.
  EXPECT_NEAR(w.Line1->Y1(), 1080 + 150, 15);
  EXPECT_EQ(w.LabInfo[0]->text(), "SN_12345678");
  // Taken from the name: 20090315142508 is shown to the minute, without its seconds. The next
  // label shows the file's modification time instead.
  EXPECT_EQ(w.LabInfo[1]->text(), "2009年03月15日14时25分");
  EXPECT_EQ(w.LabInfo[2]->text(), "2009-03-15 14:30:01");
  EXPECT_FALSE(w.Cmd_Restore->isEnabled());  // nothing ticked yet

  w.List1->item(1)->setCheckState(Qt::Checked);
  EXPECT_TRUE(w.Cmd_Restore->isEnabled());
  w.List1->setCurrentRow(1);
  // An SD name gives the time to the hour: SD200903151408 is shown as 14时00分, and its last two
  // digits do not appear as minutes.
  EXPECT_EQ(w.LabInfo[1]->text(), "2009年03月15日14时00分");

  // Another folder: information cleared, pointer hidden, restore off until a line is clicked.
  w.Combo1->setCurrentIndex(1);
  w.Combo1_Click();
  EXPECT_EQ(w.List1->count(), 1);
  EXPECT_FALSE(w.PointerShown());
  EXPECT_EQ(w.LabInfo[0]->text(), "");
  EXPECT_EQ(w.LabInfo[1]->text(), "");
  // The tick made in the first folder must not keep the button enabled for the second.
  EXPECT_FALSE(w.Cmd_Restore->isEnabled());
  w.List1->setCurrentRow(0);
  // The digits of an SM name here are all zeros and give no date, so the label names the source
  // instead.
  EXPECT_EQ(w.LabInfo[1]->text(), "来源于GSM短信的数据。");
}

TEST_F(MaintenanceWindowsTest, RestoreKeepsAReplacedDatasetAndStaysOpen) {
  const QByteArray deleted = PutDatabase(Dat() + "bak_090315142507/" + kSd, "the deleted dataset");
  PutDatabase(Dat() + "bak_090315142507/" + kOld, "old");
  // Takes the name of the dataset about to be restored. The restore must put the deleted one in
  // its place, yet first save this one in a new backup folder named from the clock.
  WriteBytes(Dat() + kSd, "a newer dataset of the same name");
  Frm_dataBak w;
  // Shown so that the isVisible() checks mean something: a window never shown would pass the last
  // one without Cmd_Exit.
  w.show();
  w.Combo1->setCurrentIndex(0);
  w.Combo1_Click();
  w.List1->item(1)->setCheckState(Qt::Checked);
  w.Cmd_Restore->click();
  EXPECT_EQ(ui.Last(UiCall::Message).text, "“文件恢复”操作完毕！");
  EXPECT_EQ(ui.Last(UiCall::Message).title, "提示：");
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(ReadBytes(Dat() + kSd), deleted);
  EXPECT_EQ(ReadBytes(Dat() + "bak_250131140500/" + kSd), "a newer dataset of the same name");
  EXPECT_FALSE(QFileInfo::exists(Dat() + kOld));  // not ticked
  // Restoring copies, it does not move: the backup folder keeps both files and can be used again.
  EXPECT_EQ(Entries(Dat() + "bak_090315142507"), (QStringList{kOld, kSd}));

  // A ticked file that cannot be copied back is named.
  FailingFileOps ops;
  ops.failCopyFrom = {kOld};
  w.List1->item(0)->setCheckState(Qt::Checked);
  w.Cmd_Restore->click();
  EXPECT_EQ(ui.Last(UiCall::Message).text,
            "“文件恢复”操作完毕，以下文件未能恢复：\r\nSN_12345678_20090315142508.mdb：不能复制数据库文件");
  w.Cmd_Exit->click();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MaintenanceWindowsTest, EmailWindowDefaultsAndRecipientCheck) {
  Put(kSd);
  // Set before the window is made, since the checks on its attachment label follow directly after
  // construction.
  CurMdbName = kSd;
  RecordingSendmail sendmail;
  frm_sendEmail w;
  EXPECT_EQ(w.windowTitle(), "发送邮件：");
  EXPECT_EQ(w.Text1[0]->text(), "");
  EXPECT_EQ(w.Text1[1]->text(), "测温数据");
  EXPECT_EQ(w.Text2->toPlainText(), "测温数据在本邮件中以附件的方式发给您。\n");
  // The path, on two lines (folder, file name) when one is too narrow for it; the whole path is
  // the label's tool tip.
  EXPECT_EQ(QString(w.Label2->text()).remove('\n'), Dat() + kSd);
  // Holds only if the line break is there and stands right before the file name; without one,
  // last() would return the whole path.
  EXPECT_EQ(w.Label2->text().split('\n').last(), kSd);
  EXPECT_EQ(w.Label2->toolTip(), Dat() + kSd);
  EXPECT_EQ(w.Label1[0]->text(), "收件人：");
  EXPECT_EQ(w.Label1[2]->text(), "附  言：");

  w.show();
  w.Text1[0]->setText("abc");
  w.cmd_确定->click();
  EXPECT_EQ(ui.Last(UiCall::Message).text, "收件人地址错误");
  EXPECT_EQ(ui.Last(UiCall::Message).title, "");
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(sendmail.Called());

  // A line break in the recipient could begin a further header line in the mail, here a Bcc. The
  // text as a whole must be refused, although its first line is a valid address.
  w.Text1[0]->setText("abc@example.com\nBcc: x@example.com");
  w.cmd_确定->click();
  EXPECT_EQ(ui.Count(UiCall::Message), 2);
  EXPECT_FALSE(sendmail.Called());

  w.cmd_取消->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(sendmail.Called());
}

// A failure that is not the address says so on a second line.
TEST_F(MaintenanceWindowsTest, EmailWithoutASelectedOrExistingDatasetFails) {
  RecordingSendmail sendmail;
  // An empty name stands for nothing selected; the other name is well formed, but no such file was
  // put in the folder. `*selected` tells them apart, being the terminating zero for the empty one.
  for (const char* selected : {"", "SN_12345678_SD200903151408.mdb"}) {
    CurMdbName = selected;
    frm_sendEmail w;
    EXPECT_EQ(QString(w.Label2->text()).remove('\n'), *selected ? Dat() + selected : QStringLiteral("没有附件"));
    // A valid address, so the first line of the message, the same as for a wrong address, is not
    // the reason here; the second line is.
    w.Text1[0]->setText("abc@example.com");
    w.cmd_确定->click();
    EXPECT_EQ(ui.Last(UiCall::Message).text,
              *selected ? "收件人地址错误\r\n附件" + Dat() + selected + "不存在，邮件没有发出。"
                        : QStringLiteral("收件人地址错误\r\n没有选定要发送的数据，邮件没有发出。"));
    EXPECT_FALSE(sendmail.Called());
  }
}

TEST_F(MaintenanceWindowsTest, EmailWithoutAnyMailProgramSaysSo) {
  // Remove() takes away just the recording program. One installed in these folders could still be
  // found, and the message expected below would not appear.
  if (!QStandardPaths::findExecutable("sendmail", {"/usr/sbin", "/usr/lib"}).isEmpty())
    GTEST_SKIP() << "this system has a sendmail outside PATH";
  Put(kSd);
  CurMdbName = kSd;
  RecordingSendmail sendmail;
  sendmail.Remove();
  ui.shellSucceeds = false;  // no xdg-email either
  frm_sendEmail w;
  w.show();
  w.Text1[0]->setText("abc@example.com");
  w.cmd_确定->click();
  EXPECT_EQ(ui.Last(UiCall::Message).text,
            "收件人地址错误\r\n本机没有可用的邮件程序（sendmail或xdg-email），邮件没有发出。");
  EXPECT_TRUE(w.isVisible());
}

// A new user deletes a dataset, finds it in the restore window and restores it, compacts the
// datasets and mails one.
TEST_F(MaintenanceWindowsTest, DeleteRestoreCompactAndMailThroughTheMainWindow) {
  // The comma expression creates the data folder before the copy starts; QFile::copy does not
  // create folders and would fail.
  ASSERT_TRUE(QFile::copy(app.File("砼温QZ_记录2K.mdb"), (QDir().mkpath(Dat()), Dat() + kSd)));
  // QFile::copy takes over the source's permissions, so a read-only sample would give a dataset
  // that cannot be changed or compacted.
  QFile::setPermissions(Dat() + kSd, QFile::ReadOwner | QFile::WriteOwner);
  // Unlike both the date in the name (2009) and the clock (2025). The time expected in the list
  // below, 10:16:00, is this moment without its seconds.
  SetModified(Dat() + kSd, QDateTime(QDate(2011, 5, 23), QTime(10, 16, 42)));
  Load();
  ASSERT_EQ(Listed(), QStringList{kSd});
  win->ItemClick(win->ListView1->topLevelItem(0), QPoint(0, 0));
  win->Right_button_Menu->hide();
  // The click on the line is what selects the dataset, and the delete and mail steps below act on
  // this name. An assertion, because going on without it would prove nothing.
  ASSERT_EQ(CurMdbName, kSd);
  const QByteArray original = ReadBytes(Dat() + kSd);

  ui.answers = {Answer::Yes};
  win->Menu_del_This->trigger();
  EXPECT_TRUE(Listed().isEmpty());

  WithModal<Frm_dataBak>([&] { win->menu_数据回收站->trigger(); },
                         [&](Frm_dataBak& w) {
                           ASSERT_EQ(w.Combo1->count(), 1);
                           EXPECT_EQ(w.Combo1->itemText(0), "25年01月31日14时05分00秒");
                           w.Combo1->setCurrentIndex(0);
                           w.Combo1_Click();
                           ASSERT_EQ(w.List1->count(), 1);
                           w.List1->item(0)->setCheckState(Qt::Checked);
                           w.Cmd_Restore->click();
                           w.Cmd_Exit->click();
                         });
  EXPECT_EQ(ui.Last(UiCall::Message).text, "“文件恢复”操作完毕！");
  // The test asks for no refresh here: the main window must list the restored file by itself after
  // the restore window closes.
  EXPECT_EQ(Listed(), QStringList{kSd});
  EXPECT_EQ(ReadBytes(Dat() + kSd), original);
  // The restored dataset shows the time of its read-out, not the time of the restore.
  EXPECT_EQ(win->ListView1->topLevelItem(0)->text(2), "2011-05-23 10:16:00");

  win->menu_mdb_handle->trigger();
  EXPECT_TRUE(ui.Last(UiCall::Message).text.startsWith("数据库压缩前共 "));
  // Ending in the completion line means that no list of files left uncompacted follows it, unlike
  // for files that are not databases.
  EXPECT_TRUE(ui.Last(UiCall::Message).text.endsWith("            任务完成！"));
  EXPECT_FALSE(QFileInfo::exists(Dat() + "xx.tmp"));
  // Reads the folder again, so the next check sees the file as compaction left it: its time must
  // have survived that too.
  win->ListMdb();
  EXPECT_EQ(win->ListView1->topLevelItem(0)->text(2), "2011-05-23 10:16:00");

  RecordingSendmail sendmail;
  // No line is clicked again after the delete. The selection must have lasted through deleting,
  // restoring and compacting for kSd to be attached.
  WithModal<frm_sendEmail>([&] { win->menu_SendMdbEmail->trigger(); },
                           [&](frm_sendEmail& w) {
                             w.Text1[0]->setText("site@example.com");
                             w.cmd_确定->click();
                             EXPECT_FALSE(w.isVisible());
                           });
  const ParsedMail m = Parse(sendmail.Message());
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.toName, "测温数据接收者:site@example.com");
  EXPECT_EQ(m.toAddress, "site@example.com");
  EXPECT_EQ(m.subject, "测温数据");
  EXPECT_EQ(m.text, "测温数据在本邮件中以附件的方式发给您。\n");
  EXPECT_EQ(m.attachmentNames, QStringList{kSd});
  ASSERT_EQ(m.attachments.size(), 1);
  // Compared with the file as it is now and not with `original`, since compaction may have
  // rewritten it in between.
  EXPECT_EQ(m.attachments[0], ReadBytes(Dat() + kSd));
}

}  // namespace
}  // namespace qz::testing
