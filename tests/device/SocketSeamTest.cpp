// The seam to the outside: the link over QZ_HID_SOCKET, served by the simulator program.
#include "UsbFixture.h"

#include "device/QzCommands.h"
#include "device/QzConnection.h"
#include "device/UsbDownload.h"
#include "tests/device/DeviceTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace qz::testing {
namespace {

// Virtual time for the waits, with a short real pause in each step so the other process can
// answer; a reply that comes stops the poll at once.
class YieldingClock : public ManualClock {
 public:
  using ManualClock::ManualClock;
  void SleepMs(int ms) override {
    ManualClock::SleepMs(ms);
    QThread::usleep(200);
  }
};

bool PumpUntil(const std::function<bool()>& done) {
  for (int k = 0; k < 1000 && !done(); ++k) {
    PumpEvents();
    QThread::msleep(2);
  }
  return done();
}

TEST(SocketSeam, CommandsReachTheSimulatorProgram) {
  QTemporaryDir dir;
  const QString socket = dir.filePath("hid.sock");
  const QString log = dir.filePath("sim.log");
  QProcess sim;
  sim.start(QStringLiteral(QZ_BUILD_DIR "/qz_logger_sim"), {"--socket", socket, "--channels", "16", "--chips", "2",
                                                            "--records", "100", "--serial", "20240517", "--log", log});
  ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
  ASSERT_EQ(sim.readLine().trimmed(), "ready");

  YieldingClock clock(QDateTime::currentDateTime());
  ScopedClock use(&clock);
  qputenv("QZ_HID_SOCKET", socket.toLocal8Bit());
  UnloadUsbLink();
  UseHidTransport(nullptr);

  EXPECT_EQ(UsbLink().Label_Connect(), "未连接");
  ASSERT_TRUE(PumpUntil([] { return UsbLink().Label_Connect() == "已连接"; }));
  EXPECT_EQ(UsbStatus().Text(), "USB数据通讯器已连接");

  EXPECT_EQ(GetQzVer(), "1.0.3.2.");
  GetQzSn();
  EXPECT_EQ(UsbLink().QzSn, "20240517");
  QString channels, capacity;
  ASSERT_TRUE(ReadQzTongDaoRongLiang(channels, capacity));
  EXPECT_EQ(channels, "16");
  EXPECT_EQ(capacity, "131072");
  const QzInfo info = GetQzInfo(NoStatus());
  ASSERT_TRUE(info.memory.lastRecord);
  EXPECT_EQ(info.memory.lastRecord->count, 100);
  const QzClockRead clockRead = SeeQzClock(NoStatus());
  EXPECT_TRUE(clockRead.ok);
  ASSERT_TRUE(clockRead.deviceClock);
  EXPECT_EQ(clockRead.deviceClock->color, QzBlue());

  // The memory download takes the four pages that hold the 100 records of 38 bytes.
  TempAppFolder app;
  QzReadoutFacts facts;
  facts.channels = 16;
  facts.records = 100;
  facts.serial = UsbLink().QzSn;
  facts.capacity = capacity;
  const QzDownloadResult download = GetAt24512Dates(facts);
  EXPECT_EQ(download.outcome, QzDownloadResult::Outcome::Completed);
  EXPECT_EQ(download.pages, 4);
  const QByteArray memory = QzBytesFromValuesText(FileBytes(app.File("TmpDat000.txt")));
  ASSERT_EQ(memory.size(), 4096);
  EXPECT_EQ(ConvertQzMemory(memory, facts, clock.Now()).converted, 100);

  // The program logs every report it received.
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(logged.contains(" ms: 240,241,10,0,0,0,0,1\n"));
  EXPECT_TRUE(logged.contains(" ms: 240,241,70,0,0,0,0,2\n"));
  EXPECT_TRUE(logged.contains(" ms: 240,241,24,0,12,0,0,129\n"));

  // The program ends: the stream ends, the adapter is unplugged.
  sim.kill();
  sim.waitForFinished();
  EXPECT_TRUE(PumpUntil([] { return UsbLink().Label_Connect() == "已断开"; }));
  EXPECT_EQ(UsbStatus().Text(), "USB数据通讯器已断开");
  EXPECT_FALSE(UsbLink().Send2Usb("240,241,10,0,0,0,0,1"));

  UnloadUsbLink();
  qunsetenv("QZ_HID_SOCKET");
  UnloadStationShow();
}

}  // namespace
}  // namespace qz::testing
