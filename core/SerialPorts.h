#pragma once
// Serial port numbers ("COM1", "COM2", ...) as the program's users and settings know them.
//
// The system's serial devices, sorted by name, are numbered 1, 2, ...; a key "COM<n>" in section
// "设置" of the settings file names the device for number n explicitly and wins (also for numbers
// beyond the system's devices, e.g. a pseudo-terminal of a simulator).
#include "platform/SerialPort.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qz {

struct NumberedPort {
  int number;
  QString device;
  bool operator==(const NumberedPort&) const = default;
};

// The device of port number n; "" when n names none.
QString SerialDeviceForPort(int n);
QString SerialDeviceForPort(int n, const QStringList& systemDevices);

// Every numbered port, ascending by number.
QList<NumberedPort> NumberedSerialPorts();
QList<NumberedPort> NumberedSerialPorts(const QStringList& systemDevices);

// The port number a setting holds ("GSM_Port"): the text's leading number rounded to a whole
// number (halves to even); 0 when there is none or it lies outside 0 to 255.
int ComPortNumber(const QString& settingText);

// Points `port` at the device of number n. False when the port is open (AlreadyOpen) or n names
// no device (the device is then empty and opening fails with NoSuchPort).
[[nodiscard]] bool SelectComPort(SerialPort& port, int n);

}  // namespace qz
