#pragma once
// The log database "Log.mdb" of the program folder as the configuration and check windows use it:
// one settinglog row per closing of the check window, and the device history shown before a
// logger is cleared (its last setting here and its last read-out). Every user first looks for the
// file and does nothing when it is absent; a file that cannot be opened or read is told by the
// history and never stops a step.
#include "core/OperationStatus.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qz {

// The log database in the program folder (name matched ignoring case); empty when there is none.
QString LogDatabasePath();

// Times written into the log: "yyyy-MM-dd hh:mm:ss"; the reader also takes "/" for "-" and
// figures without leading zeros.
QString LogTimeText(const QDateTime& t);
[[nodiscard]] std::optional<QDateTime> ReadLogTime(const QString& text);
// A start text as the check window shows it ("26-5-1,8:00 [正确]"), with "[正确]" removed.
[[nodiscard]] std::optional<QDateTime> ReadStartText(const QString& text);

// One settinglog row: the check window's captions as shown.
struct SettingLogRow {
  QString 日期时间, 设备类型, 序列号, 开始巡检时间, 自动巡检间隔, 采样分辨率, FAT指针, 储存空间, 设备时钟, 计算机时钟,
      短信中心, 目标手机号, 短信发送启用设置;
};
// Appends the row; false when there is no log database (skipped without a word) or it could not
// be written: `failure` then says so with the cause, "设备设置记录没有保存：无法写入文件“Log.mdb”
// （磁盘已满）。".
[[nodiscard]] bool AppendSettingLog(const SettingLogRow& row, QString* failure = nullptr);

// The history of one logger.
struct LastSetting {
  QString 日期时间, 开始巡检时间, 自动巡检间隔;
};
struct LastReadout {
  QString 日期时间, 储存空间;
};
struct DeviceHistory {
  enum class Found { NoDatabase, Unreadable, NeverSet, Set } found = Found::NoDatabase;
  QString logName;  // Unreadable: the log's file name and why it could not be read
  QString error;
  LastSetting setting;
  std::optional<LastReadout> readout;
};
// Reads the newest settinglog and gettinglog rows of `serial` (database opened for exclusive use).
DeviceHistory ReadDeviceHistory(const QString& serial);

// The message text of the history at `now`.
QString DeviceHistoryText(const QString& serial, const LastSetting& setting, const std::optional<LastReadout>& readout,
                          const QDateTime& now);
inline const QString kDeviceHistoryTitle = QStringLiteral("设备与本计算机发生过的联系：");

// ShowDevLog: shows (through `status`) the history of `serial` when it was set on this computer, or
// "数据文件“Log.mdb”无法读取：<cause>。" when the log cannot be read. True when the log holds no setting
// of it, false otherwise (also when the file is absent or unreadable).
[[nodiscard]] bool ShowDevLog(const QString& serial, OperationStatus& status);

}  // namespace qz
