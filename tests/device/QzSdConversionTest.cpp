// The conversion of a memory image into the SD-card text format, and the download's page rules
// that need no logger.
#include "device/QzSdConversion.h"
#include "device/UsbDownload.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this through the argument's namespace, and QString is in the global one, so it
// must stay outside qz. Failures then show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qz {
namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// A valid baseline: two channels make a record 6 + 2 * 2 = 10 bytes, so the capacity of 65536
// holds 6553 records.
QzReadoutFacts TwoChannels(int records) {
  QzReadoutFacts f;
  f.channels = 2;
  f.records = records;
  f.lastRecordTime = "2009-12-01,08:30:00";
  f.serial = "12345678";
  f.version = "1.0.3.2.";
  f.start = "9-12-1,8:00";
  f.interval = "10分钟";
  f.capacity = "65536";
  return f;
}

const QDateTime kReadout(QDate(2025, 2, 3), QTime(9, 15, 42));

// The integer is the degrees plus 55, and the fraction's digits are appended to the magnitude, not
// added: 54/5 is -1.5 and 80/12 is 25.12. From 231 on the reading is a fault, E with the first
// digit of the fraction, so 17 gives E1.
TEST(QzChannelValue, FractionSignAndFaultRules) {
  const struct {
    int integer, fraction;
    const char* text;
  } cases[] = {
      {80, 5, "25.5"},   {50, 3, "-5.3"}, {55, 0, "0.0"}, {80, 12, "25.12"}, {54, 5, "-1.5"}, {0, 0, "-55.0"},
      {230, 9, "175.9"}, {231, 7, "E7"},  {233, 3, "E3"}, {255, 0, "E0"},    {240, 17, "E1"}, {255, 255, "E2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QzChannelValue(c.integer, c.fraction), c.text) << c.integer << "/" << c.fraction;
  }
}

TEST(QzSdConversion, WholeFileOfTwoRecordsByteForByte) {
  // The first record: 2009-12-01 08:30, sensor 1 at 25.5 degrees, sensor 2 faulty.
  const QByteArray memory = Bytes({230, 9, 12, 1, 8, 30, 80, 5, 233, 3, 230, 10, 1, 2, 3, 4, 50, 3, 55, 0, 255, 255});
  // The memory ends in two erased bytes beyond the second record; they must not turn into text.
  const QzSdText text = ConvertQzMemory(memory, TwoChannels(2), kReadout);
  EXPECT_TRUE(text.complete);
  EXPECT_EQ(text.converted, 2);
  // Free time is the number of records that still fit times the interval: 6553 - 2 = 6551, at 10
  // minutes 65510 minutes, or 45 days and 11 hours. The minutes left over are dropped, as is the
  // fraction of the occupied percentage.
  const QStringList expected = {
      "★〖设备类型〗: Quorvane(R) - 现场定时测温记录仪QZ-SD系列",
      "☆〖AD通道数〗：2",
      "☆〖设备能力〗：容量:65536,每次:10,最多:6553次",
      "☆〖序列编号〗：12345678",
      "☆〖固件版本〗：1.0.3.2.",
      "☆〖记录开始〗：9-12-1 8:00:00",
      "☆〖定时间隔〗：10分钟",
      "☆〖最近记录〗：09-12-01 08:30:00",
      "☆〖记录次数〗：2次，占用空间：0%",
      "☆〖剩余空间〗：45天11小时",
      "☆〖转存开始〗：25-02-03 09:15:42",
      "☆〖格式解析〗：#序#[年-月-日,时:分]第1路温度值|第2路|....第i路|....|第2路温度值|",
      "",
      "#0#[2009-12-01,08:30]25.5|E3|",
      "#1#[2010-01-02,03:04]-5.3|0.0|",
  };
  EXPECT_EQ(text.lines, expected);

  // In GBK with CR LF: the black star, the brackets and the ASCII colon of line 1, the fullwidth
  // colon of line 2, the fullwidth comma of line 9.
  QByteArray bytes;
  for (const QString& l : text.lines) bytes += EncodeGbk(l) + "\r\n";
  EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex(
      "a1efa1bcc9e8b1b8c0e0d0cda1bd3a2051756f7276616e65285229202d20cfd6b3a1b6a8cab1b2e2cec2bcc7c2bcd2c7515a2d5344cfb5c1d00d0a")));
  EXPECT_TRUE(bytes.contains(QByteArray::fromHex("a1eea1bc4144cda8b5c0cafda1bda3ba320d0a")));
  EXPECT_TRUE(
      bytes.contains(QByteArray::fromHex("a1eea1bcbcc7c2bcb4cecafda1bda3ba32b4cea3acd5bcd3c3bfd5bce4a3ba3025")));
  EXPECT_TRUE(bytes.endsWith("\r\n\r\n#0#[2009-12-01,08:30]25.5|E3|\r\n#1#[2010-01-02,03:04]-5.3|0.0|\r\n"));
}

TEST(QzSdConversion, HeaderFiguresFollowCapacityCountAndInterval) {
  struct Case {
    const char* name;
    int channels, records;
    const char* capacity;
    const char* interval;
    const char* lastTime;
    QStringList lines;  // header lines 3, 7, 8, 9 and 10
  };
  // A record is 6 + 2 * channels bytes. With 32 channels that is 70, so 65536 / 70 gives 936
  // records; 936 * 70 = 65520 shows as 99%, because fractions are cut. An unknown interval gives a
  // free time of zero. The first two characters of the record time are dropped whatever it says,
  // be they the century or 尚未.
  const Case cases[] = {
      {"two chips, half full",
       2,
       6554,
       "131072",
       "10分钟",
       "2024-02-20,10:10:00",
       {"☆〖设备能力〗：容量:131072,每次:10,最多:13107次", "☆〖定时间隔〗：10分钟", "☆〖最近记录〗：24-02-20 10:10:00",
        "☆〖记录次数〗：6554次，占用空间：50%", "☆〖剩余空间〗：45天12小时"}},
      {"32 channels, full",
       32,
       936,
       "65536",
       "120分钟",
       "2025-01-31,06:00:00",
       {"☆〖设备能力〗：容量:65536,每次:70,最多:936次", "☆〖定时间隔〗：120分钟", "☆〖最近记录〗：25-01-31 06:00:00",
        "☆〖记录次数〗：936次，占用空间：99%", "☆〖剩余空间〗：0天0小时"}},
      {"unknown interval code",
       8,
       1,
       "65536",
       "通讯错误",
       "尚未自动记录过",
       {"☆〖设备能力〗：容量:65536,每次:22,最多:2978次", "☆〖定时间隔〗：通讯错误", "☆〖最近记录〗：自动记录过",
        "☆〖记录次数〗：1次，占用空间：0%", "☆〖剩余空间〗：0天0小时"}},
      {"one-minute interval",
       1,
       100,
       "65536",
       "1分钟",
       "2009-12-01,08:30:00",
       {"☆〖设备能力〗：容量:65536,每次:8,最多:8192次", "☆〖定时间隔〗：1分钟", "☆〖最近记录〗：09-12-01 08:30:00",
        "☆〖记录次数〗：100次，占用空间：1%", "☆〖剩余空间〗：5天14小时"}},
  };
  for (const Case& c : cases) {
    QzReadoutFacts f = TwoChannels(c.records);
    f.channels = c.channels;
    f.capacity = c.capacity;
    f.interval = c.interval;
    f.lastRecordTime = c.lastTime;
    const QStringList h = QzSdHeaderLines(f, kReadout);
    // An assertion, because the lines below index into the list; 13 is twelve header lines and the
    // blank one.
    ASSERT_EQ(h.size(), 13) << c.name;
    EXPECT_EQ((QStringList{h[2], h[6], h[7], h[8], h[9]}), c.lines) << c.name;
    EXPECT_EQ(h[1], QStringLiteral("☆〖AD通道数〗：%1").arg(c.channels)) << c.name;
  }
}

TEST(QzSdConversion, ShortMemoryConvertsTheWholeRecordsItHolds) {
  // Two and a half records of three: the half record is left out.
  const QByteArray memory =
      Bytes({230, 9, 12, 1, 8, 30, 80, 5, 233, 3, 230, 9, 12, 1, 8, 40, 81, 0, 81, 1, 230, 9, 12});
  // The facts announce three records but the 23 bytes hold two of ten, with three bytes over, so
  // the result is marked incomplete. The 15 lines are 13 of header and 2 records.
  const QzSdText text = ConvertQzMemory(memory, TwoChannels(3), kReadout);
  EXPECT_FALSE(text.complete);
  EXPECT_EQ(text.converted, 2);
  EXPECT_EQ(text.lines.size(), 15);
  EXPECT_EQ(text.lines.last(), "#1#[2009-12-01,08:40]26.0|26.1|");
}

TEST(QzSdConversion, RefusedFacts) {
  const struct {
    const char* name;
    int channels, records;
    const char* serial;
    const char* capacity;
    const char* why;
  } cases[] = {
      {"no channels", 0, 3, "12345678", "65536", "设备的通道数为0，不在1到32之间"},
      {"too many channels", 33, 3, "12345678", "65536", "设备的通道数为33，不在1到32之间"},
      {"no serial", 2, 3, "", "65536", "没有得到设备的序列号"},
      {"serial not a file name", 2, 3, "../12", "65536", "设备的序列号“../12”不能用作文件名"},
      {"no capacity", 2, 3, "12345678", "", "没有得到设备的容量"},
      {"count beyond capacity", 2, 6554, "12345678", "65536", "记录次数6554超出了设备的容量（65536字节）"},
  };
  for (const auto& c : cases) {
    QzReadoutFacts f = TwoChannels(c.records);
    f.channels = c.channels;
    f.serial = c.serial;
    f.capacity = c.capacity;
    EXPECT_EQ(QzReadoutRefusal(f), c.why) << c.name;
    // Refused facts give no lines at all, not even a header.
    EXPECT_TRUE(ConvertQzMemory(QByteArray(100, '\0'), f, kReadout).lines.isEmpty()) << c.name;
  }
  // Exactly full is allowed.
  EXPECT_EQ(QzReadoutRefusal(TwoChannels(6553)), "");
}

TEST(QzValuesFile, RoundTripAndStop) {
  EXPECT_EQ(QzValuesFileText(Bytes({230, 9, 0, 255})), "230,9,0,255,");
  // Reading stops at the first value that is not a byte rather than skipping it, so the values
  // after 256 or x never shift into its place.
  EXPECT_EQ(QzBytesFromValuesText("230,9,0,255,"), Bytes({230, 9, 0, 255}));
  EXPECT_EQ(QzBytesFromValuesText("230,9,12"), Bytes({230, 9, 12}));  // a last value without its comma
  EXPECT_EQ(QzBytesFromValuesText("230,256,1,"), Bytes({230}));       // not a byte: stops there
  EXPECT_EQ(QzBytesFromValuesText("230,x,1,"), Bytes({230}));
  EXPECT_EQ(QzBytesFromValuesText(""), QByteArray());
}

TEST(QzDownloadTexts, ProgressAndTimeLeft) {
  // N = 16, n = 100: b = 3800, four pages.
  EXPECT_EQ(QzPageProgressText(3800, 0, 2, 512), "共占用4片区，正读取[02]片区的[0512],总第[002560]");
  // The position is 2 * 1024 + 512 = 2560, leaving 1240 of 3800 bytes. The expected times fit
  // about 160 bytes a second: 1240 give 8 s and 131072 give 819 s, which is 13 min 39 s.
  EXPECT_EQ(QzTimeLeftText(3800, 0, 2, 512), "数据传输过程中请不要操作电脑！估计还有：0分8秒");
  // Position 1032 counts the eight header bytes of the reply as well, so the total 127 * 1024 +
  // 1032 = 131080 runs past the 131072 bytes of data.
  EXPECT_EQ(QzPageProgressText(131072, 1, 63, 1032), "共占用128片区，正读取[127]片区的[1032],总第[131080]");
  EXPECT_EQ(QzTimeLeftText(131072, 0, 0, 0), "数据传输过程中请不要操作电脑！估计还有：13分39秒");
  // Below one page the estimate is of the page; past b it is not clipped at zero.
  EXPECT_EQ(QzTimeLeftText(0, 0, 0, 0), "数据传输过程中请不要操作电脑！估计还有：0分6秒");
  EXPECT_EQ(QzPageProgressText(0, 0, 0, 0), "共占用0片区，正读取[00]片区的[0000],总第[000000]");
  EXPECT_EQ(QzTimeLeftText(1030, 0, 1, 1024), "数据传输过程中请不要操作电脑！估计还有：0分-6秒");
}

TEST(QzDownloadPages, DamagedOnlyByTheBytesThatHoldRecords) {
  auto page = [](int nonErased) {
    QStringList v;
    for (int k = 0; k < 1024; ++k) v << (k < nonErased ? "0" : "255");
    return v;
  };
  // A page nearly all 255 counts as damaged, one entirely 255 as merely erased. For a full page
  // the limit lies between 1014 and 1015 values of 255.
  EXPECT_TRUE(QzPageDamaged(page(4), 1024));    // 1020 values 255
  EXPECT_TRUE(QzPageDamaged(page(9), 1024));    // 1015
  EXPECT_FALSE(QzPageDamaged(page(10), 1024));  // 1014
  EXPECT_FALSE(QzPageDamaged(page(0), 1024));   // all 255
  // The last page: 6 record bytes followed by erased memory is no damage.
  EXPECT_FALSE(QzPageDamaged(page(6), 6));
  EXPECT_FALSE(QzPageDamaged(page(0), 0));
  // 500 record bytes of which 497 read 255: damaged as a whole page would be.
  EXPECT_TRUE(QzPageDamaged(page(3), 500));
}

}  // namespace
}  // namespace qz
