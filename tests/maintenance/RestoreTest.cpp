// The restore: backup folders and their captions, the files and their information lines, and the
// restore that keeps a dataset it replaces.
#include "shell/maintenance/DatasetMaintenance.h"
#include "shell/maintenance/DatasetRestore.h"
#include "tests/maintenance/MaintenanceFixture.h"

namespace qz::testing {
namespace {

const QDateTime kMoment(QDate(2010, 4, 1), QTime(8, 30, 0));

using RestoreTest = MaintenanceTest;

TEST_F(RestoreTest, BackupFoldersAreListedByNameWithTheirMoment) {
  QDir().mkpath(Dat() + "bak_090315142507");
  QDir().mkpath(Dat() + "BAK_100101000009");
  QDir().mkpath(Dat() + "other");
  Put("SN_1_SD200903151408.mdb");
  std::vector<BackupEntry> folders = BackupFolders(Dat());
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].name, "bak_090315142507");
  EXPECT_EQ(folders[0].path, Dat() + "bak_090315142507");
  EXPECT_EQ(folders[0].caption, "09年03月15日14时25分07秒");
  EXPECT_EQ(folders[1].name, "BAK_100101000009");
  EXPECT_EQ(folders[1].caption, "10年01月01日00时00分09秒");
  EXPECT_TRUE(BackupFolders(app.Path() + "nothing").empty());
}

TEST_F(RestoreTest, BackupFilesAreTheDatabaseFilesInAnyLetterCase) {
  for (const char* n : {"SN_2_SD200903151408.MDB", "SN_1_SD200903151408.mdb", "notes.txt", "Sn_3.Mdb"})
    WriteBytes(Dat() + "bak_090315142507/" + n, "x");
  EXPECT_EQ(BackupFiles(Dat() + "bak_090315142507"),
            (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.MDB", "Sn_3.Mdb"}));
  EXPECT_TRUE(BackupFiles(Dat() + "bak_missing").isEmpty());
}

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
    QFile f(Dat() + "SN_1_SD200903151408.mdb");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2009, 3, 15), QTime(14, 25, 7)), QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(ModifiedLabel(Dat() + "SN_1_SD200903151408.mdb"), "2009-03-15 14:25:07");
  EXPECT_EQ(ModifiedLabel(Dat() + "SN_9.mdb"), "");
}

TEST_F(RestoreTest, RestoreCopiesBackAndLeavesTheBackupAsItWas) {
  Put("SN_1_SD200903151408.mdb");
  Put("SN_2_SM000000000000.mdb");
  EXPECT_EQ(DeleteAllDatasets(Dat(), DeleteKind::All, QDateTime(QDate(2009, 3, 15), QTime(14, 25, 7))).deleted.size(),
            2);
  ASSERT_EQ(Entries(Dat()), QStringList{"bak_090315142507"});
  const QString bak = Dat() + "bak_090315142507";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const RestoreResult r = RestoreFiles(bak, {"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}, Dat(), kMoment);
    EXPECT_EQ(r.restored, (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}));
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(r.keptFolder, "");  // nothing different was replaced
    EXPECT_EQ(RestoreMessage(r), "“文件恢复”操作完毕！");
    EXPECT_EQ(Entries(Dat()), (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb", "bak_090315142507"}));
    EXPECT_EQ(ReadBytes(Dat() + "SN_1_SD200903151408.mdb"), BytesOf("SN_1_SD200903151408.mdb"));
    EXPECT_EQ(Entries(bak), (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SM000000000000.mdb"}));
  }
}

TEST_F(RestoreTest, ADifferentDatasetIsKeptInANewBackupFolderBeforeItIsReplaced) {
  const QString bak = Dat() + "bak_090315142507";
  WriteBytes(bak + "/SN_1_SD200903151408.mdb", "the deleted dataset");
  WriteBytes(Dat() + "SN_1_SD200903151408.mdb", "a newer dataset of the same name");
  QDir().mkpath(Dat() + "bak_100401083000");  // a deletion in the same second: its name is taken

  const RestoreResult r = RestoreFiles(bak, {"SN_1_SD200903151408.mdb"}, Dat(), kMoment);
  EXPECT_EQ(r.restored, QStringList{"SN_1_SD200903151408.mdb"});
  EXPECT_EQ(r.keptFolder, Dat() + "bak_100401083001");
  EXPECT_EQ(ReadBytes(Dat() + "SN_1_SD200903151408.mdb"), "the deleted dataset");
  EXPECT_EQ(ReadBytes(Dat() + "bak_100401083001/SN_1_SD200903151408.mdb"), "a newer dataset of the same name");
  EXPECT_TRUE(Entries(Dat() + "bak_100401083000").isEmpty());
  EXPECT_EQ(ReadBytes(bak + "/SN_1_SD200903151408.mdb"), "the deleted dataset");
}

TEST_F(RestoreTest, FilesThatCouldNotBeRestoredAreNamed) {
  const QString bak = Dat() + "bak_090315142507";
  for (const char* n : {"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb", "SN_3_SD200903151408.mdb"})
    WriteBytes(bak + "/" + n, BytesOf(n));
  WriteBytes(Dat() + "SN_2_SD200903151408.mdb", "in use, different");
  FailingFileOps ops;
  ops.failCopyFrom = {"SN_1_SD200903151408.mdb"};   // the restore copy
  ops.shortCopyFrom = {"SN_2_SD200903151408.mdb"};  // the keeping copy of the dataset it would replace

  const RestoreResult r =
      RestoreFiles(bak, {"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb", "SN_3_SD200903151408.mdb", "SN_4.mdb"},
                   Dat(), kMoment);
  EXPECT_EQ(r.restored, QStringList{"SN_3_SD200903151408.mdb"});
  EXPECT_EQ(r.failed, (QStringList{"SN_1_SD200903151408.mdb", "SN_2_SD200903151408.mdb", "SN_4.mdb"}));
  EXPECT_EQ(ReadBytes(Dat() + "SN_2_SD200903151408.mdb"), "in use, different");
  EXPECT_FALSE(QFileInfo::exists(Dat() + "SN_1_SD200903151408.mdb"));
  EXPECT_EQ(RestoreMessage(r),
            "“文件恢复”操作完毕，以下文件未能恢复：\r\nSN_1_SD200903151408.mdb\r\nSN_2_SD200903151408.mdb\r\nSN_4.mdb");
}

}  // namespace
}  // namespace qz::testing
