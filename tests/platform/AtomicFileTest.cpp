// Replacing and appending to a file: every step checked, the old file kept whole on any failure,
// and what is told when something keeps a file from being written.
#include "platform/AtomicFile.h"
#include "tests/support/RefusingDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace qz {
namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t Mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicFile, WhatKeepsAFileFromBeingReplacedIsNamed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
  Put(dir.filePath("old.ini"), "old");
  Put(dir.filePath("file"), "a file where a folder should be");
  Put(dir.filePath("readonly.ini"), "kept");
  ASSERT_TRUE(QFile::setPermissions(dir.filePath("readonly.ini"), QFile::ReadOwner | QFile::ReadGroup));

  const struct {
    const char* name;
    const char* cause;   // empty when written
    const char* reason;  // what is seen in the way beforehand (not looked at when null)
  } cases[] = {
      {"old.ini", "", ""},                                                     // an existing file
      {"new.ini", "", ""},                                                     // a new file in the folder
      {"folder.ini", "同名的文件夹占用了文件名", "同名的文件夹占用了文件名"},  // a folder has the name
      {"no-such-folder/new.ini", "文件夹不存在", "文件夹不存在"},              // its folder is missing
      {"file/new.ini", "路径中有同名的文件占用了文件夹名", "文件夹不存在"},    // a file has the folder's name
      {"readonly.ini", "没有访问权限", nullptr},                               // not the program's to change
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    const QByteArray before = Bytes(path);
    const FileWriteResult r = WriteFileAtomically(path, "new\r\n");
    EXPECT_EQ(r.Cause(), QString::fromUtf8(c.cause));
    EXPECT_EQ(Bytes(path), r ? QByteArray("new\r\n") : before);
    if (c.reason) {
      EXPECT_EQ(ReplaceBlockedReason(path), QString::fromUtf8(c.reason));
    }
  }
  EXPECT_TRUE(QFileInfo(dir.filePath("folder.ini")).isDir());
  // Nothing but the files themselves is left in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"file", "folder.ini", "new.ini", "old.ini", "readonly.ini"}));
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissionsAndALinkKeepsPointingWhereItDid) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
  Put(dir.filePath("elsewhere/real.ini"), "old");
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("elsewhere/real.ini")).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link("elsewhere/real.ini", dir.filePath("link.ini")));

  ASSERT_TRUE(WriteFileAtomically(dir.filePath("link.ini"), "new"));
  EXPECT_EQ(QFileInfo(dir.filePath("link.ini")).symLinkTarget(), dir.filePath("elsewhere/real.ini"));
  EXPECT_EQ(Bytes(dir.filePath("elsewhere/real.ini")), "new");
  EXPECT_EQ(Mode(dir.filePath("elsewhere/real.ini")), 0640u);
}

TEST(AtomicFile, CausesAreWordedForTheUser) {
  const struct {
    int error;
    const char* text;
    MissingPart missing = MissingPart::Folder;
  } cases[] = {
      {0, ""},
      {ENOSPC, "磁盘已满"},
      {EDQUOT, "磁盘已满"},
      {EFBIG, "磁盘已满"},
      {EROFS, "磁盘是只读的"},
      {EACCES, "没有访问权限"},
      {EISDIR, "同名的文件夹占用了文件名"},
      {ETXTBSY, "文件正被其他程序使用"},
      {ENAMETOOLONG, "文件名太长"},
      {EIO, "读写文件时出错"},
      {ENOENT, "文件夹不存在"},  // the folder of a file being made
      {ENOENT, "文件不存在", MissingPart::File},
  };
  for (const auto& c : cases) EXPECT_EQ(FileErrorText(c.error, c.missing), QString::fromUtf8(c.text)) << c.error;
}

// A copy says which of its parts is not there: the file it copies, or the folder it copies into.
TEST(AtomicFile, ACopyNamesWhatIsMissing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Put(dir.filePath("source.mdb"), "source");
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mdb"));
  const struct {
    const char* from;
    const char* to;
    const char* cause;
  } cases[] = {
      {"gone.mdb", "copy.mdb", "文件不存在"},
      {"source.mdb", "no-such-folder/copy.mdb", "文件夹不存在"},
      {"folder.mdb", "copy.mdb", "同名的文件夹占用了文件名"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(CopyFileAtomically(dir.filePath(c.from), dir.filePath(c.to)).Cause(), QString::fromUtf8(c.cause));
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.mdb")));
}

// Every way of writing, on a disk that refuses the write part-way: the file keeps its old bytes,
// no temporary file is left, and the cause is the full disk.
TEST(AtomicFile, AWriteThatFailsPartWayLeavesTheOldFileByteForByte) {
  const QByteArray old = "old contents\r\n";
  const QByteArray big(64 * 1024, 'x');
  const struct {
    const char* name;
    std::function<FileWriteResult(const QString& path, const QString& source)> write;
  } cases[] = {
      {"replace", [&](const QString& p, const QString&) { return WriteFileAtomically(p, big); }},
      {"replace piece by piece",
       [&](const QString& p, const QString&) {
         AtomicFileWriter w(p);
         for (int i = 0; i < 16 && w.Write(big.left(4096)); ++i) {
         }
         return w.Commit();
       }},
      {"copy", [&](const QString& p, const QString& source) { return CopyFileAtomically(source, p, true); }},
      {"append", [&](const QString& p, const QString&) { return AppendToFile(p, big); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("target.txt");
    const QString source = dir.filePath("source.bin");
    Put(source, big);  // written before the limit applies
    Put(path, old);
    // Room for a few bytes more than the old file: the write goes part of the way, then fails.
    const QString told = testing::OnRefusingDisk(old.size() + 10, [&] { return c.write(path, source).Cause(); });
    EXPECT_EQ(told, "磁盘已满");
    EXPECT_EQ(Bytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"source.bin", "target.txt"}));
  }
}

TEST(AtomicFile, AnAppendThatFailsOnANewFileLeavesNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("Smstmp.txt");
  EXPECT_EQ(testing::OnRefusingDisk(0, [&] { return AppendToFile(path, "listing\r\n").Cause(); }), "磁盘已满");
  EXPECT_FALSE(QFileInfo::exists(path));
  ASSERT_TRUE(AppendToFile(path, "one\r\n"));
  ASSERT_TRUE(AppendToFile(path, "two\r\n"));
  EXPECT_EQ(Bytes(path), "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace qz
