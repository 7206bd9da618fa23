#pragma once
// Waits that keep the window alive: sleep in small steps and pump pending events after each.
//
// WaitMs(n): n steps of 1 ms; WaitSecs(n): n x 100 steps of 10 ms. Sleeping goes through the
// program's clock (platform/Clock.h), so tests with a manual clock run them without real waiting.
// Timers, posted events, network replies and device notifications run inside every step; the
// user's input (mouse, keys, closing a window) waits until the waiting code returns, unless the
// wait asks for it or runs inside a UserInputDuringWaits scope. Whatever a handler inside a wait
// starts on a device is refused while the waiting exchange holds it (core/DeviceOwner.h).
#include <QEventLoop>

namespace qz {

enum class UserInput { Held, Let };

// What a pump delivers: every event, or all but the user's input.
QEventLoop::ProcessEventsFlags PumpFlags(UserInput input);

void WaitMs(const int& n, UserInput input = UserInput::Held);
void WaitSecs(const int& n, UserInput input = UserInput::Held);

// Delivers all pending events once (the user's input as `input` says, or as a surrounding
// UserInputDuringWaits scope says).
void PumpEvents(UserInput input = UserInput::Held);

// For its lifetime every wait lets the user's input through: for a long exchange that runs behind
// an idle window, which must stay usable and whose close must end the exchange.
class UserInputDuringWaits {
 public:
  UserInputDuringWaits();
  ~UserInputDuringWaits();
  UserInputDuringWaits(const UserInputDuringWaits&) = delete;
  UserInputDuringWaits& operator=(const UserInputDuringWaits&) = delete;
};

}  // namespace qz
