#pragma once
// Replacing a file: write a temporary file in the same folder, flush it, rename it over the target.
// A crash or a full disk never leaves a half-written target.
#include <QByteArray>
#include <QString>

namespace qz {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Renames `from` over `to` in one step (same folder, same file system).
bool ReplaceFile(const QString& from, const QString& to);

// Copies `from` to `to` through a temporary file in `to`'s folder, so `to` is complete or absent.
// With `keepModificationTime` the copy keeps the source's modification time (given to the temporary
// file before the rename), as a copy of a dataset must: its time is the time of its read-out.
bool CopyFileAtomically(const QString& from, const QString& to, bool keepModificationTime = false);

// Gives `to` the modification time of `from` (the access time is left as it is).
bool CopyModificationTime(const QString& from, const QString& to);

}  // namespace qz
