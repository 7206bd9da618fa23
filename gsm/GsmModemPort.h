#pragma once
// The serial port of the GSM modem: one port object shared by SMS sending and the reception pass
// (the two never run at the same time). Its line is the modem's "9600,n,8,1".
#include "platform/SerialPort.h"

#include <functional>

namespace qz {

inline const QString kGsmModemLine = QStringLiteral("9600,n,8,1");

SerialPort& GsmModemPort();

// Called at every use of the port before it is handed out (the reception engine loads itself
// there, as the modem's port belongs to it). Empty: nothing is called.
void SetGsmModemPortUseHook(std::function<void()> hook);

}  // namespace qz
