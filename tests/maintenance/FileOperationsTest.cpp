// Proven copies, copies onto themselves, pattern copies and the documents folder.
#include "maintenance/FileOperations.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QTemporaryDir>

namespace qz::testing {
namespace {

using FileOperationsTest = MaintenanceTest;

// Checks single copies, pattern copies and the documents folder path on small files in a
// throw-away folder. A copy counts as proven only when the target matches the source, so the tests
// compare bytes as well as return values. FailingFileOps makes chosen copies fail or come out
// short while it is in scope.
TEST_F(FileOperationsTest, ProvenCopyWritesOrReplacesTheTarget) {
  Put("SN_1.mdb");
  const QString target = app.Path() + "out/copy.mdb";
  QDir().mkpath(app.Path() + "out");
  EXPECT_TRUE(CopyFileProven(Dat() + "SN_1.mdb", target));
  EXPECT_EQ(ReadBytes(target), BytesOf("SN_1.mdb"));

  // These 65 bytes are longer than the 54 of the dataset, so a target that was overwritten but not
  // shortened would show a leftover tail.
  WriteBytes(target, "older and longer contents than the dataset has got, by far, truly");
  EXPECT_TRUE(CopyFileProven(Dat() + "SN_1.mdb", target));
  EXPECT_EQ(ReadBytes(target), BytesOf("SN_1.mdb"));
  EXPECT_EQ(Entries(app.Path() + "out"), QStringList{"copy.mdb"});  // no temporary left
}

TEST_F(FileOperationsTest, CopyOntoItselfDoesNothing) {
  Put("SN_1.mdb");
  // A time far in the past, so that any rewriting of the file would show in its modification time.
  const QDateTime stamp(QDate(2009, 3, 15), QTime(14, 25, 7));
  {
    QFile f(Dat() + "SN_1.mdb");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
  }
  FailingFileOps ops;
  ops.failCopyFrom = {"SN_1.mdb"};  // any real copy attempt would fail
  // The same file spelled three ways; comparing the paths as plain text would recognise only the
  // first.
  for (const QString& spelling :
       {Dat() + "SN_1.mdb", app.Path() + "dat/./SN_1.mdb", app.Path() + "dat/../dat/SN_1.mdb"}) {
    EXPECT_TRUE(CopyFileProven(Dat() + "SN_1.mdb", spelling)) << spelling.toStdString();
  }
  EXPECT_EQ(ReadBytes(Dat() + "SN_1.mdb"), BytesOf("SN_1.mdb"));
  EXPECT_EQ(QFileInfo(Dat() + "SN_1.mdb").lastModified(), stamp);
  EXPECT_EQ(Entries(Dat()), QStringList{"SN_1.mdb"});
}

TEST_F(FileOperationsTest, FailedOrShortCopiesAreNotProven) {
  Put("SN_1.mdb");
  Put("SN_2.mdb");
  FailingFileOps ops;
  ops.failCopyFrom = {"SN_1.mdb"};
  // This copy reports success with 53 of 54 bytes written, so the return value of the copy alone
  // proves nothing.
  ops.shortCopyFrom = {"SN_2.mdb"};
  EXPECT_FALSE(CopyFileProven(Dat() + "SN_1.mdb", app.Path() + "a.mdb"));
  EXPECT_FALSE(QFileInfo::exists(app.Path() + "a.mdb"));
  EXPECT_FALSE(CopyFileProven(Dat() + "SN_2.mdb", app.Path() + "b.mdb"));
  EXPECT_FALSE(CopyFileProven(Dat() + "SN_9.mdb", app.Path() + "c.mdb"));  // no such source
  EXPECT_FALSE(QFileInfo::exists(app.Path() + "c.mdb"));
}

// The pattern ignores letter case but covers the whole name: xSN_5.mdb fails at its start and
// SN_4.txt at its end.
TEST_F(FileOperationsTest, CopyFilesToDirCopiesEveryMatchIgnoringCase) {
  for (const char* n : {"SN_1.mdb", "sn_2.MDB", "Sn_3.mdb", "SN_4.txt", "xSN_5.mdb"}) Put(n);
  const QString into = app.Path() + "into";
  QDir().mkpath(into);
  QStringList copied;
  EXPECT_TRUE(CopyFilesToDir(Dat() + "Sn_*.mdb", into, &copied));
  // The copied names come in an order that ignores case, whereas Entries puts capitals first;
  // hence the two different lists.
  EXPECT_EQ(copied, (QStringList{"SN_1.mdb", "sn_2.MDB", "Sn_3.mdb"}));
  EXPECT_EQ(Entries(into), (QStringList{"SN_1.mdb", "Sn_3.mdb", "sn_2.MDB"}));
  EXPECT_EQ(ReadBytes(into + "/sn_2.MDB"), BytesOf("sn_2.MDB"));
  EXPECT_EQ(Entries(Dat()).size(), 5);  // the sources stay
}

// A failed file makes the result false but does not stop the rest: SN_3 is still copied after SN_2
// failed.
TEST_F(FileOperationsTest, CopyFilesToDirReportsAFailureAndWhatWasCopied) {
  for (const char* n : {"SN_1.mdb", "SN_2.mdb", "SN_3.mdb"}) Put(n);
  const QString into = app.Path() + "into";
  QDir().mkpath(into);
  FailingFileOps ops;
  ops.shortCopyFrom = {"SN_2.mdb"};
  QStringList copied;
  EXPECT_FALSE(CopyFilesToDir(Dat() + "SN_*.mdb", into, &copied));
  EXPECT_EQ(copied, (QStringList{"SN_1.mdb", "SN_3.mdb"}));
  // A missing target folder is a failure; it is not created on the way.
  EXPECT_FALSE(CopyFilesToDir(Dat() + "SN_*.mdb", app.Path() + "missing", &copied));
}

TEST(MyDocumentsTest, DocumentsFolderWithoutTrailingSlash) {
  QTemporaryDir home;
  // Both variables point into the empty home, so that folder settings of the real account cannot
  // change the answer and Qt falls back to "Documents".
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  EXPECT_EQ(GetMyDocumentsPath(), home.path() + "/Documents");
}

}  // namespace
}  // namespace qz::testing
