#include "core/Waits.h"

#include "core/DeviceOwner.h"
#include "platform/Clock.h"

#include <QCoreApplication>

namespace qz {
namespace {
int g_inputLet = 0;  // open UserInputDuringWaits scopes
}  // namespace

UserInputDuringWaits::UserInputDuringWaits() { ++g_inputLet; }
UserInputDuringWaits::~UserInputDuringWaits() { --g_inputLet; }

QEventLoop::ProcessEventsFlags PumpFlags(UserInput input) {
  const bool let = input == UserInput::Let || g_inputLet > 0;
  return let ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

void PumpEvents(UserInput input) {
  if (!QCoreApplication::instance()) return;
  const EventPumpScope pumping;
  QCoreApplication::processEvents(PumpFlags(input));
}

void WaitMs(const int& n, UserInput input) {
  for (int i = 0; i < n; ++i) {
    TheClock().SleepMs(1);
    PumpEvents(input);
  }
}

void WaitSecs(const int& n, UserInput input) {
  if (n <= 0) return;
  const long long steps = static_cast<long long>(n) * 100;
  for (long long i = 0; i < steps; ++i) {
    TheClock().SleepMs(10);
    PumpEvents(input);
  }
}

}  // namespace qz
