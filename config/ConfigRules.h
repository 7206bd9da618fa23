#pragma once
// The rules of the configuration dialog that need no logger: the start-time preset and its lists,
// the interval list, the capacity estimate, the SMS numbers taken from the settings and the
// parameter block that the send step writes to the logger.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace qz {

// The preset start: the next full hour after `now`.
QDateTime StartPreset(const QDateTime& now);
// "2000" to "2100".
QStringList StartYearList();
// "1" to "12".
QStringList StartMonthList();
// "1" to the number of days of `month` of `year`; a year or month that is no date gives the days
// of that month in the current year.
QStringList StartDayList(int year, int month);
// "0" to "23".
QStringList StartHourList();

// The interval entries; the continuous entry only with `service`.
QStringList IntervalEntries(bool service);
inline constexpr int kIntervalPresetIndex = 3;  // " 30分钟(半小时)"
inline constexpr int kStandardIntervals = 6;

// The three estimate labels: storage (0), interval (1), count (2).
using CapacityTexts = std::array<QString, 3>;
inline const CapacityTexts kCapacityCaptions{QStringLiteral("设备存储容量："), QStringLiteral("启动间隔："),
                                             QStringLiteral("能容纳的次数：")};
inline const CapacityTexts kCapacityBareCaptions{QStringLiteral("设备存储容量："), QStringLiteral("自启间隔："),
                                                 QStringLiteral("能容纳的次数：")};
// Show_容量 from the channel text ("QZ8"), the memory size text ("65536") and the interval entry:
// the new texts, or nothing when the labels stay as they are (no logger connected yet).
[[nodiscard]] std::optional<CapacityTexts> CapacityEstimate(const QString& channelText, const QString& bytesText,
                                                            const QString& intervalText);

// An SMS number from the settings as the dialog's boxes hold it: only "+" and digits, at most 19.
inline constexpr int kSmsNumberMax = 19;
QString SmsNumberFromSetting(const QString& value);

// What the send step writes: parameter-memory bytes 4 to 51.
inline constexpr int kParamBlockFirst = 4;
inline constexpr int kParamBlockBytes = 48;
using ParamBlock = std::array<int, kParamBlockBytes>;

struct ParamInputs {
  QString year, month, day, hour;  // the start-time entries as shown
  int intervalIndex = -1;          // the chosen entry of the interval list, -1 for none
  int intervalEntries = kStandardIntervals;
  bool smsOn = false;      // CheckGSM
  QString centre, target;  // TextCSCA, TextTargetCode
  int fatPointer = 0;      // 0, 10, ... 230
};
// A whole number of at most `digits` ASCII digits (blanks around it allowed) from `low` to `high`;
// nothing for any other text.
[[nodiscard]] std::optional<int> WholeNumber(const QString& text, int digits, int low, int high);
// The start hour as typed: a whole number 0 to 23 (blanks around it allowed), else -1. Nothing else
// reads as an hour, so "", "abc", "-0.4", "1 5" and "1e1" are refused rather than sent as 0, 15 or 10.
long long WholeHour(const QString& text);
// The block, or the reason it must not be sent (a start that is no real date of 2000 to 2099 or an
// hour that is no whole number 0 to 23, an interval that is no list entry).
[[nodiscard]] std::optional<ParamBlock> BuildParamBlock(const ParamInputs& in, QString* refusal = nullptr);
inline const QString kBadStartText =
    QStringLiteral("开始工作时间不正确，请重新选择（年份2000～2099，月、日为实际存在的日期，时为0～23）。");
inline const QString kBadIntervalText = QStringLiteral("巡检间隔不正确，请从列表中选择。");

// The numeric value of an entry rounded to a whole number (the lists hold whole numbers).
long long EntryValue(const QString& text);

// FAT pointers are chosen among 0, 10, ... 230.
inline constexpr int kFatSlots = 24;
inline constexpr int kFatStep = 10;

}  // namespace qz
