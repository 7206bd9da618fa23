/*
 * Runs whole imports of card files with 处理 and checks what an import leaves: the result it
 * returns, the messages it shows, the files in the data folder and the rows in the dataset. Each
 * test gets its own temporary program folder and a scripted user interface that records calls and
 * gives the queued answers; a card file is written or taken from the fixtures, imported, and its
 * dataset read back. Within one test the folder and the recorded calls pile up from import to
 * import, so cases that need a fresh start clear them first.
 */
#include "device/SdImport.h"

#include "device/DatasetFile.h"
#include "core/ui/StatusWindow.h"
#include "core/ui/StatusWindowProgress.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/support/RefusingDisk.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::DatasetRows;
using testing::DeviceFixture;
using testing::FileBytes;
using testing::Repeated;
using testing::Texts;
using testing::WriteCardFile;
using O = SdImportResult::Outcome;

// Records every progress text, and whether the status window was loaded at that moment.
struct RecordingView : SdImportView {
  QStringList texts;
  // Stays true once a progress text has arrived while the window was loaded, so it can be checked
  // after the import has closed the window again.
  bool statusWindowSeen = false;
  bool visible = false;
  void ShowProgress(const QString& t) override {
    texts << t;
    visible = true;
    statusWindowSeen = statusWindowSeen || StationShowLoaded();
  }
  void HideProgress() override { visible = false; }
};

class SdImportTest : public ::testing::Test {
 protected:
  testing::TempAppFolder app;
  testing::ScriptedUi ui;
  QString File(const QString& name) const { return app.File(name); }
  // Work files and their journals begin with "~" and are not hidden, so they are listed too;
  // comparing the whole list therefore also shows that an import left none behind. The names come
  // sorted.
  QStringList DataFiles() const { return QDir(app.DataFolder()).entryList(QDir::Files); }
};

TEST_F(SdImportTest, ConvertedFileBecomesOneDatasetWithTheRowsOfItsRecords) {
  RecordingView view;
  const SdImportResult r = 处理(DeviceFixture("kind2011_8ch.txt"), &view, &StatusWindowProgress());
  EXPECT_EQ(r.outcome, O::Completed);
  // The name is made of the serial, the stamp down to the hour and the channel count in two
  // digits: the 08 at the end is 8 channels, not minutes.
  EXPECT_EQ(r.datasetPath, app.DataFolder() + "SN_12345678_SD202501311408.mdb");
  EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202501311408.mdb"}));

  const auto rows = DatasetRows(r.datasetPath);
  ASSERT_EQ(rows.size(), 3u);
  // A row reads back as myId, running line number, date, time, serial and then 32 channels; the 8
  // values of this file are followed by 24 times "---".
  EXPECT_EQ(rows[0], Texts({"20091201083000", "2", "2009-12-01", "08:30:00", "12345678", "25.5", "E3", "-5.3", "0.0",
                            "25.12", "20.1", "19.9", "18.0"}) +
                         Repeated("---", 24));
  EXPECT_EQ(rows[1].mid(0, 6), Texts({"20091201090000", "3", "2009-12-01", "09:00:00", "12345678", "25.4"}));
  // The value with a quote has to arrive unchanged, which would fail if values were pasted into
  // the SQL text unescaped.
  EXPECT_EQ(rows[2].mid(0, 7), Texts({"20091201100000", "6", "2009-12-01", "10:00:00", "12345678", "25.2", "it's"}));

  // The closing count includes the record line with too few values; a second line says it was not
  // stored and where it is.
  ASSERT_EQ(ui.Messages(),
            QStringList(
                {"共复制处理了4条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第16行。"}));
  EXPECT_EQ(ui.Last(testing::UiCall::Message).title, "已经完成复制和处理：");
  EXPECT_EQ(view.texts.first(), "正在处理0条");
  EXPECT_EQ(view.texts.last(), "已经完成复制和处理");
  EXPECT_FALSE(view.visible);
  EXPECT_TRUE(view.statusWindowSeen);
  EXPECT_FALSE(StationShowLoaded());
}

TEST_F(SdImportTest, Kinds2009And2010NameTheirDatasetWith32Channels) {
  const struct {
    const char* fixture;
    const char* name;
    int rows;
    const char* closing;
    bool statusWindow;
  } cases[] = {
      {"kind2009.txt", "SN_20090001_SD200908101632.mdb", 2,
       "共复制处理了3条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第7行。", false},
      {"kind2010.txt", "SN_87654321_SD201003050732.mdb", 2,
       "共复制处理了3条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第7行。", true},
  };
  for (const auto& c : cases) {
    RecordingView view;
    // Messages() covers everything recorded so far, so without this the second case would also see
    // the message of the first.
    ui.calls.clear();
    const SdImportResult r = 处理(DeviceFixture(c.fixture), &view, &StatusWindowProgress());
    EXPECT_EQ(r.outcome, O::Completed) << c.fixture;
    EXPECT_EQ(QFileInfo(r.datasetPath).fileName(), QString::fromUtf8(c.name));
    const auto rows = DatasetRows(r.datasetPath);
    EXPECT_EQ(static_cast<int>(rows.size()), c.rows) << c.fixture;
    EXPECT_EQ(ui.Messages(), QStringList({QString::fromUtf8(c.closing)}));
    // Kind 2009 shows its progress only in the window's progress line.
    EXPECT_EQ(view.statusWindowSeen, c.statusWindow) << c.fixture;
  }
  const auto rows2009 = DatasetRows(app.DataFolder() + "SN_20090001_SD200908101632.mdb");
  EXPECT_EQ(rows2009[0].mid(0, 10),
            Texts({"20090810160000", "1", "2009-08-10", "16:00:00", "20090001", "20.5", "-4.7", "20", "202", "25.12"}));
}

TEST_F(SdImportTest, ExistingDatasetIsReplacedOnYesAndKeptOnNo) {
  const QString path = 处理(DeviceFixture("kind2011_8ch.txt")).datasetPath;
  ASSERT_EQ(DatasetRows(path).size(), 3u);
  const QByteArray before = FileBytes(path);

  ui.calls.clear();
  // No ends the import without touching the dataset: the outcome is Declined, no closing message
  // follows the question and the bytes stay the same.
  ui.answers = {Answer::No};
  EXPECT_EQ(处理(DeviceFixture("kind2011_8ch.txt")).outcome, O::Declined);
  ASSERT_EQ(ui.Messages(), QStringList({"计算机中已经存在同名数据库文件，是否覆盖？"}));
  EXPECT_EQ(ui.Last(testing::UiCall::Message).title, "提示：");
  EXPECT_EQ(ui.Last(testing::UiCall::Message).buttons, Buttons::YesNo);
  EXPECT_EQ(FileBytes(path), before);

  ui.calls.clear();
  ui.answers = {Answer::Yes};
  EXPECT_EQ(处理(DeviceFixture("kind2011_8ch.txt")).outcome, O::Completed);
  // Three rows, not six: the overwrite replaces the old rows and does not add to them.
  EXPECT_EQ(DatasetRows(path).size(), 3u);
  EXPECT_EQ(ui.Messages(),
            QStringList(
                {"计算机中已经存在同名数据库文件，是否覆盖？",
                 "共复制处理了4条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第16行。"}));
  EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202501311408.mdb"}));
}

TEST_F(SdImportTest, FilesThatYieldNoDatasetLeaveNothingBehind) {
  const QStringList header = {"☆〖序列编号〗：12345678", "☆〖转存开始〗：2025-01-31 14:05:00"};
  const struct {
    QStringList lines;
    O outcome;
  } cases[] = {
      {Texts({"这是一个普通的文本文件。", "#0#[2009-12-01,08:30]25.5|"}), O::NotDataFile},
      {QStringList({"☆〖AD通道数〗：300"}) + header + QStringList({"☆〖格式解析〗：x"}), O::BadChannelCount},
      {QStringList({"☆〖AD通道数〗：2"}) + header + QStringList({"#0#[2009-12-01,08:30]1|2|"}), O::NoFormatLine},
  };
  // The first file has no line that tells its kind, the second a count of 300 that does not fit,
  // the third a record line but no format line. The caller learns of each from the outcome alone,
  // without a message or a file.
  for (const auto& c : cases) {
    EXPECT_EQ(处理(WriteCardFile(File("card.txt"), c.lines)).outcome, c.outcome) << c.lines.join('/').toStdString();
  }
  EXPECT_TRUE(DataFiles().isEmpty());
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(SdImportTest, MissingTemplateCreatesNothingAndSaysNothing) {
  // Datasets start as copies of the template, so without it none can be made; the caller learns
  // this from the outcome alone.
  QFile::remove(TemplatePath());
  EXPECT_EQ(处理(DeviceFixture("kind2011_8ch.txt")).outcome, O::NoTemplate);
  EXPECT_TRUE(DataFiles().isEmpty());
  EXPECT_TRUE(ui.calls.empty());
}

// A dataset whose work file cannot be made on a full disk is told with the disk as its cause, a new
// one as well as one that would replace an existing dataset: the template is there, so the message
// does not speak of it.
TEST_F(SdImportTest, AWorkFileThatCannotBeMadeIsToldWithItsCause) {
  const qint64 room = QFileInfo(TemplatePath()).size() - 1;  // the card file is read, a template copy fails
  const QString failed = QStringLiteral("数据处理未能完成：不能在数据文件夹中建立工作文件（磁盘已满）。\n");
  const QString dataset = app.DataFolder() + "SN_12345678_SD202501311408.mdb";
  const struct {
    const char* what;
    bool existing;
    QStringList told;
  } cases[] = {
      {"a new dataset", false, {failed + "已保存0条记录。"}},
      {"over an existing dataset",
       true,
       {"计算机中已经存在同名数据库文件，是否覆盖？", failed + "原有的同名数据库文件保持原样，本次的数据没有保存。"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(app.DataFolder()).removeRecursively();
    if (c.existing) {
      ASSERT_TRUE(QDir().mkpath(app.DataFolder()));
      ASSERT_TRUE(QFile::copy(TemplatePath(), dataset));
    }
    const QByteArray before = FileBytes(dataset);
    ui.answers = {Answer::Yes};
    const QString told = testing::OnRefusingDisk(room, [&] {
      const SdImportResult r = 处理(DeviceFixture("kind2011_8ch.txt"));
      return (r.outcome == O::Failed ? QStringLiteral("failed|") : QStringLiteral("?|")) + ui.Messages().join(u'|');
    });
    EXPECT_EQ(told, "failed|" + c.told.join(u'|'));
    EXPECT_EQ(DataFiles(), c.existing ? QStringList{QFileInfo(dataset).fileName()} : QStringList());
    EXPECT_EQ(FileBytes(dataset), before);
  }
}

// A dataset kept elsewhere and linked into the data folder stays a link when an import replaces
// it: the file it points to gets the new rows whole, with the time of this import, or keeps its
// old rows and time when the replace fails (here a file that must not be written); nothing is left
// beside it. A new dataset is a file of its own in the data folder.
TEST_F(SdImportTest, AnOverwriteKeepsALinkedDatasetALink) {
  const QString link = app.DataFolder() + "SN_12345678_SD202501311402.mdb";
  const QString elsewhere = File("elsewhere/");
  // A name with a blank and another extension: the replace has to follow the link and must not
  // rely on the name pattern of datasets.
  const QString real = elsewhere + "pour 3.db";
  // Far in the past, so that an untouched file time and one set by this import cannot be confused.
  const QDateTime readOut(QDate(2011, 5, 23), QTime(10, 16, 42));
  const QStringList one = Texts({"☆〖AD通道数〗：2", "☆〖序列编号〗：12345678", "☆〖转存开始〗：2025-01-31 14:05:00",
                                 "☆〖格式解析〗：x", "#0#[2025-01-31,14:00]1.5|E2|"});
  // One record more than the first file, so the row count tells which import the dataset holds: 1
  // for the old one, 2 for the new.
  const QStringList two = one + QStringList{"#1#[2025-01-31,14:30]1.6|E2|"};
  const struct {
    const char* what;
    bool linked;
    bool readOnly;  // the file the link points to refuses to be written
    O outcome;
    size_t rows;  // in the dataset afterwards
    const char* told;
  } cases[] = {
      {"over a linked dataset", true, false, O::Completed, 2, "共复制处理了2条有效记录。"},
      {"a replace that fails", true, true, O::Failed, 1,
       "数据处理未能完成：不能替换原有的数据库文件（没有访问权限）。\n原有的同名数据库文件保持原样，本次的数据没有保存。"},
      {"a new dataset", false, false, O::Completed, 2, "共复制处理了2条有效记录。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(app.DataFolder()).removeRecursively();
    // Removing the data folder takes away the link, not the file it points to, so the folder of
    // the target is emptied on its own.
    QDir(elsewhere).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    if (c.linked) {
      ASSERT_EQ(处理(WriteCardFile(File("card.txt"), one)).outcome, O::Completed);
      // A real import makes the dataset, which is then moved away and linked back; the link needs
      // the old name, so the move comes first.
      ASSERT_TRUE(QFile::rename(link, real));
      ASSERT_TRUE(QFile::link(real, link));
      QFile f(real);
      // The time can only be set on an open file, and the write permission goes last because
      // opening for writing would then fail.
      ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(readOut, QFileDevice::FileModificationTime));
      f.close();
      if (c.readOnly) {
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup));
      }
    }
    const QString dataset = c.linked ? real : link;
    const QByteArray before = FileBytes(dataset);
    // One second earlier, because a file system may keep times more coarsely than the clock.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    ui.calls.clear();
    ui.answers = {Answer::Yes};
    EXPECT_EQ(处理(WriteCardFile(File("card.txt"), two)).outcome, c.outcome);
    // An overwrite asks first, so only the last message is compared; value() gives an empty text
    // instead of failing when there is none.
    EXPECT_EQ(ui.Messages().value(ui.Messages().size() - 1), QString::fromUtf8(c.told));
    EXPECT_EQ(QFileInfo(link).isSymLink(), c.linked);
    if (c.linked) {
      EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    }
    EXPECT_EQ(DatasetRows(dataset).size(), c.rows);
    if (c.outcome == O::Failed) {
      EXPECT_EQ(FileBytes(dataset), before);
      EXPECT_EQ(QFileInfo(dataset).lastModified(), readOut);
    } else {
      EXPECT_GE(QFileInfo(dataset).lastModified(), started);
    }
    EXPECT_EQ(DataFiles(), QStringList{QFileInfo(link).fileName()});
    // Hidden files are included so that nothing left beside the target goes unnoticed. For a new
    // dataset this folder has to stay empty.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
              c.linked ? QStringList{QFileInfo(real).fileName()} : QStringList());
  }
}

TEST_F(SdImportTest, UnreadableFileIsReported) {
  const QString missing = File("gone/12345678.txt");
  EXPECT_EQ(处理(missing).outcome, O::Unreadable);
  EXPECT_EQ(InfoinSdCardFile(missing), QString());
  EXPECT_EQ(ui.Messages(), QStringList({"SD卡被移走，或指定文件有错误。", "SD卡被移走，或指定文件有错误。"}));
  EXPECT_EQ(ui.Last(testing::UiCall::Message).title, "错误发生：");
}

TEST_F(SdImportTest, DescriptionIsEveryLineWithABracketEndedByCrLf) {
  const QByteArray file = FileBytes(DeviceFixture("kind2011_8ch.txt"));
  // The fixture's twelve header lines, exactly as they stand in the file.
  qsizetype end = 0;
  // Each step goes past one CR LF, so after twelve of them end is the length of the header in
  // bytes.
  for (int i = 0; i < 12; ++i) end = file.indexOf("\r\n", end) + 2;
  // Encoding the text back to GBK allows a comparison byte for byte. The record lines hold "[",
  // not "〖", and are not part of the description.
  EXPECT_EQ(EncodeGbk(InfoinSdCardFile(DeviceFixture("kind2011_8ch.txt"))), file.left(end));
  EXPECT_EQ(InfoinSdCardFile(DeviceFixture("no_description.txt")), QString());
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(SdImportTest, NamesComeOnlyFromSafeSerialsAndStamps) {
  // The longest name the file system takes with its work file's journal beside it
  // ("~" + name + ".tmp-journal" in 255 bytes): a stamp of 222 characters, not one more.
  const QString longest(222, 'A'), tooLong(223, 'A');
  // The longest name adds up to 255: "~" 1, "SN_12345678_SD" 14, the stamp 222, "02.mdb" 6 and
  // ".tmp-journal" 12. The refused names must stand first in the table, because the data folder is
  // not emptied between the cases and has to be still empty after each of them. A stamp that is no
  // date is used as it stands, so it can bring in "/" or be too long; a file without serial and
  // stamp still gets a name.
  const struct {
    QString serialLine;
    QString stampLine;
    QString name;  // empty: refused
  } cases[] = {
      {"☆〖序列编号〗：/../x/..", "☆〖转存开始〗：2025-01-31 14:05:00", ""},
      {"☆〖序列编号〗：12/45678", "☆〖转存开始〗：2025-01-31 14:05:00", ""},
      {"☆〖序列编号〗：12345678", "☆〖转存开始〗：../../../tmp/x", ""},
      {"☆〖序列编号〗：12345678", "☆〖转存开始〗：2025年1月31日", ""},
      {"☆〖序列编号〗：12345678", "☆〖转存开始〗：" + tooLong, ""},
      {"☆〖序列编号〗：12345678", "☆〖转存开始〗：" + longest, "SN_12345678_SD" + longest + "02.mdb"},
      {"☆〖序列编号〗：12345678", "☆〖转存开始〗：unknown-1", "SN_12345678_SDunknown-102.mdb"},
      {"☆〖序列编号〗：QZ12ab78", "☆〖转存开始〗：25-01-31 14:05:00", "SN_QZ12ab78_SD202501311402.mdb"},
      {"☆〖设备类型〗：QZ", "☆〖设备能力〗：x", "SN__SD02.mdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.serialLine + c.stampLine).toStdString());
    ui.calls.clear();
    const QStringList lines = {"☆〖AD通道数〗：2", c.serialLine, c.stampLine, "☆〖格式解析〗：x",
                               "#0#[2025-01-31,14:00]1.5|E2|"};
    const SdImportResult r = 处理(WriteCardFile(File("card.txt"), lines));
    if (c.name.isEmpty()) {
      EXPECT_EQ(r.outcome, O::UnsafeName);
      ASSERT_EQ(ui.calls.size(), 1u);
      EXPECT_EQ(ui.calls[0].title, "错误发生：");
      EXPECT_TRUE(ui.calls[0].text.endsWith("不能用作数据库文件名，该文件没有导入。"));
      EXPECT_TRUE(DataFiles().isEmpty());
      // A stamp with "../" could put a file outside the data folder, so the files of the program
      // folder are counted too.
      EXPECT_TRUE(QDir(app.Path()).entryList(QDir::Files).size() == 3u);  // template, Log.mdb, card.txt
    } else {
      EXPECT_EQ(r.outcome, O::Completed);
      EXPECT_TRUE(QFileInfo::exists(app.DataFolder() + c.name));
    }
  }
}

TEST_F(SdImportTest, RecordsThatAreNotStoredAreCountedAndTheFirstIsNamed) {
  const struct {
    const char* name;
    QStringList bad;  // record lines between two good ones (file lines 6, 7, ...)
    const char* closing;
  } cases[] = {
      {"impossible day",
       {"#1#[2023-02-30,14:30]1.6|E2|"},
       "共复制处理了3条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第6行。"},
      {"month 13",
       {"#1#[2023-13-01,14:30]1.6|E2|"},
       "共复制处理了3条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第6行。"},
      {"25:61",
       {"#1#[2023-01-01,25:61]1.6|E2|"},
       "共复制处理了3条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第6行。"},
      {"too few values",
       {"#1#[2023-01-01,14:30]1.6|"},
       "共复制处理了3条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第6行。"},
      {"several",
       {"文字", "#1#[2023-01-01,14:30]1.6|", "#2#[2023-02-29,14:30]1.6|E2|"},
       "共复制处理了4条有效记录。\n其中2条记录没有保存（日期时间无效或数值不全），第一条在文件第7行。"},
      {"every line stored", {}, "共复制处理了2条有效记录。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The import has to make the data folder again; with it gone, no dataset of the case before
    // brings up the overwrite question.
    QDir(app.DataFolder()).removeRecursively();
    ui.calls.clear();
    const QStringList lines =
        QStringList{"☆〖AD通道数〗：2", "☆〖序列编号〗：12345678", "☆〖转存开始〗：2025-01-31 14:05:00",
                    "☆〖格式解析〗：x", "#0#[2025-01-31,14:00]1.5|E2|"} +
        c.bad + QStringList{"#9#[2025-01-31,15:00]1.7|E2|"};
    const SdImportResult r = 处理(WriteCardFile(File("card.txt"), lines));
    EXPECT_EQ(r.outcome, O::Completed);
    EXPECT_EQ(ui.Messages(), QStringList({QString::fromUtf8(c.closing)}));
    EXPECT_EQ(ui.Last(testing::UiCall::Message).title, "已经完成复制和处理：");
    EXPECT_EQ(DatasetRows(r.datasetPath).size(), 2u);
  }
}

TEST_F(SdImportTest, WorkFilesOfKilledImportsGoBeforeTheNextImport) {
  QDir().mkpath(app.DataFolder());
  auto make = [&](const QString& name, const QDateTime& modified) {
    QFile f(app.DataFolder() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Written out before the time is set; a later write from the buffer would set the modification
    // time to now.
    f.flush();
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
  };
  const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0));
  make("~SN_11111111_SD202501311402.mdb.tmp", longAgo);
  make("~SN_11111111_SD202501311402.mdb.tmp-journal", longAgo);
  make("SN_22222222_SD202501311402.mdb.tmp", longAgo);  // not a work file
  // Written while this program runs: an import of this program may still use it.
  make("~SN_33333333_SD202501311402.mdb.tmp", QDateTime::currentDateTime().addSecs(60));
  // The import clears old work files together with their journals. The file without "~" and the
  // one dated after the program start stay.
  EXPECT_EQ(处理(DeviceFixture("kind2011_8ch.txt")).outcome, O::Completed);
  EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202501311408.mdb", "SN_22222222_SD202501311402.mdb.tmp",
                                      "~SN_33333333_SD202501311402.mdb.tmp"}));

  // The start-up does the same.
  make("~SN_11111111_SD202501311402.mdb.tmp", longAgo);
  RemoveStaleWorkFiles(ProgramStartTime());
  EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202501311408.mdb", "SN_22222222_SD202501311402.mdb.tmp",
                                      "~SN_33333333_SD202501311402.mdb.tmp"}));
}

TEST_F(SdImportTest, ChannelCountAbove32Imports32Channels) {
  QStringList values;
  for (int i = 1; i <= 40; ++i) values << QString::number(i);
  const QStringList lines = Texts({"☆〖AD通道数〗：40", "☆〖序列编号〗：12345678", "☆〖转存开始〗：2025-01-31 14:05:00",
                                   "☆〖格式解析〗：x"}) +
                            QStringList({"#0#[2025-01-31,14:00]" + values.join('|') + "|"});
  const SdImportResult r = 处理(WriteCardFile(File("card.txt"), lines));
  ASSERT_EQ(r.outcome, O::Completed);
  // The name carries 32, the channels imported, not the 40 of the file.
  EXPECT_EQ(QFileInfo(r.datasetPath).fileName(), "SN_12345678_SD202501311432.mdb");
  const auto rows = DatasetRows(r.datasetPath);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mid(5), values.mid(0, 32));
}

// A file whose record part breaks at file line 7, after one stored record.
QStringList BrokenFile() {
  return Texts({"☆〖AD通道数〗：2", "☆〖序列编号〗：12345678", "☆〖转存开始〗：2025-01-31 14:05:00", "☆〖格式解析〗：x",
                "", "#0#[2025-01-31,14:00]1.5|E2|", "#1#2025-01-31 14:30 1.6|E2|", "#2#[2025-01-31,15:00]1.7|E2|"});
}

TEST_F(SdImportTest, FailureInTheRecordPartTellsTheLineAndKeepsTheRowsOfANewDataset) {
  RecordingView view;
  const SdImportResult r = 处理(WriteCardFile(File("card.txt"), BrokenFile()), &view);
  EXPECT_EQ(r.outcome, O::Failed);
  EXPECT_EQ(r.stopLine, 7);
  EXPECT_EQ(r.stored, 1);
  ASSERT_EQ(ui.Messages(), QStringList({"数据处理在文件第7行中断：记录行缺少“[”或“]”。\n已保存1条记录。"}));
  EXPECT_EQ(ui.Last(testing::UiCall::Message).title, "错误发生：");
  EXPECT_FALSE(view.visible);
  const auto rows = DatasetRows(r.datasetPath);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mid(0, 7), Texts({"20250131140000", "2", "2025-01-31", "14:00:00", "12345678", "1.5", "E2"}));
}

TEST_F(SdImportTest, FailureDuringAnOverwriteLeavesTheOldDatasetExactlyAsItWas) {
  QStringList good = BrokenFile();
  good[6] = "#1#[2025-01-31,14:30]1.6|E2|";
  const QString path = 处理(WriteCardFile(File("good.txt"), good)).datasetPath;
  ASSERT_EQ(DatasetRows(path).size(), 3u);
  const QByteArray before = FileBytes(path);

  ui.calls.clear();
  const SdImportResult r = 处理(WriteCardFile(File("card.txt"), BrokenFile()));
  EXPECT_EQ(r.outcome, O::Failed);
  // One record was good here too, but an overwrite that fails keeps nothing of the new file, so 0
  // is reported.
  EXPECT_EQ(r.stored, 0);
  ASSERT_EQ(ui.Messages().size(), 2);
  EXPECT_EQ(ui.Messages()[1],
            "数据处理在文件第7行中断：记录行缺少“[”或“]”。\n原有的同名数据库文件保持原样，本次的数据没有保存。");
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(DataFiles(), QStringList({QFileInfo(path).fileName()}));
}

// The template refuses the value "999" in t1, as a full disk or a damaged file would refuse a row.
void InjectInsertFailure(const QString& dbPath) {
  // The trigger goes into the template and so comes along into each dataset copied from it; it has
  // to be there before the import. RAISE(ABORT) undoes only the refused insert, and rows inserted
  // earlier in the transaction remain.
  auto db = Database::Open(dbPath, Database::Mode::Shared);
  ASSERT_TRUE(db);
  ASSERT_TRUE(
      db->Execute("CREATE TRIGGER refuse BEFORE INSERT ON [测量数据] WHEN NEW.t1 = '999' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
}

TEST_F(SdImportTest, DatabaseRefusingARowStopsTheImportWithItsLine) {
  ASSERT_NO_FATAL_FAILURE(InjectInsertFailure(TemplatePath()));
  QStringList lines = BrokenFile();
  lines[6] = "#1#[2025-01-31,14:30]999|E2|";
  const SdImportResult r = 处理(WriteCardFile(File("card.txt"), lines));
  EXPECT_EQ(r.outcome, O::Failed);
  EXPECT_EQ(r.stopLine, 7);
  ASSERT_EQ(ui.Messages().size(), 1);
  EXPECT_TRUE(ui.Messages()[0].startsWith("数据处理在文件第7行中断：数据库拒绝写入（"))
      << ui.Messages()[0].toStdString();
  EXPECT_TRUE(ui.Messages()[0].endsWith("已保存1条记录。"));
  EXPECT_EQ(DatasetRows(r.datasetPath).size(), 1u);

  // The same failure while overwriting keeps the old dataset.
  const QByteArray before = FileBytes(r.datasetPath);
  EXPECT_EQ(处理(File("card.txt")).outcome, O::Failed);
  EXPECT_EQ(FileBytes(r.datasetPath), before);
}

TEST_F(SdImportTest, ANewDatasetThatGotNoRowIsRemovedAfterAFailure) {
  ASSERT_NO_FATAL_FAILURE(InjectInsertFailure(TemplatePath()));
  QStringList lines = BrokenFile();
  lines[5] = "#0#[2025-01-31,14:00]999|E2|";  // the first record is refused
  const SdImportResult r = 处理(WriteCardFile(File("card.txt"), lines));
  EXPECT_EQ(r.outcome, O::Failed);
  EXPECT_EQ(r.stored, 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_TRUE(ui.Messages()[0].endsWith("已保存0条记录。"));
  EXPECT_TRUE(DataFiles().isEmpty());
}

TEST(SdPreset, FirstRemovableReadyVolumeWithAnEightDigitTextFile) {
  // Temporary folders stand in for volumes; each entry passed below is the path, whether it is
  // removable and whether it is ready. The folder d holds near misses: seven digits, and eight
  // digits with another extension.
  QTemporaryDir a, b, c, d;
  auto touch = [](const QTemporaryDir& dir, const char* name) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  touch(a, "12345678.txt");  // not removable
  touch(b, "12345678.txt");  // removable but not ready
  touch(c, "notes.txt");
  touch(c, "12345678.TXT");  // found after another ".txt" file
  touch(d, "1234567.txt");
  touch(d, "12345678.dat");
  // The first three volumes are passed over, and c matches although its extension is in capitals.
  // The result is a pattern for the folder, not the name of the file found.
  EXPECT_EQ(SdPresetFromVolumes(
                {{a.path(), false, true}, {b.path(), true, false}, {d.path(), true, true}, {c.path(), true, true}}),
            c.path() + "/*.txt");
  EXPECT_EQ(SdPresetFromVolumes({{a.path(), false, true}, {d.path(), true, true}}), QString());
  // A volume that cannot be listed counts as one without a match.
  EXPECT_EQ(SdPresetFromVolumes({{"/nonexistent/volume", true, true}}), QString());
}

}  // namespace
}  // namespace qz
