#include "gsm/UsbSerialDriver.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <functional>

namespace qz {
namespace {

// Calls `match` with every line of a text file until it returns true; false when none did or the
// file cannot be read.
bool AnyLine(const QString& path, const std::function<bool(const QByteArray&)>& match) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  while (!f.atEnd()) {
    if (match(f.readLine().trimmed())) return true;
  }
  return false;
}

}  // namespace

UsbSerialDriverPaths SystemDriverPaths() {
  return {QStringLiteral("/sys/bus/usb-serial/drivers"), QStringLiteral("/lib/modules/") + QSysInfo::kernelVersion()};
}

bool HasUsbSerialDriver(const QString& driver, const UsbSerialDriverPaths& paths) {
  if (driver.isEmpty()) return false;
  const QByteArray name = driver.toLatin1();

  if (!paths.busDrivers.isEmpty() && QFileInfo(paths.busDrivers + QLatin1Char('/') + driver).isDir()) return true;
  if (paths.modulesFolder.isEmpty()) return false;

  // "kernel/drivers/usb/serial/pl2303.ko"
  const QByteArray builtinFile = name + ".ko";
  if (AnyLine(paths.modulesFolder + QStringLiteral("/modules.builtin"),
              [&](const QByteArray& line) { return line == builtinFile || line.endsWith('/' + builtinFile); }))
    return true;

  // "alias usb:v067Bp2303d*dc*dsc*dp*ic*isc*ip*in* pl2303": the module is the last field.
  return AnyLine(paths.modulesFolder + QStringLiteral("/modules.alias"), [&](const QByteArray& line) {
    if (!line.startsWith("alias ")) return false;
    const QList<QByteArray> fields = line.simplified().split(' ');
    return fields.size() >= 3 && fields.last() == name;
  });
}

bool ChkPl2303Driver(const UsbSerialDriverPaths& paths) { return HasUsbSerialDriver(kModemCableDriver, paths); }

}  // namespace qz
