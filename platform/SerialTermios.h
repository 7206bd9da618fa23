#pragma once
// The termios line of an open serial port: raw mode and the settings text's line (speed aside).
#include "platform/SerialPort.h"

#include <termios.h>

namespace qz::serial {

// `t` turned into raw mode with the data bits, parity and stop bits of `line`; no flow control,
// reads that never wait.
termios RawLine(termios t, const LineSettings& line);

}  // namespace qz::serial
