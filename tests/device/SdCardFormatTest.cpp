/*
 * Checks the reading of SD card text from a single line up to the whole file: which kind the lines
 * announce, what the header gives, how one record line becomes 32 channel texts, and how these
 * steps act together on a list of lines or on raw GBK bytes. The single steps are tested with
 * tables of short inputs, the whole file with fixtures and with text put together in the test. The
 * tests share no state.
 */
#include "device/SdCardFormat.h"

#include "platform/GbkText.h"
#include "tests/support/AppFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qz {
namespace {

// EXPECT is used because ASSERT can only return from a void function. A fixture that cannot be
// opened fails the test, which goes on with an empty array.
QByteArray ReadFixture(const char* name) {
  QFile f(testing::Fixture(QStringLiteral("device/fixtures/") + QString::fromUtf8(name)));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

QStringList L(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << QString::fromUtf8(l);
  return out;
}

QStringList Channels(const SdRecord& r) {
  QStringList out;
  for (QStringView t : r.t) out << t.toString();
  return out;
}

QStringList Channels(const MeasurementRow& r) {
  QStringList out;
  for (const QString& t : r.t) out << t;
  return out;
}

QStringList Repeat(const char* v, int n) {
  QStringList out;
  for (int i = 0; i < n; ++i) out << QString::fromUtf8(v);
  return out;
}

TEST(SdKindDetection, FirstMatchingLineDecidesInTheFixedOrder) {
  const char* k2009 = "☆〖格式解析〗：230作为每条记录的起始位和分隔符，温度n={AD(n)+[DOTS(n)/100]}-55";
  const char* k2010 = "☆〖格式解析〗：#序#[年-月-日,时:分]第1路温度值|第2路|....第n路|....第31路|第32路温度值|";
  const struct {
    QStringList lines;
    SdKind kind;
    // Index of the deciding line, from 0; -1 when no line decides. In the first case the count
    // line at index 1 wins over the 2010 format text at index 2.
    int line;
    int channels;
    // In these cases false only for a number out of range: 256 and -1 give channels 0 and false,
    // while text that is no number gives 0 and stays true.
    bool fits;
  } cases[] = {
      {L({"☆〖设备类型〗：x", "☆〖AD通道数〗：8", k2010}), SdKind::Kind2011, 1, 8, true},
      // Compared ignoring letter case; the 2009 text is tried first on each line.
      {L({"x", k2009, "☆〖AD通道数〗：8"}), SdKind::Kind2009, 1, 32, true},
      {L({k2010, "☆〖AD通道数〗：8"}), SdKind::Kind2010, 0, 32, true},
      // Found ignoring case, but only the exact label is removed before the number is read.
      {L({"☆〖ad通道数〗：12"}), SdKind::Kind2011, 0, 0, true},
      {L({"☆〖AD通道数〗：abc"}), SdKind::Kind2011, 0, 0, true},
      {L({"☆〖AD通道数〗： 7.6路"}), SdKind::Kind2011, 0, 8, true},
      {L({"☆〖AD通道数〗：40"}), SdKind::Kind2011, 0, 40, true},
      {L({"☆〖AD通道数〗：256"}), SdKind::Kind2011, 0, 0, false},
      {L({"☆〖AD通道数〗：-1"}), SdKind::Kind2011, 0, 0, false},
      {L({"☆〖格式解析〗：别的格式", "#1|2|3|"}), SdKind::None, -1, 0, true},
      {QStringList(), SdKind::None, -1, 0, true},
  };
  for (const auto& c : cases) {
    const SdKindInfo k = DetectSdKind(c.lines);
    EXPECT_EQ(k.kind, c.kind) << c.lines.join('/').toStdString();
    EXPECT_EQ(k.line, c.line) << c.lines.join('/').toStdString();
    EXPECT_EQ(k.channels, c.channels) << c.lines.join('/').toStdString();
    EXPECT_EQ(k.countFits, c.fits) << c.lines.join('/').toStdString();
  }
}

TEST(SdHeaderScan, SerialStampAndTheFormatLine) {
  const struct {
    QStringList lines;
    const char* serial;
    const char* stamp;
    // Index of the format line, from 0; -1 when the scan meets none before the lines end.
    int formatLine;
  } cases[] = {
      // Last 8 characters of the trimmed line; a later line replaces an earlier one.
      {L({"☆〖序列编号〗：11111111", "☆〖序列编号〗：SN87654321  ", "☆〖格式解析〗：x"}), "87654321", "", 2},
      // Two-digit year stands for 20yy; the stamp is yyyymmddhh.
      {L({"☆〖转存开始〗：25-01-31 14:05:00", "☆〖格式解析〗：x"}), "", "2025013114", 1},
      {L({"☆〖转存开始〗：2010/3/5 7:45", "☆〖格式解析〗：x"}), "", "2010030507", 1},
      {L({"☆〖转存开始〗：2010-03-05", "☆〖格式解析〗：x"}), "", "2010030500", 1},
      // A value that is no date is used unchanged.
      {L({"☆〖转存开始〗：unknown-1", "☆〖格式解析〗：x"}), "", "unknown-1", 1},
      {L({"☆〖转存开始〗：2010-02-30 07:45", "☆〖格式解析〗：x"}), "", "2010-02-30 07:45", 1},
      // A line holding 记录次数 is passed over even when it also says 格式解析.
      {L({"☆〖记录次数〗：3次 格式解析", "☆〖格式解析〗：x"}), "", "", 1},
      // 序列编号 wins over 格式解析 on the same line, so the header goes on.
      {L({"序列编号 格式解析 12345678", "x"}), "12345678", "", -1},
      {L({"☆〖序列编号〗：12345678", "#0#[2009-12-01,08:30]1|"}), "12345678", "", -1},
  };
  for (const auto& c : cases) {
    const SdHeader h = ScanSdHeader(c.lines);
    EXPECT_EQ(h.serial, QString::fromUtf8(c.serial)) << c.lines.join('/').toStdString();
    EXPECT_EQ(h.stamp, QString::fromUtf8(c.stamp)) << c.lines.join('/').toStdString();
    EXPECT_EQ(h.formatLine, c.formatLine) << c.lines.join('/').toStdString();
  }
}

TEST(SdRecordLine, Kinds2010And2011TakeValuesUnchangedAndMarkChannelsBeyondN) {
  SdRecord row;
  // Two values are taken and the other 30 channels are filled with "---". The texts are not
  // checked as numbers, so "E3" passes. The line has no seconds; 00 is added.
  ASSERT_EQ(ParseSdRecordLine(SdKind::Kind2011, 2, u"#0#[2009-12-01,08:30]25.5|E3|", &row), SdLineResult::Record);
  EXPECT_EQ(row.myId, "20091201083000");
  EXPECT_EQ(row.date, "2009-12-01");
  EXPECT_EQ(row.time, "08:30:00");
  EXPECT_EQ(Channels(row), QStringList({"25.5", "E3"}) + Repeat("---", 30));

  // For N channels the values must split into at least N + 1 fields, the last being what follows
  // the closing "|". "25.5|E3|" gives 3 fields, enough for N = 2 but not for 3; without the
  // closing "|" it gives 2 and fails. Missing or reversed brackets are Malformed; brackets around
  // something that is no valid time give BadTime.
  const struct {
    const char* line;
    int n;
    SdLineResult result;
  } cases[] = {
      {"#0#[2009-12-01,08:30]25.5|E3", 2, SdLineResult::TooFewFields},  // N values, no closing "|"
      {"#0#[2009-12-01,08:30]25.5|E3|", 3, SdLineResult::TooFewFields},
      {"#0#[09-12-01,08:30]|", 1, SdLineResult::Record},
      {"#0#[2009-12-01,08:30]", 0, SdLineResult::Record},
      {"#0#2009-12-01,08:30 25.5|E3|", 2, SdLineResult::Malformed},
      {"#0#]2009-12-01,08:30[25.5|E3|", 2, SdLineResult::Malformed},
      {"#0#[2009-12-01,08:30:15]25.5|E3|", 2, SdLineResult::BadTime},
      {"#0#[2009-02-30,08:30]25.5|E3|", 2, SdLineResult::BadTime},
      {"#0#[]25.5|E3|", 2, SdLineResult::BadTime},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseSdRecordLine(SdKind::Kind2010, c.n, QString::fromUtf8(c.line), &row), c.result) << c.line;

  // Above 32 channels, 32 are taken.
  const QString wide = "#0#[2009-12-01,08:30]" + Repeat("1.5", 40).join('|') + "|";
  ASSERT_EQ(ParseSdRecordLine(SdKind::Kind2011, 40, wide, &row), SdLineResult::Record);
  EXPECT_EQ(Channels(row), Repeat("1.5", 32));
}

// Builds a 2009 line: the mark, five time fields (year without the century, month, day, hour,
// minute), the AD and DOTS pairs and a closing "|".
QString Line2009(const char* time, const QStringList& pairs) {
  return QStringLiteral("#230|") + QString::fromUtf8(time) + "|" + pairs.join('|') + "|";
}

// The value is AD + DOTS / 100 - 55 without trailing zeros: 75 and 50 give 20.5, 75 and 0 give 20.
// AD 239 and 250 give 202 instead, where the formula would give 184 and 195.99; 238 with 99 still
// follows it. Blanks around a number are ignored.
TEST(SdRecordLine, Kind2009ValueRules) {
  const struct {
    const char* ad;
    const char* dots;
    const char* value;
  } cases[] = {
      {"75", "50", "20.5"}, {"50", "30", "-4.7"},    {"75", "0", "20"}, {"239", "0", "202"},
      {"250", "99", "202"}, {"238", "99", "183.99"}, {"55", "0", "0"},  {" 80 ", "12", "25.12"},
  };
  for (const auto& c : cases) {
    QStringList pairs;
    for (int k = 0; k < 32; ++k) pairs << QString::fromUtf8(c.ad) << QString::fromUtf8(c.dots);
    SdRecord row;
    ASSERT_EQ(ParseSdRecordLine(SdKind::Kind2009, 32, Line2009("9|8|10|16|5", pairs), &row), SdLineResult::Record)
        << c.ad;
    EXPECT_EQ(row.t[0], QString::fromUtf8(c.value)) << c.ad << "/" << c.dots;
    EXPECT_EQ(row.t[31], QString::fromUtf8(c.value));
    EXPECT_EQ(row.myId, "20090810160500");
    EXPECT_EQ(row.date, "2009-08-10");
    EXPECT_EQ(row.time, "16:05:00");
  }
  // Mark, five time fields and 64 values make 70 fields. Unlike in the 2010 and 2011 kinds, 70 are
  // enough without a closing "|".
  QStringList pairs = Repeat("75", 64);
  SdRecord row;
  EXPECT_EQ(ParseSdRecordLine(SdKind::Kind2009, 32, "#230|9|8|10|16|5|" + pairs.mid(1).join('|'), &row),
            SdLineResult::TooFewFields);  // 69 fields
  EXPECT_EQ(ParseSdRecordLine(SdKind::Kind2009, 32, "#230|9|8|10|16|5|" + pairs.join('|'), &row),
            SdLineResult::Record);  // exactly 70 fields
  // Index 7 is the DOTS value of the fourth pair. A field that is no number, like the empty month
  // below, is Malformed; month 13 is a number but no date, hence BadTime.
  pairs[7] = "7x";
  QString why;
  EXPECT_EQ(ParseSdRecordLine(SdKind::Kind2009, 32, Line2009("9|8|10|16|5", pairs), &row, &why),
            SdLineResult::Malformed);
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(ParseSdRecordLine(SdKind::Kind2009, 32, Line2009("9|13|10|16|5", Repeat("75", 64)), &row),
            SdLineResult::BadTime);
  EXPECT_EQ(ParseSdRecordLine(SdKind::Kind2009, 32, Line2009("9||10|16|5", Repeat("75", 64)), &row),
            SdLineResult::Malformed);
}

TEST(SdParsedFile, ConvertedFileGivesItsRowsWithRunningLineNumbers) {
  const SdParsedFile f = ParseSdBytes(ReadFixture("kind2011_8ch.txt"));
  EXPECT_EQ(f.kind.kind, SdKind::Kind2011);
  EXPECT_EQ(f.kind.channels, 8);
  EXPECT_EQ(f.header.serial, "12345678");
  EXPECT_EQ(f.header.stamp, "2025013114");
  EXPECT_EQ(f.recordLines, 4);
  ASSERT_EQ(f.rows.size(), 3u);
  // The empty line after the format line is line 1.
  EXPECT_EQ(f.rows[0].stationNo, "2");
  // The running number also counts lines that give no row, so three rows can carry 2, 3 and 6.
  EXPECT_EQ(f.rows[1].stationNo, "3");
  EXPECT_EQ(f.rows[2].stationNo, "6");
  EXPECT_EQ(f.rows[2].address, "12345678");
  EXPECT_EQ(Channels(f.rows[2]),
            QStringList({"25.2", "it's", "-5.0", "0.3", "25.06", "20.4", "19.6", "18.3"}) + Repeat("---", 24));
  EXPECT_EQ(f.stopLine, 0);
}

TEST(SdParsedFile, Kind2009And2010Fixtures) {
  const SdParsedFile a = ParseSdBytes(ReadFixture("kind2009.txt"));
  EXPECT_EQ(a.kind.kind, SdKind::Kind2009);
  EXPECT_EQ(a.header.serial, "20090001");
  EXPECT_EQ(a.header.stamp, "2009081016");
  EXPECT_EQ(a.recordLines, 3);
  ASSERT_EQ(a.rows.size(), 2u);
  EXPECT_EQ(a.rows[0].myId, "20090810160000");
  EXPECT_EQ(Channels(a.rows[0]).mid(0, 5), QStringList({"20.5", "-4.7", "20", "202", "25.12"}));
  EXPECT_EQ(Channels(a.rows[1]), Repeat("0", 32));

  const SdParsedFile b = ParseSdBytes(ReadFixture("kind2010.txt"));
  EXPECT_EQ(b.kind.kind, SdKind::Kind2010);
  EXPECT_EQ(b.header.serial, "87654321");
  EXPECT_EQ(b.header.stamp, "2010030507");
  EXPECT_EQ(b.recordLines, 3);
  ASSERT_EQ(b.rows.size(), 2u);
  EXPECT_EQ(b.rows[1].stationNo, "3");
  EXPECT_EQ(b.rows[1].t[0], "10.0");
  EXPECT_EQ(b.rows[1].t[31], "E7");
}

TEST(SdParsedFile, MalformedLineStopsOnlyAfterTheFirstRecordWithEnoughFields) {
  const QStringList lines = L({
      "☆〖AD通道数〗：1",
      "☆〖格式解析〗：x",
      "#0#2009-12-01 bad|",       // malformed but before the first good one: passed over
      "#0#[2009-12-01,08:00]1|",  // stored
      "#1#[2009-12-01,08:30]",    // too few fields: counted, not stored
      "#2#2009-12-01 08:45 3|",   // malformed: stops at file line 7
      "#3#[2009-12-01,09:00]4|",
  });
  // recordLines takes in the malformed lines too, the one that stops the reading included, but not
  // the good record after it. stationNo counts from the line after the format line, while stopLine
  // counts from the top of the file, from 1: the sixth entry gives 6.
  const SdParsedFile f = ParseSdLines(lines);
  ASSERT_EQ(f.rows.size(), 1u);
  EXPECT_EQ(f.rows[0].stationNo, "2");
  EXPECT_EQ(f.recordLines, 4);
  EXPECT_EQ(f.stopLine, 6);
  EXPECT_FALSE(f.stopReason.isEmpty());
}

TEST(SdParsedFile, BareLineFeedsInvalidGbkAndHeaderWithoutFormatLine) {
  // "☆〖AD通道数〗：2" etc. in GBK, bare LF line ends, a stray byte 0xFF in a shown-only line.
  QByteArray bytes = EncodeGbk(QStringLiteral("☆〖AD通道数〗：2\n☆〖设备类型〗："));
  // Appended raw because these bytes are no valid GBK text. Decoding them must not swallow the
  // line feed, or the serial line that follows would be lost.
  bytes += "\xFF\x80QZ\n";
  bytes += EncodeGbk(QStringLiteral("☆〖序列编号〗：00000042\n☆〖转存开始〗：25-01-31 14:05:00\n☆〖格式解析〗：x\n"));
  bytes += "#0#[25-01-31,14:00]1.5|E2|\n";
  const SdParsedFile f = ParseSdBytes(bytes);
  EXPECT_EQ(f.kind.kind, SdKind::Kind2011);
  EXPECT_EQ(f.header.serial, "00000042");
  EXPECT_EQ(f.header.stamp, "2025013114");
  ASSERT_EQ(f.rows.size(), 1u);
  EXPECT_EQ(f.rows[0].myId, "20250131140000");
  EXPECT_EQ(f.rows[0].stationNo, "1");

  // The kind is known and the record line is good, but without a format line no record part
  // begins.
  const SdParsedFile g = ParseSdLines(L({"☆〖AD通道数〗：2", "#0#[2025-01-31,14:00]1.5|E2|"}));
  EXPECT_EQ(g.header.formatLine, -1);
  EXPECT_TRUE(g.rows.empty());
  EXPECT_EQ(g.recordLines, 0);
}

}  // namespace
}  // namespace qz
