#pragma once
// Timed forwarding: the latest record of every logger in 测量数据 of "Log.mdb" goes to one mobile
// phone as a short text, once. No window and no modem: the reception engine passes the sending
// routine in, so tests count and refuse sends.
#include <QString>

#include <functional>
#include <vector>

namespace qz {

// Sends one message; true when the modem took it.
using SmsSender = std::function<bool(const QString& number, const QString& text)>;

// A record that went out but whose forward count "Log.mdb" did not take. It is held (for the run
// of the program: the reception engine keeps the list) until the count is written, which every
// run tries before anything else, so the record is not sent again meanwhile.
struct HeldForwardCount {
  qint64 id = 0;     // the row's Id in 测量数据 of the log
  qint64 count = 0;  // the forward count to write
};
using HeldForwardCounts = std::vector<HeldForwardCount>;

// Why a run ended before looking at the log, or that it walked it.
enum class ForwardingEnd {
  Off,        // no number, forwarding switched off, or a zero interval
  BadNumber,  // the number is not "+" and digits (the dialog's placeholder text among them)
  NotDue,     // fewer minutes than the interval since the last run that sent something
  NoLog,      // "Log.mdb" is missing or its loggers cannot be listed: nothing was sent
  Walked,     // every logger was looked at
  BrokeOff,   // a logger's latest record could not be read: the loggers after it were not looked at
  // A forward count could not be written (`countFailure`): a held one, before anything was looked
  // at, or that of a record just sent, with loggers after it not looked at.
  CountRefused,
};

struct [[nodiscard]] ForwardingOutcome {
  ForwardingEnd end = ForwardingEnd::Off;
  int sent = 0;    // messages the modem took
  int failed = 0;  // sends that failed; their rows keep the count 0 and go again next run
  // FwGsmLastId and FwGsmHTime were stored (false: the settings file could not be written).
  bool stored = true;
  // A forward count the log did not take, as the failure balloon tells it (the log's name and the
  // database layer's words): the run ended there and the record is held. Empty when every count
  // is written.
  QString countFailure;
};

// One run, as a timed reception pass makes it after its reception step. Settings in section
// "设置": FwGsmCode, FwGsmFun, FwGsmTimedist, FwGsmHTime, FwGsmLastId. The counts in `held` are
// written first; a count the log does not take after a send is added there and ends the run.
// FwGsmHTime is written only after a run that sent something and looked at every logger.
ForwardingOutcome FwGsmOnTime(HeldForwardCounts& held, const SmsSender& send);

// Writes the held counts into the log; those written leave `held` (all of them when there is no
// log any more: no record of it can go again). False, with the database layer's words, at the
// first that cannot be written.
[[nodiscard]] bool WriteHeldForwardCounts(HeldForwardCounts& held, QString* error);

// True for "+" (optional) followed by 3 to 20 digits.
bool IsPhoneNumber(const QString& number);

}  // namespace qz
