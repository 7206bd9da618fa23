/*
 * Constructs the port on first use; every caller shares it.
 */
#include "gsm/GsmModemPort.h"

namespace qz {

SerialPort& GsmModemPort() {
  static SerialPort port;
  return port;
}

}  // namespace qz
