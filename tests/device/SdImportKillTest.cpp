// An import killed half-way (power cut, crash) must leave an overwritten dataset exactly as it was
// and no new dataset without its rows.
#include "device/SdImport.h"

#include "device/DatasetFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/support/DatasetWriters.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>

namespace qz {
namespace {

using testing::DatasetRows;
using testing::FileBytes;
using testing::WriteCardFile;

// Every reading of the time is a time slice later, so the import reports every line.
class RacingClock : public SystemClock {
 public:
  qint64 ElapsedMs() const override { return now_ += 1000; }

 private:
  mutable qint64 now_ = 0;
};

// Kills the process when the import reaches a line.
struct KillAtLine : SdImportView {
  QString at;
  void ShowProgress(const QString& text) override {
    if (text == at) std::raise(SIGKILL);
  }
  void HideProgress() override {}
};

QStringList CardFile(int records) {
  QStringList lines = {"☆〖AD通道数〗：4", "☆〖序列编号〗：12345678", "☆〖转存开始〗：2025-01-31 14:05:00",
                       "☆〖格式解析〗：x"};
  for (int i = 0; i < records; ++i)
    lines << QStringLiteral("#%1#[2025-02-%2,%3:%4]%5.5|E1|-3.25|0.0|")
                 .arg(i)
                 .arg(1 + i / 1440 % 28, 2, 10, QChar('0'))
                 .arg(i / 60 % 24, 2, 10, QChar('0'))
                 .arg(i % 60, 2, 10, QChar('0'))
                 .arg(i % 40);
  return lines;
}

void ImportAndDieAtLine(const QString& path, int line) {
  RacingClock clock;
  ScopedClock scoped(&clock);
  KillAtLine view;
  view.at = QStringLiteral("正在处理%1条").arg(line);
  static_cast<void>(处理(path, &view));  // the process dies inside
}

class SdImportKillTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
  testing::TempAppFolder app;
  testing::ScriptedUi ui;
};

TEST_F(SdImportKillTest, KilledOverwriteLeavesTheOldDatasetIntact) {
  const QString small = WriteCardFile(app.File("small.txt"), CardFile(3));
  const QString path = 处理(small).datasetPath;
  ASSERT_EQ(DatasetRows(path).size(), 3u);
  const QByteArray before = FileBytes(path);

  const QString big = WriteCardFile(app.File("big.txt"), CardFile(2000));
  EXPECT_EXIT(ImportAndDieAtLine(big, 1500), ::testing::KilledBySignal(SIGKILL), "");
  // The rows went into a work file beside the datasets, which the kill left behind.
  EXPECT_TRUE(QFileInfo::exists(app.DataFolder() + "~" + QFileInfo(path).fileName() + ".tmp"));
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(DatasetRows(path).size(), 3u);

  // A later import replaces the dataset and clears what the killed one left.
  ui.calls.clear();
  EXPECT_EQ(处理(big).outcome, SdImportResult::Outcome::Completed);
  EXPECT_EQ(DatasetRows(path).size(), 2000u);
  EXPECT_EQ(QDir(app.DataFolder()).entryList(QDir::Files), QStringList({QFileInfo(path).fileName()}));
}

// The first save of a new dataset killed part-way: the dataset never stands in the list without its
// rows, whether the killed writer's journal got its header or not, and the next start clears what
// the kill left.
TEST_F(SdImportKillTest, KilledNewImportLeavesNoDatasetAndTheStartClearsItsWorkFile) {
  const struct {
    const char* name;
    int records;
    int killAt;
    bool journalHeaderWritten;  // pages of the transaction had reached the work file
  } cases[] = {
      {"killed before any page reached the file", 2000, 1500, false},
      {"killed after pages reached the file", 20000, 15000, true},
  };
  const QString name = "SN_12345678_SD202501311404.mdb";
  const QString work = DataFolder() + "~" + name + ".tmp";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(app.DataFolder()).removeRecursively();
    const QString card = WriteCardFile(app.File("card.txt"), CardFile(c.records));
    EXPECT_EXIT(ImportAndDieAtLine(card, c.killAt), ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(ListFiles(DataFolder(), "Sn_*.mdb").isEmpty());  // what the dataset list lists
    EXPECT_TRUE(QFileInfo::exists(work));
    EXPECT_EQ(FileBytes(work + "-journal").left(8) != QByteArray(8, '\0'), c.journalHeaderWritten);

    // The next start.
    RemoveInterruptedWrites(QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_TRUE(QDir(app.DataFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The same read-out saved again is a new dataset, not an overwrite.
    ui.calls.clear();
    EXPECT_EQ(处理(card).outcome, SdImportResult::Outcome::Completed);
    EXPECT_EQ(ui.Messages(), QStringList({QStringLiteral("共复制处理了%1条有效记录。").arg(c.records)}));
    EXPECT_EQ(DatasetRows(DataFolder() + name).size(), static_cast<size_t>(c.records));
    EXPECT_EQ(QDir(app.DataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
  }
}

// What a writer killed in an earlier run left beside the datasets goes at the next start without
// losing a committed row: a killed overwrite's work file, a journal the engine plays back, one it
// ignores, one whose dataset is gone.
TEST_F(SdImportKillTest, TheStartClearsWhatKilledWritersLeftAndKeepsEveryCommittedRow) {
  const QString small = WriteCardFile(app.File("small.txt"), CardFile(3));
  const QString kept = 处理(small).datasetPath;
  ASSERT_EQ(DatasetRows(kept).size(), 3u);
  const QByteArray before = FileBytes(kept);
  EXPECT_EXIT(ImportAndDieAtLine(WriteCardFile(app.File("big.txt"), CardFile(2000)), 1500),
              ::testing::KilledBySignal(SIGKILL), "");

  const QString played = DataFolder() + "SN_22222222_SD202501311404.mdb";
  const QString ignored = DataFolder() + "SN_33333333_SD202501311404.mdb";
  const QString gone = DataFolder() + "SN_44444444_SD202501311404.mdb";
  for (const QString& p : {played, ignored, gone}) {
    ASSERT_TRUE(QFile::copy(kept, p));
    ASSERT_NO_FATAL_FAILURE(testing::AddRows(p, 2));
  }
  ASSERT_NO_FATAL_FAILURE(testing::DieInsideATransaction(played));
  ASSERT_NO_FATAL_FAILURE(testing::DieBeforeTheJournalHeader(ignored));
  ASSERT_NO_FATAL_FAILURE(testing::DieBeforeTheJournalHeader(gone));
  QFile::remove(gone);
  ASSERT_NO_FATAL_FAILURE(testing::DieBeforeTheJournalHeader(TemplatePath()));  // a database of the program folder
  // A dataset kept in another folder and linked into the data folder: its journal lies beside the
  // file the link points to.
  QTemporaryDir elsewhere;
  const QString linkedFile = elsewhere.filePath("SN_55555555_SD202501311404.mdb");
  const QString linked = DataFolder() + "SN_55555555_SD202501311404.mdb";
  ASSERT_TRUE(QFile::copy(kept, linkedFile));
  ASSERT_NO_FATAL_FAILURE(testing::AddRows(linkedFile, 2));
  ASSERT_TRUE(QFile::link(linkedFile, linked));
  ASSERT_NO_FATAL_FAILURE(testing::DieInsideATransaction(linked));

  RemoveInterruptedWrites(QDateTime::currentDateTimeUtc().addSecs(1));
  EXPECT_EQ(QDir(app.DataFolder()).entryList(QDir::Files | QDir::Hidden),
            QStringList({QFileInfo(kept).fileName(), QFileInfo(played).fileName(), QFileInfo(ignored).fileName(),
                         QFileInfo(linked).fileName()}));
  EXPECT_EQ(FileBytes(kept), before);
  EXPECT_EQ(DatasetRows(played).size(), 5u);
  EXPECT_EQ(DatasetRows(ignored).size(), 5u);
  EXPECT_FALSE(QFileInfo::exists(linkedFile + "-journal"));
  EXPECT_EQ(DatasetRows(linked).size(), 5u);
  EXPECT_FALSE(QFileInfo::exists(TemplatePath() + "-journal"));
  EXPECT_TRUE(DatasetRows(TemplatePath()).empty());
}

// Crash, then import the same file again: the new dataset holds every row for every reader, and
// nothing of the killed import (its journal above all) is left to be played back into it later.
TEST_F(SdImportKillTest, ReimportAfterAKilledImportKeepsEveryRow) {
  const struct {
    const char* name;
    bool datasetBefore;  // the killed import was an overwrite
  } cases[] = {{"killed new import", false}, {"killed overwrite", true}};
  // Big enough that the killed transaction had already written pages into the file.
  const QString big = WriteCardFile(app.File("big.txt"), CardFile(20000));
  const QString path = DataFolder() + "SN_12345678_SD202501311404.mdb";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(app.DataFolder()).removeRecursively();
    if (c.datasetBefore) {
      EXPECT_EQ(处理(WriteCardFile(app.File("small.txt"), CardFile(3))).outcome, SdImportResult::Outcome::Completed);
    }
    EXPECT_EXIT(ImportAndDieAtLine(big, 15000), ::testing::KilledBySignal(SIGKILL), "");

    ui.calls.clear();
    ui.answers = {Answer::Yes};
    EXPECT_EQ(处理(big).outcome, SdImportResult::Outcome::Completed);
    // Only an overwrite finds a dataset there: a killed new import left none.
    QStringList expected = {"共复制处理了20000条有效记录。"};
    if (c.datasetBefore) expected.prepend("计算机中已经存在同名数据库文件，是否覆盖？");
    EXPECT_EQ(ui.Messages(), expected);
    EXPECT_EQ(QDir(app.DataFolder()).entryList(QDir::Files), QStringList({QFileInfo(path).fileName()}));
    EXPECT_EQ(DatasetRows(path).size(), 20000u);
    {
      auto db = Database::Open(path, Database::Mode::Shared);
      ASSERT_TRUE(db);
      auto count = db->Query("select count(*) from [测量数据]");
      ASSERT_TRUE(count);
      EXPECT_EQ(count->Value(0).toLongLong(), 20000);
    }
    EXPECT_EQ(DatasetRows(path).size(), 20000u);
  }
}

}  // namespace
}  // namespace qz
