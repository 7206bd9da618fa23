/*
 * Checks path joining, file lookup that ignores letter case, the program's base path, and the
 * copying of shipped files into a program folder. The file tests build real trees in temporary
 * folders and compare the names that come back, spelling included. The lookup tests need a file
 * system that tells letter cases apart, since names there differ by case alone. The last test runs
 * one copy routine against targets that fail in different ways and compares both the message and
 * the files left behind.
 */
#include "platform/Paths.h"
#include "tests/support/RefusingDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(Paths, JoinTurnsBackslashesAndKeepsSingleSeparators) {
  EXPECT_EQ(JoinPath({"/app/", "\\dat\\", "SN_1.mdb"}), "/app/dat/SN_1.mdb");
  EXPECT_EQ(JoinPath({"/", "x"}), "/x");
}

TEST(Paths, MatchingIgnoresCaseAndListingIsSortedByName) {
  EXPECT_TRUE(MatchesWildcard("SN_12345678_SD202501311408.mdb", "Sn_*.mdb"));
  EXPECT_TRUE(MatchesWildcard("S01.WAV", "s??.wav"));
  EXPECT_FALSE(MatchesWildcard("xSN_1.mdb", "Sn_*.mdb"));
  QTemporaryDir dir;
  for (const char* n : {"sn_b.MDB", "SN_a.mdb", "other.mdb", "SN_C.mdb"}) {
    QFile f(dir.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // This folder's name matches the pattern too, but the listing must hold files alone.
  QDir(dir.path()).mkdir("SN_dir.mdb");
  // The order ignores case: by character code "SN_C.mdb" would come before "sn_b.MDB".
  EXPECT_EQ(ListFiles(dir.path(), "Sn_*.mdb"), QStringList({"SN_a.mdb", "sn_b.MDB", "SN_C.mdb"}));
  EXPECT_EQ(FindFileIgnoringCase(dir.path(), "sn_c.MDB"), dir.path() + "/SN_C.mdb");
}

TEST(Paths, NamedFilesAreFoundInAnyLetterCaseAndNewOnesKeepTheNameGiven) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath("WAV"));
  ASSERT_TRUE(QDir(root).mkpath("DAT"));
  for (const char* n : {"WAV/Beep1.WAV", "Log.mdb", "log.mdb", "s01.wav", "a.mdb", "砼温qz_记录2k.MDB"}) {
    QFile f(root + "/" + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"wav/beep1.wav", "WAV/Beep1.WAV"},          // part by part
      {"wav", "WAV"},                              // a folder
      {"砼温QZ_记录2K.mdb", "砼温qz_记录2k.MDB"},  // letters among other characters
      {"log.mdb", "log.mdb"},                      // of two, the one spelt as asked
      {"LOG.MDB", "Log.mdb"},                      // else the first by name
      {"s??.wav", "s??.wav"},                      // no wildcards
      {"[a].mdb", "[a].mdb"},
      {"dat/SN_1.mdb", "DAT/SN_1.mdb"},  // a new file in a folder that is there
      {"bak_1/SN_1.mdb", "bak_1/SN_1.mdb"},
      {"wav\\BEEP1.wav", "WAV/Beep1.WAV"},
  };
  // A name with no match still gives a path under the root, so callers can create the file there.
  // Folders that exist are corrected first: "dat/SN_1.mdb" becomes "DAT/SN_1.mdb".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindFileIgnoringCase(root, c.name), root + "/" + c.found);
  }
}

TEST(Paths, AppPathAlwaysEndsWithOneSlash) {
  SetAppPath("/opt/qz");
  EXPECT_EQ(AppPath(), "/opt/qz/");
  SetAppPath("/");
  EXPECT_EQ(AppPath(), "/");
  // The path set here outlives the test, so "/" must not be left for the tests that follow.
  SetAppPath(QString());
}

// Seeding the per-user program folder: what could not be made or copied is named with its cause.
TEST(Paths, SeedingTheProgramFolderTellsWhatItCouldNotDo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString shipped = dir.filePath("shipped");
  ASSERT_TRUE(QDir().mkpath(shipped + "/wav"));
  for (const char* name : {"Log.mdb", "help.rtf", "wav/beep.wav", "notes.txt"}) {
    QFile f(shipped + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each file holds its own name, so none is empty and a disk with no room has bytes to refuse.
    ASSERT_EQ(f.write(name), static_cast<qint64>(qstrlen(name)));
  }
  // A plain file used as a parent folder: no folder can be made below it.
  QFile blocker(dir.filePath("a-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A folder that already has the name of a shipped file. That one copy must fail while the other
  // two still go through.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("taken/Log.mdb")));

  const struct {
    const char* what;
    QString target;
    qint64 room;  // bytes a file may hold (-1: no limit)
    QString told;
    QStringList files;  // in the target afterwards
  } cases[] = {
      {"all copied", dir.filePath("ok"), -1, "", {"help.rtf", "Log.mdb", "wav/beep.wav"}},
      {"a file where the folder goes",
       dir.filePath("a-file/Calvorin"),
       -1,
       "程序文件夹“" + dir.filePath("a-file/Calvorin") + "”不能建立：“" + dir.filePath("a-file") +
           "”是文件，不是文件夹。",
       {}},
      {"a folder in a file's place",
       dir.filePath("taken"),
       -1,
       "程序自带的以下文件未能复制到程序文件夹“" + dir.filePath("taken") + "”中：\r\nLog.mdb：同名的文件夹占用了文件名",
       {"help.rtf", "wav/beep.wav"}},
      {"a full disk",
       dir.filePath("full"),
       0,
       "程序自带的以下文件未能复制到程序文件夹“" + dir.filePath("full") +
           "”中：\r\nhelp.rtf：磁盘已满\r\nLog.mdb：磁盘已满\r\nwav/beep.wav：磁盘已满",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto seed = [&] { return SeedProgramFolder(shipped, c.target); };
    // A room of 0 is a real limit, a disk that takes no byte, so a negative value stands for no
    // limit.
    EXPECT_EQ(c.room < 0 ? seed() : testing::OnRefusingDisk(c.room, seed), c.told);
    QStringList files;
    // Folders are left out, so the one named "Log.mdb" does not count as a copied file. Hidden
    // files are included, so remains of a failed copy would show up.
    QDirIterator it(c.target, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(c.target).relativeFilePath(it.next());
    files.sort(Qt::CaseInsensitive);
    EXPECT_EQ(files, c.files);
  }
}

}  // namespace
}  // namespace qz
