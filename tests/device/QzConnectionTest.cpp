// The connection operations: the texts and colours they give the windows.
#include "UsbFixture.h"

#include "device/QzCommands.h"
#include "device/QzConnection.h"
#include "tests/support/StatusRecorder.h"

namespace qz::testing {
namespace {

// Builds what a full settings read leaves behind, 256 texts indexed by address, with zeros
// everywhere but at the given pairs. Addresses must stay below 256, as they index the list
// directly.
QStringList Settings(std::initializer_list<std::pair<int, int>> bytes) {
  QStringList b;
  for (int k = 0; k < 256; ++k) b << "0";
  for (auto [address, value] : bytes) b[address] = QString::number(value);
  return b;
}

// Bytes 4 to 7 are year, month, day and hour of the start, byte 8 the interval code and byte 9 the
// pointer. A pointer of 240 still passes; 241 is shown in red as wrong.
TEST(QzSettingsDecoding, StartIntervalResolutionPointer) {
  const QzSettingsTexts t = DecodeQzSettings(Settings({{4, 9}, {5, 12}, {6, 1}, {7, 8}, {8, 3}, {9, 240}}));
  EXPECT_EQ(t.start, "9-12-1,8:00");
  EXPECT_EQ(t.interval, "10分钟");
  EXPECT_EQ(t.resolution, (ShownText{"0.1℃", QColor(0, 0, 255)}));
  EXPECT_EQ(t.fatPointer, (ShownText{"240 [自动]", QColor(0, 0, 255)}));

  EXPECT_EQ(DecodeQzSettings(Settings({{9, 241}})).fatPointer, (ShownText{"241有误.", QColor(255, 0, 0)}));
  EXPECT_EQ(DecodeQzSettings(Settings({{9, 0}})).fatPointer.text, "0 [自动]");

  // The code is an index, not a number of minutes: 3 means 10 minutes. Codes outside 1 to 6, tried
  // here with 0 and 7, give the error text.
  const std::pair<int, const char*> intervals[] = {{1, "1分钟"},  {2, "2分钟"},   {3, "10分钟"},   {4, "30分钟"},
                                                   {5, "60分钟"}, {6, "120分钟"}, {7, "通讯错误"}, {0, "通讯错误"}};
  for (auto [code, text] : intervals) {
    EXPECT_EQ(DecodeQzSettings(Settings({{8, code}})).interval, text) << code;
  }
  // A failed settings read leaves nothing of the previous logger to show.
  EXPECT_EQ(DecodeQzSettings({}).start, "");
  EXPECT_EQ(DecodeQzSettings({}).fatPointer.text, "");
}

// Ten values are needed: five for the time, three for the address and two for the count, high
// bytes first. So 0,1,44 is 1 * 256 + 44 = 300 and 1,2,3 is 65536 + 512 + 3 = 66051. A time of
// zeros means no timed record was made, yet address and count still decode.
TEST(QzLastRecord, Decoding) {
  auto info = More_Info("9,12,1,8,30,0,1,44,0,12,0,0,0,0,0,0,");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->timeText, "2009-12-01,08:30:00");
  EXPECT_EQ(info->address, 300);
  EXPECT_EQ(info->count, 12);
  EXPECT_EQ(info->storageText, "最后记录时间：2009-12-01,08:30:00\r\n最后记录地址：300\r\n已经记录次数：12");

  info = More_Info("0,0,0,0,0,1,2,3,0,5,");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->timeText, "尚未自动记录过");
  EXPECT_EQ(info->address, 66051);
  EXPECT_EQ(info->count, 5);

  EXPECT_FALSE(More_Info("9 12 1 8 30 0 1 44 0 12"));
  EXPECT_FALSE(More_Info("9,12,1,8,30,0,1,44,0,"));
}

TEST(QzClockTexts, ComputerClockAndMinuteBoundaries) {
  ManualClock clock;
  ScopedClock use(&clock);
  EXPECT_EQ(Pc_clock(), "25-1-31 14:5:0周5");
  const QDate d(2024, 5, 6);
  // Counts changes of the minute, not elapsed time: 10:00:05 to 10:05:35 is 5 min 30 s and gives
  // 5, while 10:00:59 to 10:06:00 is 5 min 1 s and gives 6. The result is negative when the second
  // time is the earlier.
  EXPECT_EQ(MinuteBoundaries(QDateTime(d, QTime(10, 0, 5)), QDateTime(d, QTime(10, 5, 35))), 5);
  EXPECT_EQ(MinuteBoundaries(QDateTime(d, QTime(10, 0, 59)), QDateTime(d, QTime(10, 6, 0))), 6);
  EXPECT_EQ(MinuteBoundaries(QDateTime(d, QTime(23, 59, 0)), QDateTime(d.addDays(1), QTime(0, 1, 0))), 2);
  EXPECT_EQ(MinuteBoundaries(QDateTime(d, QTime(10, 6, 0)), QDateTime(d, QTime(10, 0, 59))), -6);
}

using Connection = UsbFixture;

// What the status display goes through for every clock read, whatever its outcome.
const QStringList kClockReadSteps{"busy", "first:请稍等，正在读取设备时钟.....", "end"};

TEST_F(Connection, MemoryStatusReadsTheBlockAtThePointer) {
  StatusRecorder status;
  Model().SetParam(9, 240);
  Model().SetLastRecordBlock({9, 12, 1, 8, 30, 0, 1, 44, 0, 12});
  // GetQzInfo decodes the settings kept from this read and requests none itself, so without this
  // call it would have no pointer to follow. The log is cleared afterwards to leave just its own
  // frames.
  GetQzSn();
  Model().ClearLog();
  const QzInfo info = GetQzInfo(status);
  // A read returns eight values, so the sixteen of blockText take two reads, at 240 and 248.
  EXPECT_EQ(Received(), (QStringList{"240,241,62,1,240,0,0,2", "240,241,62,1,240,0,0,2", "240,241,62,1,248,0,0,2"}));
  EXPECT_EQ(info.settings.fatPointer.text, "240 [自动]");
  EXPECT_EQ(info.memory.storage,
            (ShownText{"最后记录时间：2009-12-01,08:30:00\r\n最后记录地址：300\r\n已经记录次数：12", QzBlue()}));
  EXPECT_EQ(info.memory.blockText, "9,12,1,8,30,0,1,44,0,12,0,0,0,0,0,0,");
  ASSERT_TRUE(info.memory.lastRecord);
  EXPECT_EQ(info.memory.lastRecord->count, 12);
  // The inner busy and end belong to the memory status, which makes the same pair when called
  // alone; the outer first and end come from GetQzInfo.
  EXPECT_EQ(status.calls, (QStringList{"first:请稍等，正在查看设备文件.....", "busy", "end", "end"}));
}

TEST_F(Connection, MemoryStatusWithoutData) {
  StatusRecorder status;
  const ShownText noData{"没有数据。 ", QzRed()};
  // An invalid pointer: nothing is read.
  Model().ClearLog();
  QzMemoryStatus s = Get储存空间("241有误.", status);
  EXPECT_EQ(status.Take(), (QStringList{"busy", "end"}));
  EXPECT_EQ(s.storage, noData);
  EXPECT_TRUE(Received().isEmpty());
  EXPECT_EQ(s.blockText, "");
  // An empty block.
  s = Get储存空间("30 [自动]", status);
  EXPECT_EQ(s.storage, noData);
  EXPECT_FALSE(s.lastRecord);
  // Records counted, but never a timed one.
  Model().SetParam(9, 30);
  // A count of 5 with an all-zero time still counts as data, hence blue and not the red text.
  Model().SetLastRecordBlock({0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
  s = Get储存空间("30 [自动]", status);
  EXPECT_EQ(s.storage.color, QzBlue());
  EXPECT_TRUE(s.storage.text.startsWith("最后记录时间：尚未自动记录过\r\n"));
  // No answer.
  Model().SetFailure(sim::Failure::Silent);
  s = Get储存空间("30 [自动]", status);
  EXPECT_EQ(s.storage, (ShownText{"通讯失败,请重试！", QzRed()}));
  EXPECT_EQ(s.blockText, "");
  EXPECT_EQ(status.Take(), (QStringList{"busy", "end", "busy", "end", "busy", "end"}));
}

TEST_F(Connection, RecordsLoadedAreSeenByTheMemoryStatus) {
  StatusRecorder status;
  Model().SetParam(9, 100);
  ASSERT_TRUE(
      Model().LoadRecords(16, 1,
                          sim::LoggerModel::SampleRecords(16, 100, QDateTime(QDate(2009, 12, 1), QTime(8, 30)), 10)));
  GetQzSn();
  QString channels, capacity;
  ASSERT_TRUE(ReadQzTongDaoRongLiang(channels, capacity));
  EXPECT_EQ(channels, "16");
  EXPECT_EQ(capacity, "65536");
  const QzInfo info = GetQzInfo(status);
  ASSERT_TRUE(info.memory.lastRecord);
  EXPECT_EQ(info.memory.lastRecord->count, 100);
  // The address is where the last record starts: 99 records of 38 bytes lie before it.
  EXPECT_EQ(info.memory.lastRecord->address, 99 * 38);
  EXPECT_EQ(info.memory.lastRecord->timeText, "2009-12-02,01:00:00");  // 99 intervals of 10 minutes on
}

TEST_F(Connection, ClockWithinAndBeyondFiveMinuteBoundaries) {
  StatusRecorder status;
  struct Case {
    QTime logger, computer;
    const char* text;
    QColor color;
  };
  const QDate d(2009, 12, 1);  // a Tuesday
  // Five minute boundaries are still accepted and six are not, in either direction. The second row
  // differs by 5 min 30 s and passes; the third differs by 5 min 1 s and is flagged.
  for (const Case& c : {Case{QTime(8, 5, 30), QTime(8, 6, 0), "9-12-1 8:5:30周2", QzBlue()},
                        Case{QTime(10, 0, 5), QTime(10, 5, 35), "9-12-1 10:0:5周2", QzBlue()},
                        Case{QTime(10, 0, 59), QTime(10, 6, 0), "9-12-1 10:0:59周2 误差过大", QzRed()},
                        Case{QTime(10, 6, 0), QTime(10, 0, 59), "9-12-1 10:6:0周2 误差过大", QzRed()}}) {
    clock.SetNow(QDateTime(d, c.computer));
    Model().SetLoggerTime(QDateTime(d, c.logger));
    const QzClockRead r = SeeQzClock(status);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.deviceClock, (ShownText{c.text, c.color})) << c.text;
    EXPECT_EQ(r.pcClock, QzClockText(clock.Now()));
    EXPECT_EQ(status.Take(), kClockReadSteps);
  }
}

TEST_F(Connection, ClockThatCannotBeCompared) {
  StatusRecorder status;
  Model().SetFailure(sim::Failure::HeaderOnly);
  QzClockRead r = SeeQzClock(status);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.deviceClock);
  EXPECT_FALSE(r.pcClock);
  EXPECT_EQ(status.Take(), kClockReadSteps);

  clock.SetNow(QDateTime(QDate(2009, 12, 1), QTime(8, 5, 30)));
  // Both clocks agree, so the impossible month alone makes the read fail. The text is still shown,
  // but without a colour, as there is no difference to judge.
  Model().SetLoggerTime(clock.Now());
  Model().SetFailure(sim::Failure::ImpossibleMonth);
  r = SeeQzClock(status);
  EXPECT_FALSE(r.ok);
  ASSERT_TRUE(r.deviceClock);
  EXPECT_EQ(*r.deviceClock, (ShownText{"9-13-1 8:5:30周2", std::nullopt}));
  EXPECT_TRUE(r.pcClock);
  EXPECT_EQ(status.Take(), kClockReadSteps);
}

}  // namespace
}  // namespace qz::testing
