#pragma once
// A GSM modem as the computer sees it on its serial line: AT commands in text mode (3GPP TS 27.005
// message commands, AT+CSQ of TS 27.007), the model behind both faces of the modem simulator (in
// process on a pseudo-terminal, and the program qz_modem_sim).
//
// The model takes the bytes the computer sent and answers with timed chunks of bytes. It echoes
// what it receives (ATE0/ATE1), gives verbose or numeric result codes (ATV1/ATV0), answers each
// command after a settable delay, optionally paces its output at 960 bytes/s (9600 baud), keeps a
// message store (index, status, sender, alpha, time stamp, text) that AT+CPMS, AT+CMGL, AT+CMGR
// and AT+CMGD work on, and takes messages with AT+CMGS: the "> " prompt, the text, Ctrl-Z to
// send, ESC to cancel. It logs every command line and every message sent. Named failure modes
// make it misbehave the way modems, cables and networks do, and unsolicited result codes can be
// put inside its answers (AddUnsolicited, SetAnnounceArrivals).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qz::sim {

// Output pacing: 9600 baud with 10 bits per byte.
inline constexpr int kModemBytesPerSecond = 960;
// Default delay from a command's CR to its answer.
inline constexpr int kModemDefaultDelayMs = 50;
// How late a listing comes with ModemFailure::CmglDelayed: after the reception pass's first read
// (1 s after the command) and before its second (2 s).
inline constexpr int kCmglDelayMs = 1500;

enum class ModemFailure {
  None,
  Silent,       // answers nothing at all, not even the echo (from the start, or after k commands)
  NoPrompt,     // AT+CMGS gets no "> " prompt (and the modem stays in command mode)
  CmgsError,    // a message sent with Ctrl-Z is refused: "+CMS ERROR: 500"
  CmgrFailure,  // AT+CMGR is refused ("ERROR", or "+CMS ERROR: k" with k) and reads nothing
  CmgdFailure,  // AT+CMGD is refused ("ERROR", or "+CMS ERROR: k" with k) and the message stays
  CmglDelayed,  // the answer to AT+CMGL (echo included) comes kCmglDelayMs late
  // echoes the command line it hangs at and then says nothing at all (after answering k command
  // lines; 0: hangs at the first)
  EchoThenSilent,
};

// Where an unsolicited result code ("RING", "+CMTI: ...") stands inside an answer. The standard
// holds such codes back while the modem answers a command; many modems send them between the lines
// of an answer anyway, each framed as a result code ("\r\n" + code + "\r\n" in verbose form).
// None stands between a header line and its message text: an information line and the text under
// it leave as one response.
enum class UnsolicitedPlace {
  AfterEntry,    // after the n-th entry of every listing (0: before the first; past the last: after it)
  AfterListing,  // after the final "OK" of every listing (n not used)
  BeforeReadOk,  // before the final "OK" of the n-th read-back (AT+CMGR, from 1; 0: of every one)
  AfterRead,     // after the final result of the n-th read-back (0: of every one), refused ones too
};

// The order of the entries of an AT+CMGL listing: by index up or down, or the unread messages
// first (each group by index up), as some storages list them.
enum class ListingOrder { Ascending, Descending, UnreadFirst };

// One message in the modem's store.
struct StoredSms {
  int index = 0;
  QString status = QStringLiteral("REC UNREAD");  // "REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"
  QString sender;                                 // "+8613912345678"
  QString alpha;                                  // phone-book name, mostly empty
  QString timestamp;                              // "25/01/31,14:05:09+32"
  QString text;
};

// A message the computer sent with AT+CMGS.
struct SentSms {
  qint64 atMs = 0;       // when Ctrl-Z arrived
  QString number;        // as given between the quotes
  int type = 0;          // the type of address after the comma (129 or 145), 0 when none
  QString text;          // the text, as decoded from GBK
  bool accepted = true;  // false when the modem refused it (CmgsError)
};

// A command line received (without its CR), with its arrival time.
struct ModemCommand {
  qint64 atMs = 0;
  QString line;
};

// Bytes the modem sends at a time.
struct ModemOutput {
  qint64 atMs = 0;
  QByteArray bytes;
};

class ModemModel {
 public:
  ModemModel() = default;

  // Bytes from the computer, arrived at `nowMs`; what the modem sends in answer, in time order.
  std::vector<ModemOutput> Input(const QByteArray& bytes, qint64 nowMs);

  // Line behaviour.
  void SetEcho(bool on) { echo_ = on; }
  bool Echo() const { return echo_; }
  void SetVerbose(bool on) { verbose_ = on; }
  bool Verbose() const { return verbose_; }
  void SetCommandDelayMs(int ms) { delayMs_ = ms; }
  int CommandDelayMs() const { return delayMs_; }
  // Time from Ctrl-Z to the answer of AT+CMGS (the network's part); default: the command delay.
  void SetSendDelayMs(int ms) { sendDelayMs_ = ms; }
  // true: output leaves at kModemBytesPerSecond; false (default): at once.
  void SetPaced(bool on) { paced_ = on; }
  // What AT+CSQ reports (rssi 0..31 or 99, ber).
  void SetSignal(int rssi, int ber) {
    rssi_ = rssi;
    ber_ = ber;
  }
  // Capacity of the message store reported by AT+CPMS (default 25).
  void SetCapacity(int n) { capacity_ = n; }
  // "+CSCA:" number (default "+8613800100500").
  void SetServiceCentre(const QString& number) { serviceCentre_ = number; }

  // The message store. AddMessage takes the lowest free index and returns it.
  int AddMessage(const QString& sender, const QString& text,
                 const QString& timestamp = QStringLiteral("25/01/31,14:05:09+32"),
                 const QString& status = QStringLiteral("REC UNREAD"), const QString& alpha = {});
  void AddMessage(const StoredSms& m);
  const std::vector<StoredSms>& Messages() const { return store_; }
  void ClearMessages() { store_.clear(); }
  // Text of an AT+CMGL listing to give instead of the store's, byte for byte (the bytes after the
  // echo; nothing is appended). std::nullopt goes back to the store.
  void SetRawListing(std::optional<QByteArray> listing) { rawListing_ = std::move(listing); }
  void SetListingOrder(ListingOrder order) { order_ = order; }
  // "ascending", "descending", "unread-first".
  [[nodiscard]] static std::optional<ListingOrder> ListingOrderByName(const QString& name);
  // true: a delete closes the gap, every message above the deleted index moves down by one (some
  // storages renumber); false (default): the other messages keep their indexes.
  void SetRenumbering(bool on) { renumber_ = on; }

  // A message arriving from the network, routed by the <mt> of the last AT+CNMI as 3GPP TS 27.005
  // says: <mt> 0 or 1 stores it (the lowest free index; returned); with <mt> 2 a message of no
  // class (`messageClass` -1, what loggers send) or of class 0, 1 or 3, and with <mt> 3 one of
  // class 3, goes to the computer as a "+CMT:" line instead and is not stored (-1 returned). With
  // <mode> 0 that line waits in the modem's buffer (Unsolicited()); the listing never shows it.
  int Arrive(const QString& sender, const QString& text,
             const QString& timestamp = QStringLiteral("25/01/31,14:05:09+32"), int messageClass = -1);
  const std::vector<QByteArray>& Unsolicited() const { return unsolicited_; }
  // A message that arrives right after the n-th AT+CMGD (from 1) has been carried out.
  void ArriveAtDelete(int n, const StoredSms& m) { arrivals_.push_back({n, m}); }
  // true: a message stored on arrival is announced at once with "+CMTI: "ME",<index>" (after the
  // answer of the command it arrives during, or of the next command), as many modems do whatever
  // the <mode> of AT+CNMI asks; false (default): the indication is held back as <mode> 0 says.
  void SetAnnounceArrivals(bool on) { announceArrivals_ = on; }

  // Puts the unsolicited line `line` (e.g. "RING" or "+CMTI: \"ME\",5") inside the answers at
  // `place`; a raw listing (SetRawListing) is given as it is.
  void AddUnsolicited(UnsolicitedPlace place, int n, const QString& line) { placed_.push_back({place, n, line}); }
  void ClearUnsolicited() { placed_.clear(); }
  // "entry", "listing-end", "read", "read-end".
  [[nodiscard]] static std::optional<UnsolicitedPlace> UnsolicitedPlaceByName(const QString& name);
  // Called after every command line has been carried out (its answer is on its way): the test
  // stops the program there (a forked child that is killed at a chosen step).
  std::function<void(const ModemCommand&)> afterCommand;

  // Failures. `k` for Silent and EchoThenSilent: the number of command lines answered before the
  // modem falls silent (0: silent from the start); for CmgrFailure and CmgdFailure: the "+CMS
  // ERROR:" code of the refusal (0: "ERROR").
  void SetFailure(ModemFailure f, int k = 0);
  ModemFailure Failure() const { return failure_; }
  // true: a refusal with a code says "+CME ERROR: k" (TS 27.007, as with AT+CMEE=1) instead.
  void SetCmeErrors(bool on) { cmeErrors_ = on; }
  // "none", "silent", "no-prompt", "cmgs-error", "cmgr-failure", "cmgd-failure", "cmgl-delayed",
  // "echo-then-silent".
  [[nodiscard]] static std::optional<ModemFailure> FailureByName(const QString& name);

  // Logs.
  const std::vector<ModemCommand>& Commands() const { return commands_; }
  QStringList CommandLines() const;
  const std::vector<SentSms>& Sent() const { return sent_; }
  // Every byte received, in order.
  const QByteArray& Received() const { return received_; }
  void ClearLogs();
  // Log lines: "+<ms> ms: AT+CMGF=1" and "+<ms> ms: sent to 13912345678: <text>".
  static QString LogLine(const ModemCommand& c);
  static QString LogLine(const SentSms& s);

 private:
  enum class Mode { Command, Composing };
  void Byte(char c, qint64 nowMs, QByteArray& echo, std::vector<ModemOutput>& out);
  void Command(const QString& line, qint64 nowMs, std::vector<ModemOutput>& out);
  void Carry(const QString& line, qint64 nowMs, std::vector<ModemOutput>& out);

  // One command line as its handler sees it: what follows "AT" as sent, and in capitals.
  struct Asked {
    QString args;
    QString cmd;
  };
  // A handler's answer: its bytes (none: the modem says nothing) and, when they do not leave
  // after the command delay, how long after the command's CR they do.
  struct Reply {
    Reply() = default;
    Reply(QByteArray b, std::optional<int> after = std::nullopt) : bytes(std::move(b)), afterMs(after) {}
    std::optional<QByteArray> bytes;
    std::optional<int> afterMs;
  };
  using Handler = Reply (ModemModel::*)(const Asked&);
  // The handler of a command (without "AT", in capitals); commands it does not know get "ERROR".
  static Handler HandlerOf(const QString& cmd);
  Reply AtOk(const Asked& a);
  Reply AtEcho(const Asked& a);
  Reply AtVerbose(const Asked& a);
  Reply AtReset(const Asked& a);
  Reply AtFixed(const Asked& a);
  Reply AtSignal(const Asked& a);
  Reply AtTextMode(const Asked& a);
  Reply AtTextModeQuery(const Asked& a);
  Reply AtNewMessageIndication(const Asked& a);
  Reply AtNewMessageIndicationQuery(const Asked& a);
  Reply AtStorage(const Asked& a);
  Reply AtServiceCentreQuery(const Asked& a);
  Reply AtServiceCentre(const Asked& a);
  Reply AtList(const Asked& a);
  Reply AtRead(const Asked& a);
  Reply AtDelete(const Asked& a);
  Reply AtSend(const Asked& a);
  Reply AtUnknown(const Asked& a);
  // Answers of one command: information lines and the final result.
  QByteArray Info(const QString& text) const;
  QByteArray Final(bool ok) const;
  QByteArray CmsError(int code) const;
  QByteArray Listing(const QString& which);
  // The refusal of CmgrFailure and CmgdFailure.
  QByteArray Refusal() const;
  void Emit(std::vector<ModemOutput>& out, qint64 atMs, const QByteArray& bytes);
  // Whether the modem echoes and answers the command line number `ordinal` (from 1).
  bool Echoes(int ordinal) const;
  bool Answers(int ordinal) const;
  // The unsolicited lines placed at `place` for number `n` (an entry, a read-back), framed.
  QByteArray Placed(UnsolicitedPlace place, int n) const;

  bool echo_ = true;
  bool verbose_ = true;
  bool textMode_ = false;
  int delayMs_ = kModemDefaultDelayMs;
  std::optional<int> sendDelayMs_;
  bool paced_ = false;
  int rssi_ = 20, ber_ = 0;
  int capacity_ = 25;
  QString serviceCentre_ = QStringLiteral("+8613800100500");
  QString cnmi_ = QStringLiteral("0,0,0,0,0");
  int nextReference_ = 1;

  Mode mode_ = Mode::Command;
  QByteArray line_;
  QByteArray composing_;
  QString composeNumber_;
  int composeType_ = 0;
  qint64 lineFreeAtMs_ = 0;  // paced output: when the line is free again

  std::vector<StoredSms> store_;
  std::optional<QByteArray> rawListing_;
  ListingOrder order_ = ListingOrder::Ascending;
  bool renumber_ = false;
  std::vector<std::pair<int, StoredSms>> arrivals_;
  std::vector<QByteArray> unsolicited_;
  bool announceArrivals_ = false;
  QByteArray announced_;  // "+CMTI:" lines waiting for the end of an answer
  struct PlacedLine {
    UnsolicitedPlace place;
    int n;
    QString line;
  };
  std::vector<PlacedLine> placed_;
  int reads_ = 0;
  int deletes_ = 0;
  bool cmeErrors_ = false;
  ModemFailure failure_ = ModemFailure::None;
  int failureK_ = 0;  // Silent, EchoThenSilent: commands answered first; CmgrFailure, CmgdFailure: the error code

  std::vector<ModemCommand> commands_;
  std::vector<SentSms> sent_;
  QByteArray received_;
};

}  // namespace qz::sim
