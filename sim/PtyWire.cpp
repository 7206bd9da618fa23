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
  real.start();
  TakeInput();
  while (read_ < written_ && real.elapsed() < kTakeLimitMs) {
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, 5);
    TakeInput();
  }
  read_ = std::max(read_, written_);  // bytes the program flushed away before they came through
  int before = 0;
  ioctl(slave_, FIONREAD, &before);
  const qsizetype sent = SendDue();
  if (sent <= 0) return;
  real.restart();
  for (;;) {
    int now = 0;
    ioctl(slave_, FIONREAD, &now);
    if (now >= before + sent || real.elapsed() >= kHandLimitMs) break;
    usleep(200);
  }
}

}  // namespace qz::sim
