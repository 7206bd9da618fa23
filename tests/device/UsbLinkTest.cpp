// The USB link: what Send2Usb puts on the wire, the receive buffer, the adapter state.
#include "UsbFixture.h"

#include "device/HidapiTransport.h"
#include "device/InProcessHidTransport.h"

#include <QElapsedTimer>
#include <QThread>

namespace qz::testing {
namespace {

struct SendCase {
  const char* text;
  bool sent;
  const char* bytes;  // the eight data bytes after report ID 0
};

class Send2UsbTest : public UsbFixture, public ::testing::WithParamInterface<SendCase> {};

TEST_P(Send2UsbTest, SendsEightValuesOrNothing) {
  const SendCase c = GetParam();
  EXPECT_EQ(UsbLink().Send2Usb(QString::fromUtf8(c.text)), c.sent);
  if (c.sent) {
    EXPECT_EQ(Received(), QStringList{QString::fromLatin1(c.bytes)});
  } else {
    EXPECT_TRUE(Received().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, Send2UsbTest,
                         ::testing::Values(SendCase{"240,241,10,0,0,0,0,1", true, "240,241,10,0,0,0,0,1"},
                                           SendCase{"1,2,3,4,5,6,7", false, ""}, SendCase{"", false, ""},
                                           SendCase{"240,241,10,0,0,0,0,1,99", true, "240,241,10,0,0,0,0,1"},
                                           SendCase{" 5 ,abc,0,0,0,0,0,0", true, "5,0,0,0,0,0,0,0"},
                                           SendCase{"1.4,2.6,0,0,0,0,0,255", true, "1,3,0,0,0,0,0,255"},
                                           // Values that do not fit a byte: nothing goes out, the caller is told.
                                           SendCase{"240,241,256,0,0,0,0,1", false, ""},
                                           SendCase{"-1,0,0,0,0,0,0,0", false, ""}));

TEST_F(UsbFixture, OutputReportCarriesReportIdZero) {
  HidOutputReport r{};
  ASSERT_TRUE(BuildOutputReport("240,241,10,0,0,0,0,1", &r));
  EXPECT_EQ(r, (HidOutputReport{0x00, 0xF0, 0xF1, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST_F(UsbFixture, ReportsAppendToTheBufferOnlyWhileEventsArePumped) {
  const HidDevice adapter{1329, 2098};
  logger.Transport().Send(adapter, QByteArray("\xEF\xEE\x0A\x01\x00\x03\x02\x00", 8), clock.ElapsedMs());
  logger.Transport().Send(adapter, QByteArray(8, '\0'), clock.ElapsedMs());
  EXPECT_EQ(UsbRecvCount(), 0);
  PumpEvents();
  EXPECT_EQ(UsbRecvCount(), 16);
  EXPECT_EQ(UsbRecvText(), "239,238,10,1,0,3,2,0,0,0,0,0,0,0,0,0,");
}

TEST_F(UsbFixture, AdapterStateFollowsPlugAndUnplug) {
  EXPECT_EQ(UsbLink().Label_Connect(), "已连接");
  EXPECT_EQ(UsbStatus().Text(), "USB数据通讯器已连接");

  QStringList shown;
  QObject::connect(&UsbStatus(), &UsbStatusNotice::TextChanged, &UsbLink(), [&](const QString& t) { shown << t; });
  logger.Unplug();
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "已断开");
  EXPECT_EQ(UsbStatus().Text(), "USB数据通讯器已断开");
  // Pulled out: a write goes nowhere and says so.
  EXPECT_FALSE(UsbLink().Send2Usb("240,241,10,0,0,0,0,1"));

  logger.Plug();
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "已连接");
  EXPECT_EQ(shown, (QStringList{"USB数据通讯器已断开", "USB数据通讯器已连接"}));
  EXPECT_TRUE(UsbLink().Send2Usb("240,241,10,0,0,0,0,1"));
}

TEST(UsbLink, AnotherHidDeviceChangesNothing) {
  ManualClock clock;
  ScopedClock use(&clock);
  sim::InProcessLogger logger(false);
  UsbLink();
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "未连接");
  logger.PlugOther({0x046D, 0xC52B});
  PumpEvents();
  logger.UnplugOther({0x046D, 0xC52B});
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "未连接");

  // The named failure: the device that plugs in is not the adapter.
  logger.Model().SetFailure(sim::Failure::OtherDevice);
  logger.Plug();
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "未连接");
  EXPECT_FALSE(UsbLink().Send2Usb("240,241,10,0,0,0,0,1"));
}

TEST(UsbLink, AdapterPresentAtConnectCountsAsPluggedAndReads) {
  ManualClock clock;
  ScopedClock use(&clock);
  sim::InProcessLogger logger;  // attached before the link exists
  PumpEvents();
  EXPECT_FALSE(UsbLinkLoaded());
  EXPECT_EQ(UsbLink().Label_Connect(), "未连接");
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "已连接");
  // Read notification is on: a reply reaches the buffer.
  ClearUsbRecv();
  ASSERT_TRUE(UsbLink().Send2Usb("240,241,10,0,0,0,0,1"));
  PumpEvents();
  EXPECT_EQ(UsbRecvText(), "239,238,10,1,0,3,2,0,");
}

// A transport whose HID system does not start never sees the adapter: the link's state says why,
// where the main window shows the adapter's state.
TEST(UsbLink, ATransportThatCannotStartIsTold) {
  struct NoHidSystem : HidTransport {
    void Connect() override { PostFailed(QStringLiteral("hidraw unavailable")); }
    void Disconnect() override {}
    bool WriteEx(HidDevice, const HidOutputReport&) override { return false; }
  } transport;
  UseHidTransport(&transport);
  QStringList shown;
  QObject::connect(&UsbStatus(), &UsbStatusNotice::TextChanged, &UsbLink(), [&](const QString& t) { shown << t; });
  PumpEvents();
  EXPECT_EQ(shown, QStringList({"USB数据通讯器无法使用：hidraw unavailable"}));
  EXPECT_EQ(UsbStatus().Text(), "USB数据通讯器无法使用：hidraw unavailable");
  EXPECT_EQ(UsbLink().Label_Connect(), "未连接");
  UnloadUsbLink();
  UseHidTransport(nullptr);
  UsbStatus().SetText({});
}

TEST(UsbLink, DisconnectWithoutLinkDoesNoHarm) {
  UnloadUsbLink();
  HidDisconnect();
  EXPECT_FALSE(UsbLinkLoaded());
}

TEST(UsbLink, DisconnectStopsNotifications) {
  ManualClock clock;
  ScopedClock use(&clock);
  sim::InProcessLogger logger;
  UsbLink();
  PumpEvents();
  HidDisconnect();
  logger.Unplug();
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "已连接");
}

}  // namespace
}  // namespace qz::testing

namespace qz::testing {
namespace {

// The real transport with no adapter attached: nothing is plugged and a write is refused.
TEST(HidapiTransport, WithoutAdapterRefusesWrites) {
  HidapiTransport t;
  bool plugged = false;
  QObject::connect(&t, &HidTransport::Plugged, [&] { plugged = true; });
  t.Connect();
  // Until the reader thread has looked for the adapter, a plug could still be on its way.
  QElapsedTimer waited;
  waited.start();
  while (t.Scans() < 1 && waited.elapsed() < 10000) QThread::msleep(5);
  ASSERT_GE(t.Scans(), 1) << "the reader thread never looked for the adapter";
  PumpEvents();
  EXPECT_FALSE(t.WriteEx({1329, 2098}, HidOutputReport{0, 240, 241, 10, 0, 0, 0, 0, 1}));
  EXPECT_FALSE(t.WriteEx({1, 2}, HidOutputReport{}));
  t.Disconnect();
  EXPECT_FALSE(plugged);
}

}  // namespace
}  // namespace qz::testing
