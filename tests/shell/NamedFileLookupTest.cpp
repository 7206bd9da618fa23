// Files and folders the program knows by name are found in any letter case, as a user may have
// copied them from elsewhere: each lookup uses the file that is there and never makes a second one
// beside it.
#include "config/DeviceHistory.h"
#include "core/IniFile.h"
#include "device/DatasetFile.h"
#include "device/SdImport.h"
#include "gsm/Sounds.h"
#include "platform/Database.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "maintenance/DatasetMaintenance.h"
#include "maintenance/DatasetRestore.h"
#include "tests/support/AppFolder.h"
#include "tests/support/DatasetWriters.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace qz::testing {
namespace {

const QString kDataset = QStringLiteral("SN_12345678_SD202501311404.mdb");
const QDateTime kMoment(QDate(2009, 3, 15), QTime(14, 25, 7));

QString CardFile(const QString& path) {
  const QStringList lines = {"☆〖AD通道数〗：4",
                             "☆〖序列编号〗：12345678",
                             "☆〖转存开始〗：2025-01-31 14:05:00",
                             "☆〖格式解析〗：x",
                             "#0#[2025-02-01,08:30]25.5|E1|-3.25|0.0|",
                             "#1#[2025-02-01,09:00]25.0|E1|-3.00|0.5|"};
  EXPECT_TRUE(WriteGbkLines(path, lines));
  return path;
}

qint64 Rows(const QString& path, const QString& table = QStringLiteral("测量数据")) {
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  if (!db) return -1;
  auto rs = db->Query(QStringLiteral("select count(*) from [%1]").arg(table));
  return rs && rs->LastStep() == RowStep::Row ? rs->Value(0).toLongLong() : -1;
}

// Every entry of a folder, folders with a trailing "/".
QStringList Entries(const QString& folder) {
  QStringList out;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
    out << f.fileName() + (f.isDir() ? "/" : "");
  return out;
}

struct RecordingPlayer : SoundPlayer {
  QStringList played;
  bool Play(const QString& path) override {
    played << path;
    return QFile::exists(path);
  }
};

// The cases of the table below reach the folder and the dialogs through the fixture.
class NamedFileLookupTest : public ::testing::Test {
 public:
  TempAppFolder app;
  ScriptedUi ui;
  QString Template() const { return BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")); }
};

TEST_F(NamedFileLookupTest, EveryNamedFileIsFoundInAnyLetterCase) {
  const struct {
    const char* what;
    std::function<void(NamedFileLookupTest&)> run;
  } cases[] = {
      {"the template as 砼温qz_记录2k.MDB",
       [](NamedFileLookupTest& t) {
         ASSERT_TRUE(QFile::rename(t.app.File("砼温QZ_记录2K.mdb"), t.app.File("砼温qz_记录2k.MDB")));
         const SdImportResult r = 处理(CardFile(t.app.File("card.txt")));
         EXPECT_EQ(r.outcome, SdImportResult::Outcome::Completed);
         EXPECT_EQ(Rows(t.app.DataFolder() + kDataset), 2);
         EXPECT_EQ(ListFiles(t.app.Path(), "砼温QZ_记录2K.mdb"), QStringList({"砼温qz_记录2k.MDB"}));
       }},
      {"the data folder as DAT, the dataset as sn_..._sd....MDB",
       [](NamedFileLookupTest& t) {
         const QString old = t.app.File("DAT/sn_12345678_sd202501311404.MDB");
         ASSERT_TRUE(QDir().mkpath(t.app.File("DAT")));
         ASSERT_TRUE(QFile::copy(t.Template(), old));
         ASSERT_NO_FATAL_FAILURE(AddRows(old, 5));
         t.ui.answers = {Answer::Yes};
         const SdImportResult r = 处理(CardFile(t.app.File("card.txt")));
         EXPECT_EQ(r.outcome, SdImportResult::Outcome::Completed);
         EXPECT_EQ(t.ui.Messages().value(0), "计算机中已经存在同名数据库文件，是否覆盖？");
         EXPECT_EQ(Rows(old), 2);
         EXPECT_EQ(Entries(t.app.File("DAT")), QStringList({"sn_12345678_sd202501311404.MDB"}));
         EXPECT_FALSE(Entries(t.app.Path()).contains("dat/"));
       }},
      {"the log database as LOG.MDB",
       [](NamedFileLookupTest& t) {
         ASSERT_TRUE(QFile::rename(t.app.File("Log.mdb"), t.app.File("LOG.MDB")));
         SettingLogRow row;
         row.日期时间 = "2026-04-30 10:21:05";
         row.序列号 = "12345678";
         EXPECT_TRUE(AppendSettingLog(row));
         EXPECT_EQ(Rows(t.app.File("LOG.MDB"), "settinglog"), 1);
         EXPECT_EQ(ListFiles(t.app.Path(), "log.mdb"), QStringList({"LOG.MDB"}));
       }},
      {"the settings as appsetting.INI",
       [](NamedFileLookupTest& t) {
         ASSERT_TRUE(WriteGbkLines(t.app.File("appsetting.INI"), {"[设置]", "GSM_Port=3"}));
         EXPECT_EQ(Setting("GSM_Port", "1"), "3");
         EXPECT_TRUE(SaveSetting("GSM_Port", "4"));
         EXPECT_EQ(PeekIniString(kIniSection, "GSM_Port", t.app.File("appsetting.INI")), "4");
         EXPECT_EQ(ListFiles(t.app.Path(), "AppSetting.ini"), QStringList({"appsetting.INI"}));
       }},
      {"the sounds as WAV/Beep1.WAV and WAV/S01.WAV",
       [](NamedFileLookupTest& t) {
         ASSERT_TRUE(QDir().mkpath(t.app.File("WAV")));
         for (const char* n : {"WAV/Beep1.WAV", "WAV/Notify.Wav", "WAV/S01.WAV"}) {
           QFile f(t.app.File(n));
           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }
         RecordingPlayer player;
         SetSoundPlayer(&player);
         SetSoundPick([](int) { return 0; });
         PlayBeep();
         PlayNotify();
         PlayRandomSound();
         SetSoundPlayer(nullptr);
         SetSoundPick(nullptr);
         EXPECT_EQ(player.played,
                   QStringList({t.app.File("WAV/Beep1.WAV"), t.app.File("WAV/Notify.Wav"), t.app.File("WAV/S01.WAV")}));
         EXPECT_EQ(t.ui.Count(UiCall::Beep), 0);
       }},
      {"a restored dataset kept in the data folder as sn_..._sd....MDB",
       [](NamedFileLookupTest& t) {
         const QString dat = t.app.DataFolder();
         const QString bak = dat + "bak_090315142507/";
         ASSERT_TRUE(QDir().mkpath(bak));
         ASSERT_TRUE(QFile::copy(t.Template(), bak + kDataset));
         ASSERT_NO_FATAL_FAILURE(AddRows(bak + kDataset, 3));
         ASSERT_TRUE(QFile::copy(t.Template(), dat + "sn_12345678_sd202501311404.MDB"));
         const RestoreResult r = RestoreFiles(bak, {kDataset}, dat, kMoment.addSecs(60));
         EXPECT_EQ(r.restored, QStringList({kDataset}));
         EXPECT_EQ(Rows(dat + "sn_12345678_sd202501311404.MDB"), 3);
         EXPECT_EQ(ListFiles(dat, "*.mdb"), QStringList({"sn_12345678_sd202501311404.MDB"}));
         // The dataset it replaced went into a new backup folder.
         EXPECT_EQ(Rows(JoinPath({r.keptFolder, kDataset})), 0);
       }},
      {"a backup folder of the same moment as BAK_090315142507",
       [](NamedFileLookupTest& t) {
         const QString dat = t.app.DataFolder();
         ASSERT_TRUE(QDir().mkpath(dat + "BAK_090315142507"));
         ASSERT_TRUE(QFile::copy(t.Template(), dat + kDataset));
         const DeletionResult r = DeleteDataset(dat, kDataset, kMoment);
         EXPECT_EQ(r.deleted, QStringList({kDataset}));
         EXPECT_EQ(Entries(dat), QStringList({"BAK_090315142507/"}));
         EXPECT_EQ(Entries(dat + "BAK_090315142507"), QStringList({kDataset}));
         // A restore at that moment keeps a replaced dataset in a folder of its own.
         ASSERT_TRUE(QFile::copy(t.Template(), dat + kDataset));
         ASSERT_NO_FATAL_FAILURE(AddRows(dat + kDataset, 1));
         const RestoreResult kept = RestoreFiles(dat + "BAK_090315142507", {kDataset}, dat, kMoment);
         EXPECT_EQ(QFileInfo(kept.keptFolder).fileName(), "bak_090315142508");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.calls.clear();
    ui.answers.clear();
    c.run(*this);
    // Each case leaves its own folder; the next one starts from the shipped files.
    QDir(app.Path()).removeRecursively();
    QDir().mkpath(app.Path());
    ASSERT_TRUE(QFile::copy(Template(), app.File("砼温QZ_记录2K.mdb")));
    ASSERT_TRUE(QFile::copy(BuiltFile("Log.mdb"), app.File("Log.mdb")));
    SetAppPath(app.Path());
  }
}

}  // namespace
}  // namespace qz::testing
