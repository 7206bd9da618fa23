#pragma once
// Replacing a file: write a temporary file in the same folder, flush it, rename it over the target.
// A crash or a full disk never leaves a half-written target.
#include <QByteArray>
#include <QString>

#include <functional>

namespace qz {

[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Renames `from` over `to` in one step (same folder, same file system).
[[nodiscard]] bool ReplaceFile(const QString& from, const QString& to);

// Copies `from` to `to` through a temporary file in `to`'s folder, so `to` is complete or absent.
// With `keepModificationTime` the copy keeps the source's modification time (given to the temporary
// file before the rename), as a copy of a dataset must: its time is the time of its read-out.
[[nodiscard]] bool CopyFileAtomically(const QString& from, const QString& to, bool keepModificationTime = false);

// Gives `to` the modification time of `from` (the access time is left as it is).
[[nodiscard]] bool CopyModificationTime(const QString& from, const QString& to);
// Tests make the replace of chosen files fail as a full disk would: while `failing` is set and
// answers true for a path, WriteFileAtomically leaves that file as it is and returns false.
void SetFailingWrites(std::function<bool(const QString& path)> failing);

// What keeps `path` from being replaced now, in words for a message ("磁盘已满"); empty when
// nothing in the way is seen.
QString ReplaceBlockedReason(const QString& path);

}  // namespace qz
