#pragma once
// The file operations of the dataset maintenance.
//
// A dataset is the only record of a pour, so every copy here is proven: it is written to a
// temporary file in the target's folder, renamed over the target, and counts only when the target
// then holds the same bytes as the source. A copy of a file onto itself does nothing. The basic
// steps go through FileOperations, which tests replace to make one of them fail.
#include <QMap>
#include <QString>
#include <QStringList>

namespace qz {

class FileOperations {
 public:
  virtual ~FileOperations() = default;
  // Copies `from` to `to` through a temporary file in `to`'s folder renamed over `to`, so `to` is
  // complete or left as it was, with the modification time of `from`. Files are taken as databases
  // with their journals: a journal left beside `from` is played back into it first, one beside `to`
  // removed (Database::CopyFileKeepingTime).
  // Each step that fails puts its cause in words into `why` when given ("磁盘已满").
  [[nodiscard]] virtual bool CopyFile(const QString& from, const QString& to, QString* why);
  // Renames `from` over `to` (same folder) in one step and syncs the folder; a journal beside `to`
  // never outlives the old file, and a `to` that is a symbolic link stays one (Database::MoveOver).
  [[nodiscard]] virtual bool RenameFile(const QString& from, const QString& to, QString* why);
  [[nodiscard]] virtual bool RemoveFile(const QString& path, QString* why);
  // Creates the folder (and its parents) and syncs the folder it lies in, so files copied into it
  // are found there after a power cut; true when it exists afterwards.
  [[nodiscard]] virtual bool MakeFolder(const QString& path, QString* why);
};

// The operations in force.
FileOperations& FileOps();
// Installs `ops` (not owned); nullptr restores the real ones.
void SetFileOps(FileOperations* ops);

// Whether the two paths name the same file on disk.
bool SameFile(const QString& a, const QString& b);
// Whether both files can be read and hold the same bytes.
bool SameContent(const QString& a, const QString& b);

// The cause of a copy whose every step succeeded but whose target then differs from its source.
inline const QString kCopyDiffersText = QStringLiteral("复制后的文件与原文件不一致");

// Copies `from` to `to`, replacing `to`; true only when `to` then holds exactly the bytes of
// `from`. A copy onto the same file does nothing and succeeds when the file exists. `why` receives
// the cause of a failure: the failed step's, or kCopyDiffersText.
[[nodiscard]] bool CopyFileProven(const QString& from, const QString& to, QString* why = nullptr);

// Removes `folder` when it is empty (a backup folder that its own step made and left so); a
// folder holding anything stays. True when it was removed.
bool RemoveFolderIfEmpty(const QString& folder);

// Copies every file matching `pattern` (a full path whose last part holds the wildcard, matched
// ignoring case) into the existing folder `folder` under its own name, replacing files of that
// name. True when every matching file was copied; `copied` receives the names whose copies are
// proven, in listing order; `failed` the others, each with the cause.
[[nodiscard]] bool CopyFilesToDir(const QString& pattern, const QString& folder, QStringList* copied = nullptr,
                                  QMap<QString, QString>* failed = nullptr);

// The user's documents folder, without a trailing "/".
QString GetMyDocumentsPath();

}  // namespace qz
