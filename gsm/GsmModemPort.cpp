#include "gsm/GsmModemPort.h"

namespace qz {
namespace {
std::function<void()>& UseHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

SerialPort& GsmModemPort() {
  static SerialPort port;
  if (UseHook()) UseHook()();
  return port;
}

void SetGsmModemPortUseHook(std::function<void()> hook) { UseHook() = std::move(hook); }

}  // namespace qz
