/*
 * Turns an errno into the short cause a message shows the user; codes that mean the same to a user
 * share one phrase, and a code without a phrase of its own falls back to the system's text.
 */
#include "platform/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace qz {

QString FileErrorText(int error, MissingPart missing) {
  switch (error) {
    case 0: return {};
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return QStringLiteral("磁盘已满");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM: return QStringLiteral("没有访问权限");
    case EISDIR: return QStringLiteral("同名的文件夹占用了文件名");
    case ENOTDIR: return QStringLiteral("路径中有同名的文件占用了文件夹名");
    case ENOENT: return missing == MissingPart::File ? QStringLiteral("文件不存在") : QStringLiteral("文件夹不存在");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("文件正被其他程序使用");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EIO: return QStringLiteral("读写文件时出错");
    default: break;
  }
  // strerror answers in the locale's encoding, hence the local 8-bit conversion.
  return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace qz
