#pragma once
// Whether the kernel has the USB-serial driver that the GSM modem's cable needs (a PL2303 adapter).
//
// The driver counts as present when it is loaded (a folder of its name under the USB-serial bus's
// drivers), built into the kernel (listed in modules.builtin) or available as a module (named by
// modules.alias) of the running kernel. The places are parameters, so tests point them at a folder
// of their own.
#include <QString>

namespace qz {

// The kernel's name of the modem cable's driver.
inline const QString kModemCableDriver = QStringLiteral("pl2303");

struct UsbSerialDriverPaths {
  QString busDrivers;     // "/sys/bus/usb-serial/drivers"
  QString modulesFolder;  // "/lib/modules/<release of the running kernel>"
};

// The places of the running system.
UsbSerialDriverPaths SystemDriverPaths();

// True when `driver` is loaded, built in or available as a module; false when nothing says so
// (also when the places cannot be read).
bool HasUsbSerialDriver(const QString& driver, const UsbSerialDriverPaths& paths);

// The modem cable's driver on the running system.
bool ChkPl2303Driver(const UsbSerialDriverPaths& paths = SystemDriverPaths());

}  // namespace qz
