/*
 * Inhibits the desktop's screen saver over the session bus and releases it again. The cookie
 * returned by Inhibit ties both calls together: SwitchOff keeps it and SwitchOn hands it back.
 * ScreenSaver() prefers an installed override to the desktop switch.
 */
#include "shell/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

namespace qz {
namespace {

constexpr int kDbusTimeoutMs = 1000;
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

class DbusScreenSaver : public ScreenSaverSwitch {
 public:
  void SwitchOff() override {
    // A held cookie is not overwritten by a second call, as it is needed for the release.
    if (cookie_ != 0) return;
    QDBusMessage reply =
        Call(QStringLiteral("Inhibit"), {QCoreApplication::applicationName(), QStringLiteral("Calvorin is running")});
    // After an error or a timeout the cookie stays 0, so a later SwitchOff asks again.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      cookie_ = reply.arguments().first().toUInt();
  }

  void SwitchOn() override {
    if (cookie_ == 0) return;
    Call(QStringLiteral("UnInhibit"), {cookie_});
    cookie_ = 0;
  }

 private:
  static QDBusMessage Call(const QString& method, const QVariantList& args) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The empty message is not a ReplyMessage, so SwitchOff treats it as a failed call.
    if (!bus.isConnected()) return {};
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    m.setArguments(args);
    return bus.call(m, QDBus::Block, kDbusTimeoutMs);
  }

  uint cookie_ = 0;
};

ScreenSaverSwitch* g_override = nullptr;

}  // namespace

ScreenSaverSwitch& ScreenSaver() {
  static DbusScreenSaver desktop;
  return g_override ? *g_override : desktop;
}

void SetScreenSaver(ScreenSaverSwitch* s) { g_override = s; }

}  // namespace qz
