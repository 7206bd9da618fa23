#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz {
namespace {
std::function<bool(const QString&)>& FailingWrites() {
  static std::function<bool(const QString&)> failing;
  return failing;
}

bool FailsForTest(const QString& path) { return FailingWrites() && FailingWrites()(path); }

std::function<int(const QString&)>& FolderSyncObserver() {
  static std::function<int(const QString&)> observer;
  return observer;
}

// The mark of a temporary file's name and the length of its random tag.
constexpr char kTemporaryMark[] = ".~Calvorin-";
constexpr int kTagLength = 6;

// The folder of a path ("." for a bare name, "/" for the root), without a trailing "/".
QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

int SyncFolderBytes(const QByteArray& folder) {
  if (FolderSyncObserver()) {
    if (const int error = FolderSyncObserver()(QFile::decodeName(folder)); error != 0) return error;
  }
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) != 0 ? errno : 0;
  if (error == EINVAL) error = 0;  // a file system without folder syncs: nothing to wait for
  ::close(fd);
  return error;
}

QByteArray TemporaryNameFor(const QByteArray& target) {
  const qsizetype start = target.lastIndexOf('/') + 1;
  QByteArray name = target.mid(start);
  long limit = ::pathconf(FolderOf(target).constData(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  // A long name is cut before a character's first byte, so what is left still reads as a name.
  qsizetype keep = static_cast<qsizetype>(limit) - qsizetype(sizeof kTemporaryMark - 1) - kTagLength;
  if (name.size() > keep) {
    while (keep > 0 && (static_cast<uchar>(name[keep]) & 0xC0) == 0x80) --keep;
    name.truncate(keep);
  }
  static constexpr char kTagCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QByteArray tag(kTagLength, '0');
  for (char& c : tag) c = kTagCharacters[QRandomGenerator::global()->bounded(int(sizeof kTagCharacters - 1))];
  return target.left(start) + name + kTemporaryMark + tag;
}

// Removes the temporary file `path` unless a writer holds its lock (or it is no longer the file
// of that name).
void RemoveUnlessHeld(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held {};
  struct stat named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlink(name.constData());
  ::close(fd);
}

// The file a write of `path` changes: the end of a chain of symbolic links (at most 40 of them, as
// the system follows), or `path` itself.
QByteArray ResolveLinks(QByteArray path) {
  for (int i = 0; i < 40; ++i) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return path;
    QByteArray link(buf, static_cast<qsizetype>(n));
    if (!link.startsWith('/')) link.prepend(path.left(path.lastIndexOf('/') + 1));
    path = link;
  }
  return path;
}

// Writes all of `size` bytes; the errno of the failed write, 0 when all went in.
int WriteAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= n;
  }
  return 0;
}

bool MayWrite(const QByteArray& path, const struct stat& st) {
  // Root may write any file: a file without write permission is still not the program's to change.
  if (::geteuid() == 0) return (st.st_mode & 0222) != 0;
  return ::access(path.constData(), W_OK) == 0;
}
}  // namespace

void SetFailingWrites(std::function<bool(const QString& path)> failing) { FailingWrites() = std::move(failing); }

AtomicFileWriter::AtomicFileWriter(const QString& path) : target_(ResolveLinks(QFile::encodeName(path))) {
  if (FailsForTest(path)) {
    error_ = ENOSPC;
    return;
  }
  struct stat st {};
  const bool exists = ::stat(target_.constData(), &st) == 0;
  if (!exists && errno != ENOENT) {
    error_ = errno;
    return;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    error_ = EISDIR;
    return;
  }
  if (exists && !MayWrite(target_, st)) {
    error_ = EACCES;
    return;
  }
  for (int tries = 0; fd_ < 0; ++tries) {
    temp_ = TemporaryNameFor(target_);
    // A new file gets the permissions the user's umask gives any new file.
    fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || tries >= 100)) {
      error_ = errno;
      temp_.clear();
      return;
    }
  }
  // Held until the file is closed: the clean-up at a start leaves a file being written alone.
  static_cast<void>(::flock(fd_, LOCK_EX));
  if (exists) {
    // The replaced file's owner is kept where the system allows it; its permissions always.
    static_cast<void>(::fchown(fd_, st.st_uid, st.st_gid));
    if (::fchmod(fd_, st.st_mode & 07777) != 0) Fail(errno);
  }
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  Discard();
}

void AtomicFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.isEmpty()) ::unlink(temp_.constData());
  temp_.clear();
}

bool AtomicFileWriter::Write(const char* data, qint64 size) {
  if (error_ != 0) return false;
  const int error = WriteAll(fd_, data, size);
  if (error != 0) Fail(error);
  return error == 0;
}

void AtomicFileWriter::KeepModificationTime(const struct timespec& time) {
  keepTime_ = true;
  time_ = time;
}

FileWriteResult AtomicFileWriter::Commit() {
  if (error_ != 0 || fd_ < 0) {
    Fail(error_);
    return {error_};
  }
  if (keepTime_) {
    // Everything is written before the time is set, so no later write changes it. A file system
    // that keeps no times does not make the write fail.
    const struct timespec times[2] = {{0, UTIME_OMIT}, time_};
    static_cast<void>(::futimens(fd_, times));
  }
  if (::fdatasync(fd_) != 0) {
    Fail(errno);
    return {error_};
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    Fail(errno);
    return {error_};
  }
  if (::rename(temp_.constData(), target_.constData()) != 0) {
    Fail(errno);
    return {error_};
  }
  temp_.clear();
  error_ = SyncFolderBytes(FolderOf(target_));
  return {error_};
}

FileWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  AtomicFileWriter file(path);
  static_cast<void>(file.Write(bytes));
  return file.Commit();
}

FileWriteResult ReplaceFile(const QString& from, const QString& to) {
  const QByteArray target = QFile::encodeName(to);
  if (::rename(QFile::encodeName(from).constData(), target.constData()) != 0) return {errno};
  return {SyncFolderBytes(FolderOf(target))};
}

int SyncFolder(const QString& folder) { return SyncFolderBytes(QFile::encodeName(folder)); }

void SetFolderSyncObserver(std::function<int(const QString& folder)> observer) {
  FolderSyncObserver() = std::move(observer);
}

QString FileBehindLinks(const QString& path) { return QFile::decodeName(ResolveLinks(QFile::encodeName(path))); }

QString TemporaryPathFor(const QString& target) {
  return QFile::decodeName(TemporaryNameFor(QFile::encodeName(target)));
}

bool IsTemporaryFileName(const QString& fileName) {
  static const QRegularExpression kName(QStringLiteral("^.+%1[0-9a-z]{%2}$")
                                            .arg(QRegularExpression::escape(QLatin1String(kTemporaryMark)))
                                            .arg(kTagLength));
  return kName.match(fileName).hasMatch();
}

void RemoveStaleTemporaryFiles(const QString& folder, const QDateTime& before) {
  QStringList folders = {QDir::cleanPath(folder)};
  for (qsizetype i = 0; i < folders.size(); ++i) {
    const QDir dir(folders[i]);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
      // A replace through a link writes beside the file the link points to; those folders are
      // looked at too, but no link found there leads further.
      if (f.isSymLink()) {
        if (i == 0)
          folders << QDir::cleanPath(QFile::decodeName(FolderOf(ResolveLinks(QFile::encodeName(f.filePath())))));
        continue;
      }
      // The time of the last change of any kind: a copy given its source's older modification
      // time before its rename does not look stale while it is written.
      if (IsTemporaryFileName(f.fileName()) && f.metadataChangeTime() < before) RemoveUnlessHeld(f.filePath());
    }
    if (i == 0) folders.removeDuplicates();
  }
}

FileWriteResult CopyFileAtomically(const QString& from, const QString& to, bool keepModificationTime) {
  // A source that cannot be read is a file the copy lacks, never a missing folder.
  const int src = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return {errno, MissingPart::File};
  AtomicFileWriter dst(to);
  struct stat st {};
  if (::fstat(src, &st) != 0) {
    const int error = errno;
    ::close(src);
    return {error, MissingPart::File};
  }
  if (keepModificationTime) dst.KeepModificationTime(st.st_mtim);
  char buf[1 << 16];
  while (dst.Error() == 0) {
    const ssize_t n = ::read(src, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(src);
      return {error, MissingPart::File};
    }
    if (n == 0) break;
    static_cast<void>(dst.Write(buf, n));
  }
  ::close(src);
  return dst.Commit();
}

FileWriteResult AppendToFile(const QString& path, const QByteArray& bytes) {
  if (FailsForTest(path)) return {ENOSPC};
  const QByteArray name = QFile::encodeName(path);
  bool made = false;
  int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    made = fd >= 0;
  }
  if (fd < 0) return {errno};
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(fd, bytes.constData(), bytes.size());
  if (error == 0 && ::fdatasync(fd) != 0) error = errno;
  if (error != 0) {
    // What got in of this piece goes again: the file holds what it held before.
    if (made) {
      ::unlink(name.constData());
    } else if (::ftruncate(fd, st.st_size) == 0) {
      static_cast<void>(::fdatasync(fd));
    }
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return {error};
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
