#pragma once
// Writing files so that a failure never costs what was there.
//
// Replacing a file writes a temporary file in the target's folder and checks every step (each
// write, the sync to the disk, the close, the rename over the target, the sync of the folder that
// makes the rename last). When any step fails the temporary file goes and the target keeps its
// bytes; the result carries the errno of the failed step, which FileErrorText turns into the cause
// a message gives ("磁盘已满"). The replaced file keeps its permissions, a symbolic link keeps
// pointing where it did (the file it points at is replaced), and a file without write permission
// is refused.
//
// A temporary file is named after its target with a mark that only this program makes
// ("AppSetting.ini.~Calvorin-k3j9xq") and is locked while it is written, so what a replace cut off
// by a kill or a power cut leaves behind is known for what it is and removed at the next start
// (RemoveStaleTemporaryFiles), and nothing else is.
#include "platform/FileErrors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ctime>
#include <functional>

namespace qz {

// What came of a write: `error` is the errno of the failed step, 0 when everything was written;
// `missing` says what a path that is not there was to that step (the source of a copy is a file).
struct [[nodiscard]] FileWriteResult {
  int error = 0;
  MissingPart missing = MissingPart::Folder;
  explicit operator bool() const { return error == 0; }
  // The cause in words ("磁盘已满"); empty when written.
  QString Cause() const { return FileErrorText(error, missing); }
};

[[nodiscard]] FileWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Writes a file piece by piece into a temporary file and puts it in the target's place at
// Commit(). Nothing of the target changes before a Commit() that succeeds; a writer destroyed
// without one removes its temporary file. After a failed step every later Write does nothing and
// Commit() returns that step's error.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const QString& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
  bool Write(const char* data, qint64 size);
  // Gives the written file this modification time (seconds and nanoseconds) before it takes its place.
  void KeepModificationTime(const struct timespec& time);
  FileWriteResult Commit();
  // The error of the first failed step so far (0 when none).
  int Error() const { return error_; }

 private:
  void Fail(int error);
  void Discard();

  QByteArray target_;  // the file that is replaced (a link's target, never the link)
  QByteArray temp_;
  int fd_ = -1;
  int error_ = 0;
  bool keepTime_ = false;
  struct timespec time_ {};
};

// Renames `from` over `to` in one step (same folder, same file system) and syncs `to`'s folder,
// so the rename outlasts a power cut before anything relies on it.
[[nodiscard]] FileWriteResult ReplaceFile(const QString& from, const QString& to);

// Copies `from` to `to` through a temporary file in `to`'s folder, so `to` is complete or left as
// it was. With `keepModificationTime` the copy keeps the source's modification time (given to the
// temporary file before the rename), as a copy of a dataset must: its time is the time of its
// read-out.
[[nodiscard]] FileWriteResult CopyFileAtomically(const QString& from, const QString& to,
                                                 bool keepModificationTime = false);

// Appends `bytes` to `path` (made when missing) and syncs it to the disk. When a step fails, the
// part of `bytes` that got in is cut off again, so the file holds what it held before (a file made
// here is removed again).
[[nodiscard]] FileWriteResult AppendToFile(const QString& path, const QByteArray& bytes);

// Gives `to` the modification time of `from` (the access time is left as it is).
[[nodiscard]] bool CopyModificationTime(const QString& from, const QString& to);
// Writes the folder's names (a rename, a new file or folder in it) to the disk; the errno of a
// failure, 0 when done. A file system that has no such sync (EINVAL) has nothing to wait for.
[[nodiscard]] int SyncFolder(const QString& folder);
// Tests watch the folder syncs: while `observer` is set it is called with each folder about to be
// synced, and an answer other than 0 is taken as that sync's errno (the folder is then not synced).
void SetFolderSyncObserver(std::function<int(const QString& folder)> observer);

// The file that a write of `path` changes: the end of its chain of symbolic links, or `path`.
QString FileBehindLinks(const QString& path);

// A fresh name for a temporary file of `target`, in its folder: the target's name (shortened when
// the whole would pass the file system's limit on a name) + ".~Calvorin-" + six random letters
// and digits. The file is not made.
QString TemporaryPathFor(const QString& target);
// Whether `fileName` is a name TemporaryPathFor gives, spelled exactly so.
bool IsTemporaryFileName(const QString& fileName);
// Removes the temporary files in `folder`, and beside the files its symbolic links point to, that
// replaces cut off before `before` left behind: files named as TemporaryPathFor names them, last
// changed before `before` and locked by no writer. Every other file stays.
void RemoveStaleTemporaryFiles(const QString& folder, const QDateTime& before);

// Tests make the replace of chosen files fail as a full disk would: while `failing` is set and
// answers true for a path, a replace of that file leaves it as it is and fails with ENOSPC.
void SetFailingWrites(std::function<bool(const QString& path)> failing);

// What keeps `path` from being replaced now, in words for a message ("磁盘已满"); empty when
// nothing in the way is seen.
QString ReplaceBlockedReason(const QString& path);

}  // namespace qz
