// Replacing and appending to a file: every step checked, the old file kept whole on any failure,
// and what is told when something keeps a file from being written.
#include "platform/AtomicFile.h"
#include "platform/Database.h"
#include "tests/support/RefusingDisk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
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

// The files of a folder, hidden ones too, by name.
QStringList Files(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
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

// What a replace cut off by a kill leaves behind is named so that only the program makes such
// names, beside its target or beside the file a link points to. A later start removes it once it
// is older than that start and nobody writes it; every other file stays.
TEST(AtomicFile, ATemporaryFileACutOffReplaceLeftGoesAtALaterStartAndNothingElse) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  ASSERT_TRUE(QDir(folder).mkdir("elsewhere"));
  const QByteArray old = "old contents\r\n";
  const QByteArray big(64 * 1024, 'x');
  Put(dir.filePath("AppSetting.ini"), old);
  Put(dir.filePath("txt.tmp"), old);
  Put(dir.filePath("source.bin"), big);
  Put(dir.filePath("elsewhere/real.ini"), old);
  ASSERT_TRUE(QFile::link("elsewhere/real.ini", dir.filePath("link.ini")));
  const struct {
    const char* target;    // as the replace is asked for
    const char* replaced;  // the file it changes
    std::function<void(const QString& path)> replace;
  } cases[] = {
      {"AppSetting.ini", "AppSetting.ini", [&](const QString& p) { static_cast<void>(WriteFileAtomically(p, big)); }},
      {"txt.tmp", "txt.tmp",
       [&](const QString& p) {
         AtomicFileWriter w(p);
         while (w.Write(big.left(4096))) {
         }
       }},
      {"~SN_12345678_SM000000000000.mdb.tmp", "~SN_12345678_SM000000000000.mdb.tmp",
       [&](const QString& p) { static_cast<void>(CopyFileAtomically(dir.filePath("source.bin"), p, true)); }},
      {"link.ini", "elsewhere/real.ini", [&](const QString& p) { static_cast<void>(WriteFileAtomically(p, big)); }},
  };
  const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
  QStringList leftovers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const QFileInfo replaced(dir.filePath(c.replaced));
    const QByteArray before = Bytes(replaced.filePath());
    const QStringList filesBefore = Files(replaced.path());
    ASSERT_TRUE(testing::KilledAtLimit(4096, [&] { c.replace(dir.filePath(c.target)); }));
    QStringList left = Files(replaced.path());
    left.removeIf([&](const QString& name) { return filesBefore.contains(name); });
    ASSERT_EQ(left.size(), 1);
    const QRegularExpression name('^' + QRegularExpression::escape(replaced.fileName()) + "\\.~Calvorin-[0-9a-z]{6}$");
    EXPECT_TRUE(name.match(left[0]).hasMatch()) << left[0].toStdString();
    EXPECT_EQ(Bytes(replaced.filePath()), before);
    leftovers << replaced.path() + '/' + left[0];
  }
  // A user's files that only look like temporary files, and a folder of such a name.
  const QStringList users = {"AppSetting.ini.backup",
                             "txt.tmp.old",
                             "~notes.tmp",
                             "AppSetting.ini.~Calvorin-abc12",
                             "AppSetting.ini.~Calvorin-ABC123",
                             "AppSetting.ini.~calvorin-abc123",
                             ".~Calvorin-abc123",
                             "AppSetting.ini.~Calvorin-abc123.old"};
  for (const QString& name : users) Put(dir.filePath(name), "the user's");
  ASSERT_TRUE(QDir(folder).mkdir("notes.~Calvorin-abc123"));
  // A replace at work: its temporary file stays, whatever its age.
  AtomicFileWriter held(dir.filePath("held.ini"));
  ASSERT_TRUE(held.Write("being written"));
  const QStringList all = Files(folder);

  RemoveStaleTemporaryFiles(folder, start);  // a start before the replaces were cut off
  for (const QString& left : leftovers) EXPECT_TRUE(QFileInfo::exists(left)) << left.toStdString();
  RemoveStaleTemporaryFiles(folder, QDateTime::currentDateTimeUtc().addSecs(1));
  for (const QString& left : leftovers) EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
  QStringList stays = all;
  stays.removeIf([&](const QString& name) { return leftovers.contains(dir.filePath(name)); });
  EXPECT_EQ(Files(folder), stays);
  EXPECT_EQ(Files(dir.filePath("elsewhere")), QStringList{"real.ini"});
  EXPECT_TRUE(QFileInfo(dir.filePath("notes.~Calvorin-abc123")).isDir());
  ASSERT_TRUE(held.Commit());
  EXPECT_EQ(Bytes(dir.filePath("held.ini")), "being written");
}

// A temporary name keeps within the file system's limit on a name, cut before a character, so a
// file whose name takes the whole limit can still be replaced; it is still known as temporary.
TEST(AtomicFile, ATemporaryNameFitsTheLimitOnANameAndIsKnownAsOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    QString name;
    QString temporaryStart;  // what the temporary name starts with before the mark
  } cases[] = {
      {"AppSetting.ini", "AppSetting.ini"},
      {QString(255, u'a'), QString(238, u'a')},
      {QString(85, u'报'), QString(79, u'报')},  // 255 bytes; 238 would cut a character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString path = dir.filePath(c.name);
    const QString temporary = QFileInfo(TemporaryPathFor(path)).fileName();
    EXPECT_TRUE(temporary.startsWith(c.temporaryStart + ".~Calvorin-")) << temporary.toStdString();
    EXPECT_EQ(temporary.size(), c.temporaryStart.size() + 17);
    EXPECT_TRUE(IsTemporaryFileName(temporary));
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(Bytes(path), "new");
  }
  EXPECT_EQ(Files(dir.path()).size(), 3);
}

// Every rename is followed by a sync of its folder once the new file stands there, so a power cut
// cannot take the rename back after something relied on it. A sync that fails is the step's
// failure, told with its cause.
TEST(AtomicFile, EveryRenameIsFollowedByASyncOfItsFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
  Put(dir.filePath("source.bin"), "new");
  Put(dir.filePath("elsewhere/real.ini"), "old");
  Put(dir.filePath("elsewhere/real.mdb"), "old");
  ASSERT_TRUE(QFile::link("elsewhere/real.ini", dir.filePath("link.ini")));
  ASSERT_TRUE(QFile::link("elsewhere/real.mdb", dir.filePath("link.mdb")));
  const QString from = dir.filePath("work.tmp");
  const auto moveOver = [&](const QString& p) {
    Put(from, "new");
    QString error;
    static_cast<void>(Database::MoveOver(from, p, &error));
    return error;
  };
  const struct {
    const char* what;
    const char* target;
    const char* replaced;  // the file the rename puts in place
    std::function<QString(const QString& path)> replace;
    const char* failure;  // what is told when the folder cannot be synced
  } cases[] = {
      {"replace", "a.ini", "a.ini", [](const QString& p) { return WriteFileAtomically(p, "new").Cause(); },
       "读写文件时出错"},
      {"piece by piece", "b.txt", "b.txt",
       [](const QString& p) {
         AtomicFileWriter w(p);
         static_cast<void>(w.Write("new"));
         return w.Commit().Cause();
       },
       "读写文件时出错"},
      {"copy", "c.mdb", "c.mdb",
       [&](const QString& p) { return CopyFileAtomically(dir.filePath("source.bin"), p, true).Cause(); },
       "读写文件时出错"},
      {"rename", "d.mdb", "d.mdb",
       [&](const QString& p) {
         Put(from, "new");
         return ReplaceFile(from, p).Cause();
       },
       "读写文件时出错"},
      {"database file moved into place", "e.mdb", "e.mdb", moveOver, "不能替换原有的数据库文件（读写文件时出错）"},
      {"database file moved into place through a link", "link.mdb", "elsewhere/real.mdb", moveOver,
       "不能替换原有的数据库文件（读写文件时出错）"},
      {"through a link", "link.ini", "elsewhere/real.ini",
       [](const QString& p) { return WriteFileAtomically(p, "new").Cause(); }, "读写文件时出错"},
  };
  for (const auto& c : cases) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (fails ? ", the sync fails" : ""));
      const QFileInfo replaced(dir.filePath(c.replaced));
      QStringList synced;  // each folder synced, with what its file held then
      SetFolderSyncObserver([&](const QString& folder) {
        synced << folder + '|' + QString::fromUtf8(Bytes(replaced.filePath()));
        return fails ? EIO : 0;
      });
      const QString told = c.replace(dir.filePath(c.target));
      SetFolderSyncObserver(nullptr);
      EXPECT_EQ(synced, QStringList{replaced.path() + "|new"});
      EXPECT_EQ(told, fails ? QString::fromUtf8(c.failure) : QString());
      QFile::remove(replaced.filePath());
    }
  }
}

}  // namespace
}  // namespace qz
