/*
 * Tests when a list of network interfaces counts as a connection, and how page addresses are
 * formed from the stored web root. For the first, each table case installs an invented interface
 * list, calls the query functions, and clears the source again when the fake goes out of scope.
 * That clearing matters to the test after it, which asks for the machine's own interfaces.
 */
#include "core/NetOnline.h"

#include "core/IniFile.h"
#include "tests/support/AppFolder.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

// Installs a fixed set of interfaces for one test.
class FakeInterfaces {
 public:
  explicit FakeInterfaces(QList<NetInterfaceState> list) : list_(std::move(list)) {
    // The lambda holds `this`, so the object must stay in place while installed; the destructor
    // swaps the lambda out before list_ is destroyed.
    SetNetInterfaceSource([this] { return list_; });
  }
  ~FakeInterfaces() { SetNetInterfaceSource({}); }

 private:
  QList<NetInterfaceState> list_;
};

NetInterfaceState Iface(const char* name, bool up, bool running, std::initializer_list<const char*> addresses,
                        bool loopback = false, bool ppp = false) {
  NetInterfaceState s;
  s.name = QString::fromLatin1(name);
  s.up = up;
  s.running = running;
  s.loopback = loopback;
  s.pointToPoint = ppp;
  for (const char* a : addresses) s.addresses << QHostAddress(QString::fromLatin1(a));
  return s;
}

TEST(NetOnline, OnlineOnlyWithAnInterfaceUpHoldingARoutableAddress) {
  const NetInterfaceState lo = Iface("lo", true, true, {"127.0.0.1", "::1"}, true);
  const struct {
    const char* what;
    QList<NetInterfaceState> interfaces;
    bool online;
    quint32 flags;
    const char* name;
  } cases[] = {
      {"no interfaces", {}, false, kNetOffline, ""},
      {"loopback only", {lo}, false, kNetOffline, ""},
      {"cable pulled", {lo, Iface("eth0", true, false, {"192.168.1.20"})}, false, kNetOffline, ""},
      {"interface down", {lo, Iface("eth0", false, false, {"192.168.1.20"})}, false, kNetOffline, ""},
      {"up without an address", {lo, Iface("eth0", true, true, {})}, false, kNetOffline, ""},
      {"link-local only", {lo, Iface("eth0", true, true, {"169.254.3.4", "fe80::1"})}, false, kNetOffline, ""},
      {"local network", {lo, Iface("eth0", true, true, {"fe80::1", "192.168.1.20"})}, true, kNetLan, "eth0"},
      {"IPv6 only", {lo, Iface("wlan0", true, true, {"2001:db8::5"})}, true, kNetLan, "wlan0"},
      {"modem link",
       {lo, Iface("eth0", false, false, {}), Iface("ppp0", true, true, {"10.64.1.9"}, false, true)},
       true,
       kNetModem,
       "ppp0"},
  };
  for (const auto& c : cases) {
    FakeInterfaces fake(c.interfaces);
    // Both outputs start with wrong values, so an offline answer must overwrite them too: 12345
    // becomes kNetOffline and "stale" becomes empty.
    quint32 flags = 12345;
    QString name = QStringLiteral("stale");
    EXPECT_EQ(GetNetConnectedState(flags, name), c.online) << c.what;
    EXPECT_EQ(flags, c.flags) << c.what;
    EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.what;
    EXPECT_EQ(IsNetConnected(), c.online) << c.what;
  }
}

TEST(NetOnline, TheSystemsLoopbackNeverCountsAsAConnection) {
  bool sawLoopback = false;
  for (const NetInterfaceState& i : NetInterfaces()) {
    if (!i.loopback) continue;
    sawLoopback = true;
    EXPECT_FALSE(CountsAsConnection(i)) << i.name.toStdString();
  }
  // Without this check the test would pass on a list with no loopback, having compared nothing.
  EXPECT_TRUE(sawLoopback);
}

TEST(WebRoot, IsASettingWithoutTrailingSlash) {
  testing::TempAppFolder app(false);
  EXPECT_EQ(WebRoot(), "http://www.example.com");
  EXPECT_EQ(Setting("WebRoot", ""), "http://www.example.com");  // stored on first read
  // The blanks at both ends and both trailing slashes must be gone when the root is read back.
  EXPECT_TRUE(SaveSetting("WebRoot", " http://logger.example.net/site// "));
  EXPECT_EQ(WebRoot(), "http://logger.example.net/site");
  EXPECT_EQ(WebPage("/gsm_center"), "http://logger.example.net/site/gsm_center");
  EXPECT_EQ(WebPage(""), "http://logger.example.net/site");
}

}  // namespace
}  // namespace qz
