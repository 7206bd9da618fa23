/*
 * Turns the texts and choices of the configuration dialog into value lists, a capacity estimate
 * and, last, the integers of the parameter block. Numbers go through one of two readers:
 * EntryValue takes a leading number and rounds it, while WholeNumber accepts only a few plain
 * digits. BuildParamBlock uses the first for the date and the second, through WholeHour, for the
 * hour. Nothing is kept between calls.
 */
#include "config/ConfigRules.h"

#include "platform/Clock.h"
#include "platform/LeadingNumber.h"
#include "platform/GbkText.h"

#include <cmath>

namespace qz {
namespace {
QStringList Numbers(int from, int to) {
  QStringList out;
  for (int k = from; k <= to; ++k) out << QString::number(k);
  return out;
}

// The cut to 19 bytes keeps the fields apart: a text put at address 11 ends at 29 at the latest,
// before the length at 30, and one put at 31 ends at 49, within the block's last address 51.
void PutText(ParamBlock& b, int address, const QString& text) {
  const QByteArray bytes = EncodeGbk(text).left(kSmsNumberMax);
  for (int k = 0; k < bytes.size(); ++k)
    b[static_cast<size_t>(address - kParamBlockFirst + k)] = static_cast<uint8_t>(bytes[k]);
}
}  // namespace

// Minutes are dropped before the hour is added, so 14:00 and 14:59 both give 15:00, and 23:40
// gives 0:00 of the next day.
QDateTime StartPreset(const QDateTime& now) {
  const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
  return hour.addSecs(3600);
}

QStringList StartYearList() { return Numbers(2000, 2100); }
QStringList StartMonthList() { return Numbers(1, 12); }
QStringList StartHourList() { return Numbers(0, 23); }

QStringList StartDayList(int year, int month) {
  QDate first(year, month, 1);
  if (!first.isValid()) first = QDate(TheClock().Now().date().year(), month, 1);
  // A month outside 1 to 12 fails for the current year too; January then stands in, giving 31
  // days.
  if (!first.isValid()) first = QDate(TheClock().Now().date().year(), 1, 1);
  return Numbers(1, first.daysInMonth());
}

QStringList IntervalEntries(bool service) {
  QStringList e{QStringLiteral("  1分钟(一般用于调试)"), QStringLiteral("  2分钟(一般用于调试)"),
                QStringLiteral(" 10分钟(1/6小时)"),      QStringLiteral(" 30分钟(半小时)"),
                QStringLiteral(" 60分钟( 1小时)"),       QStringLiteral("120分钟( 2小时)")};
  // Appended last so that the other entries keep their indexes, from which BuildParamBlock derives
  // the interval code.
  if (service) e << QStringLiteral("0分钟(连续自动记录)");
  return e;
}

long long EntryValue(const QString& text) {
  const double v = std::nearbyint(LeadingNumber(text));
  // Checked before the cast, which is undefined for values long long cannot hold.
  if (!std::isfinite(v) || std::fabs(v) > 1e15) return -1;
  return static_cast<long long>(v);
}

std::optional<CapacityTexts> CapacityEstimate(const QString& channelText, const QString& bytesText,
                                              const QString& intervalText) {
  const double channels = LeadingNumber(channelText.toLower().remove(QStringLiteral("qz")));
  const double bytes = LeadingNumber(bytesText);
  const double interval = LeadingNumber(intervalText);
  // Tested before the channels and bytes, so a zero interval resets the labels even while those
  // are still unknown.
  if (interval == 0) return kCapacityBareCaptions;
  if (channels == 0 || bytes == 0) return std::nullopt;
  // With 8 channels a record takes 22 bytes, so 65536 bytes hold 2978 records; at 30 minutes each
  // that is 62.04 days.
  const double recordBytes = 2 * channels + 6;
  if (!(recordBytes > 0) || !std::isfinite(bytes / recordBytes)) return kCapacityBareCaptions;
  const double n = std::floor(bytes / recordBytes);
  const double days = interval * n / 1440;
  if (!std::isfinite(days) || std::fabs(n) > 1e15) return kCapacityBareCaptions;
  return CapacityTexts{QStringLiteral("设备存储容量：") + QString::number(days, 'f', 2) + QStringLiteral(" 天；"),
                       QStringLiteral("自启间隔：每") + QString::number(interval, 'g', 15) +
                           QStringLiteral("分钟自动启动一次；"),
                       QStringLiteral("能容纳的次数：") + QString::number(static_cast<qint64>(n))};
}

QString SmsNumberFromSetting(const QString& value) {
  QString out;
  for (QChar c : value) {
    if (out.size() >= kSmsNumberMax) break;
    if (c == u'+' || (c >= u'0' && c <= u'9')) out += c;
  }
  return out;
}

std::optional<int> WholeNumber(const QString& text, int digits, int low, int high) {
  const QString t = text.trimmed();
  // The length limit also keeps toInt within range for small `digits`; "08" passes with two
  // digits, "008" does not.
  if (t.isEmpty() || t.size() > digits) return std::nullopt;
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  const int v = t.toInt();
  if (v < low || v > high) return std::nullopt;
  return v;
}

long long WholeHour(const QString& text) { return WholeNumber(text, 2, 0, 23).value_or(-1); }

std::optional<ParamBlock> BuildParamBlock(const ParamInputs& in, QString* refusal) {
  const long long year = EntryValue(in.year), month = EntryValue(in.month), day = EntryValue(in.day),
                  hour = WholeHour(in.hour);
  // The ranges are tested before the casts to int, as EntryValue can return up to 1e15. 2100 is
  // refused because year % 100 would store it like 2000.
  const bool realDate = year >= 2000 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                        QDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)).isValid();
  if (!realDate || hour < 0) {
    if (refusal) *refusal = kBadStartText;
    return std::nullopt;
  }
  if (in.intervalIndex < 0 || in.intervalIndex >= in.intervalEntries) {
    if (refusal) *refusal = kBadIntervalText;
    return std::nullopt;
  }
  ParamBlock b{};
  auto at = [&b](int address) -> int& { return b[static_cast<size_t>(address - kParamBlockFirst)]; };
  at(4) = static_cast<int>(year % 100);
  at(5) = static_cast<int>(month);
  at(6) = static_cast<int>(day);
  at(7) = static_cast<int>(hour);
  // Codes start at 1: entry 3, the 30 minutes, is sent as 4.
  at(8) = in.intervalIndex + 1;
  at(9) = in.fatPointer;
  const QString centre = in.centre.left(kSmsNumberMax);
  const QString target = in.target.left(kSmsNumberMax);
  // The switch shows only in this length; the centre's digits are written either way, and the
  // target keeps its length. Lengths count characters while PutText writes GBK bytes, which agree
  // for "+" and digits.
  at(10) = in.smsOn ? static_cast<int>(centre.size()) : 0;
  PutText(b, 11, centre);
  at(30) = static_cast<int>(target.size());
  PutText(b, 31, target);
  return b;
}

}  // namespace qz
