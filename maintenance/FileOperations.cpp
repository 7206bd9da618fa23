/*
 * Carries out copies, renames, deletions and folder creation on disk, and compares bytes after a
 * copy. CopyFilesToDir hands each listed name to CopyFileProven, which rules out a copy onto
 * itself, copies through FileOps() and then compares both files. The comparisons and
 * RemoveFolderIfEmpty do not pass through FileOps(), so a replacement installed there cannot
 * change their answers.
 */
#include "maintenance/FileOperations.h"

#include "platform/AtomicFile.h"
#include "platform/Database.h"
#include "platform/FileErrors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace qz {
namespace {

// Null selects the real operations. An installed object must outlive its use here, since only the
// pointer is kept.
FileOperations* g_ops = nullptr;

}  // namespace

bool FileOperations::CopyFile(const QString& from, const QString& to, QString* why) {
  return Database::CopyFileKeepingTime(from, to, why);
}

bool FileOperations::RenameFile(const QString& from, const QString& to, QString* why) {
  return Database::MoveOver(from, to, why);
}

bool FileOperations::RemoveFile(const QString& path, QString* why) {
  // On success `why` stays untouched; DeleteBackedUp relies on this, reading an empty `why` as
  // deleted.
  if (::unlink(QFile::encodeName(path).constData()) == 0) return true;
  if (why) *why = FileErrorText(errno, MissingPart::File);
  return false;
}

bool FileOperations::MakeFolder(const QString& path, QString* why) {
  QString cause = MakeFolders(path);
  if (cause.isEmpty()) cause = FileErrorText(SyncFolder(QFileInfo(path).absolutePath()));
  if (why) *why = cause;
  return cause.isEmpty();
}

FileOperations& FileOps() {
  static FileOperations real;
  return g_ops ? *g_ops : real;
}

void SetFileOps(FileOperations* ops) { g_ops = ops; }

bool SameFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  // stat follows symbolic links, so a link and its target count as one file. A missing path
  // matches nothing.
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameContent(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  if (fa.size() != fb.size()) return false;
  constexpr qint64 kChunk = 1 << 16;
  for (;;) {
    const QByteArray ca = fa.read(kChunk);
    const QByteArray cb = fb.read(kChunk);
    if (ca != cb) return false;
    // An empty read means either the end or an error, hence the extra checks. Files of 70000 bytes
    // compare as 65536, 4464 and then 0 bytes.
    if (ca.isEmpty()) return !fa.error() && !fb.error() && fa.atEnd() && fb.atEnd();
  }
}

bool CopyFileProven(const QString& from, const QString& to, QString* why) {
  if (SameFile(from, to)) return QFileInfo(from).isFile();
  if (!QFileInfo(from).isFile()) {
    if (why) *why = QStringLiteral("文件不存在");
    return false;
  }
  if (!FileOps().CopyFile(from, to, why)) return false;
  if (SameContent(from, to)) return true;
  if (why) *why = kCopyDiffersText;
  return false;
}

bool RemoveFolderIfEmpty(const QString& folder) { return ::rmdir(QFile::encodeName(folder).constData()) == 0; }

bool CopyFilesToDir(const QString& pattern, const QString& folder, QStringList* copied,
                    QMap<QString, QString>* failed) {
  // "/data/Sn_*.mdb" is cut at 5 into "/data" and "Sn_*.mdb"; without a slash the current folder
  // is listed.
  const QString normal = NormalizeSeparators(pattern);
  const qsizetype cut = normal.lastIndexOf(u'/');
  const QString from = cut < 0 ? QStringLiteral(".") : normal.left(cut);
  const QString namePattern = normal.mid(cut + 1);
  // Neither list is filled here, so callers must not take an empty `failed` for success.
  if (!QFileInfo(folder).isDir()) return false;
  bool all = true;
  for (const QString& name : ListFiles(from, namePattern)) {
    QString why;
    if (CopyFileProven(JoinPath({from, name}), JoinPath({folder, name}), &why)) {
      if (copied) *copied << name;
    } else {
      if (failed) failed->insert(name, why);
      all = false;
    }
  }
  return all;
}

QString GetMyDocumentsPath() {
  QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace qz
