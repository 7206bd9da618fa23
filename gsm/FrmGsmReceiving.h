#pragma once
// The reception engine: polls the GSM modem for the loggers' text messages on a timer. A pass
// checks that the modem answers, reads its signal quality, lists every stored message, stores the
// data messages (gsm/SmsStore) and only then deletes what was stored from the modem; the raw
// listing is appended to "Smstmp.txt" first. After a timed pass the latest records are forwarded
// (gsm/Forwarding) and the main window refreshes its list.
//
// No widgets: what the user sees (the failure balloon, the tray icon during a pass, the pop-up, the
// list refresh) goes through GsmReceptionNotices, which gsm/ui implements.
#include "gsm/SmsStore.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

namespace qz {

class SerialPort;

class GsmReceptionNotices {
 public:
  virtual ~GsmReceptionNotices() = default;
  // The engine's tray icon from the start of a pass until the reception step ends.
  virtual void PlaceInTray() {}
  virtual void RemoveFromTray() {}
  // The modem did not answer (or its port could not be used: `why` then says how); the balloon
  // beside the GSM panel, shown modally for up to a minute.
  virtual void ModemFailed(const QString& why) { (void)why; }
  // The pop-up with NewSmsText and NewSmsCount.
  virtual void ShowPopup() {}
  // After every timed pass: the dataset list refreshed and "有新数据。" shown.
  virtual void TimedPassDone() {}
};

// The limits of a pass, in one place.
namespace gsmrx {
inline constexpr int kTimerFirstMs = 100;  // first tick after loading
inline constexpr int kTimerMs = 30000;     // every later tick
inline constexpr int kProbeTries = 4;
inline constexpr int kListingSilenceMs = 500;  // a listing without its final line ends after this
inline constexpr int kListingLimitMs = 30000;  // however long it keeps coming
inline constexpr int kListingPollMs = 50;
}  // namespace gsmrx

// What one pass did (for the tests and the benchmark; the user sees the notices).
struct [[nodiscard]] GsmPassResult {
  enum End {
    ModemSilent,    // four probes without "OK"
    LineFailed,     // the line could not be set or the first command not sent
    NoTextMode,     // no "OK" to AT+CMGF=1
    NothingStored,  // no "+CPMS:" or an empty store
    NoListing,      // the listing stayed empty
    Handled,        // a listing was handled
  };
  End end = ModemSilent;
  QByteArray listing;    // the raw listing as the modem returned it
  SmsHandling handling;  // what was stored and deleted
  int incomplete = 0;    // entries left in the modem because their text may have been cut
};

class FrmGsmReceiving : public QObject {
  Q_OBJECT

 public:
  explicit FrmGsmReceiving(GsmReceptionNotices* notices);
  ~FrmGsmReceiving() override;

  // Ticks of 30 s since the last due pass; kept for the whole run, across loads.
  static inline int ReceiveTickCount = 0;

  QTimer* Timer1;

  // One pass on demand: no forwarding, no list refresh. Dropped while a pass runs.
  void ReceiveImmediately();
  // The timed pass, every 2 x GsmReceiveTimedist ticks.
  void Timer1_Timer();
  // One reception pass on the modem.
  GsmPassResult ReceiveSms();
  // The port probe: "AT" answered with "OK" on port `port`; the port is closed afterwards.
  [[nodiscard]] bool tChkGsmPort(int port, QString* why = nullptr);

  bool PassRunning() const { return passRunning_; }

  // Handles one listing read from the modem on `port` (open): appends it to "Smstmp.txt", stores
  // its data messages, then deletes from the modem what was stored, last entry first.
  void HandleAllSmS(SerialPort& port, const QByteArray& raw, GsmPassResult* result);

 private:
  QByteArray ReadListing(SerialPort& port);
  GsmReceptionNotices* notices_;
  bool passRunning_ = false;
};

// The one engine: loaded by the main window when reception is on (and by the settings dialog's
// close), unloaded when reception is switched off. Unloading during a pass waits for its end.
FrmGsmReceiving* GsmReceiving();
FrmGsmReceiving* LoadGsmReceiving();
void UnloadGsmReceiving();
// Where the engine reports; set once by the program (tests set their own). Not owned.
void SetGsmReceptionNotices(GsmReceptionNotices* notices);

// Appends `listing` and CR LF to "Smstmp.txt" and flushes it to the disk; false when it could not.
[[nodiscard]] bool AppendSmsLog(const QByteArray& listing);

}  // namespace qz
