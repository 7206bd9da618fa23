/*
 * Tests a dataset file from its name to its removal: building and reading back names, copying the
 * template, writing rows in a transaction, and clearing away work files of interrupted writes. The
 * file tests run in a temporary application folder and call EnsureDataFolder before they put
 * anything into the data folder. Rows are read back from the file with DatasetRows, so what is
 * checked is what was really stored, not what the writer reported.
 */
#include "device/DatasetFile.h"

#include "tests/device/DeviceTestSupport.h"
#include "tests/support/DatasetWriters.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::DatasetRows;
using testing::Repeated;
using testing::Texts;

TEST(DatasetName, IsBuiltFromItsPartsAndReadBack) {
  const struct {
    QString name;
    const char* device;
    int channels;
  } cases[] = {
      {SdDatasetName("12345678", "2025013114", 8), "SN_12345678", 8},
      {SdDatasetName("12345678", "2025013114", 10), "SN_12345678", 10},
      {SdDatasetName("12345678", "2025013114", 0), "SN_12345678", 0},
      {SmsDatasetName("87654321"), "SN_87654321", 0},
  };
  // The 30 characters are "SN_", 8 of serial, "_SD", 10 of stamp, 2 digits of channel count and
  // ".mdb". An SMS name has twelve zeros after "_SM", so its channel count reads as 0.
  EXPECT_EQ(cases[0].name, "SN_12345678_SD202501311408.mdb");
  EXPECT_EQ(cases[1].name, "SN_12345678_SD202501311410.mdb");
  EXPECT_EQ(cases[2].name, "SN_12345678_SD202501311400.mdb");
  EXPECT_EQ(cases[3].name, "SN_87654321_SM000000000000.mdb");
  for (const auto& c : cases) {
    EXPECT_EQ(c.name.size(), 30);
    EXPECT_EQ(DeviceNameFromFile(c.name), QString::fromUtf8(c.device));
    EXPECT_EQ(ChannelCountFromFile(c.name), c.channels) << c.name.toStdString();
  }
}

// Empty text passes as both serial and stamp, while a hyphen is accepted in a stamp only.
// Separators, dots, blanks and Chinese characters are refused in both, as these parts go into a
// file name.
TEST(DatasetName, OnlySafePartsAreAccepted) {
  const struct {
    const char* text;
    bool serial;
    bool stamp;
  } cases[] = {
      {"12345678", true, true}, {"QZ12ab78", true, true},   {"", true, true},           {"unknown-1", false, true},
      {"../x", false, false},   {"12/45678", false, false}, {"1234 678", false, false}, {"序列12345", false, false},
      {"a\\b", false, false},   {"x.mdb", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafeSerial(QString::fromUtf8(c.text)), c.serial) << c.text;
    EXPECT_EQ(IsSafeStamp(QString::fromUtf8(c.text)), c.stamp) << c.text;
  }
}

TEST(DatasetFromTemplate, CopiesTheTemplateOnceAndDropsAStaleJournal) {
  testing::TempAppFolder app;
  EnsureDataFolder();
  const QString target = DataFolder() + "SN_12345678_SD202501311408.mdb";
  // A journal is tied to its database by name alone, so one left under this name would be taken
  // for the new dataset's.
  QFile journal(target + "-journal");
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  journal.write("stale");
  journal.close();
  ASSERT_TRUE(CreateDatasetFromTemplate(target));
  EXPECT_FALSE(QFileInfo::exists(target + "-journal"));
  EXPECT_TRUE(DatasetRows(target).empty());

  // With the template gone, success can only mean that the existing file was accepted as it is; a
  // new name has nothing to be copied from and fails.
  QFile::remove(TemplatePath());
  EXPECT_TRUE(CreateDatasetFromTemplate(target));  // exists already
  EXPECT_FALSE(CreateDatasetFromTemplate(DataFolder() + "SN_1_SD00.mdb"));
}

TEST(DatasetWriterTest, WritesAllColumnsInOneTransactionOrNothing) {
  testing::TempAppFolder app;
  EnsureDataFolder();
  const QString path = DataFolder() + "SN_12345678_SM000000000000.mdb";
  ASSERT_TRUE(CreateDatasetFromTemplate(path));
  MeasurementRow row{"20250131140500", "12345678", "2025-01-31", "14:05:00", "12345678", {}};
  for (int i = 0; i < kMaxChannels; ++i) row.t[static_cast<size_t>(i)] = QString::number(i + 1);
  // The quote and the statement after it must be stored as plain text; rows[0] below expects them
  // back unchanged.
  row.t[0] = "x'); delete from [测量数据]; --";

  QString error;
  {
    // The inner block destroys the writer before the file is read. Add has succeeded by then, so
    // only the missing Commit explains the empty table.
    auto w = DatasetWriter::Open(path, false, 16, &error);
    ASSERT_TRUE(w) << error.toStdString();
    ASSERT_TRUE(w->Add(row, &error));
    // Dropped without Commit: nothing stays.
  }
  EXPECT_TRUE(DatasetRows(path).empty());

  auto w = DatasetWriter::Open(path, false, 16, &error);
  ASSERT_TRUE(w->Add(row, &error));
  // The same row again, with the same MyId: both copies are stored, neither replaces the other.
  ASSERT_TRUE(w->Add(row, &error));
  EXPECT_EQ(w->Added(), 2);
  ASSERT_TRUE(w->Commit(&error));
  const auto rows = DatasetRows(path);
  ASSERT_EQ(rows.size(), 2u);
  // Starts at 2 because t1 holds the text set above. The expected row is 6 values, then 15 from
  // here, then 16 empty ones: 37 columns.
  QStringList t;
  for (int i = 2; i <= 16; ++i) t << QString::number(i);
  // An SMS dataset names 16 channel columns; t17 ... t32 stay empty.
  EXPECT_EQ(rows[0], Texts({"20250131140500", "12345678", "2025-01-31", "14:05:00", "12345678",
                            "x'); delete from [测量数据]; --"}) +
                         t + Repeated("", 16));

  // Opened with true, the writer replaces the earlier content: the two committed rows give way to
  // this one. With kMaxChannels instead of 16, the last column t32 is filled as well.
  auto again = DatasetWriter::Open(path, true, kMaxChannels, &error);
  ASSERT_TRUE(again->Add(row, &error));
  ASSERT_TRUE(again->Commit(&error));
  ASSERT_EQ(DatasetRows(path).size(), 1u);
  EXPECT_EQ(DatasetRows(path)[0].last(), "32");
}

// The clean-up after killed writers (at start-up and before each import) removes a dataset's work
// files that nobody holds, with their journals, and nothing else of the data folder.
TEST(WorkFileCleanUp, RemovesOnlyTheProgramsOwnWorkFilesThatNobodyHolds) {
  testing::TempAppFolder app;
  EnsureDataFolder();
  // The name decides, not the content: a real database called ~notes.tmp stays, while plain text
  // under a proper work file name goes. The near misses differ in such things as letter case, an
  // extra ending, a blank in the serial or a missing "~".
  const struct {
    const char* name;
    bool database;  // a copy of the template, else a few bytes of text
    bool removed;
  } files[] = {
      // The user's own files.
      {"~notes.tmp", true, false},
      {"~notes.tmp-journal", false, false},
      {"~报表.tmp", false, false},
      // Names that only look like a work file's.
      {"~sn_11111111_SD202501311402.mdb.tmp", true, false},
      {"~SN_11111111_SD202501311402.MDB.TMP", true, false},
      {"~SN_11111111_SD202501311402.mdb.tmp.bak", true, false},
      {"~SN_11111111_SDnotes.mdb.tmp", true, false},
      {"~SN_1111 1111_SD202501311402.mdb.tmp", true, false},
      {"~SN_11111111_SM000000000001.mdb.tmp", true, false},
      {"~SN_11111111_SD202501311402.mdb", true, false},
      {"SN_11111111_SD202501311402.mdb.tmp", true, false},
      {"~SN_11111111_SD202501311402.mdb.tmp-journal.old", false, false},
      // Work files of killed writes, with and without their journal, also a damaged one.
      {"~SN_22222222_SD202501311402.mdb.tmp", true, true},
      {"~SN_22222222_SD202501311402.mdb.tmp-journal", false, true},
      {"~SN_33333333_SM000000000000.mdb.tmp", false, true},
      {"~SN__SD08.mdb.tmp", true, true},
      {"~SN_44444444_SDunknown-1255.mdb.tmp", true, true},
      // A work file's journal whose work file is gone.
      {"~SN_55555555_SM000000000000.mdb.tmp-journal", false, true},
  };
  const QString data = DataFolder();
  for (const auto& f : files) {
    const QString path = data + QString::fromUtf8(f.name);
    if (f.database) {
      ASSERT_TRUE(QFile::copy(TemplatePath(), path)) << f.name;
    } else {
      QFile text(path);
      ASSERT_TRUE(text.open(QIODevice::WriteOnly)) << f.name;
      text.write("user's text");
    }
  }
  // A user's database whose writer was killed keeps its journal: it is not the program's to play back.
  const QString userDb = data + "notes.db";
  ASSERT_TRUE(QFile::copy(TemplatePath(), userDb));
  // A fatal failure inside the helper would only return from the helper; the macro makes it end
  // this test too.
  ASSERT_NO_FATAL_FAILURE(testing::DieInsideATransaction(userDb));
  // Bytes are compared instead of rows, because opening this database would play its journal back
  // and so change both files.
  const QByteArray userDbBytes = testing::FileBytes(userDb);
  const QByteArray userJournalBytes = testing::FileBytes(userDb + "-journal");
  // Work files that writers hold in the middle of their transaction: one in another program, one
  // on a connection of this one.
  const QString heldElsewhere = data + "~SN_66666666_SD202501311408.mdb.tmp";
  const QString heldHere = data + "~SN_77777777_SM000000000000.mdb.tmp";
  for (const QString& p : {heldElsewhere, heldHere}) ASSERT_TRUE(QFile::copy(TemplatePath(), p));
  testing::WriterInAnotherProcess otherProgram(heldElsewhere, 3);
  // The insert stays uncommitted during the clean-up, so the file is held by an open transaction
  // when it is examined.
  auto here = Database::Open(heldHere, Database::Mode::Shared);
  ASSERT_TRUE(here && here->Begin() &&
              here->Execute("insert into [测量数据] ([MyId],[t1]) values ('20250131140000','1.5')"));

  // The time passed is one second ahead of now, and so later than the making of all the files
  // above.
  RemoveInterruptedWrites(QDateTime::currentDateTimeUtc().addSecs(1));
  for (const auto& f : files) EXPECT_EQ(QFileInfo::exists(data + QString::fromUtf8(f.name)), !f.removed) << f.name;
  EXPECT_EQ(testing::FileBytes(userDb), userDbBytes);
  EXPECT_EQ(testing::FileBytes(userDb + "-journal"), userJournalBytes);
  // Both writers must still be able to commit after the clean-up. The rows counted below, 3 from
  // the other program and 1 from here, show that their work survived.
  EXPECT_TRUE(otherProgram.Commit());
  EXPECT_TRUE(here->Commit());
  // Closes this program's connection; the second clean-up expects that nobody holds the file any
  // more.
  here.reset();
  EXPECT_EQ(testing::DatasetRows(heldElsewhere).size(), 3u);
  EXPECT_EQ(testing::DatasetRows(heldHere).size(), 1u);

  // Once nobody holds them, they go as well.
  RemoveStaleWorkFiles(QDateTime::currentDateTimeUtc().addSecs(1));
  EXPECT_FALSE(QFileInfo::exists(heldElsewhere));
  EXPECT_FALSE(QFileInfo::exists(heldHere));
}

TEST(DatasetColumns, InInsertOrder) {
  const QStringList c = MeasurementColumns();
  // Five fixed columns come before the channels: 5 + 32 = 37 in full, and 5 + 16 = 21 when 16
  // channels are asked for.
  ASSERT_EQ(c.size(), 37);
  EXPECT_EQ(c.mid(0, 6), Texts({"MyId", "站点编号", "接收日期", "接收时间", "主地址", "t1"}));
  EXPECT_EQ(c.last(), "t32");
  EXPECT_EQ(MeasurementColumns(16).size(), 21);
}

}  // namespace
}  // namespace qz
