#pragma once
// A pseudo-terminal pair for serial-port tests: the program opens the device (DeviceName()), the
// test plays the other end through the master side.
#include <QByteArray>
#include <QString>

#include <functional>

namespace qz::testing {

class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0; }
  QString DeviceName() const { return name_; }
  // The test's own descriptor of the device side (for inspecting the line settings).
  int DeviceFd() const { return slave_; }

  // Sends bytes to the program.
  void Send(const QByteArray& bytes);
  // Reads what the program sent, waiting up to `limitMs` for `count` bytes to arrive.
  QByteArray Receive(int count, int limitMs = 2000);

 private:
  int master_ = -1;
  int slave_ = -1;
  QString name_;
};

// Polls `ready` (up to `limitMs` of real time) until it holds; pty data arrives asynchronously.
bool WaitUntil(const std::function<bool()>& ready, int limitMs = 2000);

}  // namespace qz::testing
