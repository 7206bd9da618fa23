#include "platform/Database.h"
#include "platform/Clock.h"

#include "tests/support/AppFolder.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/DatasetWriters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::AddRows;
using testing::DieInsideATransaction;

qint64 Rows(const QString& path, Database::Mode mode = Database::Mode::Shared) {
  auto db = Database::Open(path, mode);
  EXPECT_TRUE(db) << path.toStdString();
  if (!db) return -1;
  auto rs = db->Query("select count(*) from [测量数据]");
  return rs && rs->LastStep() == RowStep::Row ? rs->Value(0).toLongLong() : -1;
}

class DatabaseTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.filePath("SN_12345678_SD202501311408.mdb");
  void SetUp() override { ASSERT_TRUE(QFile::copy(testing::BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")), path)); }
};

TEST_F(DatabaseTest, OrdersTimeKeysByValueAndComparesDatesAsText) {
  auto db = Database::Open(path, Database::Mode::Shared);
  ASSERT_TRUE(db);
  const char* ids[] = {"20250201000000", "9", "20250131235900", "100"};
  const char* dates[] = {"2025-02-01", "2024-01-01", "2025-01-31", "2023-12-31"};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(db->Execute("insert into [测量数据] ([MyId],[接收日期],[t1]) values (?,?,?)",
                            {QString(ids[i]), QString(dates[i]), QStringLiteral("it's")}));
  auto rs = db->Query("select * from [测量数据] order by val(MyId)");
  ASSERT_TRUE(rs);
  QStringList order;
  EXPECT_EQ(rs->ForEach([&](const RowSet& r) { order << r.Text("myid"); }), RowStep::End);
  EXPECT_EQ(order, QStringList({"9", "100", "20250131235900", "20250201000000"}));
  EXPECT_EQ(rs->Count(), 4);
  EXPECT_EQ(rs->LastStep(), RowStep::End);

  auto later =
      db->Query("select [MyId] from [测量数据] where [接收日期] > ? order by val(MyId)", {QString("2025-01-01")});
  ASSERT_TRUE(later);
  EXPECT_EQ(later->Text(0), "20250131235900");
  EXPECT_EQ(later->MoveTo(1), RowStep::Row);
  EXPECT_EQ(later->Text(0), "20250201000000");
  EXPECT_EQ(later->MoveTo(0), RowStep::Row);
  EXPECT_EQ(later->Text(0), "20250131235900");
  EXPECT_EQ(later->MoveTo(2), RowStep::End);
  EXPECT_EQ(later->Text(0), "");
}

TEST_F(DatabaseTest, EmptyCellReadsAsNullAndQuotesStayInsideValues) {
  auto db = Database::Open(path, Database::Mode::Shared);
  ASSERT_TRUE(db->Execute("insert into [测量数据] ([MyId],[t1],[t2]) values (?,?,?)",
                          {QString("1"), QString("x'); drop table [测量数据]; --"), QString("")}));
  auto rs = db->Query("select * from [测量数据]");
  EXPECT_EQ(rs->Text("t1"), "x'); drop table [测量数据]; --");
  EXPECT_TRUE(rs->Value("t2").isNull());
  EXPECT_TRUE(rs->Value("t3").isNull());
}

TEST_F(DatabaseTest, OpenFailsForMissingAndForeignFilesAndReadOnlyRefusesWrites) {
  QString error;
  EXPECT_FALSE(Database::Open(dir.filePath("none.mdb"), Database::Mode::Shared, &error));
  QFile junk(dir.filePath("junk.mdb"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  EXPECT_FALSE(Database::Open(junk.fileName(), Database::Mode::Shared, &error));
  auto ro = Database::Open(path, Database::Mode::ReadOnly);
  ASSERT_TRUE(ro);
  EXPECT_FALSE(ro->Execute("delete from [测量数据]"));
}

TEST_F(DatabaseTest, CompactWritesACheckedCopyAndRefusesAnExistingTarget) {
  {
    auto db = Database::Open(path, Database::Mode::Shared);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Begin());
    for (int i = 0; i < 50; ++i)
      ASSERT_TRUE(db->Execute("insert into [测量数据] ([MyId]) values (?)", {QString::number(i)}));
    ASSERT_TRUE(db->Commit());
  }
  const QString out = dir.filePath("compact.mdb");
  ASSERT_TRUE(Database::Compact(path, out));
  auto db = Database::Open(out, Database::Mode::ReadOnly);
  EXPECT_EQ(db->Query("select * from [测量数据]")->Count(), 50);
  EXPECT_FALSE(Database::Compact(path, out));
}

TEST_F(DatabaseTest, ExclusiveOpenKeepsOthersOut) {
  // The other open waits for the lock on the program's clock before it gives up.
  ManualClock clock;
  ScopedClock scoped(&clock);
  auto ex = Database::Open(path, Database::Mode::Exclusive);
  ASSERT_TRUE(ex);
  QString error;
  auto other = Database::Open(path, Database::Mode::Shared, &error);
  EXPECT_FALSE(other);
  EXPECT_GE(clock.TotalSleptMs(), 3000);
  EXPECT_EQ(error, QStringLiteral("文件正被其他程序使用")) << error.toStdString();
}

// Opened by its own name or through a symbolic link (the engine keeps the journal beside the file
// the link points to), a file whose writer died is brought back before it is read, and the
// recovery at start-up finds its journal too.
TEST_F(DatabaseTest, AReaderRecoversAFileWhoseWriterDied) {
  QTemporaryDir elsewhere;
  const QString link = elsewhere.filePath("SN_12345678_SD202501311409.mdb");
  ASSERT_TRUE(QFile::link(path, link));
  const struct {
    const char* name;
    QString opened;
    bool (*recover)(const QString& opened);
  } cases[] = {
      {"reader, own name", path, [](const QString& p) { return Rows(p, Database::Mode::ReadOnly) == 3; }},
      {"reader, through a link", link, [](const QString& p) { return Rows(p, Database::Mode::ReadOnly) == 3; }},
      {"recovery, through a link", link, [](const QString& p) { return Database::Recover(p) && Rows(p) == 3; }},
  };
  ASSERT_NO_FATAL_FAILURE(AddRows(path, 3));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(DieInsideATransaction(c.opened));
    ASSERT_TRUE(QFileInfo::exists(path + "-journal"));
    EXPECT_TRUE(c.recover(c.opened));
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    EXPECT_FALSE(QFileInfo::exists(link + "-journal"));
  }
}

TEST_F(DatabaseTest, AFileAndItsJournalAreOneUnit) {
  // Moving a new file over one whose writer died: the journal is the old file's, never the new's.
  ASSERT_NO_FATAL_FAILURE(AddRows(path, 3));
  ASSERT_NO_FATAL_FAILURE(DieInsideATransaction(path));
  const QString fresh = dir.filePath("fresh.mdb");
  ASSERT_TRUE(QFile::copy(testing::BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")), fresh));
  ASSERT_NO_FATAL_FAILURE(AddRows(fresh, 5));
  ASSERT_TRUE(Database::MoveOver(fresh, path));
  EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
  EXPECT_EQ(Rows(path), 5);

  // A copy takes the source as it was last committed.
  ASSERT_NO_FATAL_FAILURE(DieInsideATransaction(path));
  const QString copy = dir.filePath("copy.mdb");
  ASSERT_TRUE(Database::CopyFile(path, copy));
  EXPECT_EQ(Rows(copy), 5);
  EXPECT_EQ(Rows(path), 5);
}

// What a writer leaves when it dies: a journal the engine plays back, one it ignores (its header
// still zeros), one whose file is gone. The recovery brings the file to its last committed state
// and leaves no journal that could stay beside it for good or reach a later file of that name.
TEST_F(DatabaseTest, RecoveryLeavesNoJournalThatNobodyCanPlayBack) {
  const struct {
    const char* name;
    void (*die)(const QString&);
    bool fileGone;
  } cases[] = {
      {"journal played back", testing::DieInsideATransaction, false},
      {"header of zeros", testing::DieBeforeTheJournalHeader, false},
      {"file gone", testing::DieBeforeTheJournalHeader, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(testing::BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")), path));
    ASSERT_NO_FATAL_FAILURE(AddRows(path, 3));
    ASSERT_NO_FATAL_FAILURE(c.die(path));
    if (c.fileGone) QFile::remove(path);
    QString error;
    EXPECT_TRUE(Database::Recover(path, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    if (!c.fileGone) {
      EXPECT_EQ(Rows(path), 3);
    }
  }
}

// A journal of a transaction that another program has open is that program's: nothing removes it,
// and its commit then holds.
TEST_F(DatabaseTest, RecoveryNeverTouchesTheJournalOfAWriterAtWork) {
  ASSERT_NO_FATAL_FAILURE(AddRows(path, 3));
  testing::WriterInAnotherProcess writer(path, 4);
  ASSERT_TRUE(QFileInfo::exists(path + "-journal"));
  QString error;
  EXPECT_FALSE(Database::Recover(path, &error));
  EXPECT_TRUE(QFileInfo::exists(path + "-journal"));
  EXPECT_EQ(Rows(path, Database::Mode::ReadOnly), 3);
  EXPECT_TRUE(QFileInfo::exists(path + "-journal"));
  EXPECT_TRUE(writer.Commit());
  EXPECT_EQ(Rows(path), 7);
}

TEST_F(DatabaseTest, AStepThatFailsPartWayIsAFailureNotTheEnd) {
  ASSERT_NO_FATAL_FAILURE(AddRows(path, 400));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(f.size() - 4096));  // the last page holds rows
  f.write(QByteArray(4096, '\xff'));
  f.close();
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  ASSERT_TRUE(db);
  auto rs = db->Query("select [MyId] from [测量数据]");
  ASSERT_TRUE(rs);
  int read = 0;
  EXPECT_EQ(rs->ForEach([&](const RowSet&) { ++read; }), RowStep::Failed);
  EXPECT_GT(read, 0);
  EXPECT_LT(read, 400);
  EXPECT_EQ(rs->Error(), "文件已损坏");
}

// A table whose pages are damaged while the file's header and schema still read: each select
// gives the rows it could read, then a failure that stays, never the end of the rows.
struct DamagedStepCase {
  const char* name;
  testing::Damage damage;
  QStringList indexed;  // the columns an index is kept on
  const char* sql;
  int rows;  // rows read to the end; 0: part of them; -1: the first step fails, so the query does
  RowStep last;
};

const DamagedStepCase kDamagedSteps[] = {
    {"whole table", testing::Damage::WholeTable, {}, "select [MyId] from [测量数据]", -1, RowStep::Failed},
    {"count through the intact index",
     testing::Damage::TableBehindIndex,
     {"MyId"},
     "select count(*) from [测量数据]",
     1,
     RowStep::End},
    {"rows behind the intact index",
     testing::Damage::TableBehindIndex,
     {"MyId"},
     "select [MyId], [t1] from [测量数据] where [MyId] >= '0'",
     -1,
     RowStep::Failed},
    {"part-way in stored order", testing::Damage::PartWay, {}, "select [MyId] from [测量数据]", 0, RowStep::Failed},
    {"part-way, sorted first",
     testing::Damage::PartWay,
     {},
     "select [MyId] from [测量数据] order by val(MyId)",
     -1,
     RowStep::Failed},
};

TEST_F(DatabaseTest, DamagedTablePagesAreAFailureThatStaysNeverTheEnd) {
  constexpr int kRows = 400;
  for (const DamagedStepCase& c : kDamagedSteps) {
    SCOPED_TRACE(c.name);
    const QString damaged = dir.filePath(QStringLiteral("damaged_%1.mdb").arg(&c - kDamagedSteps));
    ASSERT_TRUE(QFile::copy(path, damaged));
    ASSERT_NO_FATAL_FAILURE(AddRows(damaged, kRows));
    ASSERT_NO_FATAL_FAILURE(testing::DamagePages(damaged, "测量数据", c.damage, c.indexed));
    auto db = Database::Open(damaged, Database::Mode::ReadOnly);
    ASSERT_TRUE(db);
    QString error;
    auto rs = db->Query(c.sql, {}, &error);
    if (c.rows < 0) {
      EXPECT_FALSE(rs);
      EXPECT_EQ(error, "文件已损坏");
      continue;
    }
    ASSERT_TRUE(rs) << error.toStdString();
    int read = 0;
    EXPECT_EQ(rs->ForEach([&](const RowSet&) { ++read; }), c.last);
    if (c.last == RowStep::End) {
      EXPECT_EQ(read, c.rows);
      continue;
    }
    // Part of the rows, never all of them; the cursor stays failed whatever is asked of it.
    EXPECT_GT(read, 0);
    EXPECT_LT(read, kRows);
    EXPECT_EQ(rs->Error(), "文件已损坏");
    EXPECT_EQ(rs->LastStep(), RowStep::Failed);
    EXPECT_EQ(rs->Next(), RowStep::Failed);
    EXPECT_EQ(rs->MoveTo(0), RowStep::Failed);
    EXPECT_EQ(rs->Count(), std::nullopt);
    EXPECT_EQ(rs->Text(0), "");
    // Counted first, the rows cannot all be read: no count, and the cursor is failed from then on.
    auto counted = db->Query(c.sql);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->Count(), std::nullopt);
    EXPECT_EQ(counted->LastStep(), RowStep::Failed);
    EXPECT_EQ(counted->ForEach([](const RowSet&) {}), RowStep::Failed);
  }
}

TEST_F(DatabaseTest, ForEachStopsOnTheRowItsCallerStopsAt) {
  ASSERT_NO_FATAL_FAILURE(AddRows(path, 5));
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  auto rs = db->Query("select [MyId] from [测量数据] order by val(MyId)");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->ForEach([](const RowSet& r) { return r.Text(0) != "2"; }), RowStep::Row);
  EXPECT_EQ(rs->Text(0), "2");
  EXPECT_EQ(rs->Position(), 2);
  EXPECT_EQ(rs->Count(), 5);
  EXPECT_EQ(rs->Text(0), "2");
  EXPECT_EQ(rs->Next(), RowStep::Row);
  EXPECT_EQ(rs->Text(0), "3");
}

}  // namespace
}  // namespace qz
