#pragma once
// The online check and the web root: what every command that reaches out to the maker's web site
// shares (the online update, the web-page entries, the SMS-centre query).
//
// IsNetConnected() tells whether the computer has a network connection: some interface is up and
// running and holds an address that is neither a loopback nor a link-local one. It never contacts
// the site and never fails towards its caller. Wired and wireless connections, a modem's
// point-to-point link and a VPN all count.
//
// The web root is the setting "WebRoot" of section "设置": the site's address without a trailing
// "/". Pages and files under it are WebPage("/gsm_center") and the like.
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace qz {

// One network interface as the online check sees it.
struct NetInterfaceState {
  QString name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool pointToPoint = false;  // a modem's link
  QList<QHostAddress> addresses;
};

// The state query behind IsNetConnected: true when an interface counts as a connection. `flags`
// gets the connection's kind (the kNet* bits), `connectionName` the name of the first interface
// that counts ("" when none does).
[[nodiscard]] bool GetNetConnectedState(quint32& flags, QString& connectionName);
[[nodiscard]] bool IsNetConnected();

inline constexpr quint32 kNetLan = 0x02;    // an interface with a hardware address
inline constexpr quint32 kNetModem = 0x01;  // a point-to-point link
inline constexpr quint32 kNetOffline = 0x20;

// The interfaces of the computer (QNetworkInterface), or what a test installed.
QList<NetInterfaceState> NetInterfaces();
// Installs a source of interfaces for tests; an empty function restores the system's.
void SetNetInterfaceSource(std::function<QList<NetInterfaceState>()> source);

// True when the interface counts as a connection.
bool CountsAsConnection(const NetInterfaceState& i);

// The web root's key and its default (the value the maker's installation ships).
inline const QString kWebRootKey = QStringLiteral("WebRoot");
inline const QString kWebRootDefault = QStringLiteral("http://www.example.com");
// The web root from the settings, without a trailing "/".
QString WebRoot();
// The web root followed by `path` ("/svr2ip.txt"); the web root itself for an empty path.
QString WebPage(const QString& path);

}  // namespace qz
