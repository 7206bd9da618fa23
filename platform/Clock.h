#pragma once
// The one clock of the program. All sleeping and every reading of "now" go through it, so tests can
// replace it with a clock whose sleeps return at once and advance virtual time.
#include <QDateTime>

namespace qz {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local wall-clock time.
  virtual QDateTime Now() const = 0;
  // Monotonic milliseconds, for durations and time limits.
  virtual qint64 ElapsedMs() const = 0;
  // Sleeps (or, for a test clock, advances time by) `ms` milliseconds.
  virtual void SleepMs(int ms) = 0;
};

// The real clock.
class SystemClock : public Clock {
 public:
  QDateTime Now() const override;
  qint64 ElapsedMs() const override;
  void SleepMs(int ms) override;
};

// A test clock: sleeping advances its time at once, without real waiting.
class ManualClock : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 1, 31), QTime(14, 5, 0)));
  QDateTime Now() const override;
  qint64 ElapsedMs() const override { return elapsed_; }
  void SleepMs(int ms) override;
  void Advance(qint64 ms) { elapsed_ += ms; }
  void SetNow(const QDateTime& t);
  qint64 TotalSleptMs() const { return slept_; }

 private:
  QDateTime start_;
  qint64 elapsed_ = 0;
  qint64 slept_ = 0;
};

// The clock in force (the system clock unless a test installed another).
Clock& TheClock();
// Installs `c` (not owned); nullptr restores the system clock.
void SetClock(Clock* c);

// Installs a clock for one scope.
class ScopedClock {
 public:
  explicit ScopedClock(Clock* c) { SetClock(c); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace qz
