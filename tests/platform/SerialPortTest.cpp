/*
 * Checks the serial port from its settings text down to the bytes on the line, with a
 * pseudo-terminal in place of hardware. The fixture points the port at the terminal's device;
 * tests then send and receive at the other end, or read the device's modes directly, so the port's
 * own word is not the sole evidence. Parsing, line flags and name sorting are tested without a
 * device. Bytes take a moment to cross the terminal, so tests wait for the expected count before
 * they read or clear input.
 */
#include "platform/SerialPort.h"

#include "platform/SerialSpeed.h"
#include "platform/SerialTermios.h"
#include "tests/support/Pty.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <termios.h>

namespace qz {
namespace {

using testing::Pty;
using testing::WaitUntil;

TEST(SerialSettings, ParsesTheSettingsText) {
  // Blanks around a part and the case of the parity letter do not matter. There must be exactly
  // four parts: a trailing comma makes an empty fifth and the text is refused.
  const struct {
    const char* text;
    std::optional<LineSettings> line;
  } cases[] = {
      {"9600,n,8,1", LineSettings{9600, 'N', 8, 1}},
      {"14400,N,8,1", LineSettings{14400, 'N', 8, 1}},
      {"4800,e,7,2", LineSettings{4800, 'E', 7, 2}},
      {" 19200 , O , 8 , 1 ", LineSettings{19200, 'O', 8, 1}},
      {"", std::nullopt},
      {"9600", std::nullopt},
      {"9600,n,8", std::nullopt},
      {"9600,x,8,1", std::nullopt},
      {"9600,n,9,1", std::nullopt},
      {"9600,n,8,3", std::nullopt},
      {"9600,n,8,1.5", std::nullopt},
      {"fast,n,8,1", std::nullopt},
      {"0,n,8,1", std::nullopt},
      {"9600,n,8,1,", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLineSettings(c.text), c.line) << c.text;
}

// Gives each test a fresh pseudo-terminal and a closed port set to its device. A failed assertion
// in SetUp keeps the test body from running.
class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(port.SetDevice(pty.DeviceName()));
  }
  termios Line() const {
    termios t{};
    tcgetattr(pty.DeviceFd(), &t);
    return t;
  }
  // Puts the device in the cooked mode a terminal starts in.
  void Cook() const {
    termios t = Line();
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    tcsetattr(pty.DeviceFd(), TCSANOW, &t);
  }
  // Members are destroyed in reverse order, so the port goes first, while its terminal still
  // exists.
  Pty pty;
  SerialPort port;
};

// Works on a termios value and not on a device, because a pseudo-terminal would force 8 bits
// without parity and hide the result.
TEST(SerialLine, DataBitsParityAndStopBitsOfTheSettingsText) {
  const struct {
    const char* settings;
    tcflag_t size;
    // `mark` is the CMSPAR flag, which mark and space parity share. PARODD tells them apart: "m"
    // sets both flags, "s" sets CMSPAR without PARODD.
    bool parity, odd, mark, twoStops;
  } cases[] = {
      {"9600,n,8,1", CS8, false, false, false, false}, {"4800,e,7,2", CS7, true, false, false, true},
      {"9600,o,8,1", CS8, true, true, false, false},   {"9600,m,7,1", CS7, true, true, true, false},
      {"9600,s,5,1", CS5, true, false, true, false},   {"9600,N,6,2", CS6, false, false, false, true},
  };
  // Starts with the flags that must be cleared switched on, and with CLOCAL and CREAD off, so a
  // RawLine that merely copied its input would fail.
  termios cooked{};
  cooked.c_lflag = ICANON | ECHO | ISIG;
  cooked.c_iflag = ICRNL | IXON | IXOFF;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_cflag = CS8 | PARENB | CRTSCTS;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const termios t = serial::RawLine(cooked, *ParseLineSettings(c.settings));
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(bool(t.c_cflag & PARENB), c.parity);
    EXPECT_EQ(bool(t.c_cflag & PARODD), c.odd);
    EXPECT_EQ(bool(t.c_cflag & CMSPAR), c.mark);
    EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.twoStops);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | IXOFF));
    EXPECT_FALSE(t.c_oflag & OPOST);
    // With both at 0 a read returns at once with whatever has arrived, even nothing.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }
}

TEST_F(SerialPortTest, EveryOpenPutsTheDeviceInRawModeAtItsSpeed) {
  // A pseudo-terminal keeps the speed, stop bits and modes (it forces 8 bits without parity).
  const struct {
    const char* settings;
    bool twoStops;
    int speed;
  } cases[] = {
      {"9600,n,8,1", false, 9600},
      {"14400,N,8,1", false, 14400},
      {"4800,n,8,2", true, 4800},
      {"115200,n,8,1", false, 115200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    // Cooked again on every pass; otherwise the line would still be raw from the pass before, and
    // an open that changed nothing would go unnoticed.
    Cook();
    ASSERT_TRUE(port.SetSettings(c.settings));
    ASSERT_TRUE(port.Open()) << port.ErrorText().toStdString();
    const termios t = Line();
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_iflag & (ICRNL | IXON | IXOFF));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.twoStops);
    EXPECT_EQ(serial::GetSpeed(pty.DeviceFd()), c.speed);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
  }
}

TEST_F(SerialPortTest, BytesTravelRawBothWaysWithNulBytesKept) {
  ASSERT_TRUE(port.SetSettings("14400,N,8,1"));
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.BytesWaiting(), 0);
  EXPECT_TRUE(port.ReadAll().isEmpty());

  // The length is given because the twelfth byte is NUL and would end the text early. The "\n"
  // would arrive as "\r\n" if output processing were still on.
  const QByteArray frame("\xF0\xF1\xF2\x47\x19\x01\x05\x1F\x0E\x05\x09\x00\n\r", 14);
  for (char b : frame) ASSERT_TRUE(port.WriteByte(static_cast<quint8>(b)));
  EXPECT_EQ(pty.Receive(frame.size()), frame);

  // Bytes that a cooked line would alter: ICRNL turns "\r" into "\n", and IXON swallows 0x11 as
  // its start character.
  const QByteArray answer("\x00\xEF\xEE\xED\x05\x00\r\n\x11", 9);
  pty.Send(answer);
  ASSERT_TRUE(WaitUntil([&] { return port.BytesWaiting() == answer.size(); }));
  EXPECT_EQ(port.ReadAll(), answer);
  EXPECT_EQ(port.BytesWaiting(), 0);
  EXPECT_TRUE(port.ReadAll().isEmpty());
}

TEST_F(SerialPortTest, TextIsWrittenAndReadInTheSystemCodePage) {
  ASSERT_TRUE(port.Open());
  ASSERT_TRUE(port.WriteText("AT+CMGS=\"13800138000\"\r短信"));
  // 22 ASCII bytes, the "\r" included, and two characters of two bytes each make 26.
  EXPECT_EQ(pty.Receive(26), QByteArray("AT+CMGS=\"13800138000\"\r\xB6\xCC\xD0\xC5"));
  pty.Send("\r\nOK\r\n\xB6\xCC");
  ASSERT_TRUE(WaitUntil([&] { return port.BytesWaiting() == 8; }));
  EXPECT_EQ(port.ReadText(), "\r\nOK\r\n短");
}

TEST_F(SerialPortTest, EmptyingTheInputDropsWhatWaits) {
  ASSERT_TRUE(port.Open());
  pty.Send("junk");
  // The bytes must have arrived before the input is cleared, or they could come in afterwards and
  // survive.
  ASSERT_TRUE(WaitUntil([&] { return port.BytesWaiting() == 4; }));
  port.ClearInput();
  port.ClearOutput();
  EXPECT_EQ(port.BytesWaiting(), 0);
  pty.Send("OK");
  ASSERT_TRUE(WaitUntil([&] { return port.BytesWaiting() == 2; }));
  EXPECT_EQ(port.ReadAll(), "OK");
}

TEST_F(SerialPortTest, EmptyingTheOutputNeverTakesBackWhatWasSent) {
  ASSERT_TRUE(port.Open());
  // Clears before every byte, when the one before may still be on its way. The QByteArray keeps
  // the literal's closing NUL out of the loop.
  for (char c : QByteArray("F0F1")) {
    port.ClearOutput();
    ASSERT_TRUE(port.WriteByte(static_cast<quint8>(c)));
  }
  port.ClearOutput();
  EXPECT_EQ(pty.Receive(4), "F0F1");
}

TEST_F(SerialPortTest, SettingsChangeAtOnceWhileOpenAndABadTextChangesNothing) {
  ASSERT_TRUE(port.Open());
  ASSERT_TRUE(port.SetSettings("14400,N,8,1"));
  EXPECT_EQ(serial::GetSpeed(pty.DeviceFd()), 14400);
  // "Q" is no parity letter. The text is refused as a whole, so the earlier settings stay and the
  // port remains open.
  EXPECT_FALSE(port.SetSettings("14400,Q,8,1"));
  EXPECT_EQ(port.LastError(), SerialError::InvalidSettings);
  EXPECT_EQ(port.Settings(), "14400,N,8,1");
  EXPECT_TRUE(port.IsOpen());
}

TEST_F(SerialPortTest, OpeningErrors) {
  QTemporaryDir dir;
  QFile plain(dir.filePath("not-a-port"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();

  ASSERT_TRUE(port.Open());
  // Open again: the already-open error of its own, and the port stays open.
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastError(), SerialError::AlreadyOpen);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_FALSE(port.SetDevice("/dev/null"));
  EXPECT_EQ(port.LastError(), SerialError::AlreadyOpen);
  EXPECT_EQ(port.Device(), pty.DeviceName());

  const struct {
    QString device;
    SerialError error;
  } cases[] = {
      {pty.DeviceName(), SerialError::PortInUse},  // held exclusively by `port`
      {"/dev/qz-no-such-port", SerialError::NoSuchPort},
      {plain.fileName(), SerialError::NoSuchPort},
      {QString(), SerialError::NoSuchPort},
  };
  for (const auto& c : cases) {
    // A new port for each case, so the error read below comes from this open. SetDevice takes even
    // a bad name; the refusal comes from Open.
    SerialPort other;
    ASSERT_TRUE(other.SetDevice(c.device));
    EXPECT_FALSE(other.Open()) << c.device.toStdString();
    EXPECT_EQ(other.LastError(), c.error) << c.device.toStdString();
    EXPECT_FALSE(other.IsOpen());
    EXPECT_FALSE(other.ErrorText().isEmpty());
  }

  // Once closed, another user may open it; a closed port refuses to read or write.
  port.Close();
  SerialPort next;
  ASSERT_TRUE(next.SetDevice(pty.DeviceName()));
  // Succeeds because Close gave up the exclusive hold that made the first case above fail.
  EXPECT_TRUE(next.Open());
  EXPECT_FALSE(port.Write("x"));
  EXPECT_EQ(port.LastError(), SerialError::NotOpen);
  // Reading from a closed port gives no bytes, where writing reports failure.
  EXPECT_EQ(port.BytesWaiting(), 0);
  EXPECT_TRUE(port.ReadAll().isEmpty());
}

TEST(SerialDevices, NamesSortWithNumbersComparedAsNumbers) {
  QStringList names = {"/dev/ttyUSB0", "/dev/ttyS10", "/dev/ttyS2", "/dev/ttyACM1", "/dev/ttyS1"};
  SortDeviceNames(names);
  // As plain text "ttyS10" would come before "ttyS2"; with the digits compared as numbers, 2 comes
  // before 10.
  EXPECT_EQ(names, QStringList({"/dev/ttyACM1", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0"}));
}

}  // namespace
}  // namespace qz
