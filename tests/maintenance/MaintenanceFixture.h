#pragma once
// A throw-away program folder with a data folder, small files of chosen bytes, and file operations
// that fail (or lie) on chosen files, since the tests run as root and cannot rely on permissions.
#include "platform/Database.h"
#include "maintenance/FileOperations.h"
#include "tests/shell/Printers.h"
#include "tests/support/AppFolder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <functional>

namespace qz::testing {

// Real operations, except for the files named in the sets (by file name, any folder).
class FailingFileOps : public FileOperations {
 public:
  FailingFileOps() { SetFileOps(this); }
  ~FailingFileOps() override { SetFileOps(nullptr); }

  QSet<QString> failCopyFrom;   // copies of these files fail, nothing written
  QSet<QString> shortCopyFrom;  // copies of these files write all but the last byte and report success
  QSet<QString> failRemove;
  QSet<QString> failRename;  // renames onto these files fail
  bool failMakeFolder = false;
  std::function<void(const QString& from)> duringCopy;  // runs inside every copy

  bool CopyFile(const QString& from, const QString& to, QString* why) override {
    if (duringCopy) duringCopy(from);
    const QString name = QFileInfo(from).fileName();
    if (failCopyFrom.contains(name)) return Fail(why);
    if (shortCopyFrom.contains(name)) {
      QFile in(from), out(to);
      if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
      out.write(in.readAll().chopped(1));
      return true;
    }
    return FileOperations::CopyFile(from, to, why);
  }
  bool RenameFile(const QString& from, const QString& to, QString* why) override {
    if (failRename.contains(QFileInfo(to).fileName())) return false;
    return FileOperations::RenameFile(from, to, why);
  }
  bool RemoveFile(const QString& path, QString* why) override {
    if (failRemove.contains(QFileInfo(path).fileName())) return Fail(why);
    return FileOperations::RemoveFile(path, why);
  }
  bool MakeFolder(const QString& path, QString* why) override {
    if (failMakeFolder) return Fail(why);
    return FileOperations::MakeFolder(path, why);
  }

  // The cause every made failure gives.
  static constexpr const char* kCause = "读写文件时出错";

 private:
  static bool Fail(QString* why) {
    if (why) *why = QString::fromUtf8(kCause);
    return false;
  }
};

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// Entries of a folder (files and folders), sorted.
inline QStringList Entries(const QString& folder) {
  QStringList e = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  return e;
}

// Distinct recognisable bytes for a named file, with a NUL and bytes above 127 inside.
inline QByteArray BytesOf(const QString& name) {
  return QByteArray("QZDATA\0\xfe\xff", 9) + name.toUtf8() + QByteArray(37, 'x');
}

// A small database file whose one row holds `text` (so files made for different names differ);
// returns its bytes.
inline QByteArray PutDatabase(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString error;
  EXPECT_TRUE(Database::CreateFromScript(
      path, QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('%1');").arg(text), &error))
      << error.toStdString();
  return ReadBytes(path);
}

inline void SetModified(const QString& path, const QDateTime& time) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
  ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

inline QDateTime Modified(const QString& path) { return QFileInfo(path).lastModified(); }

class MaintenanceTest : public ::testing::Test {
 protected:
  QString Dat() const { return app.DataFolder(); }
  void Put(const QString& name) { WriteBytes(Dat() + name, BytesOf(name)); }

  TempAppFolder app{false};
};

}  // namespace qz::testing
