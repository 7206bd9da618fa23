// The serial command link against the logger simulator's serial face on a pseudo-terminal, on
// virtual time.
#include "device/RsFun.h"
#include "device/rec_send_frm.h"

#include "core/DeviceOwner.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "platform/Clock.h"
#include "sim/InProcessSerialLogger.h"
#include "tests/support/AppFolder.h"
#include "tests/device/UsbFixture.h"
#include "device/QzCommands.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace qz {
namespace {

// Values above 127 may turn negative as char but keep their bit pattern, so 240 still compares
// equal to the byte sent.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// The clock is declared before the ScopedClock that points to it, so it outlives its use as the
// program's clock. The waits of the link then advance virtual time, and ten seconds of silence
// cost no real time.
class SerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without a working pseudo-terminal.
    ASSERT_TRUE(logger.ok());
    EXPECT_TRUE(logger.UseAsPort(5));
    GsmComPort = 0;  // no message sent yet: the link finds its port by itself
    // These globals outlive a test, and the forced-data test changes SensorCount.
    SensorCount = 0;
  }
  const sim::ReceivedFrame& LastFrame() {
    // Gives the returned reference something to refer to when nothing was logged, so a frame that
    // never arrived shows as a failed comparison.
    static const sim::ReceivedFrame none{};
    return logger.Model().SerialLog().empty() ? none : logger.Model().SerialLog().back();
  }

  testing::TempAppFolder app{false};
  ManualClock clock{QDateTime(QDate(2025, 1, 31), QTime(14, 5, 0))};
  ScopedClock useClock{&clock};
  sim::InProcessSerialLogger logger;
};

TEST_F(SerialLinkTest, TheCommandsFramesReachTheLogger) {
  EXPECT_TRUE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
  // Three fixed header bytes, the command number, then the seven arguments in the order they were
  // passed.
  EXPECT_EQ(LastFrame().bytes, Bytes({240, 241, 242, 71, 25, 1, 5, 31, 14, 5, 9}));
  EXPECT_EQ(RsAnswer, "71;");
  // (the simulated clock keeps whole seconds of offset)
  EXPECT_LE(std::abs(logger.Model().LoggerTime().secsTo(QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9)))), 1);

  EXPECT_TRUE(RsSetQzStart(25, 2, 1, 8, 4, 0));
  // After command 61 come the target address in two bytes, high first, and the length less one.
  // Here 0,4 is address 4 and 5 means six bytes, which is the block read back with Params(4, 6).
  EXPECT_EQ(LastFrame().bytes, Bytes({240, 241, 242, 61, 0, 4, 5, 25, 2, 1, 8, 4, 0}));
  EXPECT_EQ(logger.Model().Params(4, 6), (std::vector<uint8_t>{25, 2, 1, 8, 4, 0}));

  // The last five bytes depend on the sensor count: 15 has its own set, 16 and 17 share one, and 8
  // and 32 give zeros.
  const struct {
    int sensors;
    std::initializer_list<int> tail;
  } forced[] = {
      {15, {2, 163, 0, 16, 224}}, {16, {0, 254, 136, 6, 93}}, {17, {0, 254, 136, 6, 93}},
      {8, {0, 0, 0, 0, 0}},       {32, {0, 0, 0, 0, 0}},
  };
  for (const auto& f : forced) {
    SensorCount = f.sensors;
    // Set anew in each round because the pauses between bytes move the virtual clock. The seconds
    // are not sent: 9:41:30 goes out as 9,41.
    clock.SetNow(QDateTime(QDate(2025, 3, 7), QTime(9, 41, 30)));
    EXPECT_TRUE(RsSendForcedData()) << f.sensors;
    // Address 1,0 is 1 * 256 + 0 = 256, and 9 stands for ten bytes: five of date and time, five of
    // tail.
    QByteArray expected = Bytes({240, 241, 242, 61, 1, 0, 9, 25, 3, 7, 9, 41});
    for (int v : f.tail) expected += static_cast<char>(v);
    EXPECT_EQ(LastFrame().bytes, expected) << f.sensors;
    std::vector<uint8_t> block{25, 3, 7, 9, 41};
    for (int v : f.tail) block.push_back(static_cast<uint8_t>(v));
    EXPECT_EQ(logger.Model().Params(256, 10), block) << f.sensors;
  }
  // The port the link found for itself is not written back to the global.
  EXPECT_EQ(GsmComPort, 0);
  EXPECT_FALSE(DeviceInUse());
  EXPECT_FALSE(RecSendFrmLoaded());
  // The form kept its place in the settings while it was loaded.
  EXPECT_EQ(Setting("rs_frm_X", "7"), "0");
  // The default "7" tells a stored "0" from a key that was never written.
  EXPECT_EQ(Setting("rs_frm_Y", "7"), "0");
}

TEST_F(SerialLinkTest, BytesGoOutOneAtATimeTwentyMillisecondsApart) {
  const qint64 start = clock.ElapsedMs();
  EXPECT_TRUE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
  // The frame is whole once its last byte went out: 10 gaps of 20 ms after the first.
  EXPECT_EQ(LastFrame().elapsedMs - start, 200);
}

TEST_F(SerialLinkTest, AnswersTheLinkMustRead) {
  const struct {
    const char* what;
    QByteArray answer;
    // Length of the whole answer, the three header bytes included: 4 leaves one value for
    // RsAnswer, 6 leaves three. When 6 are asked for and only the values 1 and 2 came, the last
    // one is repeated, giving "1;2;2;".
    int rcv;
    bool result;
    const char* rsAnswer;
    // True for exactly those cases whose answer is shorter than rcv.
    bool extraSecond;
  } cases[] = {
      {"header after another byte", Bytes({0, 239, 238, 237, 5}), 4, true, "5;", false},
      {"header later, more bytes", Bytes({1, 2, 239, 238, 237, 9, 8}), 4, true, "9;", false},
      {"only the four bytes", Bytes({239, 238, 237, 5}), 4, true, "5;", false},
      {"more answer bytes than came", Bytes({239, 238, 237, 1, 2}), 6, true, "1;2;2;", true},
      {"header only", Bytes({239, 238, 237}), 4, true, ";", true},
      {"no header", Bytes({1, 2, 3, 4, 5}), 4, false, "", false},
      {"a broken header", Bytes({239, 238, 0, 237, 5}), 4, false, "", false},
      {"one byte", Bytes({239}), 4, false, "", true},
      {"NUL bytes kept", Bytes({0, 0, 239, 238, 237, 0}), 4, true, "0;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logger.Wire().SetAnswer(c.answer);
    // Keeps the previous case's answer from passing for this one.
    RsAnswer.clear();
    const qint64 start = clock.ElapsedMs();
    EXPECT_EQ(RsSendCmd(71, c.rcv, "25|1|5|31|14|5|9", false), c.result);
    EXPECT_EQ(RsAnswer, c.rsAnswer);
    const qint64 took = clock.ElapsedMs() - start;
    if (c.extraSecond) {
      EXPECT_GE(took, 11000);  // ten seconds of silence, then one more
      EXPECT_LT(took, 12000);
    } else if (c.answer.size() > c.rcv || c.result) {
      // The two cases without a valid header get here by size, 5 bytes against 4: enough bytes
      // came, so the link fails at once instead of waiting.
      EXPECT_LT(took, 1000);  // no waiting out the silence
    }
    EXPECT_FALSE(DeviceInUse());
  }
}

TEST_F(SerialLinkTest, ASilentLoggerFailsAfterTenSecondsOfSilenceAndOneMore) {
  // The simulator still receives and logs the frame; it only leaves out the answer.
  logger.Model().SetFailure(sim::Failure::Silent);
  const qint64 start = clock.ElapsedMs();
  RsAnswer = "old;";
  EXPECT_FALSE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
  const qint64 took = clock.ElapsedMs() - start;
  EXPECT_GE(took, 11000);
  EXPECT_LT(took, 12000);
  EXPECT_EQ(logger.Model().SerialLog().size(), 1u);  // the frame did arrive
  EXPECT_FALSE(DeviceInUse());
  EXPECT_FALSE(RecSendFrmLoaded());
}

TEST_F(SerialLinkTest, NothingIsSentWhileBusyOrWithoutAPortAndBusyNeverSticks) {
  {
    const DeviceLease held(SharedDevice::ModemPort);  // a reception pass on the same port ...
    const EventPumpScope handler;                     // ... runs this inside its waits
    EXPECT_FALSE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
    // A lease on the modem port also makes the serial link count as in use, since both work on the
    // same port.
    EXPECT_TRUE(DeviceInUse(SharedDevice::SerialLink));
  }
  {
    const DeviceLease held(SharedDevice::SerialLink);
    const EventPumpScope handler;
    EXPECT_FALSE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
  }
  EXPECT_FALSE(DeviceInUse());
  EXPECT_TRUE(logger.Model().SerialLog().empty());

  // 300 does not fit in a byte, so no frame can be built.
  EXPECT_FALSE(RsSendCmd(71, 4, "25|300", false));  // not a byte: refused before anything is sent
  EXPECT_FALSE(DeviceInUse());

  // The COMn setting maps a port number to a device path. Port 9 leads to a path that cannot be
  // opened, and port 0 further down means no port at all; either way the lease must be given back.
  EXPECT_TRUE(SaveSetting("COM9", "/dev/no-such-logger"));
  EXPECT_TRUE(SaveSetting("GSM_Port", "9"));
  EXPECT_FALSE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
  EXPECT_FALSE(DeviceInUse());
  EXPECT_TRUE(SaveSetting("GSM_Port", "0"));
  EXPECT_FALSE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
  EXPECT_FALSE(DeviceInUse());
  EXPECT_TRUE(logger.Model().SerialLog().empty());

  // No check asked: true whatever comes back.
  EXPECT_TRUE(SaveSetting("GSM_Port", "5"));
  logger.Model().SetFailure(sim::Failure::Silent);
  EXPECT_TRUE(RsSendCmd(62, 4, "1", true));
  // The single parameter is padded with zeros to six.
  EXPECT_EQ(LastFrame().bytes, Bytes({240, 241, 242, 62, 1, 0, 0, 0, 0, 0}));
}

TEST_F(SerialLinkTest, UnloadedFromAHandlerDuringTheExchangeTheLinkEndsIt) {
  logger.Model().SetFailure(sim::Failure::Silent);
  bool unloadedWhileLoaded = false;
  // The timer can fire only when the exchange pumps events during its waits, so the unload lands
  // in the middle of it; the flag proves that the form was loaded then.
  QTimer::singleShot(0, [&] {
    unloadedWhileLoaded = RecSendFrmLoaded();
    UnloadRecSendFrm();  // the program's shut-down
  });
  const qint64 start = clock.ElapsedMs();
  EXPECT_FALSE(RsSetQzClock(25, 1, 5, 31, 14, 5, 9));
  EXPECT_TRUE(unloadedWhileLoaded);
  EXPECT_LT(clock.ElapsedMs() - start, 2000);  // no ten seconds of silence on a closed port
  EXPECT_FALSE(RecSendFrmLoaded());
  EXPECT_FALSE(DeviceInUse());
}

// One logger on both cables: what the serial link writes, the USB commands read back.
class BothFacesTest : public testing::UsbFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(serial.ok());
    EXPECT_TRUE(serial.UseAsPort(5));
  }
  testing::TempAppFolder app{false};
  // Built on the USB fixture's own logger model, so both faces share one memory. The base class is
  // constructed first, which makes the pointer valid here.
  sim::InProcessSerialLogger serial{&logger.Model()};
};

TEST_F(BothFacesTest, WhatTheSerialLinkWritesTheUsbCommandsRead) {
  ASSERT_TRUE(RsSetQzStart(25, 2, 1, 8, 4, 0));
  // Eight bytes from address 0: the first four are untouched by the write, and the start time
  // begins at address 4.
  EXPECT_EQ(ReadQzMem(0, 0), "12,34,56,78,25,2,1,8,");
  SensorCount = 15;
  clock.SetNow(QDateTime(QDate(2025, 3, 7), QTime(9, 41, 30)));
  ASSERT_TRUE(RsSendForcedData());
  // The first eight of the ten bytes written at address 256.
  EXPECT_EQ(ReadQzMem(1, 0), "25,3,7,9,41,2,163,0,");
}

TEST(SerialFrames, ParametersBecomeBytes) {
  // Fewer than six parameters are filled up with zeros, while longer lists go out whole. An empty
  // parameter counts as 0, text after the leading digits is dropped, and halves round to the even
  // number: 3.5 gives 4, 2.5 gives 2. A command or parameter outside 0 to 255 yields no frame.
  const struct {
    int cmd;
    const char* params;
    std::optional<QByteArray> frame;
  } cases[] = {
      {71, "5", Bytes({240, 241, 242, 71, 5, 0, 0, 0, 0, 0})},
      {71, "", Bytes({240, 241, 242, 71, 0, 0, 0, 0, 0, 0})},
      {62, "1|2", Bytes({240, 241, 242, 62, 1, 2, 0, 0, 0, 0})},
      {61, "1|0|9|25|3|7|9|41|2|163|0|16|224",
       Bytes({240, 241, 242, 61, 1, 0, 9, 25, 3, 7, 9, 41, 2, 163, 0, 16, 224})},
      {71, "1||3", Bytes({240, 241, 242, 71, 1, 0, 3, 0, 0, 0})},
      {71, " 12abc|3.5|2.5|255", Bytes({240, 241, 242, 71, 12, 4, 2, 255, 0, 0})},
      {71, "256", std::nullopt},
      {71, "1|-1", std::nullopt},
      {256, "1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RsFrame(c.cmd, c.params), c.frame) << c.params;
}

TEST(SerialLinkProgram, AFrameReachesTheSimulatorProgramsSerialFace) {
  testing::TempAppFolder app(false);
  QTemporaryDir dir;
  const QString log = dir.filePath("logger.log");
  // Declared after the directory and so destroyed before it: if an ASSERT ends the test early,
  // QProcess kills the program before its log folder is removed.
  QProcess sim;
  sim.start(QStringLiteral(QZ_BUILD_DIR "/qz_logger_sim"), {"--pty", "--log", log});
  ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
  // The first line the program prints is the path of its pseudo-terminal.
  const QString device = QString::fromLocal8Bit(sim.readLine().trimmed());
  ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();
  EXPECT_TRUE(SaveSetting("COM6", device));
  EXPECT_TRUE(SaveSetting("GSM_Port", "6"));

  // Real time here (about 0.4 s): the other process reads and answers in its own time.
  EXPECT_TRUE(RsSetQzStart(25, 2, 1, 8, 4, 0));
  EXPECT_EQ(RsAnswer, "61;");

  // The program is given time to end before its log is read.
  sim.terminate();
  sim.waitForFinished(5000);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("serial 240,241,242,61,0,4,5,25,2,1,8,4,0"));
}

}  // namespace
}  // namespace qz
