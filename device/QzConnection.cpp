/*
 * Turns the connected logger's settings, last-record block and clock into label texts and colours.
 * GetQzInfo decodes the settings bytes already held by the USB link, so the settings read has to
 * come first; it passes the pointer text it made to Get储存空间, which reads the block from the logger
 * and hands it to More_Info. SeeQzClock stands apart and compares the logger's clock with the
 * computer's. These operations take a QzCommandScope before they touch the link and return with
 * refused set when it is not granted.
 */
#include "device/QzConnection.h"

#include "device/Frm_usb.h"
#include "device/QzCommands.h"
#include "device/QzMemoryLayout.h"
#include "platform/Clock.h"
#include "platform/LeadingNumber.h"
#include "platform/Twips.h"
#include "core/OperationStatus.h"

namespace qz {
namespace {
// The readers end their text with a comma, so the empty last part is dropped: "1,2," gives two
// values and an empty text gives none.
QStringList Values(const QString& text) {
  QStringList v = text.split(QLatin1Char(','));
  if (!v.isEmpty() && v.last().isEmpty()) v.removeLast();
  return v;
}

QString Two(const QString& v) { return v.trimmed().rightJustified(2, QLatin1Char('0')); }
}  // namespace

QColor QzRed() { return VbColor(0x0000FF); }
QColor QzBlue() { return VbColor(0xFF0000); }

QzSettingsTexts DecodeQzSettings(const QStringList& b) {
  QzSettingsTexts t;
  // Fewer than 68 values count as a failed read and leave the texts empty; past this check the
  // fixed indexes below are in range.
  if (b.size() < qzmem::kSettingsBytesUsed) return t;
  t.start = b[qzmem::kStartYear] + "-" + b[qzmem::kStartMonth] + "-" + b[qzmem::kStartDay] + "," +
            b[qzmem::kStartHour] + ":00";
  switch (LeadingInt(b[qzmem::kInterval])) {
    case 1: t.interval = QStringLiteral("1分钟"); break;
    case 2: t.interval = QStringLiteral("2分钟"); break;
    case 3: t.interval = QStringLiteral("10分钟"); break;
    case 4: t.interval = QStringLiteral("30分钟"); break;
    case 5: t.interval = QStringLiteral("60分钟"); break;
    case 6: t.interval = QStringLiteral("120分钟"); break;
    default: t.interval = QStringLiteral("通讯错误"); break;
  }
  t.resolution = {QStringLiteral("0.1℃"), QzBlue()};
  // The wording matters beyond display: Get储存空间 looks for 自动 in this text and reads the number
  // back from its front. A pointer of 241 gets a text without that word, so no block is read for
  // it.
  const int p = LeadingInt(b[qzmem::kFatPointer]);
  if (p >= 0 && p <= qzmem::kMaxFatPointer) {
    t.fatPointer = {QString::number(p) + QStringLiteral(" [自动]"), QzBlue()};
  } else {
    t.fatPointer = {QString::number(p) + QStringLiteral("有误."), QzRed()};
  }
  return t;
}

std::optional<QzLastRecordInfo> More_Info(const QString& blockText) {
  if (!blockText.contains(QLatin1Char(','))) return std::nullopt;
  const QStringList v = Values(blockText);
  // Two memory reads deliver up to sixteen values; the block is the first ten and the rest are
  // ignored.
  if (v.size() < qzmem::kLastRecordBytes) return std::nullopt;
  std::array<int, qzmem::kLastRecordBytes> bytes{};
  for (int k = 0; k < qzmem::kLastRecordBytes; ++k) bytes[static_cast<size_t>(k)] = LeadingInt(v[k]);
  const QzLastRecordBlock block = QzLastRecordBlock::FromBytes(bytes);
  QzLastRecordInfo r;
  // A zero time does not empty the result, as address and count are still decoded. Otherwise
  // 9,12,1,8,30 is padded to 2009-12-01,08:30:00.
  r.timeText = block.TimeIsZero()
                   ? QStringLiteral("尚未自动记录过")
                   : "20" + Two(v[0]) + "-" + Two(v[1]) + "-" + Two(v[2]) + "," + Two(v[3]) + ":" + Two(v[4]) + ":00";
  r.address = block.Address();
  r.count = block.Count();
  r.storageText = QStringLiteral("最后记录时间：") + r.timeText + "\r\n" + QStringLiteral("最后记录地址：") +
                  QString::number(r.address) + "\r\n" + QStringLiteral("已经记录次数：") + QString::number(r.count);
  return r;
}

QzMemoryStatus Get储存空间(const QString& fatPointerText, OperationStatus& status) {
  QzMemoryStatus s;
  const QzCommandScope link;
  if (!link.ok) {
    s.refused = true;
    return s;
  }
  status.Busy();
  const ShownText noData{QStringLiteral("没有数据。 "), QzRed()};
  if (!fatPointerText.contains(QStringLiteral("自动"))) {
    s.storage = noData;
    status.End();
    return s;
  }
  // Pointer 30 gives address 286, sent as high byte 1 and low byte 30. At the largest pointer,
  // 240, the two eight-byte reads cover 496 to 511 and end exactly with the 512-byte parameter
  // memory.
  int a = LeadingInt(fatPointerText) + qzmem::kLastRecordBase;
  ReadQzMem(a / 256, a % 256);
  // The reply of the read just before is dropped; the block's first eight values come from this
  // second read of the same address.
  QString block = ReadQzMem(a / 256, a % 256);
  // One read returns eight values, so the two count bytes, ninth and tenth of the block, need a
  // second address.
  a += 8;
  block += ReadQzMem(a / 256, a % 256);
  const QStringList v = Values(block);
  // Without the whole block the record count is unknown: a failed read, as an empty one.
  if (v.size() < qzmem::kLastRecordBytes) {
    s.storage = {QStringLiteral("通讯失败,请重试！"), QzRed()};
    status.End();
    return s;
  }
  s.blockText = block;
  // Ten zero bytes mean that nothing has been recorded: lastRecord then stays unset, though
  // blockText already holds the zeros.
  int sum = 0;
  for (int k = 0; k < qzmem::kLastRecordBytes; ++k) sum += LeadingInt(v[k]);
  if (sum == 0) {
    s.storage = noData;
  } else {
    s.storage = {QStringLiteral("已有数据！  "), QzBlue()};
    s.lastRecord = More_Info(block);
    if (s.lastRecord) s.storage.text = s.lastRecord->storageText;
  }
  status.End();
  return s;
}

QzInfo GetQzInfo(OperationStatus& status) {
  QzInfo info;
  const QzCommandScope link;
  if (!link.ok) {
    info.refused = info.memory.refused = true;
    return info;
  }
  status.First(QStringLiteral("请稍等，正在查看设备文件....."));
  info.settings = DecodeQzSettings(UsbLink().QzInfoBytes);
  // This repeats the test in DecodeQzSettings because an empty pointer text passed on would be
  // reported as no data instead of failed communication.
  if (UsbLink().QzInfoBytes.size() < qzmem::kSettingsBytesUsed) {
    // No settings arrived: nothing to show of them, and the memory was not reached.
    info.memory.storage = {QStringLiteral("通讯失败,请重试！"), QzRed()};
  } else {
    info.memory = Get储存空间(info.settings.fatPointer.text, status);
  }
  status.End();
  return info;
}

QString QzClockText(const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  return QStringLiteral("%1-%2-%3 %4:%5:%6周%7")
      .arg(d.year() % 100)
      .arg(d.month())
      .arg(d.day())
      .arg(h.hour())
      .arg(h.minute())
      .arg(h.second())
      .arg(d.dayOfWeek());
}

QString Pc_clock() { return QzClockText(TheClock().Now()); }

// Days count as 1440 minutes on the Julian day, so midnight needs no special case: 23:59:50 to
// 00:01:10 gives 2. Seconds are dropped before subtracting, so 08:00:59 to 08:01:00 gives 1.
qint64 MinuteBoundaries(const QDateTime& earlier, const QDateTime& later) {
  auto minutes = [](const QDateTime& t) {
    return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
  };
  return minutes(later) - minutes(earlier);
}

QzClockRead SeeQzClock(OperationStatus& status) {
  QzClockRead r;
  const QzCommandScope link;
  if (!link.ok) {
    r.refused = true;
    return r;
  }
  status.Begin(QStringLiteral("请稍等，正在读取设备时钟....."));
  QStringList v;
  if (QzExchange(QzRequest(qzcmd::kReadClock, 0, 0, 0, 0, 2), usb::kClockRead, true) == QzSent::Sent) {
    v = QzReplyValues({qzcmd::kReplyMark1, qzcmd::kReplyMark2, qzcmd::kReadClock, 0, 0, 0, 0, 0}, 8);
  }
  // Eight values are asked for but the first seven suffice; with fewer, both clock texts stay
  // unset and ok stays false.
  if (v.size() < 7) {
    status.End();
    return r;
  }
  // The weekday is third in the reply but goes last in the text, and it takes no part in the
  // comparison.
  const int Y = LeadingInt(v[0]), M = LeadingInt(v[1]), W = LeadingInt(v[2]), D = LeadingInt(v[3]),
            H = LeadingInt(v[4]), N = LeadingInt(v[5]), S = LeadingInt(v[6]);
  const QDateTime now = TheClock().Now();
  QString text = QStringLiteral("%1-%2-%3 %4:%5:%6周%7").arg(Y).arg(M).arg(D).arg(H).arg(N).arg(S).arg(W);
  // Set before the date is checked, so an impossible date is still shown, without a colour and
  // beside the computer's time.
  r.deviceClock = ShownText{text, std::nullopt};
  r.pcClock = QzClockText(now);
  const QDate date(2000 + Y, M, D);
  const QTime time(H, N, S);
  // The year needs its own range check, because 2000 + 100 would still make a valid QDate.
  if (Y < 0 || Y > 99 || !date.isValid() || !time.isValid()) {
    status.End();
    return r;
  }
  // Five boundaries apart still passes and six is marked. Either way ok becomes true, since it
  // says that the comparison was made, not that the clock is right.
  if (std::abs(MinuteBoundaries(QDateTime(date, time), now)) > kClockToleranceMinutes) {
    r.deviceClock = ShownText{text + QStringLiteral(" 误差过大"), QzRed()};
  } else {
    r.deviceClock = ShownText{text, QzBlue()};
  }
  r.ok = true;
  status.End();
  return r;
}

}  // namespace qz
