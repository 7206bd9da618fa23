#pragma once
// Serial simulators inside a test's own process, driven by the program's clock.
//
// While at least one wire is attached, a clock of ours stands in front of the clock in force (a
// ManualClock in tests): every sleep of the program first lets each wire take what the program
// wrote, then advances time in steps up to each wire's next answer and sends it. Simulated devices
// thus answer on virtual time, also during the program's sleeps that pump no events, and what
// the program reads never depends on real time. The program's writes are counted through the
// serial layer's write observer, so nothing written is ever missed.
//
// Install the test's clock first, then create the simulator (InProcessModem, InProcessSerialLogger);
// destroy them in the reverse order (locals do that by themselves).
#include "sim/PtyWire.h"

namespace qz::sim {

void AttachWire(PtyWire* wire);
void DetachWire(PtyWire* wire);

}  // namespace qz::sim
