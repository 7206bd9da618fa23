// The restore: backup folders and their captions, the files and their information lines, and the
// restore that keeps a dataset it replaces.
#include "platform/Database.h"
#include "maintenance/DatasetMaintenance.h"
#include "maintenance/DatasetRestore.h"
#include "tests/maintenance/MaintenanceFixture.h"

namespace qz::testing {
namespace {

// Passed to the restores as the current time, which makes the name of a keeping folder
// predictable: this moment gives bak_100401083000.
const QDateTime kMoment(QDate(2010, 4, 1), QTime(8, 30, 0));

using RestoreTest = MaintenanceTest;

// The prefix is matched and sorted without regard to case: by character code BAK_ would come
// before bak_, yet 090315142507 is expected before 100101000009. The folder "other" and the plain
// file beside them must not be listed.
TEST_F(RestoreTest, BackupFoldersAreListedByNameWithTheirMoment) {
  QDir().mkpath(Dat() + "bak_090315142507");
  QDir().mkpath(Dat() + "BAK_100101000009");
  QDir().mkpath(Dat() + "other");
  Put("SN_1_SD200903151408.mdb");
  std::vector<BackupEntry> folders = BackupFolders(Dat());
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].name, "bak_090315142507");
  EXPECT_EQ(folders[0].path, Dat() + "bak_090315142507");
  // The twelve digits are read in pairs, 09 03 15 14 25 07, and the year keeps its two digits.
  EXPECT_EQ(folders[0].caption, "09年03月15日14时25分07秒");
  EXPECT_EQ(folders[1].name, "BAK_100101000009");
  EXPECT_EQ(folders[1].caption, "10年01月01日00时00分09秒");
  // A data folder that does not exist gives an empty list.
  EXPECT_TRUE(BackupFolders(app.Path() + "nothing").empty());
}

TEST_F(RestoreTest, BackupFilesAreTheDatabaseFilesInAnyLetterCase) {
  for (const char* n : {"SN_2_SD200903151408.MDB", "SN_1_SD200903151408.mdb", "notes.txt", "Sn_3.Mdb"})
    WriteBytes(Dat() + "bak_090315142507/" + n, "x");
  // The files were written with SN_2 first, so this order comes from sorting. Each name keeps its
  // own letter case, since RestoreFiles is later given the names as listed.
  EXPECT_EQ(BackupFiles(Dat() + "bak_090315142507"),
            (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.MDB", "Sn_3.Mdb"}));
  EXPECT_TRUE(BackupFiles(Dat() + "bak_missing").isEmpty());
}

// The start label depends on the layout. After SD the first ten digits count and the minutes show
// as 00, so 200903151408 gives 14时00分, while the plain fourteen digits 20090315142508 give 14时25分
// without the seconds. The SM names get a fixed text, and the others get none. A name of no known
// layout is its own device label.
TEST(RestoreLabelsTest, DeviceAndStartOfEachNameLayout) {
  const struct {
    const char* name;
    const char* device;
    const char* start;
  } cases[] = {
      {"SN_12345678_SD200903151408.mdb", "SN_12345678", "2009年03月15日14时00分"},
      {"sn_12345678_sd201012312316.MDB", "sn_12345678", "2010年12月31日23时00分"},
      {"SN_12345678_20090315142508.mdb", "SN_12345678", "2009年03月15日14时25分"},
      {"SN_12345678_SM000000000000.mdb", "SN_12345678", "来源于GSM短信的数据。"},
      {"sn_12345678_sm000000000000.mdb", "sn_12345678", "来源于GSM短信的数据。"},
      {"SN_12345678_XJ0903151425.mdb", "SN_12345678", ""},
      {"x.mdb", "x.mdb", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceLabel(c.name), QString::fromUtf8(c.device)) << c.name;
    EXPECT_EQ(StartLabel(c.name), QString::fromUtf8(c.start)) << c.name;
  }
}

TEST_F(RestoreTest, ModifiedLabelShowsTheFilesTime) {
  Put("SN_1_SD200903151408.mdb");
  {
    // The inner block closes the file before the label is read. ReadWrite is needed to set the
    // time and, unlike a truncating open, leaves the contents alone.
    QFile f(Dat() + "SN_1_SD200903151408.mdb");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2009, 3, 15), QTime(14, 25, 7)), QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(ModifiedLabel(Dat() + "SN_1_SD200903151408.mdb"), "2009-03-15 14:25:07");
  EXPECT_EQ(ModifiedLabel(Dat() + "SN_9.mdb"), "");
}

TEST_F(RestoreTest, RestoreCopiesBackAndLeavesTheBackupAsItWas) {
  const QByteArray first = PutDatabase(Dat() + "SN_1_SD200903151408.mdb", "SN_1");
  PutDatabase(Dat() + "SN_2_SM000000000000.mdb", "SN_2");
  // The moment given here names the backup folder: 2009-03-15 14:25:07 becomes bak_090315142507,
  // the folder the restore reads from below.
  EXPECT_EQ(DeleteAllDatasets(Dat(), DeleteKind::All, QDateTime(QDate(2009, 3, 15), QTime(14, 25, 7))).deleted.size(),
            2);
  ASSERT_EQ(Entries(Dat()), QStringList{"bak_090315142507"});
  const QString bak = Dat() + "bak_090315142507";

  // The first round restores into a folder without the datasets; the second finds files equal to
  // the backup. Equal files count as restored and need no keeping copy, so both rounds must end
  // the same.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const RestoreResult r = RestoreFiles(bak, {"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}, Dat(), kMoment);
    EXPECT_EQ(r.restored, (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}));
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(r.keptFolder, "");  // nothing different was replaced
    EXPECT_EQ(RestoreMessage(r), "“文件恢复”操作完毕！");
    EXPECT_EQ(Entries(Dat()), (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb", "bak_090315142507"}));
    EXPECT_EQ(ReadBytes(Dat() + "SN_1_SD200903151408.mdb"), first);
    // A restore copies rather than moves, so the same backup can be used again.
    EXPECT_EQ(Entries(bak), (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}));
  }
}

TEST_F(RestoreTest, ADifferentDatasetIsKeptInANewBackupFolderBeforeItIsReplaced) {
  const QString bak = Dat() + "bak_090315142507";
  const QByteArray deleted = PutDatabase(bak + "/SN_1_SD200903151408.mdb", "the deleted dataset");
  const QByteArray newer = PutDatabase(Dat() + "SN_1_SD200903151408.mdb", "a newer dataset of the same name");
  // The restore must step on to the next free second, 083001, and leave this folder empty instead
  // of mixing its files into another backup.
  QDir().mkpath(Dat() + "bak_100401083000");  // a deletion in the same second: its name is taken

  const RestoreResult r = RestoreFiles(bak, {"SN_1_SD200903151408.mdb"}, Dat(), kMoment);
  EXPECT_EQ(r.restored, QStringList{"SN_1_SD200903151408.mdb"});
  EXPECT_EQ(r.keptFolder, Dat() + "bak_100401083001");
  EXPECT_EQ(ReadBytes(Dat() + "SN_1_SD200903151408.mdb"), deleted);
  EXPECT_EQ(ReadBytes(Dat() + "bak_100401083001/SN_1_SD200903151408.mdb"), newer);
  EXPECT_TRUE(Entries(Dat() + "bak_100401083000").isEmpty());
  EXPECT_EQ(ReadBytes(bak + "/SN_1_SD200903151408.mdb"), deleted);
}

TEST_F(RestoreTest, FilesThatCouldNotBeRestoredAreNamed) {
  const QString bak = Dat() + "bak_090315142507";
  for (const char* n : {"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb", "SN_3_SD200903151408.mdb"})
    PutDatabase(bak + "/" + n, n);
  WriteBytes(Dat() + "SN_2_SD200903151408.mdb", "in use, different");
  // The object is not handed to RestoreFiles; it has to exist before the call and live through it
  // for the failures to happen.
  FailingFileOps ops;
  ops.failCopyFrom = {"SN_1_SD200903151408.mdb"};   // the restore copy
  ops.shortCopyFrom = {"SN_2_SD200903151408.mdb"};  // the keeping copy of the dataset it would replace

  // SN_3 comes after two failures and must still be restored: one failing file does not stop the
  // rest. SN_4 was not put into the backup at all.
  const RestoreResult r =
      RestoreFiles(bak, {"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb", "SN_3_SD200903151408.mdb", "SN_4.mdb"},
                   Dat(), kMoment);
  EXPECT_EQ(r.restored, QStringList{"SN_3_SD200903151408.mdb"});
  EXPECT_EQ(r.failed, (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb", "SN_4.mdb"}));
  // Without a complete keeping copy the dataset in place may not be overwritten, so its old bytes
  // remain.
  EXPECT_EQ(ReadBytes(Dat() + "SN_2_SD200903151408.mdb"), "in use, different");
  // A failed restore copy must not leave a partial file under the dataset's name.
  EXPECT_FALSE(QFileInfo::exists(Dat() + "SN_1_SD200903151408.mdb"));
  // The failures are told in the order the files were asked for, one per line, with no line break
  // after the last.
  EXPECT_EQ(RestoreMessage(r),
            "“文件恢复”操作完毕，以下文件未能恢复：\r\n"
            "SN_1_SD200903151408.mdb：不能复制数据库文件\r\n"
            "SN_2_SD200903151408.mdb：数据目录中的同名数据未能备份，没有替换\r\n"
            "SN_4.mdb：文件不存在");
}

// A backup is checked before it replaces anything: one that does not open as a database or fails
// the quick check stays where it is, and the dataset it would replace stays too.
TEST_F(RestoreTest, ADamagedBackupReplacesNothingAndIsNamedWithItsReason) {
  const QString name = QStringLiteral("SN_12345678_SD200903151408.mdb");
  const QString bak = Dat() + "bak_090315142507/";
  // A dataset of many pages, so that cutting it loses records.
  PutDatabase(app.Path() + "whole.mdb", "whole");
  {
    // The block closes the connection before the file's bytes are read. The 200 rows of 500 digits
    // come to 100,000 characters, enough to spread over many pages.
    auto db = Database::Open(app.Path() + "whole.mdb", Database::Mode::Shared);
    ASSERT_TRUE(db);
    ASSERT_TRUE(
        db->Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                    "INSERT INTO t SELECT printf('%0500d', i) FROM n"));
  }
  const QByteArray whole = ReadBytes(app.Path() + "whole.mdb");
  // Guards the first case: with more than 40,000 bytes, half the file still has a valid start but
  // lacks many of its pages.
  ASSERT_GT(whole.size(), 40000);
  const struct {
    const char* what;
    QByteArray bytes;
    const char* why;
  } cases[] = {
      {"cut to half its length", whole.left(whole.size() / 2), "文件已损坏"},
      {"cut inside its first page", whole.left(600), "文件已损坏"},
      {"empty", QByteArray(), "文件是空的（0字节）"},
      {"no database", QByteArray(4096, 'x'), "不是数据库文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written afresh for each case, so no case depends on how the one before it
    // ended.
    const QByteArray good = PutDatabase(Dat() + name, "the good dataset");
    WriteBytes(bak + name, c.bytes);
    const RestoreResult r = RestoreFiles(bak, {name}, Dat(), kMoment);
    EXPECT_TRUE(r.restored.isEmpty());
    EXPECT_EQ(r.failed, QStringList{name});
    EXPECT_EQ(r.keptFolder, "");  // nothing was about to be replaced
    EXPECT_EQ(RestoreMessage(r), "“文件恢复”操作完毕，以下文件未能恢复：\r\n" + name + "：" + QString::fromUtf8(c.why));
    EXPECT_EQ(ReadBytes(Dat() + name), good);
    EXPECT_EQ(ReadBytes(bak + name), c.bytes);
    // No new backup folder may appear either, because the check comes before the keeping copy.
    EXPECT_EQ(Entries(Dat()), (QStringList{name, "bak_090315142507"}));
  }
}

// A symbolic link in a backup folder is neither listed nor followed.
TEST_F(RestoreTest, ASymbolicLinkInABackupFolderIsNotRestored) {
  const QString bak = Dat() + "bak_090315142507/";
  PutDatabase(bak + "SN_1_SD200903151408.mdb", "SN_1");
  PutDatabase(app.Path() + "elsewhere.mdb", "a database outside the backup");
  // The link leads to a sound database and has a proper dataset name, so being a link is the one
  // thing that can exclude it.
  ASSERT_TRUE(QFile::link(app.Path() + "elsewhere.mdb", bak + "SN_2_SD200903151408.mdb"));
  EXPECT_EQ(BackupFiles(bak), QStringList{"SN_1_SD200903151408.mdb"});

  // The link is asked for by name, past the listing, so RestoreFiles has to refuse it by itself.
  // The ordinary file beside it is still restored.
  const RestoreResult r = RestoreFiles(bak, {"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb"}, Dat(), kMoment);
  EXPECT_EQ(r.restored, QStringList{"SN_1_SD200903151408.mdb"});
  EXPECT_EQ(RestoreMessage(r),
            "“文件恢复”操作完毕，以下文件未能恢复：\r\nSN_2_SD200903151408.mdb：是符号链接，不能恢复");
  EXPECT_EQ(Entries(Dat()), (QStringList{"SN_1_SD200903151408.mdb", "bak_090315142507"}));
}

// A backup folder that is a symbolic link to a folder elsewhere is neither listed nor restored from.
TEST_F(RestoreTest, ABackupFolderThatIsASymbolicLinkIsNotRestoredFrom) {
  const QString elsewhere = app.Path() + "elsewhere/";
  PutDatabase(elsewhere + "SN_1_SD200903151408.mdb", "a database outside the data folder");
  QDir().mkpath(Dat() + "bak_090315142507");
  // The link's name fits the pattern of a backup folder, and the folder it leads to holds a real
  // database; the true folder above shows that the listing still works.
  ASSERT_TRUE(QFile::link(app.Path() + "elsewhere", Dat() + "bak_100101000009"));
  const std::vector<BackupEntry> folders = BackupFolders(Dat());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].name, "bak_090315142507");

  // Here the file itself is an ordinary one. The refusal comes from the folder, and each file
  // asked for is reported with that reason.
  const RestoreResult r = RestoreFiles(Dat() + "bak_100101000009", {"SN_1_SD200903151408.mdb"}, Dat(), kMoment);
  EXPECT_TRUE(r.restored.isEmpty());
  EXPECT_EQ(RestoreMessage(r),
            "“文件恢复”操作完毕，以下文件未能恢复：\r\nSN_1_SD200903151408.mdb：备份文件夹是符号链接，不能恢复");
  EXPECT_EQ(Entries(Dat()), (QStringList{"bak_090315142507", "bak_100101000009"}));
}

// The modification time of a dataset is the time of its read-out (the list orders by it and shows
// it): the backup copy of a deletion, the restore, the keeping copy of a dataset a restore replaces
// and a copy to a file of the user's choice all keep it.
TEST_F(RestoreTest, EveryCopyKeepsTheReadOutTime) {
  const QString name = QStringLiteral("SN_12345678_SD201105231016.mdb");
  const QDateTime readOut(QDate(2011, 5, 23), QTime(10, 16, 42));
  // The read-out, this later time and kMoment lie in different years, so a copy stamped with the
  // wrong one, or with the time of the test run, shows up in the comparisons.
  const QDateTime later(QDate(2012, 8, 1), QTime(9, 0, 3));
  PutDatabase(Dat() + name, "2011");
  SetModified(Dat() + name, readOut);

  const DeletionResult deleted = DeleteDataset(Dat(), name, kMoment);
  ASSERT_EQ(deleted.deleted, QStringList{name});
  EXPECT_EQ(Modified(deleted.backupFolder + "/" + name), readOut);

  // The deletion took the dataset out of the data folder, so this restore replaces nothing and
  // tests the plain copy back.
  RestoreResult r = RestoreFiles(deleted.backupFolder, {name}, Dat(), kMoment);
  ASSERT_EQ(r.restored, QStringList{name});
  EXPECT_EQ(Modified(Dat() + name), readOut);

  // All of a kind, then back over a later dataset of the same name, which is kept first.
  const DeletionResult all = DeleteAllDatasets(Dat(), DeleteKind::All, kMoment.addSecs(60));
  ASSERT_EQ(all.deleted, QStringList{name});
  EXPECT_EQ(Modified(all.backupFolder + "/" + name), readOut);
  // The contents differ from the backup as well as the time; an equal file would be replaced
  // without a keeping copy, and keptFolder would be empty.
  PutDatabase(Dat() + name, "2012");
  SetModified(Dat() + name, later);
  r = RestoreFiles(all.backupFolder, {name}, Dat(), kMoment.addSecs(120));
  ASSERT_EQ(r.restored, QStringList{name});
  EXPECT_EQ(Modified(Dat() + name), readOut);
  // The kept dataset has its own time, not that of the backup which took its place.
  EXPECT_EQ(Modified(r.keptFolder + "/" + name), later);

  QString why;
  ASSERT_TRUE(CopyDataset(Dat() + name, app.Path() + "mine.mdb", &why)) << why.toStdString();
  EXPECT_EQ(Modified(app.Path() + "mine.mdb"), readOut);
}

}  // namespace
}  // namespace qz::testing
