#pragma once
// Why a file could not be written or read, in the words a message gives as its cause.
#include <QString>

namespace qz {

// What a path that is not there (ENOENT) was to the step that failed: the folder of a file the
// step makes (a write), or the file itself (one the step reads, copies or removes).
enum class MissingPart { Folder, File };

// The words for `error` (an errno): "磁盘已满" for a full disk or a file too big for it,
// "磁盘是只读的", "没有访问权限", "文件夹不存在" or "文件不存在" as `missing` says, ... and
// otherwise the system's own words. Empty for 0.
QString FileErrorText(int error, MissingPart missing = MissingPart::Folder);

}  // namespace qz
