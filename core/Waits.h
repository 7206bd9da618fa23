#pragma once
// Waits that keep the window alive: sleep in small steps and pump pending events after each.
//
// WaitMs(n): n steps of 1 ms; WaitSecs(n): n x 100 steps of 10 ms. Sleeping goes through the
// program's clock (platform/Clock.h), so tests with a manual clock run them without real waiting.
// Timers, posted events, network replies and device notifications run inside every step; the
// user's input (mouse buttons, keys, wheel, touch) is dropped, unless the wait asks for it or runs
// inside a UserInputDuringWaits scope. Dropped, not delivered later: a click on a button that the
// waiting step had disabled must not act once the step is over. A window's close request is
// delivered (each window decides whether it may close during its step), and a modal loop opened
// inside a wait (a message box) gets its input. Whatever a handler inside a wait
// starts on a device is refused while the waiting exchange holds it (core/DeviceOwner.h).
#include <QEventLoop>

namespace qz {

enum class UserInput { Held, Let };

// While alive, the user's input reaching the event loop `deeper` levels below the current one is
// dropped as `input` says: for a wait that runs its own QEventLoop (deeper = 1) instead of WaitMs.
class HeldInputScope {
 public:
  explicit HeldInputScope(UserInput input, int deeper = 0);
  ~HeldInputScope();
  HeldInputScope(const HeldInputScope&) = delete;
  HeldInputScope& operator=(const HeldInputScope&) = delete;

 private:
  int saved_;
};

void WaitMs(const int& n, UserInput input = UserInput::Held);
void WaitSecs(const int& n, UserInput input = UserInput::Held);
// WaitSecs that ends at its next step once `stop` is true.
void WaitSecs(const int& n, UserInput input, const bool& stop);

// Delivers all pending events once (the user's input as `input` says, or as a surrounding
// UserInputDuringWaits scope says).
void PumpEvents(UserInput input = UserInput::Held);

// For its lifetime the waits of the code that made it let the user's input through: for a long
// exchange that runs behind an idle window, which must stay usable and whose close must end the
// exchange. A wait of a handler that such a wait runs (a click's step) holds the input as it would
// anywhere else.
class UserInputDuringWaits {
 public:
  UserInputDuringWaits();
  ~UserInputDuringWaits();
  UserInputDuringWaits(const UserInputDuringWaits&) = delete;
  UserInputDuringWaits& operator=(const UserInputDuringWaits&) = delete;

 private:
  int saved_;
};

}  // namespace qz
