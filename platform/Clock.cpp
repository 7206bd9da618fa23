/*
 * Keeps one replaceable clock pointer, with the system clock as fallback and a manual clock whose
 * sleeps only add to counters.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace qz {
namespace {
SystemClock g_system;
Clock* g_clock = &g_system;

const QElapsedTimer& Monotonic() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t;
}
}  // namespace

QDateTime SystemClock::Now() const { return QDateTime::currentDateTime(); }
qint64 SystemClock::ElapsedMs() const { return Monotonic().elapsed(); }
void SystemClock::SleepMs(int ms) {
  // A negative value cast to unsigned would become a huge wait.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

ManualClock::ManualClock(QDateTime start) : start_(std::move(start)) {}
QDateTime ManualClock::Now() const { return start_.addMSecs(elapsed_); }
void ManualClock::SleepMs(int ms) {
  if (ms <= 0) return;
  elapsed_ += ms;
  slept_ += ms;
}
// Takes off the time already elapsed, so Now() gives t and ElapsedMs() doesn't jump: after 500 ms,
// start_ becomes t minus 500 ms.
void ManualClock::SetNow(const QDateTime& t) { start_ = t.addMSecs(-elapsed_); }

Clock& TheClock() { return *g_clock; }
void SetClock(Clock* c) { g_clock = c ? c : &g_system; }

}  // namespace qz
