#include "sim/PtyWire.h"

#include "platform/Clock.h"
#include "sim/RawPty.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qz::sim {
namespace {
// Real-time bounds of the in-process hand-over (only reached when something is wrong).
constexpr int kTakeLimitMs = 2000;
constexpr int kHandLimitMs = 1000;
// The most unread bytes the kernel holds on the program's side of a pseudo-terminal; the rest of
// a longer answer comes through as the program reads.
constexpr qint64 kLineHolds = 4095;
}  // namespace

PtyWire::PtyWire() {
  const RawPty pty = OpenRawPty();
  master_ = pty.master;
  slave_ = pty.slave;
  name_ = pty.name;
}

PtyWire::~PtyWire() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtyWire::TakeInput() {
  if (master_ < 0) return;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      read_ += n;
      for (TimedBytes& t : OnInput(QByteArray(buf, n), TheClock().ElapsedMs())) queue_.push_back(std::move(t));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  std::stable_sort(queue_.begin(), queue_.end(),
                   [](const TimedBytes& a, const TimedBytes& b) { return a.atMs < b.atMs; });
}

qsizetype PtyWire::SendDue() {
  qsizetype sent = 0;
  const qint64 now = TheClock().ElapsedMs();
  while (!queue_.empty() && queue_.front().atMs <= now) {
    QByteArray& b = queue_.front().bytes;
    const ssize_t n = write(master_, b.constData(), static_cast<size_t>(b.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the line is full: the rest goes later
    sent += n;
    if (n < b.size()) {
      b.remove(0, n);
      break;
    }
    queue_.pop_front();
  }
  return sent;
}

qint64 PtyWire::NextDueMs() const { return queue_.empty() ? -1 : queue_.front().atMs; }

void PtyWire::Settle() {
  if (master_ < 0) return;
  QElapsedTimer real;
  // Input is looked for only when the program wrote something, and the line is touched only when
  // an answer is due: the many steps of a long wait in which neither happens cost no system call.
  if (read_ < written_) {
    real.start();
    TakeInput();
    while (read_ < written_ && real.elapsed() < kTakeLimitMs) {
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, 5);
      TakeInput();
    }
    read_ = written_;  // what did not come through in time is not waited for again
  }
  const qint64 due = NextDueMs();
  if (due < 0 || due > TheClock().ElapsedMs()) return;
  int before = 0;
  ioctl(slave_, FIONREAD, &before);
  const qsizetype sent = SendDue();
  if (sent <= 0) return;
  const qint64 held = std::min(before + sent, kLineHolds);
  real.start();
  for (;;) {
    int now = 0;
    ioctl(slave_, FIONREAD, &now);
    const qint64 left = kHandLimitMs - real.elapsed();
    if (now >= held || left <= 0) break;
    if (now == 0) {
      // Nothing waits on the program's side: the poll returns once the kernel has passed the
      // bytes over, without a sleep of a fixed length.
      pollfd p{slave_, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      usleep(200);  // a poll would return at once for the bytes already waiting
    }
  }
}

}  // namespace qz::sim
