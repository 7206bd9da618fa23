#pragma once
// The settings file "AppSetting.ini" of the test's program folder made unwritable for the rest of
// a test, in one of two ways:
// - BlockSettingsFile: a folder takes its name, which stops every replace of the file (tests run
//   as root, so file permissions would not). Reads then give their defaults and store nothing.
// - FailingSettingsWrites: every replace of the file fails as on a full disk while the object
//   lives; the file stays as it is and reads go on.
#include "core/IniFile.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qz::testing {

// What a window says when its settings could not be stored with the folder in the way.
inline const QString kSettingsNotSavedText =
    QStringLiteral("设置没有保存：无法写入文件“AppSetting.ini”（同名的文件夹占用了文件名）。");
// What is told after a write that failed as on a full disk (FailingSettingsWrites).
inline const QString kSettingsNotSavedFullDiskText =
    QStringLiteral("设置没有保存：无法写入文件“AppSetting.ini”（磁盘已满）。");
inline const QString kSettingsNotSavedTitle = QStringLiteral("错误发生：");

// False when the folder could not be made.
[[nodiscard]] inline bool BlockSettingsFile() {
  const QString file = IniFileName();
  if (QFile::exists(file) && !QFile::remove(file)) return false;
  return QDir().mkpath(file);
}

class FailingSettingsWrites {
 public:
  FailingSettingsWrites() {
    SetFailingWrites([](const QString& path) {
      return QFileInfo(path).fileName().compare(QLatin1String("AppSetting.ini"), Qt::CaseInsensitive) == 0;
    });
  }
  ~FailingSettingsWrites() { SetFailingWrites({}); }
  FailingSettingsWrites(const FailingSettingsWrites&) = delete;
  FailingSettingsWrites& operator=(const FailingSettingsWrites&) = delete;
};

}  // namespace qz::testing
