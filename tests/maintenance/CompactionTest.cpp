// Compaction: fresh work file, integrity check, replacement only then; totals and closing text.
#include "platform/Database.h"
#include "maintenance/DatasetMaintenance.h"
#include "platform/Clock.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/maintenance/OpenTransaction.h"

#include <memory>

namespace qz::testing {
namespace {

using CompactionTest = MaintenanceTest;

// A dataset from the built template holding `rows` records, after `dropped` more were deleted
// again (which leaves free pages for a compaction to return).
void MakeDatabase(const QString& path, int rows, int dropped) {
  // QFile::copy makes no folders and refuses an existing target, so the folder is made first and a
  // caller that reuses a path must delete the old file.
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(QFile::copy(BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")), path));
  // QFile::copy carries the permissions over, so a copy of a read-only template could not be
  // written without this.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  auto db = Database::Open(path, Database::Mode::Exclusive);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->Begin());
  for (int i = 0; i < rows + dropped; ++i) {
    // The counter is padded to four digits so that all ids have the same length: i = 7 gives
    // 20090315140007. This holds as long as rows + dropped stays at or below 10000.
    QVariantList v{QStringLiteral("2009031514%1").arg(i, 4, 10, QChar('0')), QStringLiteral("1"),
                   QStringLiteral("2009-03-15"), QStringLiteral("14:25:07"), QStringLiteral("12345678")};
    // Five leading values and 32 readings make 37, one for each placeholder. For i = 3 the
    // readings run from "10.3" to "41.3".
    for (int k = 0; k < 32; ++k) v << QStringLiteral("%1.%2").arg(10 + k).arg(i % 10);
    ASSERT_TRUE(
        db->Execute(QStringLiteral("INSERT INTO [测量数据] VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                   "?,?,?,?,?,?,?,?,?,?,?,?)"),
                    v));
  }
  // The ids are compared as numbers, and 14 digits need 64 bits, hence toLongLong. With rows = 300
  // and dropped = 3000 the bound is 20090315140300, so counters 300 to 3299 go and 300 records
  // stay. With dropped = 0 nothing matches.
  ASSERT_TRUE(db->Execute(QStringLiteral("DELETE FROM [测量数据] WHERE val(MyId) >= ?"),
                          {QStringLiteral("2009031514%1").arg(rows, 4, 10, QChar('0')).toLongLong()}));
  ASSERT_TRUE(db->Commit());
}

// Returns -1 when the file cannot be opened or queried, so a broken dataset is not mistaken for an
// empty one with 0 rows.
int RowCount(const QString& path) {
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  if (!db) return -1;
  auto rs = db->Query(QStringLiteral("SELECT count(*) FROM [测量数据]"));
  return rs && rs->LastStep() == RowStep::Row ? rs->Value(0).toInt() : -1;
}

TEST_F(CompactionTest, ClosingTextOfAnEmptyDataFolder) {
  QDir().mkpath(Dat());
  const CompactionResult r = CompactDatasets(Dat());
  EXPECT_EQ(CompactionReport(r), "数据库压缩前共 0 KB，\r\n      压缩后共 0 KB。\r\n            任务完成！");
}

TEST_F(CompactionTest, FilesThatAreNoDatabasesStayAsTheyWereAndCountWholeThousands) {
  // Each size is cut to whole KB before it is added: 1999 bytes count 1 and 999 bytes count 0, so
  // the four files give 1 + 0 + 0 + 0 = 1. Adding the 4996 bytes first would give 4.
  WriteBytes(Dat() + "SN_1_SD200903151408.mdb", QByteArray(1999, 'a'));
  for (const char* n : {"sn_2_SD200903151408.mdb", "SN_3_SD200903151408.MDB", "SN_4_SM000000000000.mdb"})
    WriteBytes(Dat() + n, QByteArray(999, 'b'));
  WriteBytes(Dat() + "other.mdb", QByteArray(5000, 'c'));  // not a dataset: not counted
  const CompactionResult r = CompactDatasets(Dat());
  // Files that fail still count in both totals, with the same size before and after.
  EXPECT_EQ(CompactionReport(r),
            "数据库压缩前共 1 KB，\r\n      压缩后共 1 KB。\r\n            任务完成！\r\n"
            "其中4个数据文件未能压缩，保持原样：\r\n"
            "SN_1_SD200903151408.mdb：不是数据库文件\r\n"
            "sn_2_SD200903151408.mdb：不是数据库文件\r\n"
            "SN_3_SD200903151408.MDB：不是数据库文件\r\n"
            "SN_4_SM000000000000.mdb：不是数据库文件");
  EXPECT_EQ(r.failed.size(), 4);
  EXPECT_EQ(ReadBytes(Dat() + "SN_1_SD200903151408.mdb"), QByteArray(1999, 'a'));
  EXPECT_EQ(ReadBytes(Dat() + "SN_3_SD200903151408.MDB"), QByteArray(999, 'b'));
  EXPECT_FALSE(QFileInfo::exists(Dat() + "xx.tmp"));
}

TEST_F(CompactionTest, RealDatasetsShrinkAndKeepTheirRecords) {
  // An ASSERT inside MakeDatabase only returns from that helper; this wrapper makes the test stop
  // as well.
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(Dat() + "SN_12345678_SD200903151408.mdb", 300, 3000));
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(Dat() + "SN_87654321_SM000000000000.mdb", 20, 0));
  WriteBytes(Dat() + "SN_99999999_SD200903151408.mdb", QByteArray(4321, 'z'));
  const qint64 big = QFileInfo(Dat() + "SN_12345678_SD200903151408.mdb").size();
  // Guards the setup: if the deleted records had left no free pages, the shrink check below would
  // prove nothing.
  ASSERT_GT(big, 500000);  // the dropped records' pages are still in the file

  const CompactionResult r = CompactDatasets(Dat());
  EXPECT_EQ(r.compacted, (QStringList{"SN_12345678_SD200903151408.mdb", "SN_87654321_SM000000000000.mdb"}));
  EXPECT_EQ(r.failed, QStringList{"SN_99999999_SD200903151408.mdb"});
  const qint64 small = QFileInfo(Dat() + "SN_12345678_SD200903151408.mdb").size();
  // 300 of 3300 records remain, about one in eleven, so a fifth of the old size leaves room for
  // the fixed parts of the file.
  EXPECT_LT(small, big / 5);
  EXPECT_EQ(RowCount(Dat() + "SN_12345678_SD200903151408.mdb"), 300);
  EXPECT_EQ(RowCount(Dat() + "SN_87654321_SM000000000000.mdb"), 20);
  EXPECT_EQ(ReadBytes(Dat() + "SN_99999999_SD200903151408.mdb"), QByteArray(4321, 'z'));
  EXPECT_LT(r.afterKb, r.beforeKb);
  // The exact listing also shows that no work file or journal is left in the folder.
  EXPECT_EQ(Entries(Dat()), (QStringList{"SN_12345678_SD200903151408.mdb", "SN_87654321_SM000000000000.mdb",
                                         "SN_99999999_SD200903151408.mdb"}));
}

TEST_F(CompactionTest, AStaleWorkFileIsRemovedFirst) {
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(Dat() + "SN_12345678_SD200903151408.mdb", 50, 500));
  // The leftover is not a database, so a run that tried to continue with it instead of deleting it
  // would fail.
  WriteBytes(Dat() + "xx.tmp", "left behind by a run that was cut off");
  const CompactionResult r = CompactDatasets(Dat());
  EXPECT_EQ(r.compacted, QStringList{"SN_12345678_SD200903151408.mdb"});
  EXPECT_EQ(RowCount(Dat() + "SN_12345678_SD200903151408.mdb"), 50);
  EXPECT_FALSE(QFileInfo::exists(Dat() + "xx.tmp"));
}

TEST_F(CompactionTest, ADatasetStaysWhenItsReplacementFails) {
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(Dat() + "SN_12345678_SD200903151408.mdb", 50, 500));
  // The whole content is kept for comparison, because a row count would miss a file that was
  // rewritten with the same records.
  const QByteArray before = ReadBytes(Dat() + "SN_12345678_SD200903151408.mdb");
  const struct {
    const char* what;
    std::function<void(FailingFileOps&)> fail;
    const char* why;
  } cases[] = {
      {"rename fails", [](FailingFileOps& o) { o.failRename = {"SN_12345678_SD200903151408.mdb"}; },
       "不能替换原有的数据库文件"},
      {"stale work file cannot be removed",
       [&](FailingFileOps& o) {
         // Written when the case runs, not when the table is built, so the rename case before it
         // starts without a stale work file.
         WriteBytes(Dat() + "xx.tmp", "stale");
         o.failRemove = {"xx.tmp"};
       },
       "不能删除上次留下的工作文件xx.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // ops is not passed to CompactDatasets; it takes effect by existing, so it must live through
    // the call. A new one for each case keeps the rename failure out of the next.
    FailingFileOps ops;
    c.fail(ops);
    const CompactionResult r = CompactDatasets(Dat());
    EXPECT_EQ(r.failed, QStringList{"SN_12345678_SD200903151408.mdb"});
    EXPECT_EQ(r.why.value("SN_12345678_SD200903151408.mdb"), QString::fromUtf8(c.why));
    EXPECT_EQ(ReadBytes(Dat() + "SN_12345678_SD200903151408.mdb"), before);
    // A dataset that stays as it was adds the same amount to both totals.
    EXPECT_EQ(r.beforeKb, r.afterKb);
  }
}

// A compacted dataset keeps the time of its read-out: the list orders by it and shows it.
TEST_F(CompactionTest, ACompactedDatasetKeepsItsModificationTime) {
  const QDateTime readOut(QDate(2011, 5, 23), QTime(10, 16, 42));
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(Dat() + "SN_12345678_SD201105231016.mdb", 50, 500));
  // Set after MakeDatabase, whose writing would otherwise move the time to now.
  SetModified(Dat() + "SN_12345678_SD201105231016.mdb", readOut);
  const qint64 before = QFileInfo(Dat() + "SN_12345678_SD201105231016.mdb").size();
  const CompactionResult r = CompactDatasets(Dat());
  ASSERT_EQ(r.compacted, QStringList{"SN_12345678_SD201105231016.mdb"});
  // Shows that the file really was replaced; an untouched file would keep its time without any
  // effort by the compaction.
  EXPECT_LT(QFileInfo(Dat() + "SN_12345678_SD201105231016.mdb").size(), before);
  EXPECT_EQ(Modified(Dat() + "SN_12345678_SD201105231016.mdb"), readOut);
}

// A dataset that another connection is writing is left alone: its journal stays, its writer's
// commit goes through into the dataset, and the closing message names it. The other datasets are
// compacted all the same.
TEST_F(CompactionTest, ADatasetAnotherConnectionIsWritingIsSkipped) {
  ManualClock clock;  // the wait for the other writer's lock costs no real time
  ScopedClock scoped(&clock);
  const QString busy = Dat() + "SN_12345678_SD200903151408.mdb";
  const QString free = Dat() + "SN_87654321_SD200903151408.mdb";
  for (const bool otherProgram : {false, true}) {
    SCOPED_TRACE(otherProgram ? "another program" : "a second connection");
    // The second round uses the same names, and MakeDatabase cannot copy onto a file that exists.
    QFile::remove(busy);
    QFile::remove(free);
    ASSERT_NO_FATAL_FAILURE(MakeDatabase(busy, 50, 500));
    ASSERT_NO_FATAL_FAILURE(MakeDatabase(free, 50, 500));
    // Begun after both datasets are finished and held open through the compaction; the variable
    // keeps the transaction alive until the commit below.
    const std::unique_ptr<OpenTransaction> writer = BeginWriting(otherProgram, busy);
    // A journal with content proves that the writer has an open change on disk, so the dataset is
    // truly busy when the compaction starts.
    ASSERT_GT(QFileInfo(busy + "-journal").size(), 0);

    const CompactionResult r = CompactDatasets(Dat());
    // The busy file comes first in name order, so this also shows that a skipped dataset does not
    // end the run.
    EXPECT_EQ(r.compacted, QStringList{"SN_87654321_SD200903151408.mdb"});
    EXPECT_EQ(r.failed, QStringList{"SN_12345678_SD200903151408.mdb"});
    EXPECT_TRUE(
        CompactionReport(r).endsWith("            任务完成！\r\n其中1个数据文件未能压缩，保持原样：\r\n"
                                     "SN_12345678_SD200903151408.mdb：文件正被其他程序使用"));
    EXPECT_GT(QFileInfo(busy + "-journal").size(), 0);  // the writer's journal untouched
    EXPECT_FALSE(QFileInfo::exists(Dat() + "xx.tmp"));

    EXPECT_TRUE(writer->Commit());
    EXPECT_FALSE(QFileInfo::exists(busy + "-journal"));
    // The 50 records made above and the one the writer added. A compaction that had replaced the
    // file would have lost that row.
    EXPECT_EQ(RowCount(busy), 51);
    EXPECT_EQ(RowCount(free), 50);
  }
}

// A dataset that is a symbolic link stays one: the file it points to is compacted in its own
// folder (rows and time kept, nothing left beside it), so later rows still go where the link leads.
TEST_F(CompactionTest, ALinkedDatasetStaysALinkAndTheFileItPointsToIsCompacted) {
  const QDateTime readOut(QDate(2011, 5, 23), QTime(10, 16, 42));
  const QString link = Dat() + "SN_12345678_SD201105231016.mdb";
  const struct {
    const char* where;
    QString target;  // the file the link points to
  } cases[] = {
      {"another folder", app.Path() + "elsewhere/pour 3.db"},
      {"the data folder", Dat() + "pour 3.db"},
  };
  QDir().mkpath(Dat());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_NO_FATAL_FAILURE(MakeDatabase(c.target, 50, 500));
    SetModified(c.target, readOut);
    // The link is made anew in each round under the same dataset name; only the place of its
    // target changes.
    ASSERT_TRUE(QFile::link(c.target, link));
    const QString folder = QFileInfo(c.target).path();
    // Taken after the link is made, so in the second case, where link and target share the folder,
    // the listing holds both.
    const QStringList entries = Entries(folder);
    const qint64 before = QFileInfo(c.target).size();

    const CompactionResult r = CompactDatasets(Dat());
    // The target's name does not have the form of a dataset name, so even inside the data folder
    // it is handled once, through the link, and reported under the link's name.
    EXPECT_EQ(r.compacted, QStringList{"SN_12345678_SD201105231016.mdb"});
    // symLinkTarget() is empty for a regular file, so this fails if the compacted copy was renamed
    // over the link instead of over its target.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), c.target);
    EXPECT_LT(QFileInfo(c.target).size(), before);
    EXPECT_EQ(RowCount(c.target), 50);
    EXPECT_EQ(Modified(c.target), readOut);
    EXPECT_EQ(Entries(folder), entries);
    EXPECT_FALSE(QFileInfo::exists(Dat() + "xx.tmp"));
    // Removing the link leaves its target in place, so both are deleted. QFile::link does not
    // overwrite, and the next round needs the link's name free.
    QFile::remove(link);
    QFile::remove(c.target);
  }
}

}  // namespace
}  // namespace qz::testing
