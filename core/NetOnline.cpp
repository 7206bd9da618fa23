/*
 * Answers whether the computer is online by walking a list of interfaces, taken from the system or
 * from an installed replacement, and stopping at the first one that counts. It also builds web
 * addresses from a root that is read from the settings on each call.
 */
#include "core/NetOnline.h"

#include "core/IniFile.h"

#include <QNetworkInterface>

namespace qz {
namespace {

std::function<QList<NetInterfaceState>()>& Source() {
  static std::function<QList<NetInterfaceState>()> source;
  return source;
}

QList<NetInterfaceState> SystemInterfaces() {
  QList<NetInterfaceState> out;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    NetInterfaceState s;
    s.name = i.name();
    const auto f = i.flags();
    s.up = f.testFlag(QNetworkInterface::IsUp);
    s.running = f.testFlag(QNetworkInterface::IsRunning);
    s.loopback = f.testFlag(QNetworkInterface::IsLoopBack);
    for (const QNetworkAddressEntry& e : i.addressEntries()) s.addresses << e.ip();
    s.pointToPoint = f.testFlag(QNetworkInterface::IsPointToPoint);
    out << s;
  }
  return out;
}

bool Usable(const QHostAddress& a) {
  if (a.isNull() || a.isLoopback() || a.isLinkLocal()) return false;
  return a.protocol() == QAbstractSocket::IPv4Protocol || a.protocol() == QAbstractSocket::IPv6Protocol;
}

}  // namespace

QList<NetInterfaceState> NetInterfaces() {
  // An empty std::function tests false, so the system's list is used until a source is installed.
  if (Source()) return Source()();
  return SystemInterfaces();
}

void SetNetInterfaceSource(std::function<QList<NetInterfaceState>()> source) { Source() = std::move(source); }

bool CountsAsConnection(const NetInterfaceState& i) {
  if (!i.up || !i.running || i.loopback) return false;
  for (const QHostAddress& a : i.addresses)
    if (Usable(a)) return true;
  return false;
}

bool GetNetConnectedState(quint32& flags, QString& connectionName) {
  // Both outputs are reset first, so a false return leaves kNetOffline and an empty name.
  flags = kNetOffline;
  connectionName.clear();
  for (const NetInterfaceState& i : NetInterfaces()) {
    if (!CountsAsConnection(i)) continue;
    flags = i.pointToPoint ? kNetModem : kNetLan;
    connectionName = i.name;
    return true;
  }
  return false;
}

bool IsNetConnected() {
  quint32 flags = 0;
  QString name;
  return GetNetConnectedState(flags, name);
}

QString WebRoot() {
  // Setting() tries to store the default when the key is missing or empty, so this read can write
  // the settings file.
  QString root = Setting(kWebRootKey, kWebRootDefault).trimmed();
  while (root.endsWith(QLatin1Char('/'))) root.chop(1);
  return root;
}

QString WebPage(const QString& path) { return WebRoot() + path; }

}  // namespace qz
