#include "tests/support/Pty.h"

#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qz::testing {

Pty::Pty() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  name_ = QString::fromLocal8Bit(name);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  termios t{};
  tcgetattr(master_, &t);
  cfmakeraw(&t);
  tcsetattr(master_, TCSANOW, &t);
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
