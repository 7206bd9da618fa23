// The configuration dialog's rules without a logger: the start-time preset and its lists across
// month, year and leap-year ends, the interval list, the capacity estimate, the SMS numbers from
// the settings and the parameter block with what it refuses.
#include "config/ConfigRules.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this printer through the namespace of its argument. QString is a global class,
// so the function has to stay outside qz::testing; moved inside, it would no longer be picked up
// and failures would not show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qz::testing {
namespace {

QDateTime At(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// The result is always later than the time given: a full hour moves on as well, 10:00 to 11:00.
// The other cases carry the step over the end of a day, a month, a year and 28 February of a leap
// year.
TEST(ConfigRulesTest, StartPresetIsTheNextFullHour) {
  EXPECT_EQ(StartPreset(At(2025, 12, 31, 23, 40)), At(2026, 1, 1, 0, 0));
  EXPECT_EQ(StartPreset(At(2028, 2, 10, 9, 15)), At(2028, 2, 10, 10, 0));
  EXPECT_EQ(StartPreset(At(2028, 2, 28, 23, 59, 59)), At(2028, 2, 29, 0, 0));
  EXPECT_EQ(StartPreset(At(2026, 4, 30, 23, 0)), At(2026, 5, 1, 0, 0));
  EXPECT_EQ(StartPreset(At(2026, 5, 1, 10, 0)), At(2026, 5, 1, 11, 0));
}

// 2000 is a leap year and 2100 is not, so a plain division by four would fail on 2100.
TEST(ConfigRulesTest, DayListsFollowTheMonth) {
  struct Case {
    int year, month, days;
  } cases[] = {{2028, 2, 29}, {2026, 2, 28},  {2000, 2, 29}, {2100, 2, 28},
               {2026, 4, 30}, {2026, 12, 31}, {2026, 1, 31}};
  for (const Case& c : cases) {
    const QStringList days = StartDayList(c.year, c.month);
    // Stops the test on a wrong size, since first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(days.size(), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(days.first(), "1");
    EXPECT_EQ(days.last(), QString::number(c.days));
  }
  // A year that is no date still gives the month's days.
  EXPECT_EQ(StartDayList(0, 4).size(), 30);
  EXPECT_EQ(StartYearList().first(), "2000");
  EXPECT_EQ(StartYearList().last(), "2100");
  // Both ends count: 2100 - 2000 + 1 = 101.
  EXPECT_EQ(StartYearList().size(), 101);
  EXPECT_EQ(StartMonthList(), QString("1 2 3 4 5 6 7 8 9 10 11 12").split(' '));
  EXPECT_EQ(StartHourList().size(), 24);
  EXPECT_EQ(StartHourList().last(), "23");
}

TEST(ConfigRulesTest, IntervalEntriesAndTheirValues) {
  const QStringList standard{"  1分钟(一般用于调试)", "  2分钟(一般用于调试)", " 10分钟(1/6小时)",
                             " 30分钟(半小时)",       " 60分钟( 1小时)",       "120分钟( 2小时)"};
  EXPECT_EQ(IntervalEntries(false), standard);
  EXPECT_EQ(IntervalEntries(true), QStringList(standard) << "0分钟(连续自动记录)");
  // The value is the entry's leading number, after any blanks: \" 10分钟(1/6小时)\" gives 10, whatever
  // the brackets hold. The continuous entry gives 0, which is how it differs from the timed ones.
  const long long values[] = {1, 2, 10, 30, 60, 120, 0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(EntryValue(IntervalEntries(true)[k]), values[k]);
}

TEST(ConfigRulesTest, CapacityEstimate) {
  struct Case {
    const char* channels;
    const char* bytes;
    const char* interval;
    std::optional<CapacityTexts> expected;
  };
  // The figures follow from a record of 2 bytes per channel plus 6. For QZ8 that is 22 bytes:
  // 65536 / 22 gives 2978 whole records, and 2978 × 30 / 1440 = 62.04 days. QZ32 has 70 bytes and
  // 1872 records, QZ16 38 bytes and 3449. With QZ-3 the size comes to 2 × -3 + 6 = 0, which must
  // not be divided by.
  const Case cases[] = {
      {"QZ8", "65536", " 30分钟(半小时)",
       CapacityTexts{"设备存储容量：62.04 天；", "自启间隔：每30分钟自动启动一次；", "能容纳的次数：2978"}},
      {"QZ32", "131072", " 10分钟(1/6小时)",
       CapacityTexts{"设备存储容量：13.00 天；", "自启间隔：每10分钟自动启动一次；", "能容纳的次数：1872"}},
      {"qz16", "131072", "120分钟( 2小时)",
       CapacityTexts{"设备存储容量：287.42 天；", "自启间隔：每120分钟自动启动一次；", "能容纳的次数：3449"}},
      // Before the first connection the labels stay as they are.
      {"？？", "？？", " 30分钟(半小时)", std::nullopt},
      {"QZ", "", " 30分钟(半小时)", std::nullopt},
      // The continuous entry: the bare captions, also before a connection.
      {"？？", "？？", "0分钟(连续自动记录)", kCapacityBareCaptions},
      {"QZ8", "65536", "0分钟(连续自动记录)", kCapacityBareCaptions},
      // A record size that is no size.
      {"QZ-3", "65536", " 30分钟(半小时)", kCapacityBareCaptions},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CapacityEstimate(QString::fromUtf8(c.channels), QString::fromUtf8(c.bytes),
                               QString::fromUtf8(c.interval)),
              c.expected)
        << c.channels << " " << c.bytes << " " << c.interval;
  }
  // The caption without a value is worded differently from the filled-in text, which begins with
  // 自启间隔.
  EXPECT_EQ(kCapacityCaptions[1], "启动间隔：");
}

TEST(ConfigRulesTest, SmsNumbersFromTheSettingsKeepPlusAndDigits) {
  EXPECT_EQ(SmsNumberFromSetting("+8613800999000"), "+8613800999000");
  // Blanks, dashes, the semicolon and the control character at the end are dropped; the plus sign
  // stays.
  EXPECT_EQ(SmsNumberFromSetting(" +86 138-0099;9000\x1a"), "+8613800999000");
  // 23 digits are cut to 19, the room between address 11 and the length at address 30.
  EXPECT_EQ(SmsNumberFromSetting("12345678901234567890123"), "1234567890123456789");
  EXPECT_EQ(SmsNumberFromSetting("在此输入"), "");
}

// A valid set of inputs from which each test changes what it needs. intervalEntries keeps its
// default, under which index 6 is refused.
ParamInputs Example() {
  ParamInputs in;
  in.year = "2026";
  in.month = "5";
  in.day = "1";
  in.hour = "8";
  in.intervalIndex = 3;
  in.centre = "+8613800999000";
  in.target = "13700000000";
  in.fatPointer = 40;
  return in;
}

TEST(ConfigRulesTest, ParameterBlockOfTheExample) {
  const std::optional<ParamBlock> b = BuildParamBlock(Example());
  ASSERT_TRUE(b);
  // Index 0 is logger address 4, so the 48 bytes cover addresses 4 to 51. List index 3 becomes
  // code 4. The centre number is stored as character codes from address 11, filled up with zeros,
  // and the target's length, 11, stands at address 30 before its digits.
  const ParamBlock expected{26, 5, 1,  8,  4,  40, 0,  43, 56, 54, 49, 51, 56, 48, 48, 57, 57, 57, 48, 48, 48, 0, 0, 0,
                            0,  0, 11, 49, 51, 55, 48, 48, 48, 48, 48, 48, 48, 48, 0,  0,  0,  0,  0,  0,  0,  0, 0, 0};
  EXPECT_EQ(*b, expected);

  ParamInputs empty = Example();
  empty.centre.clear();
  empty.target.clear();
  const ParamBlock e = *BuildParamBlock(empty);
  // Here a is the logger address, hence a - 4. With both numbers empty, the length at 30 is zero
  // too.
  for (int a = 10; a <= 51; ++a) EXPECT_EQ(e[static_cast<size_t>(a - 4)], 0) << a;

  ParamInputs on = Example();
  on.smsOn = true;
  EXPECT_EQ((*BuildParamBlock(on))[10 - 4], 14);

  ParamInputs continuous = Example();
  // The seventh entry counts only when the list is said to have seven; index 6 then becomes code
  // 7.
  continuous.intervalEntries = 7;
  continuous.intervalIndex = 6;
  EXPECT_EQ((*BuildParamBlock(continuous))[8 - 4], 7);
}

TEST(ConfigRulesTest, ParameterBlockRefusesWhatTheLoggerCannotTake) {
  struct Case {
    const char* year;
    const char* month;
    const char* day;
    const char* hour;
    int interval;
    const QString* why;
  };
  // Each row spoils one field of the example. 2100 is refused because the block has one byte for
  // the year within the century. The 20-digit year is too large for a 64-bit integer and must not
  // wrap into a valid one. Interval 6 is one past the six standard entries.
  const Case cases[] = {
      {"2100", "5", "1", "8", 3, &kBadStartText},
      {"1999", "5", "1", "8", 3, &kBadStartText},
      {"2026", "2", "29", "8", 3, &kBadStartText},
      {"2026", "4", "31", "8", 3, &kBadStartText},
      {"2026", "13", "1", "8", 3, &kBadStartText},
      {"2026", "5", "0", "8", 3, &kBadStartText},
      {"2026", "5", "1", "24", 3, &kBadStartText},
      {"2026", "5", "1", "-1", 3, &kBadStartText},
      {"abc", "5", "1", "8", 3, &kBadStartText},
      {"2026", "5", "1", "8", -1, &kBadIntervalText},
      {"2026", "5", "1", "8", 6, &kBadIntervalText},
      {"99999999999999999999", "5", "1", "8", 3, &kBadStartText},
      // An hour that is no whole number 0 to 23 is refused, never sent as its leading number.
      {"2026", "5", "1", "", 3, &kBadStartText},
      {"2026", "5", "1", "abc", 3, &kBadStartText},
      {"2026", "5", "1", "-0.4", 3, &kBadStartText},
      {"2026", "5", "1", "1 5", 3, &kBadStartText},
      {"2026", "5", "1", "1e1", 3, &kBadStartText},
      {"2026", "5", "1", "8.0", 3, &kBadStartText},
      {"2026", "5", "1", "+8", 3, &kBadStartText},
      {"2026", "5", "1", "008", 3, &kBadStartText},
  };
  for (const Case& c : cases) {
    ParamInputs in = Example();
    in.year = c.year;
    in.month = c.month;
    in.day = c.day;
    in.hour = c.hour;
    in.intervalIndex = c.interval;
    // Declared inside the loop, so a reason left from the row before cannot pass for this one.
    QString why;
    EXPECT_FALSE(BuildParamBlock(in, &why)) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
    EXPECT_EQ(why, *c.why);
  }
  // The counterpart of the refused 29 February 2026, together with the last hour of the day.
  ParamInputs leap = Example();
  leap.year = "2028";
  leap.month = "2";
  leap.day = "29";
  leap.hour = "23";
  EXPECT_TRUE(BuildParamBlock(leap));
  ParamInputs last = Example();
  last.year = "2099";
  // The last year that is taken, sent as 2099 - 2000 = 99.
  EXPECT_EQ((*BuildParamBlock(last))[0], 99);
  // Whole hours, as the list offers them or typed with a leading zero or blanks.
  const struct {
    const char* hour;
    int sent;
  } hours[] = {{"0", 0}, {"23", 23}, {"08", 8}, {" 7 ", 7}};
  // Blanks around the hour and one leading zero are accepted, so \"08\" is sent as 8, while
  // \"008\" is refused above.
  for (const auto& h : hours) {
    ParamInputs in = Example();
    in.hour = h.hour;
    const std::optional<ParamBlock> b = BuildParamBlock(in);
    ASSERT_TRUE(b) << h.hour;
    EXPECT_EQ((*b)[7 - 4], h.sent) << h.hour;
  }
}

}  // namespace
}  // namespace qz::testing
