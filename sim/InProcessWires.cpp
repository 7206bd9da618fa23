/*
 * Puts a clock in front of the program's own, so that each sleep also serves the attached wires.
 * The first AttachWire installs the clock and the write observer, and the last DetachWire removes
 * them; both work on one shared list.
 */
#include "sim/InProcessWires.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <vector>

namespace qz::sim {
namespace {

std::vector<PtyWire*>& Wires() {
  static std::vector<PtyWire*> wires;
  return wires;
}

void SettleAll() {
  for (PtyWire* w : Wires()) w->Settle();
}

class WireClock : public Clock {
 public:
  Clock* inner = nullptr;
  QDateTime Now() const override { return inner->Now(); }
  qint64 ElapsedMs() const override { return inner->ElapsedMs(); }
  void SleepMs(int ms) override {
    SettleAll();
    int left = ms;
    while (left > 0) {
      int step = left;
      const qint64 now = inner->ElapsedMs();
      for (PtyWire* w : Wires()) {
        const qint64 due = w->NextDueMs();
        // With an answer due in 30 ms, a sleep of 100 ms is split into 30 and 70. An overdue
        // answer still gives a step of 1, so that the loop moves on.
        if (due >= 0) step = static_cast<int>(std::clamp<qint64>(due - now, 1, step));
      }
      inner->SleepMs(step);
      left -= step;
      SettleAll();
    }
  }
};

WireClock& TheWireClock() {
  static WireClock clock;
  return clock;
}

}  // namespace

void AttachWire(PtyWire* wire) {
  // Only the first wire saves the clock in force. Doing so again would make inner point to the
  // wire clock itself, and its calls would recurse without end.
  if (Wires().empty()) {
    TheWireClock().inner = &TheClock();
    SetClock(&TheWireClock());
    SetSerialWriteObserver([](const QString& device, const QByteArray& bytes) {
      for (PtyWire* w : Wires())
        if (w->DeviceName() == device) w->Written(bytes.size());
    });
  }
  Wires().push_back(wire);
}

void DetachWire(PtyWire* wire) {
  auto& wires = Wires();
  wires.erase(std::remove(wires.begin(), wires.end(), wire), wires.end());
  if (!wires.empty()) return;
  SetSerialWriteObserver({});
  // Give back the clock that was in force, unless the test has already replaced ours.
  if (&TheClock() == &TheWireClock()) SetClock(TheWireClock().inner);
}

}  // namespace qz::sim
