/*
 * Opens a terminal pair, then sets its descriptor flags and raw mode.
 */
#include "sim/RawPty.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>

namespace qz::sim {

RawPty OpenRawPty() {
  RawPty p;
  char name[256] = {};
  if (openpty(&p.master, &p.slave, name, nullptr, nullptr) != 0) return RawPty{};
  p.name = QString::fromLocal8Bit(name);
  // PtyWire::TakeInput reads until nothing is left, which would block without this flag.
  fcntl(p.master, F_SETFL, fcntl(p.master, F_GETFL) | O_NONBLOCK);
  fcntl(p.master, F_SETFD, FD_CLOEXEC);
  fcntl(p.slave, F_SETFD, FD_CLOEXEC);
  termios t{};
  tcgetattr(p.slave, &t);
  cfmakeraw(&t);
  tcsetattr(p.slave, TCSANOW, &t);
  return p;
}

}  // namespace qz::sim
