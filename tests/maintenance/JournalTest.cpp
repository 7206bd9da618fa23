// A dataset whose writer died leaves its journal beside it. Backups, restores and compaction take
// the dataset as it was before that writer began, and never let the journal reach another file.
#include "platform/Database.h"
#include "maintenance/DatasetMaintenance.h"
#include "maintenance/DatasetRestore.h"
#include "platform/Clock.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/maintenance/OpenTransaction.h"
#include "tests/support/DatasetWriters.h"

namespace qz::testing {
namespace {

const QString kName = QStringLiteral("SN_12345678_SD200903151408.mdb");
const QDateTime kMoment(QDate(2009, 3, 15), QTime(14, 25, 7));

void MakeDatasetWithRows(const QString& path, int rows) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(QFile::copy(BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  ASSERT_NO_FATAL_FAILURE(AddRows(path, rows));
}

int Rows(const QString& path) {
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  if (!db) return -1;
  auto rs = db->Query("select count(*) from [测量数据]");
  return rs && rs->LastStep() == RowStep::Row ? rs->Value(0).toInt() : -1;
}

using JournalTest = MaintenanceTest;

TEST_F(JournalTest, TheBackupOfADeletedDatasetIsItsStateBeforeTheDeadWriter) {
  ASSERT_NO_FATAL_FAILURE(MakeDatasetWithRows(Dat() + kName, 50));
  ASSERT_NO_FATAL_FAILURE(DieInsideATransaction(Dat() + kName));
  const DeletionResult r = DeleteDataset(Dat(), kName, kMoment);
  EXPECT_EQ(r.deleted, QStringList{kName});
  EXPECT_EQ(Entries(Dat()), QStringList{"bak_090315142507"});  // no journal left behind
  EXPECT_EQ(Entries(Dat() + "bak_090315142507"), QStringList{kName});
  EXPECT_EQ(Rows(Dat() + "bak_090315142507/" + kName), 50);
}

TEST_F(JournalTest, ARestoredDatasetNeverTakesTheJournalOfTheOneItReplaces) {
  ASSERT_NO_FATAL_FAILURE(MakeDatasetWithRows(Dat() + "bak_090315142507/" + kName, 20));
  ASSERT_NO_FATAL_FAILURE(MakeDatasetWithRows(Dat() + kName, 50));
  ASSERT_NO_FATAL_FAILURE(DieInsideATransaction(Dat() + kName));
  const RestoreResult r = RestoreFiles(Dat() + "bak_090315142507", {kName}, Dat(), kMoment);
  EXPECT_EQ(r.restored, QStringList{kName});
  EXPECT_FALSE(QFileInfo::exists(Dat() + kName + "-journal"));
  EXPECT_EQ(Rows(Dat() + kName), 20);
  EXPECT_EQ(Rows(r.keptFolder + "/" + kName), 50);  // the replaced dataset, as it was before the writer
}

// A restore over a dataset that another connection is writing replaces nothing: the writer keeps
// its journal, its commit reaches the dataset, and the closing message says why.
TEST_F(JournalTest, ARestoreLeavesADatasetThatIsBeingWrittenAlone) {
  ManualClock clock;  // the wait for the writer's lock costs no real time
  ScopedClock scoped(&clock);
  for (const bool otherProgram : {false, true}) {
    SCOPED_TRACE(otherProgram ? "another program" : "a second connection");
    QDir(Dat()).removeRecursively();
    ASSERT_NO_FATAL_FAILURE(MakeDatasetWithRows(Dat() + "bak_090315142507/" + kName, 20));
    ASSERT_NO_FATAL_FAILURE(MakeDatasetWithRows(Dat() + kName, 50));
    const std::unique_ptr<OpenTransaction> writer = BeginWriting(otherProgram, Dat() + kName);
    ASSERT_GT(QFileInfo(Dat() + kName + "-journal").size(), 0);

    const RestoreResult r = RestoreFiles(Dat() + "bak_090315142507", {kName}, Dat(), kMoment);
    EXPECT_TRUE(r.restored.isEmpty());
    EXPECT_EQ(RestoreMessage(r), "“文件恢复”操作完毕，以下文件未能恢复：\r\n" + kName + "：文件正被其他程序使用");
    EXPECT_EQ(r.keptFolder, "");
    EXPECT_GT(QFileInfo(Dat() + kName + "-journal").size(), 0);

    EXPECT_TRUE(writer->Commit());
    EXPECT_EQ(Rows(Dat() + kName), 51);
  }
}

// A dataset that another program or connection is writing, also one that keeps every reader out
// (BEGIN EXCLUSIVE), is in use: a copy and a deletion say so and leave it, with the writer's
// journal, as it is; the deletion leaves no backup folder behind.
TEST_F(JournalTest, ADatasetBeingWrittenIsToldAsInUse) {
  ManualClock clock;  // the waits for the writer's lock cost no real time
  ScopedClock scoped(&clock);
  for (const bool otherProgram : {false, true}) {
    for (const bool exclusive : {false, true}) {
      SCOPED_TRACE(std::string(otherProgram ? "another program" : "a second connection") +
                   (exclusive ? ", exclusive" : ""));
      QDir(Dat()).removeRecursively();
      ASSERT_NO_FATAL_FAILURE(MakeDatasetWithRows(Dat() + kName, 50));
      const std::unique_ptr<OpenTransaction> writer = BeginWriting(otherProgram, Dat() + kName, exclusive);
      ASSERT_GT(QFileInfo(Dat() + kName + "-journal").size(), 0);

      QString why;
      EXPECT_FALSE(CopyDataset(Dat() + kName, app.Path() + "mine.mdb", &why));
      EXPECT_EQ(why, "不能复制数据库文件（文件正被其他程序使用）");
      const DeletionResult r = DeleteDataset(Dat(), kName, kMoment);
      EXPECT_EQ(KeptDatasetsText(r), "以下数据未能备份或删除，仍保留在数据目录中：\r\n" + kName +
                                         "：不能复制到备份文件夹（文件正被其他程序使用）");
      EXPECT_EQ(Entries(Dat()), (QStringList{kName, kName + "-journal"}));
      EXPECT_FALSE(QFileInfo::exists(app.Path() + "mine.mdb"));

      EXPECT_TRUE(writer->Commit());
      EXPECT_EQ(Rows(Dat() + kName), 51);
    }
  }
}

TEST_F(JournalTest, CompactionWorksOnTheStateBeforeTheDeadWriter) {
  ASSERT_NO_FATAL_FAILURE(MakeDatasetWithRows(Dat() + kName, 50));
  ASSERT_NO_FATAL_FAILURE(DieInsideATransaction(Dat() + kName));
  const CompactionResult r = CompactDatasets(Dat());
  EXPECT_EQ(r.compacted, QStringList{kName});
  EXPECT_EQ(Entries(Dat()), QStringList{kName});
  EXPECT_EQ(Rows(Dat() + kName), 50);
}

}  // namespace
}  // namespace qz::testing
