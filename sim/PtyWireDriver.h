#pragma once
// Drives a PtyWire from an event loop in real time (the simulator programs): reads when the
// program wrote something, sends each answer when it is due.
#include "sim/PtyWire.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>

namespace qz::sim {

class PtyWireDriver : public QObject {
  Q_OBJECT
 public:
  explicit PtyWireDriver(PtyWire& wire);
  // Called after each piece of input was taken (for the programs' logs).
  std::function<void()> afterInput;

 private:
  void Readable();
  void Pump();

  PtyWire& wire_;
  QSocketNotifier notifier_;
  QTimer timer_;
};

}  // namespace qz::sim
