#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace qz {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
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

bool CopyFileAtomically(const QString& from, const QString& to) {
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
  return dst.commit();
}

}  // namespace qz
