#include "gsm/FrmGsmReceiving.h"

#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/SerialPorts.h"
#include "core/Waits.h"
#include "gsm/Forwarding.h"
#include "gsm/GsmModemPort.h"
#include "gsm/Sendsms.h"
#include "gsm/SmsMessages.h"
#include "gsm/SmsPopup.h"
#include "gsm/Sounds.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

namespace qz {

namespace {

QPointer<FrmGsmReceiving> g_engine;
GsmReceptionNotices* g_notices = nullptr;
bool g_unloadPending = false;
bool g_destroying = false;  // the engine closes its port while it goes: that use loads nothing

GsmReceptionNotices& Quiet() {
  static GsmReceptionNotices quiet;
  return quiet;
}

[[nodiscard]] bool Send(SerialPort& port, const QString& command) { return port.WriteText(command + u'\r'); }

QString Read(SerialPort& port) { return DecodeGbk(port.ReadAll()); }

// Holds the pass flags for the length of a pass, however it ends.
class PassScope {
 public:
  explicit PassScope(bool* running) : running_(running) {
    *running_ = true;
    IsGsmReceiving = true;
  }
  ~PassScope() {
    *running_ = false;
    IsGsmReceiving = false;
  }

 private:
  bool* running_;
};

}  // namespace

FrmGsmReceiving::FrmGsmReceiving(GsmReceptionNotices* notices) : notices_(notices ? notices : &Quiet()) {
  setObjectName(QStringLiteral("FrmGsmReceiving"));
  Timer1 = new QTimer(this);
  Timer1->setInterval(gsmrx::kTimerFirstMs);
  connect(Timer1, &QTimer::timeout, this, &FrmGsmReceiving::Timer1_Timer);
  Timer1->start();
}

FrmGsmReceiving::~FrmGsmReceiving() {
  g_destroying = true;
  GsmModemPort().Close();
  g_destroying = false;
}

void FrmGsmReceiving::ReceiveImmediately() {
  if (passRunning_) return;
  {
    PassScope pass(&passRunning_);
    notices_->PlaceInTray();
    // The pass tells the user through the notices itself.
    static_cast<void>(ReceiveSms());
    notices_->RemoveFromTray();
  }
  if (g_unloadPending) UnloadGsmReceiving();
}

void FrmGsmReceiving::Timer1_Timer() {
  Timer1->setInterval(gsmrx::kTimerMs);
  if (passRunning_) return;  // one pass at a time on the port
  if (LeadingNumber(Setting(QStringLiteral("GsmUseCheck"), QStringLiteral("0"))) == 0) return;
  const int n = LeadingWholeNumber(Setting(QStringLiteral("GsmReceiveTimedist"), QStringLiteral("5")));
  ++ReceiveTickCount;
  if (ReceiveTickCount < 2 * n) return;
  ReceiveTickCount = 0;
  if (IsGsmSetting) return;

  QPointer<FrmGsmReceiving> self(this);
  {
    PassScope pass(&passRunning_);
    notices_->PlaceInTray();
    GsmModemPort().Close();
    static_cast<void>(ReceiveSms());  // told through the notices
    notices_->RemoveFromTray();
    GsmModemPort().Close();
    // A timed pass has no one to tell: failed sends go again next run, and a settings file that
    // cannot be written is told when settings are saved.
    static_cast<void>(FwGsmOnTime([](const QString& number, const QString& text) {
      return SendSms(number, text).outcome == SmsSendResult::Sent;
    }));
  }
  notices_->TimedPassDone();
  if (g_unloadPending) UnloadGsmReceiving();
}

bool FrmGsmReceiving::tChkGsmPort(int portNumber, QString* why) {
  SerialPort& port = GsmModemPort();
  port.Close();
  // A port that cannot be selected fails the open below.
  static_cast<void>(SelectComPort(port, portNumber));
  WaitSecs(1);
  if (!port.IsOpen() && !port.Open()) {
    if (why && port.LastError() == SerialError::PermissionDenied) *why = port.ErrorText();
    return false;
  }
  WaitSecs(1);
  bool ok = false;
  port.ClearInput();
  if (Send(port, QStringLiteral("AT"))) {
    WaitSecs(1);
    ok = Read(port).contains(QStringLiteral("OK"));
  }
  port.Close();
  return ok;
}

GsmPassResult FrmGsmReceiving::ReceiveSms() {
  GsmPassResult result;
  PlayBeep();
  const int portNumber = static_cast<int>(
      static_cast<qint16>(LeadingWholeNumber(Setting(QStringLiteral("GSM_Port"), QStringLiteral("1")))));

  bool answered = false;
  QString why;
  for (int k = 0; k < gsmrx::kProbeTries && !answered; ++k) {
    answered = tChkGsmPort(portNumber, &why);
    if (!answered) PumpEvents();
  }
  SerialPort& port = GsmModemPort();
  if (!answered) {
    notices_->ModemFailed(why);
    port.Close();
    return result;
  }

  WaitSecs(1);
  port.Close();
  WaitSecs(1);
  TheClock().SleepMs(100);
  // A port that does not open fails the command below, which tells it.
  static_cast<void>(port.Open());
  result.end = GsmPassResult::LineFailed;
  if (!port.SetSettings(kGsmModemLine)) {
    port.Close();
    return result;
  }
  WaitSecs(1);
  if (!port.IsOpen()) static_cast<void>(port.Open());  // fails the send below, which tells it
  const bool sent = Send(port, QStringLiteral("AT+CNMI=0,2"));
  WaitSecs(1);
  if (!sent) {
    notices_->ModemFailed(port.LastError() == SerialError::PermissionDenied ? port.ErrorText() : QString());
    port.Close();
    return result;
  }
  port.ReadAll();
  port.ReadAll();

  // A command that does not go out shows as its missing reply, which each step checks.
  static_cast<void>(Send(port, QStringLiteral("AT+CSQ")));
  TheClock().SleepMs(100);
  GsmSignalQuality = SignalQualityText(Read(port));

  result.end = GsmPassResult::NoTextMode;
  static_cast<void>(Send(port, QStringLiteral("AT+CMGF=1")));
  WaitSecs(1);
  if (!Read(port).contains(QStringLiteral("OK"))) {
    port.Close();
    return result;
  }

  result.end = GsmPassResult::NothingStored;
  static_cast<void>(Send(port, QStringLiteral("AT+CPMS=\"ME\",\"ME\",\"MT\"")));
  WaitSecs(1);
  const QString storage = Read(port);
  const qsizetype at = storage.indexOf(QStringLiteral("+CPMS:"));
  if (at < 0 || LeadingNumber(storage.mid(at + 7).split(u',').value(0)) <= 0) {
    port.Close();
    return result;
  }

  result.end = GsmPassResult::NoListing;
  static_cast<void>(Send(port, QStringLiteral("AT+CMGL=\"ALL\"")));
  const QByteArray listing = ReadListing(port);
  if (listing.isEmpty()) {
    port.Close();
    return result;
  }
  result.end = GsmPassResult::Handled;
  HandleAllSmS(port, listing, &result);
  port.Close();
  return result;
}

QByteArray FrmGsmReceiving::ReadListing(SerialPort& port) {
  WaitSecs(1);
  QByteArray listing = port.ReadAll();
  if (listing.isEmpty()) {
    WaitSecs(1);
    listing = port.ReadAll();
    if (listing.isEmpty()) return {};
  }
  // A long listing keeps coming at 9600 baud: read on until its final line, a short silence or
  // the limit, so no entry is cut.
  const qint64 start = TheClock().ElapsedMs();
  qint64 lastData = start;
  while (!ListingIsComplete(DecodeGbk(listing))) {
    const qint64 now = TheClock().ElapsedMs();
    if (now - start >= gsmrx::kListingLimitMs || now - lastData >= gsmrx::kListingSilenceMs) break;
    WaitMs(gsmrx::kListingPollMs);
    const QByteArray more = port.ReadAll();
    if (!more.isEmpty()) {
      listing += more;
      lastData = TheClock().ElapsedMs();
    }
  }
  return listing;
}

void FrmGsmReceiving::HandleAllSmS(SerialPort& port, const QByteArray& raw, GsmPassResult* result) {
  result->listing = raw;
  NewSmsText.clear();
  // The raw listing is on the disk before anything is deleted from the modem. The log is a copy:
  // only what StoreListing stored leaves the modem, whether or not it could be written.
  static_cast<void>(AppendSmsLog(raw));
  const QString text = DecodeGbk(raw);
  if (!text.contains(kCmglTag)) return;

  const SmsListing listing = ParseSmsListing(text, ListingIsComplete(text));
  result->incomplete = listing.incomplete;
  result->handling = StoreListing(listing);
  NewSmsText = result->handling.newSmsText;

  // Only what was stored (or was never to be stored) leaves the modem.
  for (int index : result->handling.deletable) {
    PumpEvents();
    port.ReadAll();
    // A delete that does not go out leaves the message in the modem for the next pass.
    static_cast<void>(Send(port, QStringLiteral("AT+CMGD=") + QString::number(index)));
    WaitSecs(1);
    port.ReadAll();
  }

  const int j = result->handling.dataMessages;
  const bool popup = LeadingNumber(Setting(QStringLiteral("GsmSmsShow"), 0)) == 1;
  const bool sound = LeadingNumber(Setting(QStringLiteral("GsmComeSound"), 1)) == 1;
  if (!popup && sound && j > 0) PlayNotify();
  if (popup) {
    NewSmsCount = j;
    notices_->ShowPopup();
  }
}

bool AppendSmsLog(const QByteArray& listing) {
  QFile f(AppPath() + QStringLiteral("Smstmp.txt"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const bool written = f.write(listing + "\r\n") == listing.size() + 2 && f.flush();
  return written && ::fsync(f.handle()) == 0;
}

FrmGsmReceiving* GsmReceiving() { return g_engine.data(); }

FrmGsmReceiving* LoadGsmReceiving() {
  if (g_destroying) return nullptr;
  g_unloadPending = false;
  if (!g_engine) g_engine = new FrmGsmReceiving(g_notices);
  return g_engine.data();
}

void UnloadGsmReceiving() {
  if (!g_engine) return;
  if (g_engine->PassRunning()) {
    g_unloadPending = true;  // the pass ends first
    return;
  }
  g_unloadPending = false;
  FrmGsmReceiving* engine = g_engine.data();
  g_engine = nullptr;
  engine->Timer1->stop();
  engine->deleteLater();
}

void SetGsmReceptionNotices(GsmReceptionNotices* notices) { g_notices = notices; }

}  // namespace qz
