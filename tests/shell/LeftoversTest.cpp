// What writes cut off by a kill or a power cut leave behind, and what keeps a finished write from
// being lost: the start-up removes every temporary file a killed step left, in each folder the
// program writes them in, and nothing else; every step that renames a file into place syncs its
// folder before anything relies on the new file.
#include "core/IniFile.h"
#include "gsm/SmsStore.h"
#include "maintenance/DatasetMaintenance.h"
#include "maintenance/DatasetRestore.h"
#include "platform/AtomicFile.h"
#include "reports/HtmlReport.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRules.h"
#include "reports/TextReport.h"
#include "shell/StartupRules.h"
#include "tests/reports/ReportTestData.h"
#include "tests/support/AppFolder.h"
#include "tests/support/RefusingDisk.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

namespace qz {
namespace {

const QString kDataset = QStringLiteral("SN_12345678_SD202501311408.mdb");
const QString kLinked = QStringLiteral("SN_99999999_SD202501311408.mdb");
const QString kBackedUp = QStringLiteral("SN_55555555_SD202501311408.mdb");
const QDateTime kMoment(QDate(2025, 1, 31), QTime(14, 8, 0));
const QString kMark = QStringLiteral("\\.~Calvorin-[0-9a-z]{6}$");

// Every file under the program folder (links and hidden files too), relative to it.
QStringList Tree(const testing::TempAppFolder& app) {
  QStringList out;
  QDirIterator it(app.Path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(app.Path()).relativeFilePath(it.next());
  out.sort();
  return out;
}

void Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A listing with one data message of logger 87654321, which has no dataset yet.
QString NewLoggersListing() {
  return QStringLiteral(
      "+CMGL: 4,\"REC READ\",\"+8613900000001\",,\"24/05/01,12:30:00+32\"\r\n"
      "2024-05-01 12:30 SN87654321 a=1,a=2,a=3,a=4,a=5,a=6,a=7,a=8,a=9,a=10,a=11,a=12,a=13,a=14,"
      "a=15,a=16\r\n\r\nOK\r\n");
}

// Each kind of step, killed in a forked child at its first write past a file-size limit (as a
// kill or a power cut stops it), leaves its temporary file under the name the program gives such
// files (a compaction's work file with its journal); the next start removes them all, while a
// user's files that look alike, a replace at work, and the datasets stay as they were.
TEST(Leftovers, WhatKilledStepsLeftGoesAtTheNextStartAndNothingElse) {
  testing::TempAppFolder app;
  testing::ScriptedUi ui;
  const QString dat = app.DataFolder();
  constexpr qint64 kLimit = 8192;
  ASSERT_TRUE(SaveSetting(QStringLiteral("GsmUseCheck"), 0));
  const struct {
    const char* what;
    std::function<void()> prepare;  // in the test, before the kill
    std::function<void()> step;     // in the child that is killed
    QStringList left;               // the files it leaves, relative to the program folder
  } kinds[] = {
      {"compaction",
       [&] { testing::MakeSequenceDataset(kDataset, 300, 32); },
       [&] { static_cast<void>(CompactDatasets(dat)); },
       {"^dat/xx\\.tmp$", "^dat/xx\\.tmp-journal$"}},
      {"deletion with backup",
       [] {},
       [&] { static_cast<void>(DeleteDataset(dat, kDataset, kMoment)); },
       {"^dat/bak_250131140800/" + QRegularExpression::escape(kDataset) + kMark}},
      {"restore",
       [&] {
         QDir().mkpath(dat + "bak_250131120000");
         ASSERT_TRUE(QFile::copy(dat + kDataset, dat + "bak_250131120000/" + kBackedUp));
       },
       [&] { static_cast<void>(RestoreFiles(dat + "bak_250131120000", {kBackedUp}, dat, kMoment)); },
       {"^dat/" + QRegularExpression::escape(kBackedUp) + kMark}},
      {"restore over a dataset that is a link",
       [&] {
         testing::MakeSequenceDataset(kLinked, 300, 32);
         QDir().mkpath(app.File("elsewhere"));
         ASSERT_TRUE(QFile::rename(dat + kLinked, app.File("elsewhere/pour.db")));
         ASSERT_TRUE(QFile::link(app.File("elsewhere/pour.db"), dat + kLinked));
         QDir().mkpath(dat + "bak_250131130000");
         ASSERT_TRUE(QFile::copy(app.File("elsewhere/pour.db"), dat + "bak_250131130000/" + kLinked));
       },
       [&] { static_cast<void>(RestoreFiles(dat + "bak_250131130000", {kLinked}, dat, kMoment)); },
       {"^elsewhere/pour\\.db" + kMark}},
      {"new SMS dataset",
       [&] { QFile::remove(app.File("Log.mdb")); },
       [&] { static_cast<void>(StoreListing(ParseSmsListing(NewLoggersListing(), true))); },
       {"^dat/~SN_87654321_SM000000000000\\.mdb\\.tmp" + kMark}},
      {"settings",
       [] {},
       [] { static_cast<void>(SaveSetting(QStringLiteral("FwGsmCode"), QString(10000, u'1'))); },
       {"^AppSetting\\.ini" + kMark}},
      {"text report",
       [] {},
       [&] { static_cast<void>(WriteTextReport(app.File("txt.tmp"), BeginReportDataset(kDataset))); },
       {"^txt\\.tmp" + kMark}},
      {"saved report",
       [&] { ui.files.push_back(ProposedHtmPath(QStringLiteral("SN_12345678"))); },
       [] { static_cast<void>(SaveHtmlReport(QStringLiteral("SN_12345678"), QString(20000, u'x'))); },
       {QStringLiteral("^报表/报表_SN_12345678\\.htm") + kMark}},
  };
  const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
  QStringList leftovers;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(k.prepare());
    const QStringList before = Tree(app);
    ASSERT_TRUE(testing::KilledAtLimit(kLimit, k.step));
    QStringList left = Tree(app);
    left.removeIf([&](const QString& f) { return before.contains(f); });
    ASSERT_EQ(left.size(), k.left.size()) << left.join(' ').toStdString();
    for (qsizetype i = 0; i < left.size(); ++i)
      EXPECT_TRUE(QRegularExpression(k.left[i]).match(left[i]).hasMatch()) << left[i].toStdString();
    leftovers << left;
  }
  const QByteArray dataset = Bytes(dat + kDataset);
  const QByteArray linked = Bytes(app.File("elsewhere/pour.db"));
  // A user's files that only look like the program's.
  for (const char* name : {"AppSetting.ini.backup", "txt.tmp.old", "dat/~notes.tmp", "dat/xx.tmp.old",
                           "dat/bak_250131140800/notes.txt", "报表/报表_SN_12345678.htm.old", "elsewhere/pour.db.bak"})
    ASSERT_NO_FATAL_FAILURE(Put(app.File(QString::fromUtf8(name)), "the user's"));
  // A replace at work.
  AtomicFileWriter held(ProposedHtmPath(QStringLiteral("SN_87654321")));
  ASSERT_TRUE(held.Write("being written"));
  const QStringList all = Tree(app);

  RemoveLeftovers(start);  // a start before the steps were killed: what they left is newer
  EXPECT_EQ(Tree(app), all);
  RemoveLeftovers(QDateTime::currentDateTimeUtc().addSecs(1));
  QStringList stays = all;
  stays.removeIf([&](const QString& f) { return leftovers.contains(f); });
  EXPECT_EQ(Tree(app), stays);
  EXPECT_EQ(Bytes(dat + kDataset), dataset);
  EXPECT_EQ(Bytes(app.File("elsewhere/pour.db")), linked);
  EXPECT_TRUE(QFileInfo(dat + kLinked).isSymLink());
  ASSERT_TRUE(held.Commit());
}

// Each step that renames a file into place syncs the folder while the new file stands there and
// before the step goes on to what relies on it (the removal of a dataset after its backup, the
// deletion of a message from the modem). A sync that fails fails the step, told with its cause,
// and nothing relies on the new file.
TEST(Leftovers, EveryStepSyncsTheFolderOfARenameBeforeItGoesOn) {
  ino_t original = 0;  // the dataset's file before the step
  const struct {
    const char* what;
    std::function<QString(const testing::TempAppFolder& app)> step;  // what it tells or does
    std::function<bool(const testing::TempAppFolder& app)> inPlace;  // the renamed file stands
    QStringList syncs;                                               // folders synced, "+" when the file stood then
    const char* told;
    const char* toldWhenTheSyncFails;
  } steps[] = {
      {"new SMS dataset",
       [](const testing::TempAppFolder& app) {
         QFile::remove(app.File("Log.mdb"));
         const SmsHandling h = StoreListing(ParseSmsListing(NewLoggersListing(), true));
         return h.failures.join(u'\n') + QStringLiteral("|modem deletes:") +
                QString::number(static_cast<int>(h.deletable.size()));
       },
       [](const testing::TempAppFolder& app) {
         return QFileInfo::exists(app.DataFolder() + "SN_87654321_SM000000000000.mdb");
       },
       {"dat", "dat+"},
       "|modem deletes:1",
       "1条短信未能存入数据文件“SN_87654321_SM000000000000.mdb”（不能替换原有的数据库文件（读写文件时出错））"
       "，仍保留在Gsm-Modem中。|modem deletes:0"},
      {"deletion with backup",
       [](const testing::TempAppFolder& app) {
         static_cast<void>(DeleteDataset(app.DataFolder(), kDataset, kMoment));
         return QFileInfo::exists(app.DataFolder() + kDataset) ? QStringLiteral("kept") : QStringLiteral("deleted");
       },
       [](const testing::TempAppFolder& app) {
         return QFileInfo::exists(app.DataFolder() + "bak_250131140800/" + kDataset) &&
                QFileInfo::exists(app.DataFolder() + kDataset);
       },
       {"dat", "dat/bak_250131140800+"},
       "deleted",
       "kept"},
      {"restore",
       [](const testing::TempAppFolder& app) {
         const QString backup = app.DataFolder() + "bak_250131120000";
         QDir().mkpath(backup);
         static_cast<void>(QFile::copy(app.DataFolder() + kDataset, backup + '/' + kBackedUp));
         const RestoreResult r = RestoreFiles(backup, {kBackedUp}, app.DataFolder(), kMoment);
         return r.failed.isEmpty() ? QStringLiteral("restored") : QStringLiteral("not restored");
       },
       [](const testing::TempAppFolder& app) { return QFileInfo::exists(app.DataFolder() + kBackedUp); },
       {"dat+"},
       "restored",
       "not restored"},
      {"compaction",
       [](const testing::TempAppFolder& app) {
         const CompactionResult r = CompactDatasets(app.DataFolder());
         return r.compacted.join(u',') + u'|' + r.why.value(kDataset);
       },
       [&](const testing::TempAppFolder& app) { return Inode(app.DataFolder() + kDataset) != original; },
       {"dat+"},
       "SN_12345678_SD202501311408.mdb|",
       "|不能替换原有的数据库文件（读写文件时出错）"},
  };
  for (const auto& s : steps) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(s.what) + (fails ? ", the sync fails" : ""));
      testing::TempAppFolder app;
      original = Inode(testing::MakeSequenceDataset(kDataset, 300, 32));
      QStringList syncs;
      SetFolderSyncObserver([&](const QString& folder) {
        const bool stands = s.inPlace(app);
        syncs << QDir(app.Path()).relativeFilePath(folder) + (stands ? "+" : "");
        return fails && stands ? EIO : 0;
      });
      const QString told = s.step(app);
      SetFolderSyncObserver(nullptr);
      EXPECT_EQ(syncs, s.syncs);
      EXPECT_EQ(told, QString::fromUtf8(fails ? s.toldWhenTheSyncFails : s.told));
    }
  }
}

}  // namespace
}  // namespace qz
