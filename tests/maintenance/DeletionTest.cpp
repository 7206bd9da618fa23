// Deleting one dataset and the three "delete all" kinds, always after a proven backup copy.
#include "maintenance/DatasetMaintenance.h"
#include "maintenance/DatasetRestore.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/RefusingDisk.h"

namespace qz::testing {
namespace {

// Fills a throw-away data folder, runs the deletion and copy functions on it and compares the
// returned lists, the folder entries and the file bytes with what should be left. The fixed moment
// makes the backup folder name predictable: 2009-03-15 14:25:07 gives bak_090315142507. Failures
// come from a FailingFileOps, which replaces the file operations from its construction to its
// destruction and so has to be alive during the call it disturbs, or from a disk that refuses
// files above a size limit. Tests that loop over cases empty the data folder first, so that no
// case sees the leftovers of the one before.
const QDateTime kMoment(QDate(2009, 3, 15), QTime(14, 25, 7));

using DeletionTest = MaintenanceTest;

TEST(BackupFolderNameTest, TwoDigitYearAndTwentyFourHours) {
  EXPECT_EQ(BackupFolderName(kMoment), "bak_090315142507");
  // Midnight is written as 00, not 12, and single digits are padded: 2031-12-01 00:00:09 gives
  // 311201000009. With every field at a fixed width, names within one century sort in time order.
  EXPECT_EQ(BackupFolderName(QDateTime(QDate(2031, 12, 1), QTime(0, 0, 9))), "bak_311201000009");
  EXPECT_EQ(BackupFolderName(QDateTime(QDate(2010, 1, 2), QTime(23, 59, 58))), "bak_100102235958");
}

// The second dataset is there to show that nothing but the named one is touched.
TEST_F(DeletionTest, DeletesTheDatasetAfterItsBackup) {
  Put("SN_12345678_SD200903151408.mdb");
  Put("SN_87654321_SD200903151408.mdb");
  const DeletionResult r = DeleteDataset(Dat(), "SN_12345678_SD200903151408.mdb", kMoment);
  EXPECT_EQ(r.deleted, QStringList{"SN_12345678_SD200903151408.mdb"});
  EXPECT_TRUE(r.kept.isEmpty());
  EXPECT_EQ(r.backupFolder, Dat() + "bak_090315142507");
  // Entries sorts by character code, so the capital "SN_" comes before "bak_". The expected lists
  // in this file depend on that order.
  EXPECT_EQ(Entries(Dat()), (QStringList{"SN_87654321_SD200903151408.mdb", "bak_090315142507"}));
  EXPECT_EQ(Entries(Dat() + "bak_090315142507"), QStringList{"SN_12345678_SD200903151408.mdb"});
  EXPECT_EQ(ReadBytes(Dat() + "bak_090315142507/SN_12345678_SD200903151408.mdb"),
            BytesOf("SN_12345678_SD200903151408.mdb"));
  // An empty text means that no dataset was kept and there is nothing to tell the user.
  EXPECT_EQ(KeptDatasetsText(r), "");
}

// A name that is not in the folder counts neither as deleted nor as kept, since kept lists
// datasets that are still there. The empty backupFolder says that no folder was made.
TEST_F(DeletionTest, AMissingDatasetMakesNoBackupFolder) {
  Put("SN_87654321_SD200903151408.mdb");
  const DeletionResult r = DeleteDataset(Dat(), "SN_12345678_SD200903151408.mdb", kMoment);
  EXPECT_TRUE(r.deleted.isEmpty());
  EXPECT_TRUE(r.kept.isEmpty());
  EXPECT_EQ(r.backupFolder, "");
  EXPECT_EQ(Entries(Dat()), QStringList{"SN_87654321_SD200903151408.mdb"});
}

// The folder name resolves to one second, so two deletions with the same moment get the same
// folder. The second has to add to it without disturbing the first one's copy.
TEST_F(DeletionTest, TwoDeletionsInOneSecondShareTheFolderAndReplaceAFileOfTheSameName) {
  Put("SN_1_SD200903151408.mdb");
  Put("SN_2_SD200903151408.mdb");
  // WriteBytes creates the backup folder as well, so the folder already exists when the first
  // deletion runs.
  WriteBytes(Dat() + "bak_090315142507/SN_2_SD200903151408.mdb", "an older copy");
  EXPECT_EQ(DeleteDataset(Dat(), "SN_1_SD200903151408.mdb", kMoment).deleted, QStringList{"SN_1_SD200903151408.mdb"});
  EXPECT_EQ(DeleteDataset(Dat(), "SN_2_SD200903151408.mdb", kMoment).deleted, QStringList{"SN_2_SD200903151408.mdb"});
  EXPECT_EQ(Entries(Dat()), QStringList{"bak_090315142507"});
  EXPECT_EQ(Entries(Dat() + "bak_090315142507"), (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb"}));
  EXPECT_EQ(ReadBytes(Dat() + "bak_090315142507/SN_2_SD200903151408.mdb"), BytesOf("SN_2_SD200903151408.mdb"));
}

TEST_F(DeletionTest, ADatasetWhoseBackupFailsStaysAndItsCauseIsNamed) {
  const QString name = "SN_12345678_SD200903151408.mdb";
  // Each row breaks one step of the deletion. The short copy reports success although its last
  // byte is missing, so only a comparison with the original finds it, and it has its own cause
  // text.
  const struct {
    const char* what;
    std::function<void(FailingFileOps&)> fail;
    qint64 diskLimit;  // >= 0: the deletion runs on a disk that refuses files larger than this
    const char* why;
  } cases[] = {
      {"copy fails", [&](FailingFileOps& o) { o.failCopyFrom = {name}; }, -1, "不能复制到备份文件夹（读写文件时出错）"},
      {"copy comes out short", [&](FailingFileOps& o) { o.shortCopyFrom = {name}; }, -1,
       "不能复制到备份文件夹（复制后的文件与原文件不一致）"},
      {"backup folder cannot be made", [](FailingFileOps& o) { o.failMakeFolder = true; }, -1,
       "不能建立备份文件夹（读写文件时出错）"},
      {"delete fails", [&](FailingFileOps& o) { o.failRemove = {name}; }, -1, "已经备份，但不能删除（读写文件时出错）"},
      {"the disk is full", [](FailingFileOps&) {}, 0, "不能复制到备份文件夹（磁盘已满）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The "delete fails" case leaves a finished backup behind, which must not reach the next case.
    QDir(Dat()).removeRecursively();
    Put(name);
    // A new object for each case, so that the failures set for one row do not carry over to the
    // next.
    FailingFileOps ops;
    c.fail(ops);
    // The result is packed into one string because that is what OnRefusingDisk hands back:
    // deleted, kept and the message, separated by "|".
    const auto remove = [&] {
      const DeletionResult r = DeleteDataset(Dat(), name, kMoment);
      return QStringList{r.deleted.join(','), r.kept.join(','), KeptDatasetsText(r)}.join('|');
    };
    const QString told = c.diskLimit >= 0 ? testing::OnRefusingDisk(c.diskLimit, remove) : remove();
    // The text begins with "|" because the deleted list is empty. %1 stands in it three times,
    // once for the kept list and twice within the message setup's two parts, and arg() with two
    // values fills all places in one pass.
    EXPECT_EQ(told, QStringLiteral("|%1|以下数据未能备份或删除，仍保留在数据目录中：\r\n%1：%2").arg(name, c.why));
    // The dataset keeps its bytes in every case, also where the backup succeeded and only the
    // removal failed.
    EXPECT_EQ(ReadBytes(Dat() + name), BytesOf(name));
  }
}

// A data folder with every kind of name, in mixed letter case, and files that are no datasets.
const char* const kFolder[] = {
    "SN_12345678_SD200903151408.mdb",  // SD import / USB download
    "sn_11112222_sm000000000000.mdb",  // SMS, lower case
    "SN_12345678_20090315142508.mdb",  // older direct download
    "Sn_33334444_20100101120016.MDB",  // older direct download, mixed case
    "SN_55556666_SM000000000000.mdb",  // SMS
    "readme.txt",
    "Log.mdb",
    "SN_77778888_20090315.txt",
};

TEST_F(DeletionTest, DeleteAllKindsTakeTheirPatternInAnyLetterCase) {
  // The kinds differ in what follows the second underscore: digits alone for Qz, SM for Gsm. The
  // SD dataset is therefore taken by All only, and the last three names of kFolder by none.
  const struct {
    DeleteKind kind;
    QString question;
    QStringList deleted;
  } cases[] = {
      {DeleteKind::All,
       "将删除所有的测温数据！请确认：",
       {"SN_12345678_20090315142508.mdb", "SN_12345678_SD200903151408.mdb", "Sn_33334444_20100101120016.MDB",
        "sn_11112222_sm000000000000.mdb", "SN_55556666_SM000000000000.mdb"}},
      {DeleteKind::Qz,
       "将删除所有的从Qz得到的测温数据！请确认：",
       {"SN_12345678_20090315142508.mdb", "Sn_33334444_20100101120016.MDB"}},
      {DeleteKind::Gsm,
       "将删除所有的从Gsm短信得到的测温数据！请确认：",
       {"sn_11112222_sm000000000000.mdb", "SN_55556666_SM000000000000.mdb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    QDir(Dat()).removeRecursively();
    for (const char* n : kFolder) Put(n);
    EXPECT_EQ(DeleteAllQuestion(c.kind), c.question);
    const DeletionResult r = DeleteAllDatasets(Dat(), c.kind, kMoment);
    QStringList deleted = r.deleted;
    // Compared as sets, because the order of the deleted names is not part of what is tested here.
    EXPECT_EQ(QSet<QString>(deleted.begin(), deleted.end()), QSet<QString>(c.deleted.begin(), c.deleted.end()));
    EXPECT_TRUE(r.kept.isEmpty());
    for (const char* n : kFolder) {
      // This lookup is case-sensitive, so the expected lists must spell the names exactly as
      // kFolder does.
      const bool gone = c.deleted.contains(n);
      // Together with the next check this puts each file in exactly one place: a deleted one in
      // the backup folder only, any other in the data folder only. For Gsm, two of the eight files
      // move and six stay.
      EXPECT_EQ(QFileInfo::exists(Dat() + n), !gone) << n;
      EXPECT_EQ(QFileInfo::exists(Dat() + "bak_090315142507/" + n), gone) << n;
      if (gone) {
        EXPECT_EQ(ReadBytes(Dat() + "bak_090315142507/" + n), BytesOf(n)) << n;
      }
    }
  }
}

// Unlike the deletion of one missing dataset, a "delete all" without a match still makes its
// folder and leaves it there empty.
TEST_F(DeletionTest, DeleteAllWithNothingMatchingLeavesAnEmptyBackupFolder) {
  Put("SN_12345678_SD200903151408.mdb");
  const DeletionResult r = DeleteAllDatasets(Dat(), DeleteKind::Gsm, kMoment);
  EXPECT_TRUE(r.deleted.isEmpty());
  EXPECT_EQ(Entries(Dat()), (QStringList{"SN_12345678_SD200903151408.mdb", "bak_090315142507"}));
  EXPECT_TRUE(Entries(Dat() + "bak_090315142507").isEmpty());
}

// Deletion must follow the list of files that were copied. Matching the pattern a second time
// would also catch SN_4, which arrived meanwhile and has no backup.
TEST_F(DeletionTest, DeleteAllDeletesExactlyTheFilesItCopied) {
  for (const char* n : {"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb", "SN_3_SD200903151408.mdb"}) Put(n);
  FailingFileOps ops;
  ops.failCopyFrom = {"SN_2_SD200903151408.mdb"};
  // A dataset that arrives while the others are being copied is not deleted either.
  ops.duringCopy = [&](const QString&) {
    // The hook runs inside every copy, so this check lets only the first one create the file.
    if (!QFileInfo::exists(Dat() + "SN_4_SD200903151408.mdb")) Put("SN_4_SD200903151408.mdb");
  };
  const DeletionResult r = DeleteAllDatasets(Dat(), DeleteKind::All, kMoment);
  EXPECT_EQ(r.deleted, (QStringList{"SN_1_SD200903151408.mdb", "SN_3_SD200903151408.mdb"}));
  // SN_4 is in neither list: it was not there when the datasets to delete were collected.
  EXPECT_EQ(r.kept, QStringList{"SN_2_SD200903151408.mdb"});
  EXPECT_EQ(Entries(Dat()), (QStringList{"SN_2_SD200903151408.mdb", "SN_4_SD200903151408.mdb", "bak_090315142507"}));
  EXPECT_EQ(ReadBytes(Dat() + "SN_2_SD200903151408.mdb"), BytesOf("SN_2_SD200903151408.mdb"));
}

// Without a folder to copy into, each matching dataset has to be reported as kept, not only the
// first.
TEST_F(DeletionTest, DeleteAllWithoutABackupFolderDeletesNothing) {
  for (const char* n : {"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}) Put(n);
  FailingFileOps ops;
  ops.failMakeFolder = true;
  const DeletionResult r = DeleteAllDatasets(Dat(), DeleteKind::All, kMoment);
  EXPECT_TRUE(r.deleted.isEmpty());
  EXPECT_EQ(r.backupFolder, "");
  EXPECT_EQ(r.kept, (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}));
  EXPECT_EQ(Entries(Dat()), (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}));
}

TEST_F(DeletionTest, CopyOfADatasetToAChosenFile) {
  Put("SN_1_SD200903151408.mdb");
  EXPECT_TRUE(CopyDataset(Dat() + "SN_1_SD200903151408.mdb", app.Path() + "mine.mdb"));
  EXPECT_EQ(ReadBytes(app.Path() + "mine.mdb"), BytesOf("SN_1_SD200903151408.mdb"));
  // A copy onto itself counts as success and must leave the file whole; opening it for writing
  // first would empty it.
  EXPECT_TRUE(CopyDataset(Dat() + "SN_1_SD200903151408.mdb", Dat() + "SN_1_SD200903151408.mdb"));
  EXPECT_EQ(ReadBytes(Dat() + "SN_1_SD200903151408.mdb"), BytesOf("SN_1_SD200903151408.mdb"));
  EXPECT_FALSE(CopyDataset(Dat() + "SN_1_SD200903151408.mdb", ""));
}

// A copy onto a file the user chose, which exists already, on a disk that refuses it: the disk is
// the cause, and the file keeps its bytes.
TEST_F(DeletionTest, ACopyOntoAnExistingFileOnAFullDiskSaysTheDiskIsFull) {
  const QString target = app.Path() + "mine.mdb";
  // A real database file is needed: it starts with a header of 100 bytes, so its copy cannot fit
  // under the limit of 20 used below.
  PutDatabase(Dat() + "SN_1_SD200903151408.mdb", "the dataset");
  WriteBytes(target, "an older copy");
  const QString told = OnRefusingDisk(20, [&] {
    QString why;
    return CopyDataset(Dat() + "SN_1_SD200903151408.mdb", target, &why) ? QStringLiteral("copied") : why;
  });
  EXPECT_EQ(told, "不能复制数据库文件（磁盘已满）");
  // The old bytes survive only if the target is not emptied before the new copy is complete.
  EXPECT_EQ(ReadBytes(target), "an older copy");
}

// A deletion or a restore whose copies into a backup folder it made all failed leaves no empty
// backup folder to be listed as a backup; a folder that was there before stays.
TEST_F(DeletionTest, AFailedBackupLeavesNoEmptyBackupFolder) {
  const QString name = "SN_1_SD200903151408.mdb";
  // Seven seconds earlier than kMoment and outside the data folder, so the restore source neither
  // shares the name of the new backup folder nor shows up in the entries compared below.
  const QString restoreFrom = app.Path() + "bak_090315142500";
  PutDatabase(restoreFrom + "/" + name, "the deleted dataset");
  // The restore belongs here because it first backs up the dataset it is about to replace, and
  // that copy is the one that fails.
  const struct {
    const char* what;
    bool folderThere;  // the backup folder of kMoment exists already
    std::function<void()> run;
    QStringList entries;  // of the data folder afterwards
  } cases[] = {
      {"delete one", false, [&] { static_cast<void>(DeleteDataset(Dat(), name, kMoment)); }, {name}},
      {"delete all", false, [&] { static_cast<void>(DeleteAllDatasets(Dat(), DeleteKind::All, kMoment)); }, {name}},
      {"delete one into an existing folder",
       true,
       [&] { static_cast<void>(DeleteDataset(Dat(), name, kMoment)); },
       {name, "bak_090315142507"}},
      {"restore over another dataset",
       false,
       [&] { static_cast<void>(RestoreFiles(restoreFrom, {name}, Dat(), kMoment)); },
       {name}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Dat()).removeRecursively();
    PutDatabase(Dat() + name, "the dataset");
    if (c.folderThere) {
      ASSERT_TRUE(QDir().mkpath(Dat() + "bak_090315142507"));
    }
    const QByteArray before = ReadBytes(Dat() + name);
    // A limit of 0 refuses every file that has content, while folders can still be made. The
    // backup folder can thus be created and must be taken away again, unless it was there before.
    EXPECT_EQ(OnRefusingDisk(0,
                             [&] {
                               c.run();
                               return Entries(Dat()).join(u',');
                             }),
              c.entries.join(u','));
    EXPECT_EQ(ReadBytes(Dat() + name), before);
  }
}

}  // namespace
}  // namespace qz::testing
