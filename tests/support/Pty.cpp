/*
 * Opens both ends of a raw pseudo-terminal and holds them until destruction: tests write and read
 * through the master, while the slave stays open beside whatever the program opens.
 */
#include "tests/support/Pty.h"

#include "sim/RawPty.h"

#include <QElapsedTimer>
#include <QThread>

#include <poll.h>
#include <unistd.h>

namespace qz::testing {

Pty::Pty() {
  const sim::RawPty pty = sim::OpenRawPty();
  master_ = pty.master;
  slave_ = pty.slave;
  name_ = pty.name;
}

Pty::~Pty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void Pty::Send(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0)
      done += n;
    else {
      // Nothing was taken, so wait up to 100 ms for room before trying again from `done`.
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
}

QByteArray Pty::Receive(int count, int limitMs) {
  QByteArray out;
  QElapsedTimer t;
  t.start();
  while (out.size() < count && t.elapsed() < limitMs) {
    pollfd p{master_, POLLIN, 0};
    // The result may be short once `limitMs` passes, or exceed `count`, since one read takes up to
    // 512 bytes.
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[512];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) out.append(buf, n);
  }
  return out;
}

bool WaitUntil(const std::function<bool()>& ready, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (!ready()) {
    if (t.elapsed() > limitMs) return false;
    QThread::msleep(1);
  }
  return true;
}

}  // namespace qz::testing
