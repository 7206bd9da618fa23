#pragma once
// The settings file "AppSetting.ini" in the program folder.
//
// Every read goes to the file (nothing is cached). A missing or empty key is written with the
// caller's default and the default is returned. Values come through a 255-character buffer: a
// longer one is cut to 254 bytes of GBK, never inside a character. Sections and keys match
// ignoring letter case. A write changes (or adds) only the line of its key: every other line keeps
// its bytes and its line end, and the file is replaced atomically. A line that is valid UTF-8 (a
// file saved by an editor) reads as UTF-8, every other line as GBK, so a UTF-8 "[设置]" header is
// the same section. The application-name argument is ignored.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qz {

struct MessageBoxRequest;

inline const QString kIniSection = QStringLiteral("设置");
inline const QString kIniApp = QStringLiteral("Qvne_QZ");

QString IniFileName();

QString GetIniSetting(const QString& app, const QString& section, const QString& key, const QVariant& defaultValue);
// False when the line could not be written (the file is left as it was).
[[nodiscard]] bool SaveIniSetting(const QString& app, const QString& section, const QString& key,
                                  const QVariant& value);

// The read-or-store step on an explicit file.
QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue, const QString& file);
// Reads without storing anything; nullopt-like empty QString() when absent.
QString PeekIniString(const QString& section, const QString& key, const QString& file);
// The keys of a section, in file order (empty when the file or section is missing).
QStringList IniKeys(const QString& section, const QString& file);
// One write of a key; false when the file could not be written.
[[nodiscard]] bool WriteIniString(const QString& section, const QString& key, const QString& value,
                                  const QString& file);

// Shorthands for section "设置".
inline QString Setting(const QString& key, const QVariant& def) {
  return GetIniSetting(kIniApp, kIniSection, key, def);
}
[[nodiscard]] inline bool SaveSetting(const QString& key, const QVariant& value) {
  return SaveIniSetting(kIniApp, kIniSection, key, value);
}

// What the start-up tells when the settings file is there but cannot be read whole (every setting
// then reads as its default, and the file is never written from the part read):
// "无法读取设置文件“AppSetting.ini”（<cause>），本次使用默认设置。"; empty when it reads or is not there.
QString SettingsUnreadableText();

// The message of every place whose settings could not be stored: "设置没有保存：无法写入文件
// “AppSetting.ini”。", with the cause of the last failed write ("（磁盘已满）"), or what keeps the
// file from being written when that is seen.
MessageBoxRequest SettingsNotSavedMessage();

}  // namespace qz
