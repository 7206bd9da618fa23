#pragma once
// The reception engine: polls the GSM modem for the loggers' text messages on a timer. A pass
// checks that the modem answers, reads its signal quality, lists every stored message, reads each
// listed entry back on its own (a message text may hold lines that look like listing entries, so
// only what the modem gives back for an index counts), stores the data messages (gsm/SmsStore)
// and only then deletes from the modem what was stored; the raw listing is appended to
// "Smstmp.txt" first. After a timed pass the latest records are forwarded (gsm/Forwarding) and the
// main window refreshes its list.
//
// The dialogue of a pass: "AT" (the probe, up to four times), "AT+CNMI=0,1", "AT+CSQ",
// "AT+CMGF=1", AT+CPMS="ME","ME","MT", AT+CMGL="ALL", then "AT+CMGR=<n>" for each listed index
// (last listed first, each once, at most as many as the storage holds), then "AT+CMGD=<n>" for
// each entry that was read back as listed and is kept, highest index first whatever the listing's
// order (a storage that closes the gap after a delete moves only the messages above it).
//
// No widgets: what the user sees (the failure balloon, the tray icon during a pass, the pop-up, the
// list refresh) goes through GsmReceptionNotices, which gsm/ui implements.
#include "gsm/Forwarding.h"
#include "gsm/SmsStore.h"
#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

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
  // The pop-up with the messages of the handled listing (sender, time and text of each) and the
  // count of data messages among them.
  virtual void ShowPopup(const QString& messages, int dataMessages) {
    (void)messages;
    (void)dataMessages;
  }
  // A pass kept messages in the modem because they could not be stored, read back or deleted, the
  // modem refused a command or stopped answering, or "Smstmp.txt" could not be written; or the
  // forwarding of a timed pass could not write a forward count: the failure balloon with `what` (a
  // line per failure), once per pass (a timed pass tells its reception's and its forwarding's
  // failures together, after the forwarding). By default the modem-failure balloon shows it.
  virtual void ReceptionFailed(const QString& what) { ModemFailed(what); }
  // After every timed pass: the dataset list refreshed and "有新数据。" shown, unless the pass told
  // a failure and kept no new reading (then `newData` is false).
  virtual void TimedPassDone(bool newData) { (void)newData; }
  // An entry of the main window, or the opener of the window the pass runs under, waits for the
  // running pass to end (RunOutsideReception): shown from the request (`ending` true) until the
  // pass has returned (false).
  virtual void EndingPass(bool ending) { (void)ending; }
  // A due timed pass is held back (PassMayStart said no): shown from the tick that held it
  // (`held` true) until a pass starts, the due pass is dropped, reception is off or the engine is
  // unloaded (false).
  virtual void PassHeldBack(bool held) { (void)held; }
};

// The limits of a pass, in one place.
namespace gsmrx {
inline constexpr int kTimerFirstMs = 100;  // first tick after loading
inline constexpr int kTimerMs = 30000;     // every later tick
inline constexpr int kProbeTries = 4;
inline constexpr int kListingSilenceMs = 500;  // a listing without its final line ends after this
inline constexpr int kListingLimitMs = 30000;  // however long it keeps coming
inline constexpr int kListingPollMs = 50;
inline constexpr int kReplyPollMs = 10;     // a read-back is polled in these steps
inline constexpr int kReplyQuietMs = 50;    // and is whole once its final line came and the line fell quiet
inline constexpr int kReplyLimitMs = 5000;  // or after this, whatever came
inline constexpr int kSilentAnswers = 2;    // commands in a row without any answer: the modem is gone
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
  QByteArray listing;         // the raw listing as the modem returned it
  SmsHandling handling;       // what was stored and deleted
  int incomplete = 0;         // entries left in the modem because their text may have been cut
  int unusable = 0;           // entries not whole, or with an index that is no whole number in 0 to 65535
  int mismatched = 0;         // indexes read back as another message than listed, or not answered once
  int inText = 0;             // entries that were lines of another message's text
  int overLimit = 0;          // entries beyond the storage's size, left for the next pass
  int inModem = 0;            // the messages the storage holds, as "+CPMS:" said
  int readRefused = 0;        // read-backs the modem refused ("ERROR", "+CMS ERROR: <n>", "+CME ERROR: <n>")
  int deleteRefused = 0;      // deletes the modem refused
  int unanswered = 0;         // messages left in the modem because it stopped answering
  std::vector<int> readBack;  // indexes read back, in order
  bool logWritten = true;     // the listing is in "Smstmp.txt"
  int logError = 0;           // else the errno of the failed write
  bool stopped = false;       // the program asked the pass to end
  bool modemLost = false;     // the modem stopped answering during the read-backs or deletes
  bool failureTold = false;   // a balloon told a failure of this pass
  // Whether a timed pass ends with "有新数据。": always, unless it told a failure and kept no new
  // reading (a reading its dataset held already, left in the modem by a failed delete, is not new).
  bool NewData() const { return !failureTold || handling.dataMessages > handling.earlier; }
};

class FrmGsmReceiving : public QObject {
  Q_OBJECT

 public:
  explicit FrmGsmReceiving(GsmReceptionNotices* notices);
  ~FrmGsmReceiving() override;

  // Ticks of 30 s since the last due pass; kept for the whole run, across loads.
  static inline int ReceiveTickCount = 0;
  // Forward counts the log did not take, of records already sent; kept for the whole run, across
  // loads, and written by the next forwarding run (or, failing that, once more as the program ends).
  static inline HeldForwardCounts HeldForwards;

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
  // The running pass ends at its next step, keeping what it stored and leaving the rest in the
  // modem; a timed pass skips its forwarding, and forwarding under way ends at its next send (what
  // is not sent goes at the next due run, as after a failed send).
  void RequestStop() { stopRequested_ = true; }
  // Someone waits for this pass (an entry through RunOutsideReception, or the opener of the window
  // the pass runs under): RequestStop, with the wait shown until the pass has returned.
  void EndForEntry();

  // Handles one listing read from the modem on `port` (open): appends it to "Smstmp.txt", reads
  // back at most `limit` of its entries, stores the data messages, then deletes from the modem
  // what was stored, last entry first.
  void HandleAllSmS(SerialPort& port, const QByteArray& raw, GsmPassResult* result, int limit = kMaxSmsIndex + 1);

 private:
  // The pass has returned: an entry that waited for it is posted, a pending unload done.
  void PassReturned();
  // Tells whether a due timed pass is held back, when that changes.
  void HoldBack(bool held);
  QByteArray ReadListing(SerialPort& port);
  // Tells the failures of a pass in one balloon, unless the pass is stopping.
  void TellFailures(GsmPassResult* result, const QStringList& failures);
  bool Stopping() const { return stopRequested_; }
  GsmReceptionNotices* notices_;
  bool passRunning_ = false;
  bool stopRequested_ = false;
  bool endingShown_ = false;  // EndingPass(true) told for the running pass
  // During the reception step of a timed pass: where its failures wait to be told with the
  // forwarding's, in one balloon.
  QStringList* deferredFailures_ = nullptr;
  bool heldBack_ = false;  // PassHeldBack(true) told
};

// Who runs when. One pass at a time holds the modem's port, and its waits let the user's input
// through, so the main window (or the window the pass runs under) stays usable during a pass; a
// handler run by such a click runs inside the pass's wait. So:
//
// A pass (timed or immediate) may start only when no pass runs, reception is not paused for a
// device window or the GSM settings (IsGsmPaused, IsGsmSetting), no device is held, no other step's
// wait is pumping events (the pop-up's rest among them) and no entry waits for a pass to end.
// Otherwise a due timed pass waits for the next tick (told as held back) and an immediate one is
// dropped. A window that uses no device may be open, modal or not (a curve window, a report, a
// message box): its loop runs the reception timer and the pass runs under it.
[[nodiscard]] bool PassMayStart();

// How a step that must not run inside a pass runs.
enum class EntryRun {
  Now,        // no pass runs: the caller runs the step at once
  AfterPass,  // a pass or the pop-up's rest runs: it was asked to end at its next step; the step is
              // posted to the event loop once it has returned, never run inside its waits
  Dropped,    // another step already waits for the pass: this one is not run
};
// The one rule for such steps: every main-window entry that opens a window, the main window's
// close, and a step of an open window that changes datasets or takes a shared device (the restore,
// the update check). While the step waits, the notices show the pass ending (EndingPass).
[[nodiscard]] EntryRun RunOutsideReception(std::function<void()> entry);

// The new-message pop-up's rest is part of the reception for the steps above: while it lasts, a
// step asked through RunOutsideReception ends it (Ended() turns true; the rest's wait returns at its
// next step) and runs once the rest has returned (the scope's end).
class ReceptionRest {
 public:
  ReceptionRest();
  ~ReceptionRest();
  ReceptionRest(const ReceptionRest&) = delete;
  ReceptionRest& operator=(const ReceptionRest&) = delete;
  [[nodiscard]] const bool& Ended() const { return ended_; }
  void End() { ended_ = true; }

 private:
  ReceptionRest* outer_;
  bool ended_ = false;
};

// The one engine: loaded by the main window when reception is on (and by the settings dialog's
// close), unloaded when reception is switched off. Unloading during a pass waits for its end.
FrmGsmReceiving* GsmReceiving();
FrmGsmReceiving* LoadGsmReceiving();
void UnloadGsmReceiving();
// Where the engine reports; set once by the program (tests set their own). Not owned.
void SetGsmReceptionNotices(GsmReceptionNotices* notices);

// Appends `listing` and CR LF to "Smstmp.txt" and syncs it to the disk; a failed append leaves the
// file as it was.
[[nodiscard]] FileWriteResult AppendSmsLog(const QByteArray& listing);

}  // namespace qz
