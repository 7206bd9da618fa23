#pragma once
// The simulator's end of a serial line: a pseudo-terminal whose device side the program opens as
// its serial port (point a settings key "COM<n>" at DeviceName()), and a queue of timed output.
//
// A face feeds what arrives to its model (OnInput) and sends the model's answers when they are
// due. Two drivers exist: in the test's own process the program's clock drives the wire (see
// InProcessWires.h), so every sleep of the program lets the simulated device read, think and
// answer on virtual time; in the simulator programs an event loop drives it in real time.
#include <QByteArray>
#include <QString>

#include <deque>
#include <vector>

namespace qz::sim {

struct TimedBytes {
  qint64 atMs = 0;
  QByteArray bytes;
};

class PtyWire {
 public:
  PtyWire();
  virtual ~PtyWire();
  PtyWire(const PtyWire&) = delete;
  PtyWire& operator=(const PtyWire&) = delete;

  bool ok() const { return master_ >= 0; }
  // The device the program opens ("/dev/pts/7").
  QString DeviceName() const { return name_; }
  int MasterFd() const { return master_; }

  // Reads what arrived and queues the model's answers (stamped on the program's clock).
  void TakeInput();
  // Sends what is due by now on the program's clock; output the line cannot take yet stays queued.
  // Returns the number of bytes sent.
  qsizetype SendDue();
  // When the next queued output is due; -1 when nothing is queued.
  qint64 NextDueMs() const;

  // In-process driving: the program wrote `n` bytes to DeviceName(); Settle() reads until it has
  // them all (a short real wait at most), then sends what is due and waits until the program's
  // side holds it (of a long answer, as much as the kernel keeps unread), so what the program
  // reads next does not depend on the kernel's timing. With nothing written and nothing due it
  // returns at once, touching neither end of the line.
  void Written(qsizetype n) { written_ += n; }
  void Settle();

 protected:
  // Bytes from the program, arrived at `nowMs`; the answers with their times.
  virtual std::vector<TimedBytes> OnInput(const QByteArray& bytes, qint64 nowMs) = 0;

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open so the line and its settings live while the program has it closed
  QString name_;
  std::deque<TimedBytes> queue_;
  qint64 written_ = 0;
  qint64 read_ = 0;
};

}  // namespace qz::sim
