#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace qz {
namespace {
std::function<bool(const QString&)>& FailingWrites() {
  static std::function<bool(const QString&)> failing;
  return failing;
}
}  // namespace

void SetFailingWrites(std::function<bool(const QString& path)> failing) { FailingWrites() = std::move(failing); }

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  if (FailingWrites() && FailingWrites()(path)) return false;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

bool ReplaceFile(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool CopyFileAtomically(const QString& from, const QString& to, bool keepModificationTime) {
  QFile src(from);
  if (!src.open(QIODevice::ReadOnly)) return false;
  QSaveFile dst(to);
  if (!dst.open(QIODevice::WriteOnly)) return false;
  char buf[1 << 16];
  for (;;) {
    const qint64 n = src.read(buf, sizeof buf);
    if (n < 0) {
      dst.cancelWriting();
      return false;
    }
    if (n == 0) break;
    if (dst.write(buf, n) != n) {
      dst.cancelWriting();
      return false;
    }
  }
  if (keepModificationTime) {
    // Everything is written before the time is set, so no later write changes it. A file system
    // that keeps no times does not make the copy fail.
    if (!dst.flush()) {
      dst.cancelWriting();
      return false;
    }
    struct stat st {};
    if (::fstat(src.handle(), &st) == 0) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
      ::futimens(dst.handle(), times);
    }
  }
  return dst.commit();
}

bool CopyModificationTime(const QString& from, const QString& to) {
  struct stat st {};
  if (::stat(QFile::encodeName(from).constData(), &st) != 0) return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  return ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0) == 0;
}

QString ReplaceBlockedReason(const QString& path) {
  const QFileInfo target(path);
  if (target.isDir()) return QStringLiteral("同名的文件夹占用了文件名");
  const QFileInfo folder(target.absolutePath());
  if (!folder.isDir()) return QStringLiteral("文件夹不存在");
  const QStorageInfo disk(folder.absoluteFilePath());
  if (disk.isValid() && disk.isReadOnly()) return QStringLiteral("磁盘是只读的");
  if (target.exists() && !target.isWritable()) return QStringLiteral("文件是只读的");
  if (!folder.isWritable()) return QStringLiteral("没有写入文件夹的权限");
  if (disk.isValid() && disk.bytesAvailable() <= 0) return QStringLiteral("磁盘已满");
  return {};
}

}  // namespace qz
