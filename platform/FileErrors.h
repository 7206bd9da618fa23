#pragma once
// Why a file could not be written or read, in the words a message gives as its cause.
#include <QString>

namespace qz {

// The words for `error` (an errno): "磁盘已满" for a full disk or a file too big for it,
// "磁盘是只读的", "没有访问权限", ... and otherwise the system's own words. Empty for 0.
QString FileErrorText(int error);

}  // namespace qz
