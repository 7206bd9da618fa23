#include "core/Waits.h"

#include "platform/Clock.h"

#include <QCoreApplication>

namespace qz {

void PumpEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitMs(const int& n) {
  for (int i = 0; i < n; ++i) {
    TheClock().SleepMs(1);
    PumpEvents();
  }
}

void WaitSecs(const int& n) {
  if (n <= 0) return;
  const long long steps = static_cast<long long>(n) * 100;
  for (long long i = 0; i < steps; ++i) {
    TheClock().SleepMs(10);
    PumpEvents();
  }
}

}  // namespace qz
