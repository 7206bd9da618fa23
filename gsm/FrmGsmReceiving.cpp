#include "gsm/FrmGsmReceiving.h"

#include "core/DeviceOwner.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/SerialPorts.h"
#include "core/Waits.h"
#include "gsm/Forwarding.h"
#include "gsm/GsmModemPort.h"
#include "gsm/Sendsms.h"
#include "gsm/SmsMessages.h"
#include "gsm/Sounds.h"
#include "platform/Clock.h"
#include "platform/LeadingNumber.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include <unistd.h>

namespace qz {

namespace {

QPointer<FrmGsmReceiving> g_engine;
GsmReceptionNotices* g_notices = nullptr;
bool g_unloadPending = false;
// The engine whose pass runs now (whichever engine: tests run their own).
FrmGsmReceiving* g_passEngine = nullptr;
// The new-message pop-up's rest that runs now.
ReceptionRest* g_rest = nullptr;
// The step that waits for the running pass (or rest) to end; empty when none.
std::function<void()> g_waitingEntry;

// Forward counts still held when the program ends get one last try. What the log does not take
// then is lost with the program, and its record goes once more after the next start.
void WriteHeldForwardsAtTheEnd() {
  static bool connected = false;
  if (connected || !QCoreApplication::instance()) return;
  connected = true;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    QString error;
    // The program is ending: there is no one left to tell.
    static_cast<void>(WriteHeldForwardCounts(FrmGsmReceiving::HeldForwards, &error));
  });
}

// Posts the waiting step once neither a pass nor the pop-up's rest runs: it runs from the event
// loop, never inside the waits of whoever ran the pass. Until it runs no pass starts (PassMayStart).
void PostWaitingEntry() {
  if (!g_waitingEntry || g_passEngine || g_rest) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    const std::function<void()> entry = std::exchange(g_waitingEntry, {});
    if (entry) entry();
  });
}

GsmReceptionNotices& Quiet() {
  static GsmReceptionNotices quiet;
  return quiet;
}

[[nodiscard]] bool Send(SerialPort& port, const QString& command) { return port.WriteText(command + u'\r'); }

const QString kTextModeCommand = QStringLiteral("AT+CMGF=1");
const QString kStorageCommand = QStringLiteral("AT+CPMS=\"ME\",\"ME\",\"MT\"");
const QString kListCommand = QStringLiteral("AT+CMGL=\"ALL\"");
const QString kSilentBeforeListing = QStringLiteral("Gsm-Modem在接收过程中停止应答，本次没有接收短信。");

// What the pass tells when `command` got no usable answer before anything was listed: the modem
// refused it (its words), or it said nothing that ends an answer.
QString NothingReceived(const QString& command, const QString& reply) {
  const QString words = RefusalWords(reply);
  if (words.isEmpty()) return kSilentBeforeListing;
  return QStringLiteral("Gsm-Modem不接受命令“%1”（%2），本次没有接收短信。").arg(command, words);
}

// The modem's words for one kind of failure, each told once.
void AddWords(QStringList* told, const QString& words) {
  if (!told->contains(words)) *told << words;
}

QString Read(SerialPort& port) { return DecodeGbk(port.ReadAll()); }

// The answer to one command: read until its final line came and the line fell quiet (a text line
// "OK" inside a message is followed by more of it), or the limit.
QByteArray ReadReply(SerialPort& port, const bool& stop) {
  QByteArray reply;
  const qint64 start = TheClock().ElapsedMs();
  qint64 lastData = start;
  for (;;) {
    // One step per poll: the window stays alive, and a long run of read-backs costs few steps.
    TheClock().SleepMs(gsmrx::kReplyPollMs);
    PumpEvents();
    const QByteArray more = port.ReadAll();
    const qint64 now = TheClock().ElapsedMs();
    if (!more.isEmpty()) {
      reply += more;
      lastData = now;
    } else if (now - lastData >= gsmrx::kReplyQuietMs && ListingIsComplete(DecodeGbk(reply))) {
      break;
    }
    if (now - start >= gsmrx::kReplyLimitMs || stop) break;
  }
  return reply;
}

// Holds the pass flags for the length of a pass, however it ends. The pass holds the modem's port
// (taken before, core/DeviceOwner.h) and runs behind the idle main window or under a window that
// uses no device: its waits let the user's input through, so the window stays usable; an entry that
// opens a window, the main window's close and a window's step that changes datasets or takes a
// device end the pass first (RunOutsideReception).
//
// A pass that runs under a modal window (the window's loop ran the reception timer) ends at its
// next step once that window closes: whoever opened the window goes on only once the pass has
// returned, and what it does next (a deletion after its question, a copy after its file dialog)
// then runs outside the pass, without waiting for the whole of it.
class PassScope {
 public:
  PassScope(FrmGsmReceiving* engine, bool* running) : running_(running) {
    *running_ = true;
    IsGsmReceiving = true;
    g_passEngine = engine;
    if (QWindow* under = qGuiApp ? QGuiApplication::modalWindow() : nullptr) {
      underClosed_ = QObject::connect(under, &QWindow::visibleChanged, engine, [engine](bool visible) {
        if (!visible) engine->EndForEntry();
      });
    }
  }
  ~PassScope() {
    QObject::disconnect(underClosed_);
    *running_ = false;
    IsGsmReceiving = false;
    g_passEngine = nullptr;
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  bool* running_;
  QMetaObject::Connection underClosed_;
  UserInputDuringWaits input_;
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
  HoldBack(false);
  GsmModemPort().Close();
}

void FrmGsmReceiving::ReceiveImmediately() {
  if (passRunning_ || !PassMayStart()) return;
  stopRequested_ = false;
  {
    const DeviceLease modem(SharedDevice::ModemPort);
    PassScope pass(this, &passRunning_);
    notices_->PlaceInTray();
    // The pass tells the user through the notices itself.
    static_cast<void>(ReceiveSms());
    notices_->RemoveFromTray();
  }
  PassReturned();
}

void FrmGsmReceiving::Timer1_Timer() {
  Timer1->setInterval(gsmrx::kTimerMs);
  if (passRunning_) return;  // one pass at a time on the port
  // Reception off: the tick is not counted, and no pass is due.
  if (LeadingNumber(Setting(QStringLiteral("GsmUseCheck"), QStringLiteral("0"))) == 0) {
    HoldBack(false);
    return;
  }
  // Paused while a device window is open: the tick is not counted (the panel shows the pause).
  if (IsGsmPaused) return;
  const double n = LeadingNumber(Setting(QStringLiteral("GsmReceiveTimedist"), QStringLiteral("5")));
  ++ReceiveTickCount;
  if (ReceiveTickCount < 2 * n) return;
  if (IsGsmSetting) {
    ReceiveTickCount = 0;  // dropped: the next pass comes a full interval later
    HoldBack(false);
    return;
  }
  // A device held, another step's wait, an entry waiting: the due pass waits for the next tick,
  // and the panel says it is held back meanwhile.
  if (!PassMayStart()) {
    HoldBack(true);
    return;
  }
  ReceiveTickCount = 0;
  HoldBack(false);

  stopRequested_ = false;
  bool newData = false;
  {
    const DeviceLease modem(SharedDevice::ModemPort);
    PassScope pass(this, &passRunning_);
    notices_->PlaceInTray();
    GsmModemPort().Close();
    // "有新数据。" follows every timed pass, as the list refresh does, except one that told a failure
    // and kept no new reading.
    // The failures of the reception step and of the forwarding are told together, in one balloon
    // after the forwarding.
    QStringList failures;
    deferredFailures_ = &failures;
    newData = ReceiveSms().NewData();
    deferredFailures_ = nullptr;
    notices_->RemoveFromTray();
    GsmModemPort().Close();
    if (!stopRequested_) {
      // Failed sends go again next run, and a settings file that cannot be written is told when
      // settings are saved. A stop asked during the forwarding ends it at its next send, which then
      // counts as failed: its record goes at the next due run. A forward count the log does not
      // take is told, unless the pass is stopping: its record is held, not sent again.
      const ForwardingOutcome forwarded = FwGsmOnTime(HeldForwards, [this](const QString& number, const QString& text) {
        return !stopRequested_ && SendSms(number, text).outcome == SmsSendResult::Sent;
      });
      if (!HeldForwards.empty()) WriteHeldForwardsAtTheEnd();
      if (!forwarded.countFailure.isEmpty()) failures << forwarded.countFailure;
    }
    if (!failures.isEmpty() && !stopRequested_) notices_->ReceptionFailed(failures.join(QStringLiteral("\r\n")));
  }
  notices_->TimedPassDone(newData);
  PassReturned();
}

void FrmGsmReceiving::EndForEntry() {
  RequestStop();
  if (std::exchange(endingShown_, true)) return;
  notices_->EndingPass(true);
}

void FrmGsmReceiving::PassReturned() {
  if (std::exchange(endingShown_, false)) notices_->EndingPass(false);
  PostWaitingEntry();
  if (g_unloadPending) UnloadGsmReceiving();
}

void FrmGsmReceiving::HoldBack(bool held) {
  if (std::exchange(heldBack_, held) != held) notices_->PassHeldBack(held);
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
  const int portNumber = SettingPortNumber(Setting(QStringLiteral("GSM_Port"), QStringLiteral("1")), -32768, 32767);

  bool answered = false;
  QString why;
  for (int k = 0; k < gsmrx::kProbeTries && !answered && !Stopping(); ++k) {
    answered = tChkGsmPort(portNumber, &why);
    if (!answered) PumpEvents();
  }
  SerialPort& port = GsmModemPort();
  if (!answered) {
    if (!Stopping()) {
      notices_->ModemFailed(why);
      result.failureTold = true;
    }
    port.Close();
    return result;
  }

  // The program is closing: the pass ends here, the modem left as it is.
  auto stopHere = [&] {
    if (!Stopping()) return false;
    result.stopped = true;
    port.Close();
    return true;
  };
  if (stopHere()) return result;
  WaitSecs(1);
  port.Close();
  WaitSecs(1);
  TheClock().SleepMs(100);
  if (stopHere()) return result;
  // A port that does not open fails the command below, which tells it.
  static_cast<void>(port.Open());
  result.end = GsmPassResult::LineFailed;
  if (!port.SetSettings(kGsmModemLine)) {
    notices_->ModemFailed(port.LastError() == SerialError::PermissionDenied ? port.ErrorText() : QString());
    result.failureTold = true;
    port.Close();
    return result;
  }
  WaitSecs(1);
  if (!port.IsOpen()) static_cast<void>(port.Open());  // fails the send below, which tells it
  // Every new message is stored in the modem (where the listing finds it), its indication kept
  // in the modem's buffer.
  const bool sent = Send(port, QStringLiteral("AT+CNMI=0,1"));
  WaitSecs(1);
  if (!sent) {
    notices_->ModemFailed(port.LastError() == SerialError::PermissionDenied ? port.ErrorText() : QString());
    result.failureTold = true;
    port.Close();
    return result;
  }
  port.ReadAll();
  port.ReadAll();
  if (stopHere()) return result;

  // A command that does not go out shows as its missing reply, which each step checks.
  static_cast<void>(Send(port, QStringLiteral("AT+CSQ")));
  TheClock().SleepMs(100);
  GsmSignalQuality = SignalQualityText(Read(port));

  // A modem that refuses a command or says nothing before the listing: the pass ends, told.
  auto nothingReceived = [&](const QString& command, const QString& reply) {
    TellFailures(&result, {NothingReceived(command, reply)});
    port.Close();
    return result;
  };
  result.end = GsmPassResult::NoTextMode;
  static_cast<void>(Send(port, kTextModeCommand));
  WaitSecs(1);
  const QString textMode = Read(port);
  if (stopHere()) return result;
  if (!textMode.contains(QStringLiteral("OK"))) return nothingReceived(kTextModeCommand, textMode);

  result.end = GsmPassResult::NothingStored;
  static_cast<void>(Send(port, kStorageCommand));
  WaitSecs(1);
  const QString storage = Read(port);
  const qsizetype at = storage.indexOf(QStringLiteral("+CPMS:"));
  const QStringList counts = at < 0 ? QStringList() : storage.mid(at + 7).split(u',');
  if (stopHere()) return result;
  if (at < 0) return nothingReceived(kStorageCommand, storage);
  if (LeadingNumber(counts.value(0)) <= 0) {
    port.Close();
    return result;
  }
  result.inModem = static_cast<int>(std::min(LeadingNumber(counts.value(0)), kMaxSmsIndex + 1.0));
  // A pass handles at most as many entries as the storage holds.
  int limit = SmsIndex(counts.value(1).section(u'\r', 0, 0).section(u'\n', 0, 0));
  if (limit <= 0) limit = static_cast<int>(std::clamp(LeadingNumber(counts.value(0)), 1.0, kMaxSmsIndex + 1.0));

  result.end = GsmPassResult::NoListing;
  static_cast<void>(Send(port, kListCommand));
  const QByteArray listing = ReadListing(port);
  // Its echo alone is no listing.
  if (!Answers(DecodeGbk(listing), kListCommand)) return nothingReceived(kListCommand, QString());
  result.end = GsmPassResult::Handled;
  HandleAllSmS(port, listing, &result, limit);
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
    if (now - start >= gsmrx::kListingLimitMs || now - lastData >= gsmrx::kListingSilenceMs || Stopping()) break;
    WaitMs(gsmrx::kListingPollMs);
    const QByteArray more = port.ReadAll();
    if (!more.isEmpty()) {
      listing += more;
      lastData = TheClock().ElapsedMs();
    }
  }
  return listing;
}

void FrmGsmReceiving::HandleAllSmS(SerialPort& port, const QByteArray& raw, GsmPassResult* result, int limit) {
  result->listing = raw;
  // The raw listing is on the disk before anything is deleted from the modem.
  result->logError = AppendSmsLog(raw).error;
  result->logWritten = result->logError == 0;
  const QString text = DecodeGbk(raw);
  if (!text.contains(kCmglTag)) {
    const QString words = RefusalWords(text);
    TellFailures(result,
                 words.isEmpty()
                     ? QStringList()
                     : QStringList{QStringLiteral("Gsm-Modem不接受命令“%1”（%2）：%3条短信仍保留在Gsm-Modem中。")
                                       .arg(kListCommand, words)
                                       .arg(result->inModem)});
    return;
  }

  const SmsListing listing = ParseSmsListing(text, ListingIsComplete(text));
  result->incomplete = listing.incomplete;
  std::map<int, int> listed;  // how often each index is listed
  for (const SmsEntry& e : listing.entries)
    if (e.index >= 0) ++listed[e.index];
  std::vector<int> twice;
  for (const auto& [index, n] : listed)
    if (n > 1) twice.push_back(index);

  // Each listed index read back once, the last listed first: an entry counts only when the modem
  // gives back the same message for its index.
  std::vector<const SmsEntry*> verified;
  std::deque<SmsEntry> spanned;  // entries as their read-back showed them
  std::set<int> asked;
  std::vector<std::pair<const SmsEntry*, QString>> refusedReads;  // entries and the modem's words
  std::vector<const SmsEntry*> unmatched;  // entries whose read-back was another message, or none
  int silent = 0;
  for (auto it = listing.entries.rbegin(); it != listing.entries.rend(); ++it) {
    const SmsEntry& e = *it;
    if (!e.whole) {
      ++result->unusable;
      continue;
    }
    if (asked.count(e.index)) continue;
    if (static_cast<int>(asked.size()) >= limit) {
      ++result->overLimit;
      continue;
    }
    if (Stopping()) {
      result->stopped = true;
      break;
    }
    asked.insert(e.index);
    PumpEvents();
    port.ReadAll();
    // A read-back that does not go out gets no answer: its entry matches nothing and stays.
    const QString command = QStringLiteral("AT+CMGR=") + QString::number(e.index);
    static_cast<void>(Send(port, command));
    const QString replyText = DecodeGbk(ReadReply(port, stopRequested_));
    const SmsReadBack read = ParseReadBack(replyText);
    result->readBack.push_back(e.index);
    // A modem that no longer answers is not asked on: what was read back so far is handled, the
    // unanswered and the unasked stay. Its echo alone is no answer.
    if (!Answers(replyText, command)) {
      if (++silent < gsmrx::kSilentAnswers) {
        unmatched.push_back(&e);  // unless the next one goes unanswered too
        continue;
      }
      // The unanswered ones before it are counted with it.
      unmatched.resize(unmatched.size() - static_cast<size_t>(silent - 1));
      result->modemLost = true;
      std::set<int> unasked;
      for (const SmsEntry& u : listing.entries)
        if (u.whole && !asked.count(u.index)) unasked.insert(u.index);
      const int room = std::max(limit - static_cast<int>(asked.size()), 0);
      result->unanswered = silent + std::min(static_cast<int>(unasked.size()), room);
      break;
    }
    silent = 0;
    if (!read.found) {
      if (QString words = RefusalWords(replyText); !words.isEmpty()) {
        refusedReads.emplace_back(&e, std::move(words));
        continue;
      }
    }
    // Of the entries listed under this index, the one that is the message; else one whose text
    // in the listing runs on over lines that look like entries, as the read-back shows.
    const SmsEntry* match = nullptr;
    for (auto m = it; m != listing.entries.rend() && !match; ++m)
      if (m->index == e.index && SameMessage(*m, read)) match = &*m;
    for (auto m = it; m != listing.entries.rend() && !match; ++m) {
      if (m->index == e.index && SpansEntries(text, *m, read)) {
        spanned.push_back(AsReadBack(*m, read));
        match = &spanned.back();
      }
    }
    if (match)
      verified.push_back(match);
    else
      unmatched.push_back(&e);
  }

  // An entry inside the text of a message read back whole is no message left in the modem: that
  // text only looks like an entry, whatever its read-back gave.
  auto inText = [&](const SmsEntry* entry) {
    return std::any_of(verified.begin(), verified.end(), [&](const SmsEntry* v) {
      return v->textAt < entry->textAt && entry->textAt < v->textAt + v->text.size();
    });
  };
  QStringList readWords;  // the modem's words refusing read-backs
  for (const auto& [entry, words] : refusedReads) {
    if (inText(entry)) {
      ++result->inText;
    } else {
      ++result->readRefused;
      AddWords(&readWords, words);
    }
  }
  for (const SmsEntry* entry : unmatched) ++(inText(entry) ? result->inText : result->mismatched);

  result->handling = StoreEntries(verified, twice, result->logWritten);

  // Only what was stored (or has its copy in "Smstmp.txt") leaves the modem, highest index first: a
  // storage that closes the gap after a delete then moves no message that is still to go.
  std::vector<int>& deletable = result->handling.deletable;
  std::sort(deletable.begin(), deletable.end(), std::greater<>());
  QStringList deleteWords;  // the modem's words refusing deletes
  silent = 0;
  for (size_t k = 0; k < deletable.size(); ++k) {
    if (Stopping()) {
      result->stopped = true;
      break;
    }
    PumpEvents();
    port.ReadAll();
    // A delete that does not go out leaves the message in the modem for the next pass.
    const QString command = QStringLiteral("AT+CMGD=") + QString::number(deletable[k]);
    static_cast<void>(Send(port, command));
    WaitSecs(1);
    const QString reply = Read(port);
    silent = Answers(reply, command) ? 0 : silent + 1;
    if (silent >= gsmrx::kSilentAnswers) {
      result->modemLost = true;
      result->unanswered += silent + static_cast<int>(deletable.size() - k - 1);
      break;
    }
    const QString words = RefusalWords(reply);
    if (!words.isEmpty()) {
      ++result->deleteRefused;
      AddWords(&deleteWords, words);
    }
  }

  QStringList failures = result->handling.failures;
  if (result->mismatched > 0)
    failures
        << QStringLiteral("%1条短信从Gsm-Modem读回的内容与列表不符，仍保留在Gsm-Modem中。").arg(result->mismatched);
  if (result->readRefused > 0)
    failures << QStringLiteral("%1条短信未能从Gsm-Modem读出（%2），仍保留在Gsm-Modem中。")
                    .arg(result->readRefused)
                    .arg(readWords.join(u'、'));
  if (result->deleteRefused > 0)
    failures << QStringLiteral("%1条已收到的短信未能从Gsm-Modem删除（%2），仍保留在Gsm-Modem中。")
                    .arg(result->deleteRefused)
                    .arg(deleteWords.join(u'、'));
  if (result->modemLost)
    failures << QStringLiteral("Gsm-Modem在接收过程中停止应答：%1条短信仍保留在Gsm-Modem中。").arg(result->unanswered);
  if (!result->logWritten) {
    const QString notLogged =
        QStringLiteral("短信记录文件“Smstmp.txt”无法写入（%1）").arg(FileErrorText(result->logError));
    failures << (result->handling.unlogged > 0
                     ? notLogged + QStringLiteral("：%1条没有存入数据文件的短信仍保留在Gsm-Modem中。")
                                       .arg(result->handling.unlogged)
                     : notLogged + QStringLiteral("。"));
  }
  TellFailures(result, failures);

  // A reading kept by an earlier pass is no new arrival: no sound, not in the pop-up.
  const int j = result->handling.dataMessages - result->handling.earlier;
  const bool popup = LeadingNumber(Setting(QStringLiteral("GsmSmsShow"), 0)) == 1;
  const bool sound = LeadingNumber(Setting(QStringLiteral("GsmComeSound"), 1)) == 1;
  if (!popup && sound && j > 0) PlayNotify();
  if (popup && !result->handling.newSmsText.isEmpty()) notices_->ShowPopup(result->handling.newSmsText, j);
}

void FrmGsmReceiving::TellFailures(GsmPassResult* result, const QStringList& failures) {
  if (failures.isEmpty() || Stopping()) return;
  if (deferredFailures_)
    *deferredFailures_ << failures;  // a timed pass tells them after its forwarding
  else
    notices_->ReceptionFailed(failures.join(QStringLiteral("\r\n")));
  result->failureTold = true;
}

FileWriteResult AppendSmsLog(const QByteArray& listing) {
  return AppendToFile(AppPath() + QStringLiteral("Smstmp.txt"), listing + "\r\n");
}

FrmGsmReceiving* GsmReceiving() { return g_engine.data(); }

bool PassMayStart() {
  if (g_passEngine || g_rest || g_waitingEntry) return false;
  // A device window or the GSM settings are open.
  if (IsGsmPaused || IsGsmSetting) return false;
  // Another exchange holds a device, or a fetch from the web site runs.
  if (DeviceInUse()) return false;
  // Inside another step's wait (a list refresh, a compaction, the tip balloon's loop, the pop-up's
  // rest). An open modal window is no hindrance: a window that uses no device runs the pass in its
  // loop (PassScope).
  return !InsideEventPump();
}

EntryRun RunOutsideReception(std::function<void()> entry) {
  if (g_waitingEntry) return EntryRun::Dropped;
  if (!g_passEngine && !g_rest) return EntryRun::Now;
  g_waitingEntry = std::move(entry);
  // The rest runs inside the pass's waits when both run: both end, the rest first.
  if (g_rest) g_rest->End();
  if (g_passEngine) g_passEngine->EndForEntry();
  return EntryRun::AfterPass;
}

ReceptionRest::ReceptionRest() : outer_(g_rest) { g_rest = this; }

ReceptionRest::~ReceptionRest() {
  g_rest = outer_;
  PostWaitingEntry();
}

FrmGsmReceiving* LoadGsmReceiving() {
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
