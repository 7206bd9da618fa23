/*
 * Tests how a port number leads to a serial device: first as a lookup in a fixed device list
 * combined with COM keys from the settings, then end to end through a pseudo-terminal. Each test
 * has its own temporary application folder, so stored keys do not carry over.
 */
#include "core/SerialPorts.h"

#include "core/IniFile.h"
#include "tests/support/AppFolder.h"
#include "tests/support/Pty.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qz {
namespace {

// Deliberately unsorted. Numbering compares the digits as a number, so ttyS2 is port 1 and ttyS10
// port 2; plain text order would swap them.
const QStringList kSystem = {"/dev/ttyUSB0", "/dev/ttyS10", "/dev/ttyS2"};

TEST(SerialPorts, SystemPortsAreNumberedByDeviceNameAndSettingsKeysWin) {
  testing::TempAppFolder app(false);
  const struct {
    int n;
    const char* device;
  } plain[] = {{0, ""}, {-1, ""}, {1, "/dev/ttyS2"}, {2, "/dev/ttyS10"}, {3, "/dev/ttyUSB0"}, {4, ""}};
  for (const auto& c : plain) EXPECT_EQ(SerialDeviceForPort(c.n, kSystem), c.device) << c.n;
  // Looking up numbers stores nothing.
  EXPECT_FALSE(QFile::exists(IniFileName()));

  // COM2 replaces ttyS10, and com5 adds a port beyond the three listed, leaving 4 unused. COM0 and
  // COMX yield no entry.
  EXPECT_TRUE(SaveSetting("COM2", "/dev/pts/7"));
  EXPECT_TRUE(SaveSetting("com5", "/dev/pts/9"));
  EXPECT_TRUE(SaveSetting("COM0", "/dev/null"));
  EXPECT_TRUE(SaveSetting("COMX", "/dev/null"));
  EXPECT_EQ(SerialDeviceForPort(2, kSystem), "/dev/pts/7");
  EXPECT_EQ(SerialDeviceForPort(5, kSystem), "/dev/pts/9");
  EXPECT_EQ(SerialDeviceForPort(1, kSystem), "/dev/ttyS2");
  EXPECT_EQ(NumberedSerialPorts(kSystem),
            QList<NumberedPort>({{1, "/dev/ttyS2"}, {2, "/dev/pts/7"}, {3, "/dev/ttyUSB0"}, {5, "/dev/pts/9"}}));
}

TEST(SerialPorts, APortChosenByNumberTalksToItsDevice) {
  testing::TempAppFolder app(false);
  testing::Pty pty;
  ASSERT_TRUE(pty.ok());
  EXPECT_TRUE(SaveSetting("COM3", pty.DeviceName()));
  SerialPort port;
  ASSERT_TRUE(SelectComPort(port, 3));
  ASSERT_TRUE(port.Open());
  ASSERT_TRUE(port.WriteText("AT\r"));
  EXPECT_EQ(pty.Receive(3), "AT\r");

  // No device for the number: opening fails as for a missing port.
  SerialPort none;
  EXPECT_FALSE(SelectComPort(none, 999));
  EXPECT_FALSE(none.Open());
  EXPECT_EQ(none.LastError(), SerialError::NoSuchPort);
}

}  // namespace
}  // namespace qz
