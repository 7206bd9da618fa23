#pragma once
// The serial command link's transport: the hidden object `rec_send_frm` with its serial port
// `MSComm1` and the one exchange `Send_Rec` (write a frame byte by byte, collect the answer).
//
// The object comes into being at its first reference (RecSendFrm()) and is unloaded after every
// exchange (UnloadRecSendFrm()), so the port is closed between exchanges. The port is the one the
// setting "GSM_Port" names at each exchange (the modem's port, where the logger's serial cable is
// plugged for the special function), at "14400,N,8,1". Loading reads the object's place from the
// settings "rs_frm_X" and "rs_frm_Y" (a missing key is stored as "0"); it never moves.
#include "platform/SerialPort.h"

#include <QObject>

namespace qz {

inline const QString kSerialLinkLine = QStringLiteral("14400,N,8,1");

// Limits of one exchange (on the program's clock).
namespace rs {
inline constexpr int kBusyPauseMs = 10;        // while the port is still open from an earlier exchange
inline constexpr int kBusyPauses = 51;         //   ... given up after this many pauses
inline constexpr int kByteGapMs = 20;          // after each byte written
inline constexpr int kSilenceLimitMs = 10000;  // no further byte for this long ends the receiving
inline constexpr int kAfterReceiveMs = 100;    // before the last read
inline constexpr int kAfterCloseMs = 100;
}  // namespace rs

class rec_send_frm : public QObject {
  Q_OBJECT
 public:
  rec_send_frm();
  ~rec_send_frm() override;

  // One exchange: sends the first `Sd_Numbs` bytes of `OutData` one at a time and, when
  // `Rcv_Numbs` is at least 1, collects what comes back into `indata` (raw, NUL bytes kept).
  // Receiving ends when more than `Rcv_Numbs` bytes came, when the answer header EF EE ED and the
  // `Rcv_Numbs` bytes from it on are there, or after 10 s without a new byte. `msg0`/`msg1` are
  // not used. The port is closed afterwards, whatever happened.
  void Send_Rec(int Sd_Numbs, const QByteArray& OutData, const QString& msg0, int Rcv_Numbs, QByteArray& indata,
                const QString& msg1);

  SerialPort& MSComm1() { return port_; }
  // True while Send_Rec runs.
  bool InExchange() const { return inExchange_; }

 private:
  void Finish();

  SerialPort port_;
  bool inExchange_ = false;
};

// The link object, loaded at the first call.
rec_send_frm& RecSendFrm();
bool RecSendFrmLoaded();
// Unloads it (closing its port); nothing happens when it is not loaded. Asked while an exchange
// runs (from a handler inside its waits, e.g. the program's shut-down), it closes the port, which
// ends the exchange, and the object goes when the exchange has returned.
void UnloadRecSendFrm();

}  // namespace qz
