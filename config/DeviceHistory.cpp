/*
 * Records logger settings in the log database and turns what it holds about one logger into a
 * message. AppendSettingLog writes a row; in the other direction ShowDevLog has ReadDeviceHistory
 * fetch the newest setting and read-out, and DeviceHistoryText words them. ReadLogTime and
 * ReadStartText turn the stored texts back into times, so that the message can warn when data may
 * not have been read since the last setting. Each database access looks up the path and opens the
 * database anew, so no connection is shared between calls.
 */
#include "config/DeviceHistory.h"

#include "device/DatasetFile.h"
#include "device/QzConnection.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qz {
namespace {
const QString kLogName = QStringLiteral("Log.mdb");
const QString kCrLf = QStringLiteral("\r\n");
const QString kNotReadWarning = QStringLiteral("　！！上次设置后，还没有获取过数据！！");
}  // namespace

// The isFile test turns a folder of that name into an empty path as well, which the callers take
// as "no log".
QString LogDatabasePath() {
  const QString path = FindFileIgnoringCase(AppPath(), kLogName);
  return QFileInfo(path).isFile() ? path : QString();
}

QString LogTimeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

std::optional<QDateTime> ReadLogTime(const QString& text) {
  // The time of day is optional as a whole, and so are its seconds. Groups that did not take part
  // are empty and convert to 0, so "2024/5/1" reads as midnight.
  static const QRegularExpression re(
      QStringLiteral(R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  // The pattern checks only the number of digits; a month 13 or an hour 25 is refused here.
  if (!d.isValid() || !t.isValid()) return std::nullopt;
  return QDateTime(d, t);
}

std::optional<QDateTime> ReadStartText(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2})-(\d{1,2})-(\d{1,2}),(\d{1,2}):(\d{1,2})\s*$)"));
  const QRegularExpressionMatch m = re.match(QString(text).remove(QStringLiteral("[正确]")));
  if (!m.hasMatch()) return std::nullopt;
  // The text carries a two-digit year, so "26-5-1,8:00" becomes 2026-05-01 08:00.
  const QDate d(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime t(m.captured(4).toInt(), m.captured(5).toInt());
  if (!d.isValid() || !t.isValid()) return std::nullopt;
  return QDateTime(d, t);
}

bool AppendSettingLog(const SettingLogRow& r, QString* failure) {
  const QString path = LogDatabasePath();
  // `failure` stays untouched here, which lets a caller tell a missing log from a failed write.
  if (path.isEmpty()) return false;
  QString error;
  auto db = Database::Open(path, Database::Mode::Shared, &error);
  // `error` is filled by whichever step fails, the opening or the insert. The values are bound by
  // position, so the column list, the question marks and the value list must change together.
  const bool written =
      db &&
      db->Execute(QStringLiteral(
                      "insert into [settinglog] ([日期时间], [设备类型], [序列号], [开始巡检时间], [自动巡检间隔], "
                      "[采样分辨率], [FAT指针], [储存空间], [设备时钟], [计算机时钟], [短信中心], [目标手机号], "
                      "[短信发送启用设置]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {r.日期时间, r.设备类型, r.序列号, r.开始巡检时间, r.自动巡检间隔, r.采样分辨率, r.FAT指针,
                   r.储存空间, r.设备时钟, r.计算机时钟, r.短信中心, r.目标手机号, r.短信发送启用设置},
                  &error);
  if (!written && failure)
    *failure = QStringLiteral("设备设置记录没有保存：无法写入文件“%1”（%2）。").arg(QFileInfo(path).fileName(), error);
  return written;
}

DeviceHistory ReadDeviceHistory(const QString& serial) {
  DeviceHistory h;
  const QString path = LogDatabasePath();
  if (path.isEmpty()) return h;
  // Set ahead of the work so that each early return below reports an unreadable log, with the
  // cause in `error`; only a completed read replaces it.
  h.found = DeviceHistory::Found::Unreadable;
  h.logName = QFileInfo(path).fileName();
  auto db = Database::Open(path, Database::Mode::Exclusive, &h.error);
  if (!db) return h;
  // Ordering by ID takes the row with the highest ID whatever its time text says, so a computer
  // clock that was set back does not change the choice.
  auto set = db->Query(QStringLiteral("select [日期时间], [开始巡检时间], [自动巡检间隔] from [settinglog] "
                                      "where [序列号] = ? order by [ID] desc limit 1"),
                       {serial}, &h.error);
  if (!set) return h;
  if (set->LastStep() == RowStep::End) {
    h.found = DeviceHistory::Found::NeverSet;
    return h;
  }
  h.setting = {set->Text(0), set->Text(1), set->Text(2)};
  auto got = db->Query(QStringLiteral("select [日期时间], [储存空间] from [gettinglog] "
                                      "where [序列号] = ? order by [ID] desc limit 1"),
                       {serial}, &h.error);
  // `setting` is already filled at this point although `found` still says Unreadable, so `found`
  // must be checked before `setting` is used.
  if (!got) return h;
  // A logger without a read-out row is no error: `readout` stays empty and the history still
  // counts as Set.
  if (got->LastStep() == RowStep::Row) h.readout = LastReadout{got->Text(0), got->Text(1)};
  h.found = DeviceHistory::Found::Set;
  return h;
}

QString DeviceHistoryText(const QString& serial, const LastSetting& s, const std::optional<LastReadout>& readout,
                          const QDateTime& now) {
  QString text = QStringLiteral("在本计算机上，序列号为[") + serial + QStringLiteral("]的设备，") +
                 QStringLiteral("上次被设置为:") + kCrLf + kCrLf + QStringLiteral("   ◆开始巡检时间= ") +
                 s.开始巡检时间 + QStringLiteral("◆") + kCrLf + QStringLiteral("   ◆自动巡检间隔= ") + s.自动巡检间隔 +
                 QStringLiteral("◆") + kCrLf + kCrLf;
  if (readout) {
    text += QStringLiteral("在本计算机上，对该设备最近一次通过[QZ现场设备数据获取] ") + kCrLf +
            QStringLiteral("   ◆上传数据时间是：") + readout->日期时间 + QStringLiteral("◆") + kCrLf +
            QStringLiteral("   ◆储存空间内的信息为：") + QStringLiteral("◆") + readout->储存空间 + kCrLf;
  }
  // A setting row without a time gets neither the warning nor the closing sentence.
  if (!s.日期时间.isEmpty()) {
    // A check whose times cannot be read counts as holding; both checks give one warning.
    bool notReadSince = true;
    const std::optional<QDateTime> setAt = ReadLogTime(s.日期时间);
    // Without a read-out `readAt` stays empty, so `notReadSince` remains true and the warning is
    // shown.
    const std::optional<QDateTime> readAt = readout ? ReadLogTime(readout->日期时间) : std::nullopt;
    if (setAt && readAt) notReadSince = MinuteBoundaries(*setAt, *readAt) <= 0;
    bool notStarted = true;
    if (const std::optional<QDateTime> start = ReadStartText(s.开始巡检时间))
      notStarted = MinuteBoundaries(*start, now) <= 0;
    if (notReadSince || notStarted) text += kNotReadWarning + kCrLf;
    // A read-out row whose time is empty counts as no read-out here.
    if (!readout || readout->日期时间.isEmpty()) {
      text += QStringLiteral("在本计算机上，对该设备还没有通过[QZ现场设备数据获取]过数据。");
    }
  }
  return text;
}

// The result answers only whether the log was read and holds no setting of this logger; false
// covers a shown history, a missing log and an unreadable one alike.
bool ShowDevLog(const QString& serial, OperationStatus& status) {
  const DeviceHistory h = ReadDeviceHistory(serial);
  switch (h.found) {
    case DeviceHistory::Found::NoDatabase: return false;
    case DeviceHistory::Found::Unreadable:
      // What the log cannot tell is said, never taken for a logger set nowhere or never read out.
      status.Message(DatasetUnreadableText(h.logName, h.error), kDeviceHistoryTitle);
      return false;
    case DeviceHistory::Found::NeverSet: return true;
    case DeviceHistory::Found::Set: break;
  }
  // Only Found::Set gets this far, so `setting` holds a row; `readout` may still be empty.
  status.Message(DeviceHistoryText(serial, h.setting, h.readout, TheClock().Now()), kDeviceHistoryTitle);
  return false;
}

}  // namespace qz
