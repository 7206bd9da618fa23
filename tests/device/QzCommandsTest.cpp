// The logger commands against the simulator: the frames they send, what they make of the replies,
// and how long they poll when the logger stays silent (virtual time only).
#include "UsbFixture.h"

#include "device/QzCommands.h"
#include "device/QzConnection.h"
#include "tests/support/StatusRecorder.h"

#include <QTimer>

#include <functional>

namespace qz::testing {
namespace {

using Commands = UsbFixture;

// The log is cleared before each case and the whole list of received frames is compared, so an
// extra, missing or reordered frame fails too.
TEST_F(Commands, EachCommandSendsItsFrames) {
  struct Case {
    const char* name;
    std::function<void()> run;
    QStringList frames;
  };
  // A frame is eight values starting with 240,241 and the command's code; data goes in a second
  // frame of its own. Addresses go high byte first: page 3 of bank 1 starts at 3 * 1024 = 3072 =
  // 12 * 256 + 0, hence 1,12,0. In the clock data the weekday (5) sits between month and day.
  const std::vector<Case> cases = {
      // The computer's clock is 2025-01-31 (a Friday) 14:05:00, one second later for the data.
      {"set clock", [] { EXPECT_EQ(SetQzClock(), QzSent::Sent); }, {"240,241,71,0,0,0,0,0", "25,1,5,31,14,5,1,0"}},
      {"version", [] { GetQzVer(); }, {"240,241,10,0,0,0,0,1"}},
      {"settings", [] { GetQzSn(); }, {"240,241,60,0,0,0,0,33"}},
      {"memory", [] { ReadQzMem(1, 40); }, {"240,241,62,1,40,0,0,2"}},
      {"channels",
       [] {
         QString a, b;
         EXPECT_TRUE(ReadQzTongDaoRongLiang(a, b));
       },
       {"240,241,62,0,60,0,0,2"}},
      {"write",
       [] {
         EXPECT_EQ(WriteQzMem(0, 60, {16, 2, 0, 0, 0, 0, 0, 0}, 1), QzSent::Sent);
       },
       {"240,241,61,0,60,0,0,0", "16,2,0,0,0,0,0,0"}},
      {"erase", [] { EXPECT_EQ(ClsQzData(nullptr), QzSent::Sent); }, {"240,241,63,0,0,0,0,0"}},
      {"restart", [] { EXPECT_EQ(QzResetup(), QzSent::Sent); }, {"240,241,87,0,0,0,0,0"}},
      {"restart before a page", [] { EXPECT_EQ(QzRestart(1), QzSent::Sent); }, {"240,241,87,0,0,0,0,1"}},
      {"page", [] { EXPECT_EQ(SendQzPageRequest(1, 3), QzSent::Sent); }, {"240,241,24,1,12,0,0,129"}},
      {"power down", [] { EXPECT_EQ(QzPowerDown(), QzSent::Sent); }, {"240,241,88,0,0,0,0,0"}},
  };
  for (const Case& c : cases) {
    Model().ClearLog();
    c.run();
    EXPECT_EQ(Received(), c.frames) << c.name;
  }
}

// The version text joins the first four bytes with a dot after each. A fifth byte of 0 adds
// nothing, while 12 adds just its first digit, giving 2.1.0.5.1.
TEST_F(Commands, VersionTexts) {
  struct Case {
    std::array<uint8_t, 5> version;
    const char* text;
    bool accepted;
  };
  for (const Case& c : {Case{{1, 0, 3, 2, 0}, "1.0.3.2.", true}, Case{{2, 1, 0, 5, 0}, "2.1.0.5.", true},
                        Case{{2, 1, 0, 5, 12}, "2.1.0.5.1", true}}) {
    Model().SetVersion(c.version);
    const QString v = GetQzVer();
    EXPECT_EQ(v, c.text);
    EXPECT_EQ(QzVersionAccepted(v), c.accepted) << c.text;
  }
  Model().SetFailure(sim::Failure::Silent);
  EXPECT_EQ(GetQzVer(), "");
  EXPECT_FALSE(QzVersionAccepted(""));
  EXPECT_FALSE(QzVersionAccepted("1.0.3"));
}

// The serial is the bytes at addresses 0 to 3, two digits apiece with leading zeros: 9,7,0,1 gives
// 09070001. The settings written from address 4 follow directly, so position k of QzInfoBytes is
// the byte at address k.
TEST_F(Commands, SettingsReadFillsSerialAndBytes) {
  Model().SetSerial(9, 7, 0, 1);
  Model().SetParams(4, {9, 12, 1, 8, 3, 30});
  const QString text = GetQzSn();
  EXPECT_EQ(UsbLink().QzSn, "09070001");
  ASSERT_EQ(UsbLink().QzInfoBytes.size(), 256);
  EXPECT_EQ(UsbLink().QzInfoBytes.mid(0, 10), (QStringList{"9", "7", "0", "1", "9", "12", "1", "8", "3", "30"}));
  EXPECT_TRUE(text.startsWith("9,7,0,1,9,12,1,8,3,30,"));
}

// The first read succeeds so that there is a serial to forget. Five reports are 40 bytes, eight of
// them the header, which leaves the 32 values; such a partial reply must clear both the serial and
// the byte list.
TEST_F(Commands, FailedSettingsReadForgetsThePreviousLogger) {
  GetQzSn();
  ASSERT_EQ(UsbLink().QzSn, "12345678");
  Model().SetFailure(sim::Failure::StallAlways, 5);  // 32 values: fewer than the block needs
  EXPECT_EQ(GetQzSn(), "");
  EXPECT_EQ(UsbLink().QzSn, "");
  EXPECT_TRUE(UsbLink().QzInfoBytes.isEmpty());
}

// Address 60 holds the channel count and address 61 the number of chips. Two chips give 2 * 65536
// = 131072; the other values tried, 0 and 255 among them, count as one chip.
TEST_F(Commands, ChannelCountAndCapacity) {
  struct Case {
    int chips;
    const char* capacity;
  };
  for (const Case& c : {Case{2, "131072"}, Case{1, "65536"}, Case{0, "65536"}, Case{255, "65536"}}) {
    Model().SetParams(60, {16, static_cast<uint8_t>(c.chips)});
    QString channels, capacity;
    EXPECT_TRUE(ReadQzTongDaoRongLiang(channels, capacity));
    EXPECT_EQ(channels, "16");
    EXPECT_EQ(capacity, c.capacity) << c.chips;
  }
  Model().SetFailure(sim::Failure::Silent);
  // Filled beforehand so that the checks below prove a failed read clears its output arguments
  // rather than leaving them untouched.
  QString channels = "x", capacity = "y";
  EXPECT_FALSE(ReadQzTongDaoRongLiang(channels, capacity));
  EXPECT_EQ(channels, "");
  EXPECT_EQ(capacity, "");
}

// Address 286 is 1 * 256 + 30, so the arguments are the high and low address bytes. Ten bytes are
// stored, but a read returns eight.
TEST_F(Commands, MemoryReadGivesEightValues) {
  Model().SetParams(286, {25, 1, 31, 13, 50, 0, 1, 44, 0, 12});
  EXPECT_EQ(ReadQzMem(1, 30), "25,1,31,13,50,0,1,44,");
}

// A silent logger ends each reader after its number of polls; the clock is virtual.
TEST_F(Commands, SilentLoggerEndsEachReaderAtItsLimit) {
  Model().SetFailure(sim::Failure::Silent);
  struct Case {
    const char* name;
    std::function<void()> run;
    qint64 ms;
  };
  // With no reply the time is the poll count times the step: 61 polls of 100 ms for the version,
  // 171 for the settings. The channel read spends a further 100 ms outside its polls.
  const std::vector<Case> cases = {
      {"version", [] { GetQzVer(); }, 61 * 100},
      {"settings", [] { GetQzSn(); }, 171 * 100},
      {"memory", [] { ReadQzMem(0, 0); }, 61 * 100},
      {"channels",
       [] {
         QString a, b;
         static_cast<void>(ReadQzTongDaoRongLiang(a, b));  // only the time it takes is checked
       },
       100 + 61 * 100},
      {"page steps",
       [] {
         EXPECT_EQ(SendQzPageRequest(0, 0), QzSent::Sent);
         // SendQzPageRequest leaves the polling to its caller, so the loop stands here. It stops
         // once more than threshold bytes are in or after maxSteps waits; on silence the step
         // limit ends it, at 9 * 55 = 495 ms.
         for (int k = 0; UsbRecvCount() <= usb::kPageRead.threshold && k < usb::kPageRead.maxSteps; ++k)
           WaitMs(usb::kPageRead.stepMs);
       },
       9 * 55},
  };
  for (const Case& c : cases) {
    const qint64 before = clock.ElapsedMs();
    c.run();
    EXPECT_EQ(clock.ElapsedMs() - before, c.ms) << c.name;
  }
}

TEST_F(Commands, ReaderStopsOnceTheReplyIsIn) {
  Model().SetPaceMs(sim::kRealisticPaceMs);
  const qint64 before = clock.ElapsedMs();
  GetQzSn();
  // One report every 50 ms: the 32nd (256 bytes, over the threshold of 250) ends the poll.
  EXPECT_EQ(clock.ElapsedMs() - before, 1600);
  EXPECT_EQ(UsbLink().QzSn, "12345678");
  EXPECT_EQ(UsbLink().QzInfoBytes.size(), 248);  // bytes 0 to 247; the last report comes later
}

// The leftover report arrives ahead of the new reply, so values cannot be taken at a fixed offset:
// skipping eight bytes would land on the reply's header (239,238,62) and give 239 as the channel
// count. The reader has to find the header first.
TEST_F(Commands, LateReportOfAnEarlierReplyNeverShiftsValues) {
  Model().SetParams(60, {16, 2});
  ReadQzMem(0, 0);  // its reply ends with bytes 0-7: 12,34,56,78,25,1,31,8
  Model().SetFailure(sim::Failure::LateExtraReport);
  QString channels, capacity;
  ASSERT_TRUE(ReadQzTongDaoRongLiang(channels, capacity));
  EXPECT_TRUE(UsbRecvText().startsWith("12,34,56,78,25,1,31,8,239,238,62,"));
  EXPECT_EQ(channels, "16");
  EXPECT_EQ(capacity, "131072");
}

TEST_F(Commands, HeaderOnlyReplyGivesNoValues) {
  Model().SetFailure(sim::Failure::HeaderOnly);
  EXPECT_EQ(ReadQzMem(0, 0), "");
  EXPECT_EQ(GetQzVer(), "1.0.3.2.");  // the version lives in the header
}

// A request that cannot be written ends the command at once: no polling, no fixed wait.
TEST_F(Commands, UnpluggedAdapterStopsEveryCommand) {
  logger.Unplug();
  PumpEvents();
  const qint64 before = clock.ElapsedMs();
  EXPECT_EQ(GetQzVer(), "");
  EXPECT_EQ(GetQzSn(), "");
  EXPECT_EQ(ClsQzData(nullptr), QzSent::Failed);
  EXPECT_EQ(SetQzClock(), QzSent::Failed);
  EXPECT_EQ(WriteQzMem(0, 0, {}), QzSent::Failed);
  EXPECT_EQ(QzPowerDown(), QzSent::Failed);
  EXPECT_EQ(SendQzPageRequest(0, 0), QzSent::Failed);
  // An erase that was sent takes 2000 ms, so an unmoved clock shows that its fixed wait was
  // skipped as well.
  EXPECT_EQ(clock.ElapsedMs(), before);
}

TEST_F(Commands, WritesReachTheLogger) {
  ASSERT_EQ(WriteQzMem(0, 60, {4, 2, 0, 0, 0, 0, 0, 0}, usb::kChannelWriteGapMs), QzSent::Sent);
  EXPECT_EQ(Model().Params(60, 2), (std::vector<uint8_t>{4, 2}));

  // Two seconds before the end of a leap day: the data frame carries the time one second on,
  // 23:59:59 with weekday 4, and the logger's time read back has already rolled over to 1 March.
  clock.SetNow(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
  Model().SetLoggerTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0)));
  ASSERT_EQ(SetQzClock(), QzSent::Sent);
  EXPECT_EQ(Received().last(), "24,2,4,29,23,59,59,0");
  EXPECT_EQ(Model().LoggerTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));

  ASSERT_TRUE(Model().LoadRecords(2, 1, sim::LoggerModel::SampleRecords(2, 3, clock.Now(), 10)));
  const qint64 before = clock.ElapsedMs();
  StatusRecorder status;
  ASSERT_EQ(ClsQzData(&status), QzSent::Sent);
  EXPECT_EQ(clock.ElapsedMs() - before, 2000);
  EXPECT_EQ(Model().LastRecordBlock().Count(), 0);
  EXPECT_EQ(status.calls, QStringList{"first:正在清空QZ设备......"});

  ASSERT_EQ(QzPowerDown(), QzSent::Sent);
  EXPECT_FALSE(Model().Powered());
  EXPECT_EQ(GetQzVer(), "");
}

// A command asked inside the waits of another exchange is refused the link: it sends nothing,
// waits for nothing and says so; the running exchange ends undisturbed.
TEST_F(Commands, RefusedInsideAnotherExchangesWaits) {
  struct Case {
    const char* name;
    std::function<bool()> refused;  // runs the command; true when it said it was refused
  };
  const std::vector<Case> cases = {
      {"version", [] { return GetQzVer().isEmpty(); }},
      {"settings", [] { return GetQzSn().isEmpty() && UsbLink().QzSn.isEmpty(); }},
      {"memory", [] { return ReadQzMem(1, 40).isEmpty(); }},
      {"channels",
       [] {
         QString a, b;
         return !ReadQzTongDaoRongLiang(a, b);
       }},
      {"exchange", [] { return QzExchange(QzRequest(qzcmd::kReadClock), usb::kClockRead) == QzSent::Refused; }},
      {"write",
       [] {
         return WriteQzMem(0, 60, {16, 2, 0, 0, 0, 0, 0, 0}, 1) == QzSent::Refused;
       }},
      {"erase", [] { return ClsQzData(nullptr) == QzSent::Refused; }},
      {"set clock", [] { return SetQzClock() == QzSent::Refused; }},
      {"restart", [] { return QzResetup() == QzSent::Refused; }},
      {"power down", [] { return QzPowerDown() == QzSent::Refused; }},
      {"page", [] { return SendQzPageRequest(0, 0) == QzSent::Refused; }},
      {"memory status", [] { return Get储存空间("30 [自动]", NoStatus()).refused; }},
      {"settings decoding", [] { return GetQzInfo(NoStatus()).refused; }},
      {"clock read", [] { return SeeQzClock(NoStatus()).refused; }},
  };
  for (const Case& c : cases) {
    Model().ClearLog();
    bool refused = false;
    qint64 spentMs = -1;
    // A zero timer runs when events are next processed, which happens inside the waits of the
    // GetQzVer call below. The command under test therefore starts while that exchange holds the
    // link, and the locals captured by reference are still alive.
    QTimer::singleShot(0, [&] {
      const qint64 before = clock.ElapsedMs();
      refused = c.refused();
      spentMs = clock.ElapsedMs() - before;
    });
    EXPECT_EQ(GetQzVer(), "1.0.3.2.") << c.name;
    EXPECT_TRUE(refused) << c.name;
    EXPECT_EQ(spentMs, 0) << c.name;
    EXPECT_EQ(Received(), QStringList{"240,241,10,0,0,0,0,1"}) << c.name;  // only the running one
  }
  EXPECT_EQ(QzPowerDown(), QzSent::Sent);  // every lease was given back
}

// The page read: the simulator's memory image comes back page by page, in both banks.
class PageRead : public UsbFixture {
 protected:
  // One request and its polling; the values after the page's header.
  QStringList ReadPage(int bank, int page) {
    EXPECT_EQ(SendQzPageRequest(bank, page), QzSent::Sent);
    for (int k = 0; UsbRecvCount() <= usb::kPageRead.threshold && k < usb::kPageRead.maxSteps; ++k) {
      WaitMs(usb::kPageRead.stepMs);
    }
    return QzPageValues(bank, page);
  }
  // The address is bank * 65536 + page * 1024 + k, and places past the image read 255 like erased
  // memory. Page 62 of bank 1 starts at 129024, so it has 176 bytes of the 129200-byte image and
  // then 848 times 255.
  static QStringList Expected(const std::vector<uint8_t>& image, int bank, int page) {
    QStringList out;
    for (int k = 0; k < 1024; ++k) {
      const size_t a = static_cast<size_t>(bank) * 65536 + static_cast<size_t>(page) * 1024 + static_cast<size_t>(k);
      out << QString::number(a < image.size() ? image[a] : 255);
    }
    return out;
  }
  static int Count255(const QStringList& v) { return static_cast<int>(v.count("255")); }

  void SetUp() override {
    const auto records = sim::LoggerModel::SampleRecords(16, 3400, QDateTime(QDate(2009, 12, 1), QTime(8, 30)), 10);
    // A record of 16 channels takes 6 + 2 * 16 = 38 bytes, so 3400 of them exceed one chip's 65536
    // bytes and need the second bank.
    ASSERT_TRUE(Model().LoadRecords(16, 2, records));
    for (const auto& r : records) {
      const auto b = r.Bytes();
      image.insert(image.end(), b.begin(), b.end());
    }
  }
  std::vector<uint8_t> image;  // 3400 records of 38 bytes: 129200 bytes
};

TEST_F(PageRead, PagesOfBothBanks) {
  EXPECT_EQ(ReadPage(0, 0), Expected(image, 0, 0));
  EXPECT_EQ(ReadPage(1, 62), Expected(image, 1, 62));  // the last record ends in this page
  EXPECT_EQ(Count255(ReadPage(1, 63)), 1024);
  EXPECT_EQ(Model().LastRecordBlock().Count(), 3400);
  EXPECT_EQ(Model().LastRecordBlock().Address(), 3399 * 38);
}

TEST_F(PageRead, StalledDamagedAndCutPages) {
  // The first of the 40 reports is the header, leaving 39 * 8 = 312 values. Asking again for the
  // same page must give it whole, with nothing carried over from the cut reply.
  Model().SetFailure(sim::Failure::StallOnce, 40);
  EXPECT_EQ(ReadPage(0, 1).size(), 39 * 8);
  EXPECT_EQ(ReadPage(0, 1), Expected(image, 0, 1));

  Model().SetFailure(sim::Failure::DamagedPageOnce);
  const QStringList damaged = ReadPage(0, 2);
  EXPECT_EQ(damaged.size(), 1024);
  EXPECT_EQ(Count255(damaged), 1020);
  EXPECT_EQ(ReadPage(0, 2), Expected(image, 0, 2));

  Model().SetFailure(sim::Failure::UnplugMidPage, 64);
  EXPECT_EQ(ReadPage(0, 3).size(), 63 * 8);
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "已断开");
  EXPECT_EQ(SendQzPageRequest(0, 3), QzSent::Failed);
  WaitMs(sim::kReplugAfterMs);
  EXPECT_EQ(UsbLink().Label_Connect(), "已连接");
  EXPECT_EQ(ReadPage(0, 3), Expected(image, 0, 3));
}

// 1725 records of 38 bytes are 14 bytes more than one chip holds, and 33 channels is one too many.
// A refused load must leave the channel count and chip number from SetUp as they were.
TEST_F(PageRead, ImagesThatDoNotFitAreRefused) {
  const auto records = sim::LoggerModel::SampleRecords(16, 1725, QDateTime(QDate(2009, 12, 1), QTime(8, 30)), 10);
  EXPECT_FALSE(Model().LoadRecords(16, 1, records));  // 65550 bytes on one chip
  EXPECT_FALSE(Model().LoadRecords(33, 2, {}));
  EXPECT_EQ(Model().Param(60), 16);
  EXPECT_EQ(Model().Param(61), 2);
}

}  // namespace
}  // namespace qz::testing
