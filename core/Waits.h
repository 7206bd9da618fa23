#pragma once
// Waits that keep the window alive: sleep in small steps and pump pending events after each.
//
// WaitMs(n): n steps of 1 ms; WaitSecs(n): n x 100 steps of 10 ms. Sleeping goes through the
// program's clock (platform/Clock.h), so tests with a manual clock run them without real waiting.
// Handlers of other windows, timers and device notifications run inside every step.

namespace qz {

void WaitMs(const int& n);
void WaitSecs(const int& n);

// Delivers all pending window events, posted events and device notifications once.
void PumpEvents();

}  // namespace qz
