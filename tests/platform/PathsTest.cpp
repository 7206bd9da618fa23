#include "platform/Paths.h"

#include <QDir>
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
  QDir(dir.path()).mkdir("SN_dir.mdb");
  EXPECT_EQ(ListFiles(dir.path(), "Sn_*.mdb"), QStringList({"SN_a.mdb", "sn_b.MDB", "SN_C.mdb"}));
  EXPECT_EQ(FindFileIgnoringCase(dir.path(), "sn_c.MDB"), dir.path() + "/SN_C.mdb");
}

TEST(Paths, AppPathAlwaysEndsWithOneSlash) {
  SetAppPath("/opt/qz");
  EXPECT_EQ(AppPath(), "/opt/qz/");
  SetAppPath("/");
  EXPECT_EQ(AppPath(), "/");
  SetAppPath(QString());
}

}  // namespace
}  // namespace qz
