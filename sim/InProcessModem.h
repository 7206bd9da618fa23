#pragma once
// The GSM modem simulator inside a test: a ModemModel on a pseudo-terminal, answering on the
// program's clock (see InProcessWires.h).
//
//   ManualClock clock;  ScopedClock use(&clock);     // first the clock
//   sim::InProcessModem modem;                       // then the modem
//   modem.UseAsPort(3);                              // "COM3" names its device; "GSM_Port" = 3
//   modem.Model().AddMessage("+8613912345678", "2025-01-31 14:00 SN12345678 t1=20.5,...");
//   modem.Model().SetFailure(sim::ModemFailure::NoPrompt);
//   SendSms("13912345678", "hello");                 // the program talks to the modem
//   modem.Model().CommandLines();                    // {"AT+CNMI=0,2", "AT+CNMI?", ...}
//   modem.Model().Sent();                            // the messages sent, with number and text
//
// The program's port is the real serial layer on the pseudo-terminal; nothing is mocked.
#include "sim/ModemModel.h"
#include "sim/PtyWire.h"

namespace qz::sim {

// A modem model on the simulator's end of a pseudo-terminal (both faces use it).
class ModemWire : public PtyWire {
 public:
  ModemModel& Model() { return model_; }

 protected:
  std::vector<TimedBytes> OnInput(const QByteArray& bytes, qint64 nowMs) override;

 private:
  ModemModel model_;
};

class InProcessModem {
 public:
  InProcessModem();
  ~InProcessModem();
  InProcessModem(const InProcessModem&) = delete;
  InProcessModem& operator=(const InProcessModem&) = delete;

  bool ok() const { return wire_.ok(); }
  ModemModel& Model() { return wire_.Model(); }
  QString DeviceName() const { return wire_.DeviceName(); }
  // Makes the modem port number `n` of the program: stores "COM<n>" = DeviceName() and, with
  // `setGsmPort`, "GSM_Port" = n in the settings file; false when the file could not be written.
  [[nodiscard]] bool UseAsPort(int n, bool setGsmPort = true);

 private:
  ModemWire wire_;
};

}  // namespace qz::sim
