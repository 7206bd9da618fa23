/*
 * Maps port numbers to device names by combining the sorted system list with the settings, which
 * are read afresh on each call. The shorter overloads fetch the system's devices and pass them on;
 * SelectComPort goes through the same lookup.
 */
#include "core/SerialPorts.h"

#include "core/IniFile.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace qz {
namespace {

// Port numbers named by keys "COM<n>" of section "设置" (read only: nothing is stored).
std::map<int, QString> ConfiguredPorts() {
  // No leading zero is accepted: "com7" matches, "COM07" does not.
  static const QRegularExpression re(QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
  std::map<int, QString> out;
  const QString file = IniFileName();
  for (const QString& key : IniKeys(kIniSection, file)) {
    const auto m = re.match(key);
    if (!m.hasMatch()) continue;
    const QString device = PeekIniString(kIniSection, key, file);
    if (!device.isEmpty()) out.emplace(m.captured(1).toInt(), device);
  }
  return out;
}

}  // namespace

QString SerialDeviceForPort(int n) { return SerialDeviceForPort(n, SystemSerialDevices()); }

QString SerialDeviceForPort(int n, const QStringList& systemDevices) {
  if (n < 1) return {};
  const QString configured = PeekIniString(kIniSection, QStringLiteral("COM%1").arg(n), IniFileName());
  if (!configured.isEmpty()) return configured;
  QStringList sorted = systemDevices;
  SortDeviceNames(sorted);
  // A configured number does not shift the others: with two system devices and a COM1 key, number
  // 2 still gives the second device.
  return n <= sorted.size() ? sorted[n - 1] : QString();
}

QList<NumberedPort> NumberedSerialPorts() { return NumberedSerialPorts(SystemSerialDevices()); }

QList<NumberedPort> NumberedSerialPorts(const QStringList& systemDevices) {
  QStringList sorted = systemDevices;
  SortDeviceNames(sorted);
  std::map<int, QString> all;
  for (int i = 0; i < sorted.size(); ++i) all[i + 1] = sorted[i];
  // Configured ports go in last to overwrite: two system devices plus keys COM2 and COM7 give 1, 2
  // and 7, with 2 taken from the settings.
  for (const auto& [n, device] : ConfiguredPorts()) all[n] = device;
  QList<NumberedPort> out;
  for (const auto& [n, device] : all) out.append({n, device});
  return out;
}

int ComPortNumber(const QString& settingText) {
  static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
  const auto m = re.match(settingText);
  if (!m.hasMatch()) return 0;
  // In the default rounding mode "2.5" gives 2 and "3.5" gives 4; "256" rounds to itself and is
  // then turned into 0.
  const double v = std::nearbyint(m.captured(1).toDouble());
  return v >= 0 && v <= 255 ? static_cast<int>(v) : 0;
}

bool SelectComPort(SerialPort& port, int n) {
  const QString device = SerialDeviceForPort(n);
  // SetDevice() stands first so that it runs even for an empty name, which replaces a device
  // chosen earlier.
  return port.SetDevice(device) && !device.isEmpty();
}

}  // namespace qz
