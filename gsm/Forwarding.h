#pragma once
// Timed forwarding: the latest record of every logger in 测量数据 of "Log.mdb" goes to one mobile
// phone as a short text, once. No window and no modem: the reception engine passes the sending
// routine in, so tests count and refuse sends.
#include <QString>

#include <functional>

namespace qz {

// Sends one message; true when the modem took it.
using SmsSender = std::function<bool(const QString& number, const QString& text)>;

// Why a run ended before looking at the log, or that it walked it.
enum class ForwardingEnd {
  Off,        // no number, forwarding switched off, or a zero interval
  BadNumber,  // the number is not "+" and digits (the dialog's placeholder text among them)
  NotDue,     // fewer minutes than the interval since the last run that sent something
  NoLog,      // "Log.mdb" is missing or its loggers cannot be listed: nothing was sent
  Walked,     // every logger was looked at
  BrokeOff,   // a logger's latest record could not be read: the loggers after it were not looked at
};

struct [[nodiscard]] ForwardingOutcome {
  ForwardingEnd end = ForwardingEnd::Off;
  int sent = 0;    // messages the modem took
  int failed = 0;  // sends that failed; their rows keep the count 0 and go again next run
  // FwGsmLastId, FwGsmHTime and the forward counts were stored (false: the settings file or the
  // log could not be written).
  bool stored = true;
};

// One run, as a timed reception pass makes it after its reception step. Settings in section
// "设置": FwGsmCode, FwGsmFun, FwGsmTimedist, FwGsmHTime, FwGsmLastId. FwGsmHTime is written only
// after a walk of every logger that sent something.
ForwardingOutcome FwGsmOnTime(const SmsSender& send);

// True for "+" (optional) followed by 3 to 20 digits.
bool IsPhoneNumber(const QString& number);

}  // namespace qz
