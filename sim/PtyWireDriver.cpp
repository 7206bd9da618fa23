/*
 * Passes input to the wire, then sends what is due and sets one single-shot timer for the next
 * queued answer.
 */
#include "sim/PtyWireDriver.h"

#include "platform/Clock.h"

namespace qz::sim {
namespace {
// A line that took no more output is tried again this soon.
constexpr int kFullLineRetryMs = 10;
}  // namespace

PtyWireDriver::PtyWireDriver(PtyWire& wire) : wire_(wire), notifier_(wire.MasterFd(), QSocketNotifier::Read) {
  timer_.setSingleShot(true);
  connect(&notifier_, &QSocketNotifier::activated, this, &PtyWireDriver::Readable);
  connect(&timer_, &QTimer::timeout, this, &PtyWireDriver::Pump);
}

void PtyWireDriver::Readable() {
  wire_.TakeInput();
  if (afterInput) afterInput();
  Pump();
}

void PtyWireDriver::Pump() {
  wire_.SendDue();
  const qint64 due = wire_.NextDueMs();
  if (due < 0) return;
  const qint64 wait = due - TheClock().ElapsedMs();
  // A due time already past means the line is full, so the short pause keeps the event loop from
  // spinning.
  timer_.start(static_cast<int>(wait > 0 ? wait : kFullLineRetryMs));
}

}  // namespace qz::sim
