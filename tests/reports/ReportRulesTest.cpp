// The value rules shared by the three reports.
#include "reports/ReportRules.h"

#include "platform/Database.h"
#include "platform/LeadingNumber.h"
#include "core/Globals.h"
#include "tests/reports/ReportTestData.h"
#include "tests/support/AppFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qz {
namespace {

// Each row gives a stored text, a channel, a fault text and the cell expected from them. The limit
// of 153 is applied to the stored value before rounding: 152.96 is accepted and becomes 153.0,
// while 153.01 would round to the same text but gives the fault text. Blanks inside the text are
// skipped, so "1 2.5" reads as 12.5, and reading stops at a character that does not fit, so "
// 7.5x" reads as 7.5.
TEST(ReportCellText, MapsStoredValuesToCellTexts) {
  const struct {
    const char* stored;
    // Decides the blank in front of the cell: channel 9 gets none, channel 10 gets one.
    int channel;
    // The caller chooses this text, so it is tried with five and with three dashes.
    const char* fault;
    const char* cell;
  } cases[] = {
      // temperatures: at least three digits before the point, one after, decimal rounding
      {"23.44", 1, "-----", "023.4"},
      {"0", 1, "-----", "000.0"},
      {"", 1, "-----", "000.0"},
      {"153", 1, "-----", "153.0"},
      {"25.25", 1, "-----", "025.3"},
      {"0.05", 2, "-----", "000.1"},
      {"99.96", 3, "-----", "100.0"},
      {"152.96", 1, "-----", "153.0"},
      {"  7.5x", 1, "-----", "007.5"},
      {"1 2.5", 1, "-----", "012.5"},
      {"007", 1, "-----", "007.0"},
      {"-0", 1, "-----", "000.0"},
      // negatives: two digits before the point and the sign in front, halves away from zero
      {"-5.3", 1, "-----", "-05.3"},
      {"-5.25", 1, "-----", "-05.3"},
      {"-12.34", 1, "-----", "-12.3"},
      {"-99.9", 1, "-----", "-99.9"},
      {"-0.04", 1, "-----", "-00.0"},
      {"-123.45", 1, "-----", "-123.5"},
      // markers in any letter case, the "E" test before any number is read
      {"E1", 1, "-----", "-----"},
      {"e3", 1, "---", "---"},
      {"1E2", 1, "-----", "-----"},
      {"2e", 1, "-----", "-----"},
      // values above 153
      {"153.01", 1, "-----", "-----"},
      {"153.001", 1, "---", "---"},
      {"202", 1, "-----", "-----"},
      {"241", 1, "---", "---"},
      {"1000", 1, "-----", "-----"},
      {"100000000000000000000000000000000000000000000000000", 1, "-----", "-----"},
      {"-1234567890123456789012345678901234567890123.45", 1, "-----", "-1234567890123456789012345678901234567890123.5"},
      // texts without numbers
      {"abc", 1, "-----", "000.0"},
      {"---", 1, "-----", "000.0"},
      {"+5", 1, "-----", "000.0"},
      // channels 10 and above: one blank in front, fault texts included
      {"23.4", 12, "-----", " 023.4"},
      {"E7", 10, "-----", " -----"},
      {"E7", 10, "---", " ---"},
      {"-5.3", 32, "-----", " -05.3"},
      {"5", 9, "-----", "005.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReportCellText(QString::fromUtf8(c.stored), c.channel, QString::fromUtf8(c.fault)),
              QString::fromUtf8(c.cell))
        << c.stored << " channel " << c.channel;
}

// The number kept in the cell is the rounded one, so it agrees with the text: 23.44 gives 23.4 and
// -5.25 gives -5.3. An empty text counts as the value 0, whereas a marker or a value above 153 has
// no value at all.
TEST(ReportCellText, CarriesTheValueItShows) {
  const struct {
    const char* stored;
    bool hasValue;
    double value;
  } cases[] = {{"23.44", true, 23.4}, {"-5.25", true, -5.3}, {"99.96", true, 100},
               {"", true, 0},         {"E1", false, 0},      {"202", false, 0}};
  for (const auto& c : cases) {
    // A new cell for each case, so nothing left by the case before can satisfy the checks.
    ReportCell cell;
    // Channel 12 puts a blank in front of the text; the number must not be affected by it.
    MakeReportCell(QString::fromUtf8(c.stored), 12, kExcelFaultText, &cell);
    EXPECT_EQ(cell.hasValue, c.hasValue) << c.stored;
    EXPECT_DOUBLE_EQ(cell.value, c.value) << c.stored;
  }
}

// The channel count comes from the two characters before the extension, whatever the letter case
// of the extension. Characters that form no number, and a negative one such as "-1", give 0
// channels.
TEST(ReportNames, TakeDeviceNameAndChannelCountFromTheFileName) {
  const struct {
    const char* name;
    const char* device;
    const char* countText;
    int channels;
  } cases[] = {
      {"SN_12345678_SD202501311408.mdb", "SN_12345678", "08", 8},
      {"SN_00012345_SD202301011416.mdb", "SN_00012345", "16", 16},
      {"SN_00012345_SD202301011410.MDB", "SN_00012345", "10", 10},
      {"SN_12345678_SM000000000000.mdb", "SN_12345678", "00", 0},
      {"SN_12345678_SD202501311432.mdb", "SN_12345678", "32", 32},
      {"SN_12345678_SD202501311499.mdb", "SN_12345678", "99", 32},  // above 32: t1 to t32 only
      {"SN_12345678_SD20250131-1.mdb", "SN_12345678", "-1", 0},
      {"SN_12345678_SD2025013114xx.mdb", "SN_12345678", "xx", 0},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(ReportDeviceName(name), QString::fromUtf8(c.device)) << c.name;
    // The text form keeps what the name says, even "99" or "xx"; the limits apply to the number
    // alone.
    EXPECT_EQ(ReportChannelCountText(name), QString::fromUtf8(c.countText)) << c.name;
    EXPECT_EQ(ReportChannelCount(name), c.channels) << c.name;
  }
}

TEST(ReportNames, BeginningAReportGivesPathAndSensorCountBeforeAnyQuery) {
  testing::TempAppFolder app;
  // Values the dataset below cannot produce, so a change made too early would show.
  SensorCount = 99;
  CurMdbPath.clear();
  const ReportDataset d = BeginReportDataset(QStringLiteral("SN_12345678_SD202501311408.mdb"));
  EXPECT_EQ(d.path, app.Path() + "dat/SN_12345678_SD202501311408.mdb");
  EXPECT_EQ(d.channels, 8);  // the file does not even exist
  // The program-wide values change only when the caller makes it the current dataset.
  EXPECT_EQ(SensorCount, 99);
  EXPECT_EQ(CurMdbPath, "");
  UseReportDataset(d);
  EXPECT_EQ(CurMdbPath, app.Path() + "dat/SN_12345678_SD202501311408.mdb");
  EXPECT_EQ(SensorCount, 8);
  // A count of 0 must replace the 8 from before, not be skipped as if no count were given.
  UseReportDataset(BeginReportDataset(QStringLiteral("SN_12345678_SM000000000000.mdb")));
  EXPECT_EQ(SensorCount, 0);
}

// The key holds year, month, day, hour, minute and second in 14 digits. Seconds are replaced by 00
// and not rounded, so 14:05:59 stays at 14:05.
TEST(ReportTimeText, WritesMinutesOfTheKeyAndZeroSeconds) {
  EXPECT_EQ(ReportTimeText("20230101140500"), "2023-01-01 14:05:00");
  EXPECT_EQ(ReportTimeText("20230101140559"), "2023-01-01 14:05:00");
  EXPECT_EQ(ReportDateText("20230101140559"), "2023-01-01");
  EXPECT_EQ(ReportClockText("20230101140559"), "14:05:00");
  // A short key leaves its missing parts empty but keeps the separators and the fixed seconds.
  EXPECT_EQ(ReportTimeText("2023"), "2023-- ::00");
}

// Digits are read up to the first other character, and a text without any gives 0. The eight-digit
// form pads with zeros but does not cut: nine digits stay nine.
TEST(ReportSerial, ReadsTheLeadingNumber) {
  const struct {
    const char* text;
    const char* eight;
    const char* plain;
  } cases[] = {
      {"00012345", "00012345", "12345"},
      {"12345abc", "00012345", "12345"},
      {"abc", "00000000", "0"},
      {"", "00000000", "0"},
      {"123456789", "123456789", "123456789"},
  };
  for (const auto& c : cases) {
    const double v = ReportSerialValue(QString::fromUtf8(c.text));
    EXPECT_EQ(SerialEightDigits(v), QString::fromUtf8(c.eight)) << c.text;
    EXPECT_EQ(SerialPlainDigits(v), QString::fromUtf8(c.plain)) << c.text;
  }
}

TEST(ReportReader, ReadsRecordsOldestFirstAndCountsThem) {
  testing::TempAppFolder app;
  const QString path = testing::MakeThreeChannelDataset();
  ReportReader reader;
  // Open already stands on the first record, which is why the loop below reads a key before it
  // calls Next.
  ASSERT_EQ(reader.Open(path), RowStep::Row);
  EXPECT_EQ(reader.Count(), 3);
  EXPECT_EQ(reader.LastMyId(), "20230101141559");
  QStringList ids;
  RowStep step = RowStep::Row;
  for (; step == RowStep::Row; step = reader.Next()) ids << reader.MyId();
  // The loop would stop at Failed too, so the reason for stopping is checked separately.
  EXPECT_EQ(step, RowStep::End);
  EXPECT_EQ(ids, QStringList({"20230101140500", "20230101141000", "20230101141559"}));
  // Positions count from 0 in time order, so 1 is the 14:10 record, and moving back works after
  // the end was reached. Value(2) gives the text of t2 as stored, not rounded; t4 holds the filler
  // because the dataset has three channels.
  EXPECT_EQ(reader.MoveTo(1), RowStep::Row);
  EXPECT_EQ(reader.Value(2), "25.25");
  EXPECT_EQ(reader.Value(4), "---");
  EXPECT_EQ(reader.SerialText(), "00012345");
}

// The same reader is opened repeatedly. A file with the right table but no rows gives End and no
// error text; a file that cannot be read as a dataset gives Failed.
TEST(ReportReader, EmptyFilesHoldNoRecordsAndMissingOrForeignFilesCannotBeRead) {
  testing::TempAppFolder app;
  ReportReader reader;
  EXPECT_EQ(reader.Open(testing::MakeDataset(QStringLiteral("SN_00000001_SD202301011403.mdb"), {})), RowStep::End);
  EXPECT_EQ(reader.Open(app.File("砼温QZ_记录2K.mdb")), RowStep::End);
  EXPECT_EQ(reader.Error(), "");
  EXPECT_EQ(reader.Open(app.DataFolder() + "SN_00000002_SD202301011403.mdb"), RowStep::Failed);
  // A readable database that lacks the measurement table, to tell this case from a file that is no
  // database.
  ASSERT_TRUE(Database::CreateFromScript(app.File("other.mdb"), "CREATE TABLE other (a TEXT);"));
  EXPECT_EQ(reader.Open(app.File("other.mdb")), RowStep::Failed);
  EXPECT_EQ(reader.Error(), "文件中没有所需的数据表");
  QFile junk(app.File("junk.mdb"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a database at all, just some bytes of text");
  // Closing writes out the buffered bytes before the reader opens the file.
  junk.close();
  EXPECT_EQ(reader.Open(app.File("junk.mdb")), RowStep::Failed);
  // After a failed Open, Next keeps reporting the failure instead of End, so a loop cannot mistake
  // it for an empty dataset.
  EXPECT_EQ(reader.Next(), RowStep::Failed);
}

}  // namespace
}  // namespace qz
