// The dataset list without widgets: name decoding, order, the filelist table, sorting.
#include "device/DatasetFile.h"
#include "platform/Database.h"
#include "shell/DatasetList.h"
#include "tests/shell/DatasetFiles.h"
#include "tests/shell/Printers.h"
#include "tests/support/AppFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace qz {
namespace {

using testing::TempAppFolder;

// The 41 seconds are there to be dropped: columns showing this time must read 08:30:00.
const QDateTime kModified(QDate(2011, 5, 24), QTime(8, 30, 41));

// The file holds a single byte, so a row can be built only from its name and modification time.
void MakeDataset(const TempAppFolder& app, const QString& name, const QDateTime& modified) {
  testing::MakeDatasetFile(app.DataFolder(), name, modified);
}

QStringList Names(const std::vector<DatasetRow>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.fileName;
  return out;
}

// The digits carry a time and, in the last two places, a channel count. SD201105231016 is hour 10
// with 16 channels and no minutes, while XJ110523101508 has a two-digit year, 10:15 and 8
// channels. Counts 00 and 33 give "-". The first column takes 11 characters of the name, which is
// why SN_1_XJ5.mdb shows as SN_1_XJ5.md.
TEST(DatasetListDecode, EveryNameKindGivesItsColumns) {
  struct Case {
    const char* name;
    ListColumns expected;
  } cases[] = {
      {"SN_12345678_SD201105231016.mdb",
       {"设备SN_12345678", "2011-05-23 10:00:00", "2011-05-24 08:30:00", "QZ-SD", "QZ16,0.1℃"}},
      {"SN_12345678_SM000000000000.mdb", {"设备SN_12345678", "<短信数据>", "-", "GSM短信", "-"}},
      {"SN_12345678_XJ110523101508.mdb",
       {"设备SN_12345678", "<数据转存>", "2011-05-23 10:15:00", "XJ设备", "QZ8,0.1℃"}},
      {"SN_12345678_20110523101532.mdb",
       {"设备SN_12345678", "2011-05-23 10:15:00", "2011-05-24 08:30:00", "QZ设备", "QZ32,0.1℃"}},
      // Letter case does not change the kind.
      {"sn_12345678_sd201105231008.MDB",
       {"设备sn_12345678", "2011-05-23 10:00:00", "2011-05-24 08:30:00", "QZ-SD", "QZ8,0.1℃"}},
      // Channel counts out of range.
      {"SN_12345678_SD201105231033.mdb",
       {"设备SN_12345678", "2011-05-23 10:00:00", "2011-05-24 08:30:00", "QZ-SD", "-"}},
      {"SN_12345678_SD201105231000.mdb",
       {"设备SN_12345678", "2011-05-23 10:00:00", "2011-05-24 08:30:00", "QZ-SD", "-"}},
      // Digits that form no date leave the time empty; the row stays.
      {"SN_12345678_SD201113231016.mdb", {"设备SN_12345678", "", "2011-05-24 08:30:00", "QZ-SD", "QZ16,0.1℃"}},
      {"SN_12345678_SD2011a5231016.mdb", {"设备SN_12345678", "", "2011-05-24 08:30:00", "QZ-SD", "QZ16,0.1℃"}},
      {"SN_12345678_XJ119923101508.mdb", {"设备SN_12345678", "<数据转存>", "", "XJ设备", "QZ8,0.1℃"}},
      // Names shorter than the layout.
      {"Sn_.mdb", {"设备Sn_.mdb", "", "2011-05-24 08:30:00", "QZ设备", "-"}},
      {"SN_1_SD.mdb", {"设备SN_1_SD.mdb", "", "2011-05-24 08:30:00", "QZ-SD", "-"}},
      {"SN_1_XJ5.mdb", {"设备SN_1_XJ5.md", "<数据转存>", "", "XJ设备", "-"}},
      // Rich-text markup is just text.
      {"SN_<b>x</b>_SD201105231016.mdb",
       {"设备SN_<b>x</b>", "2011-05-23 10:00:00", "2011-05-24 08:30:00", "QZ-SD", "QZ16,0.1℃"}},
  };
  for (const auto& c : cases) {
    const ListColumns got = DecodeDatasetName(QString::fromUtf8(c.name), kModified);
    for (int i = 0; i < kListColumns; ++i) EXPECT_EQ(got[i], c.expected[i]) << c.name << " column " << i;
  }
}

// Times are compared by minute: 10:07:50 and 10:07:05 tie at 10:07, so the name decides although
// the first is 45 seconds newer.
TEST(DatasetListCollect, NewestMinuteFirstThenByNameIgnoringCaseOfPattern) {
  TempAppFolder app;
  const QDate day(2011, 5, 23);
  MakeDataset(app, "SN_00000001_SD201105230108.mdb", QDateTime(day, QTime(10, 5, 17)));
  MakeDataset(app, "SN_00000002_SD201105230108.mdb", QDateTime(day, QTime(10, 7, 50)));
  MakeDataset(app, "SN_00000003_SD201105230108.mdb", QDateTime(day, QTime(9, 59, 59)));
  // Same minute as the second: ordered by name.
  MakeDataset(app, "sn_00000000_SD201105230108.MDB", QDateTime(day, QTime(10, 7, 5)));
  // Not datasets.
  MakeDataset(app, "XN_00000004_SD201105230108.mdb", QDateTime(day, QTime(11, 0)));
  // Dated 11:00, later than the real datasets, so a wrongly accepted file would stand at the top
  // of the list.
  MakeDataset(app, "SN_00000005_SD201105230108.mdb.bak", QDateTime(day, QTime(11, 0)));
  // A folder is passed over even when its name fits the pattern.
  QDir().mkpath(app.DataFolder() + "SN_folder.mdb");

  const auto rows = CollectDatasets();
  EXPECT_EQ(Names(rows), (QStringList{"sn_00000000_SD201105230108.MDB", "SN_00000002_SD201105230108.mdb",
                                      "SN_00000001_SD201105230108.mdb", "SN_00000003_SD201105230108.mdb"}));
  // Stops the test before the indexing below could run past a short list.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].columns[2], "2011-05-23 10:07:00");
  EXPECT_EQ(rows[2].columns[2], "2011-05-23 10:05:00");
  EXPECT_EQ(rows[3].columns[2], "2011-05-23 09:59:00");
  EXPECT_TRUE(DataFolderHasDatasets());
}

// With no dataset made, both functions answer with nothing found instead of failing.
TEST(DatasetListCollect, NoDataFolderGivesNoRows) {
  TempAppFolder app;
  EXPECT_TRUE(CollectDatasets().empty());
  EXPECT_FALSE(DataFolderHasDatasets());
}

TEST(DatasetListFileList, RewrittenWithNamesAndMinutesIncludingApostrophes) {
  TempAppFolder app;
  // An apostrophe would end an SQL text literal early if the name were pasted into the statement
  // unescaped.
  MakeDataset(app, "SN_0000'001_SD201105230108.mdb", QDateTime(QDate(2011, 5, 23), QTime(10, 5, 17)));
  MakeDataset(app, "SN_00000002_SM000000000000.mdb", QDateTime(QDate(2011, 5, 23), QTime(10, 7, 50)));
  {
    // This row stands for an earlier listing; its absence from the result below proves that the
    // table is replaced, not added to. The braces close the connection before RewriteFileList
    // writes to the same database.
    auto db = Database::Open(TemplatePath(), Database::Mode::Shared);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Execute("INSERT INTO [filelist] VALUES ('old.mdb', '2000-01-01 00:00')"));
  }
  const auto rows = CollectDatasets();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].fileName, "SN_0000'001_SD201105230108.mdb");
  ASSERT_TRUE(RewriteFileList(rows));

  auto db = Database::Open(TemplatePath(), Database::Mode::ReadOnly);
  // The stored times are text with the year first and fixed widths, so text order is also time
  // order.
  auto rs = db->Query("SELECT [filename], [LmodifyTime] FROM [filelist] ORDER BY [LmodifyTime] DESC");
  QStringList stored;
  ASSERT_TRUE(rs);
  // Expecting End makes sure the rows were read to the last one, so a read that broke off is not
  // taken for the whole table.
  EXPECT_EQ(rs->ForEach([&](const RowSet& r) { stored << r.Text(0) + "|" + r.Text(1); }), RowStep::End);
  EXPECT_EQ(stored, (QStringList{"SN_00000002_SM000000000000.mdb|2011-05-23 10:07",
                                 "SN_0000'001_SD201105230108.mdb|2011-05-23 10:05"}));
}

// The rows come from the folder, so a missing or unreadable template costs only the filelist
// table: collecting still gives the dataset and the rewrite returns false.
TEST(DatasetListFileList, UnusableTemplateStillListsTheDatasets) {
  for (const bool missing : {true, false}) {
    // A new folder on each pass keeps the damage of one pass out of the next.
    TempAppFolder app;
    QFile::remove(TemplatePath());
    if (!missing) {
      // The file object ends with this block, which closes it and puts the text on disk before the
      // template is opened.
      QFile f(TemplatePath());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("not a database at all, just text that fills a page ............");
    }
    MakeDataset(app, "SN_00000001_SD201105230108.mdb", kModified);
    const auto rows = CollectDatasets();
    EXPECT_EQ(rows.size(), 1u) << missing;
    EXPECT_FALSE(RewriteFileList(rows)) << missing;
  }
}

// A tag is "column,direction", with 0 ascending and 1 descending. A click on the current column
// flips the direction, so "3,0" becomes "3,1"; a click on another column starts ascending, so
// "3,1" then 0 gives "0,0". An unreadable tag such as "junk" counts as no key.
TEST(DatasetListSort, HeaderClicksToggleOrMoveTheKey) {
  struct Case {
    const char* tag;
    int column;
    const char* next;
  } cases[] = {
      {"", 3, "3,0"}, {"3,0", 3, "3,1"}, {"3,1", 3, "3,0"}, {"3,1", 0, "0,0"}, {"junk", 1, "1,0"}, {"9,0", 2, "2,0"},
  };
  for (const auto& c : cases) EXPECT_EQ(SortTag(NextSort(c.tag, c.column)), c.next) << c.tag << " then " << c.column;
  // No key survives the round trip as an empty tag instead of turning into column 0.
  EXPECT_EQ(SortTag(ParseSortTag("")), "");
}

// Case is ignored, so "QZ-SD" and "qz-sd" tie and keep their order, 0 before 2, in both
// directions. Descending is therefore not the ascending list reversed, which would give 3, 2, 0,
// 1.
TEST(DatasetListSort, ByColumnTextAscendingAndDescendingKeepingTies) {
  std::vector<DatasetRow> rows(4);
  const char* source[4] = {"QZ-SD", "GSM短信", "qz-sd", "QZ设备"};
  for (int i = 0; i < 4; ++i) {
    // The file name records the starting position, so Names shows where each row moved.
    rows[i].fileName = QString::number(i);
    rows[i].columns[3] = QString::fromUtf8(source[i]);
  }
  SortRows(rows, {3, 0});
  EXPECT_EQ(Names(rows), (QStringList{"1", "0", "2", "3"}));
  SortRows(rows, {3, 1});
  EXPECT_EQ(Names(rows), (QStringList{"3", "0", "2", "1"}));
}

}  // namespace
}  // namespace qz
