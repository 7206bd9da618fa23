// Version texts and their comparison, the server address, the executable test: no server.
#include "update/OnlineUpdate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace qz::testing {
namespace {

// Four digits are a minimum width, not a limit: 12345 keeps its five digits.
TEST(VersionText, FourDigitsPerNumber) {
  EXPECT_EQ(VersionText({1, 2, 13}), "0001.0002.0013");
  EXPECT_EQ(VersionText({3, 10, 0}), "0003.0010.0000");
  EXPECT_EQ(VersionText({12345, 0, 7}), "12345.0000.0007");
}

// Each row is a whole version file and the text expected from its first line. A row with nullopt
// means that one bad or absent part among the first three refuses the version as a whole.
TEST(VersionText, OnlineFirstLine) {
  const struct {
    const char* file;
    std::optional<QString> version;
  } cases[] = {
      {"1,2,13", "0001.0002.0013"},
      {"1.2.14", "0001.0002.0014"},  // one line without a line end
      {"1.10.0\r\n1.10.0 说明\r\n1.2.13", "0001.0010.0000"},
      {"1.2.15\n1.2.14", "0001.0002.0015"},  // a bare LF ends the line too
      {"1.2.13.99", "0001.0002.0013"},       // parts after the third are ignored
      {"01.002.0013", "0001.0002.0013"},
      {"1.2.x", std::nullopt},
      {"1.2", std::nullopt},
      {"1,2", std::nullopt},
      {"", std::nullopt},
      {"\r\n1.2.14", std::nullopt},  // empty first line
      {"1..2", std::nullopt},
      {"-1.2.3", std::nullopt},
      {"1.2.3a", std::nullopt},
      {"<html>404</html>", std::nullopt},
  };
  // The row's own text is printed on failure, since the loop shares one line number between the
  // rows.
  for (const auto& c : cases) EXPECT_EQ(OnlineVersionText(QString::fromUtf8(c.file)), c.version) << c.file;
}

// Zero padding makes text order agree with number order: unpadded, "1.10.0" would sort before
// "1.2.13" because '1' comes before '2'.
TEST(VersionText, ComparedAsText) {
  EXPECT_TRUE(IsNewer("0001.0010.0000", "0001.0002.0013"));
  EXPECT_TRUE(IsNewer("0001.0002.0014", "0001.0002.0013"));
  EXPECT_FALSE(IsNewer("0001.0002.0013", "0001.0002.0013"));
  EXPECT_FALSE(IsNewer("0001.0002.0012", "0001.0002.0013"));
  EXPECT_FALSE(IsNewer("0000.0009.9999", "0001.0000.0000"));
}

// The accepted rows show that the "SVR2IP=" prefix and the line end are optional. The refused ones
// cover what would change the meaning of a URL built from the address (port, path, user part,
// scheme) as well as malformed numbers and labels.
TEST(ServerAddress, HostNameOrIPv4Only) {
  const struct {
    const char* file;
    std::optional<QString> address;
  } cases[] = {
      {"SVR2IP=update.example.com\r\n", "update.example.com"},
      {"SVR2IP=192.168.1.20", "192.168.1.20"},
      {"update-2.example.com", "update-2.example.com"},
      {"SVR2IP=localhost\r\n\r\n", "localhost"},
      {"SVR2IP=10.0.0.7\n", "10.0.0.7"},
      {"SVR2IP=10.0.0.256", std::nullopt},
      {"SVR2IP=1.2.3", std::nullopt},
      {"SVR2IP=", std::nullopt},
      {"", std::nullopt},
      {"SVR2IP=evil.example.com/x?y", std::nullopt},
      {"SVR2IP=evil.example.com:8080", std::nullopt},
      {"SVR2IP=user@evil.example.com", std::nullopt},
      {"SVR2IP=two words", std::nullopt},
      {"SVR2IP=::1", std::nullopt},
      {"SVR2IP=http://evil.example.com", std::nullopt},
      {"SVR2IP=-bad.example.com", std::nullopt},
      {"SVR2IP=bad..example.com", std::nullopt},
      {"<html>not found</html>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerAddress(QString::fromUtf8(c.file)), c.address) << c.file;
}

// The call without a port expects 81.
TEST(UpdateBaseUrl, PortAndFolder) {
  EXPECT_EQ(UpdateBaseUrl("svr.example.com"), "http://svr.example.com:81/updateOnline/QZ_m8Usb");
  EXPECT_EQ(UpdateBaseUrl("10.1.2.3", 8081), "http://10.1.2.3:8081/updateOnline/QZ_m8Usb");
}

// The test looks at one byte: 24 zero bytes followed by 0x40 pass, with no other sign of a
// program.
TEST(IsExeFile, TwentyFifthByteIs64) {
  QTemporaryDir dir;
  const struct {
    QByteArray bytes;
    bool exe;
  } cases[] = {
      {QByteArray(24, 'M') + char(0x40), true},
      {QByteArray(24, '\0') + char(0x40) + QByteArray(100, 'x'), true},
      {QByteArray(24, '\0') + char(0x41), false},
      {QByteArray(24, '\0'), false},  // too short: never read beyond its end
      {QByteArray(), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::number(n++));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    // Closed before the check, so that IsExeFile, which opens the path itself, finds the buffered
    // bytes on disk.
    f.close();
    // n was already raised for the file name, so the failure message counts rows from 1.
    EXPECT_EQ(IsExeFile(path), c.exe) << n;
  }
  EXPECT_FALSE(IsExeFile(dir.filePath("missing")));
}

// Unlike VersionText, the message shows the numbers without padding.
TEST(VersionInfo, PlainNumbers) {
  const Notice n = VersionInfoMessage({1, 2, 13});
  EXPECT_EQ(n.text, "QZ(免驱动USB)，版本：【 1.2.13】\n\n");
  EXPECT_EQ(n.title, "软件版本号：");
}

}  // namespace
}  // namespace qz::testing
