// Replacing a file, and what is told when something keeps it from being replaced.
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qz {
namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AtomicFile, WhatKeepsAFileFromBeingReplacedIsNamed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
  QFile existing(dir.filePath("old.ini"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  ASSERT_EQ(existing.write("old"), 3);
  existing.close();

  const struct {
    const char* name;
    bool written;
    const char* reason;
  } cases[] = {
      {"old.ini", true, ""},                              // an existing file
      {"new.ini", true, ""},                              // a new file in the folder
      {"folder.ini", false, "同名的文件夹占用了文件名"},  // a folder has the name
      {"no-such-folder/new.ini", false, "文件夹不存在"},  // its folder is missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    EXPECT_EQ(WriteFileAtomically(path, "new\r\n"), c.written);
    if (c.written) {
      EXPECT_EQ(Bytes(path), "new\r\n");
    }
    EXPECT_EQ(ReplaceBlockedReason(path), QString::fromUtf8(c.reason));
  }
  EXPECT_TRUE(QFileInfo(dir.filePath("folder.ini")).isDir());
}

}  // namespace
}  // namespace qz
