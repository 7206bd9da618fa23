#include "device/DatasetFile.h"

#include "platform/Database.h"
#include "platform/Paths.h"

#include <QDir>

namespace qz {

QString DataFolder() { return AppPath() + QStringLiteral("dat/"); }

QString TemplatePath() { return AppPath() + QStringLiteral("砼温QZ_记录2K.mdb"); }

void EnsureDataFolder() { QDir().mkpath(DataFolder()); }

QString DeviceNameFromFile(const QString& fileName) { return fileName.left(11); }

int ChannelCountFromFile(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf('.');
  const QString base = dot >= 0 ? fileName.left(dot) : fileName;
  return static_cast<int>(LeadingNumber(base.right(2)));
}

QString TwoDigitCount(int n) { return n < 10 && n >= 0 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

}  // namespace qz
