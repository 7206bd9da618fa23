#pragma once
// The serial port of the GSM modem: one port object shared by SMS sending and the reception pass.
// Who may use it, and when, is the modem port's lease (core/DeviceOwner.h). Its line is the
// modem's "9600,n,8,1".
#include "platform/SerialPort.h"

namespace qz {

inline const QString kGsmModemLine = QStringLiteral("9600,n,8,1");

SerialPort& GsmModemPort();

}  // namespace qz
