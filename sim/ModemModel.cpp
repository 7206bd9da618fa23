/*
 * Plays the modem's side of an AT command dialogue over SMS: bytes go in with a time, and output
 * comes back as timed pieces. Input passes each byte to Byte, which gathers a command line or,
 * after AT+CMGS, a message text. A finished line goes through Command and Carry to the handler
 * that HandlerOf picks, and the handler's reply becomes output after its delay. Input then puts
 * the echo ahead of the answers and lets Emit time them. The message store, the settings made by
 * commands and the chosen failure are shared by the handlers, so earlier commands change later
 * answers.
 */
#include "sim/ModemModel.h"

#include "platform/GbkText.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace qz::sim {
namespace {

constexpr char kCtrlZ = 26;
constexpr char kEsc = 27;
constexpr int kCmsUnknown = 500;
constexpr int kCmsInvalidIndex = 321;
constexpr int kCmsNotAllowed = 302;

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The text between the first pair of double quotes, or the whole text without quotes.
QString Unquote(const QString& s) {
  // Quotes are removed only when both ends have one; otherwise the trimmed text comes back as it
  // is.
  const QString t = s.trimmed();
  if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) return t.mid(1, t.size() - 2);
  return t;
}

// The questions with one fixed answer line (the command without "AT", in capitals), and that line;
// nullptr for any other command.
const char* FixedAnswer(const QString& cmd) {
  static const std::pair<const char*, const char*> kAnswers[] = {
      {"I", "QZ-SIM GSM MODEM"}, {"+CGMM", "QZ-SIM GSM MODEM"}, {"+GMM", "QZ-SIM GSM MODEM"},
      {"+CGMI", "QZ-SIM"},       {"+CGSN", "351234567890123"},  {"+CPIN?", "+CPIN: READY"},
      {"+CREG?", "+CREG: 0,1"},  {"+CMGF=?", "+CMGF: (0,1)"},
  };
  for (const auto& [name, info] : kAnswers)
    if (cmd == QLatin1String(name)) return info;
  return nullptr;
}

// The value that a name of a command-line option's table stands for.
template <typename T, size_t N>
std::optional<T> ByName(const std::pair<const char*, T> (&names)[N], const QString& name) {
  for (const auto& [n, v] : names)
    if (name == QLatin1String(n)) return v;
  return std::nullopt;
}

}  // namespace

int ModemModel::AddMessage(const QString& sender, const QString& text, const QString& timestamp, const QString& status,
                           const QString& alpha) {
  // The lowest free index is taken: with 1, 2 and 4 in the store, the new message gets 3.
  int index = 1;
  while (std::any_of(store_.begin(), store_.end(), [&](const StoredSms& m) { return m.index == index; })) ++index;
  AddMessage(StoredSms{index, status, sender, alpha, timestamp, text});
  return index;
}

void ModemModel::AddMessage(const StoredSms& m) {
  // A message already at this index is replaced, so an index stays unique. The sort below keeps
  // the store in index order, which Listing builds on.
  store_.erase(std::remove_if(store_.begin(), store_.end(), [&](const StoredSms& s) { return s.index == m.index; }),
               store_.end());
  store_.push_back(m);
  std::sort(store_.begin(), store_.end(), [](const StoredSms& a, const StoredSms& b) { return a.index < b.index; });
}

int ModemModel::Arrive(const QString& sender, const QString& text, const QString& timestamp, int messageClass) {
  const QStringList f = cnmi_.split(QLatin1Char(','));
  // The second field of the setting decides the way in: "2,1,0,0,0" gives 1 and the message is
  // stored, "2,2,0,0,0" gives 2 and it goes straight out unless it is of class 2. A missing field
  // reads as 0, which stores it.
  const int mt = f.value(1).toInt();
  const bool direct = (mt == 2 && messageClass != 2) || (mt == 3 && messageClass == 3);
  if (!direct) {
    const int index = AddMessage(sender, text, timestamp);
    // Held back until Carry appends it to the next answer, so the notice cannot split a reply.
    if (announceArrivals_) announced_ += Info(QStringLiteral("+CMTI: \"ME\",%1").arg(index));
    return index;
  }
  unsolicited_.push_back(EncodeGbk(QStringLiteral("+CMT: %1,,%2").arg(Quoted(sender), Quoted(timestamp))) + "\r\n" +
                         EncodeGbk(text) + "\r\n");
  // A message delivered directly is not stored and so has no index.
  return -1;
}

// What `k` means depends on the mode: for Silent and EchoThenSilent it is how many commands are
// still answered, for refused reads and deletes the error code. A negative value counts as 0.
void ModemModel::SetFailure(ModemFailure f, int k) {
  failure_ = f;
  failureK_ = std::max(k, 0);
}

std::optional<ModemFailure> ModemModel::FailureByName(const QString& name) {
  static const std::pair<const char*, ModemFailure> kNames[] = {
      {"none", ModemFailure::None},
      {"silent", ModemFailure::Silent},
      {"no-prompt", ModemFailure::NoPrompt},
      {"cmgs-error", ModemFailure::CmgsError},
      {"cmgr-failure", ModemFailure::CmgrFailure},
      {"cmgd-failure", ModemFailure::CmgdFailure},
      {"cmgl-delayed", ModemFailure::CmglDelayed},
      {"echo-then-silent", ModemFailure::EchoThenSilent},
  };
  return ByName(kNames, name);
}

std::optional<ListingOrder> ModemModel::ListingOrderByName(const QString& name) {
  static const std::pair<const char*, ListingOrder> kNames[] = {
      {"ascending", ListingOrder::Ascending},
      {"descending", ListingOrder::Descending},
      {"unread-first", ListingOrder::UnreadFirst},
  };
  return ByName(kNames, name);
}

std::optional<UnsolicitedPlace> ModemModel::UnsolicitedPlaceByName(const QString& name) {
  static const std::pair<const char*, UnsolicitedPlace> kNames[] = {
      {"entry", UnsolicitedPlace::AfterEntry},
      {"listing-end", UnsolicitedPlace::AfterListing},
      {"read", UnsolicitedPlace::BeforeReadOk},
      {"read-end", UnsolicitedPlace::AfterRead},
  };
  return ByName(kNames, name);
}

QStringList ModemModel::CommandLines() const {
  QStringList out;
  for (const ModemCommand& c : commands_) out << c.line;
  return out;
}

void ModemModel::ClearLogs() {
  commands_.clear();
  sent_.clear();
  received_.clear();
}

QString ModemModel::LogLine(const ModemCommand& c) { return QStringLiteral("+%1 ms: %2").arg(c.atMs).arg(c.line); }

QString ModemModel::LogLine(const SentSms& s) {
  return QStringLiteral("+%1 ms: %2 %3: %4")
      .arg(s.atMs)
      .arg(s.accepted ? QStringLiteral("sent to") : QStringLiteral("refused for"), s.number, s.text);
}

bool ModemModel::Answers(int ordinal) const {
  if (failure_ != ModemFailure::Silent && failure_ != ModemFailure::EchoThenSilent) return true;
  return ordinal <= failureK_;
}

bool ModemModel::Echoes(int ordinal) const {
  if (failure_ == ModemFailure::EchoThenSilent) return ordinal <= failureK_ + 1;
  return Answers(ordinal);
}

// Callers ask with 0 for the lines kept under number 0 and again with the running number of the
// read or entry. For AfterListing the number is not compared.
QByteArray ModemModel::Placed(UnsolicitedPlace place, int n) const {
  QByteArray out;
  for (const PlacedLine& p : placed_)
    if (p.place == place && (p.n == n || place == UnsolicitedPlace::AfterListing)) out += Info(p.line);
  return out;
}

QByteArray ModemModel::Info(const QString& text) const {
  const QByteArray t = EncodeGbk(text);
  return verbose_ ? "\r\n" + t + "\r\n" : t + "\r\n";
}

QByteArray ModemModel::Final(bool ok) const {
  if (verbose_) return ok ? QByteArray("\r\nOK\r\n") : QByteArray("\r\nERROR\r\n");
  return ok ? QByteArray("0\r") : QByteArray("4\r");
}

QByteArray ModemModel::CmsError(int code) const { return Info(QStringLiteral("+CMS ERROR: %1").arg(code)); }

QByteArray ModemModel::Refusal() const {
  // Code 0 means a plain ERROR; any other code goes out as a CME or CMS error, as the modem is
  // set.
  if (failureK_ == 0) return Final(false);
  return cmeErrors_ ? Info(QStringLiteral("+CME ERROR: %1").arg(failureK_)) : CmsError(failureK_);
}

void ModemModel::Emit(std::vector<ModemOutput>& out, qint64 atMs, const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  if (!paced_) {
    out.push_back({atMs, bytes});
    return;
  }
  // Output begins when the line is free, so a second answer queues behind the bytes of the first
  // instead of overlapping them.
  const qint64 start = std::max(atMs, lineFreeAtMs_);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Byte i leaves once i + 1 bytes' time has passed.
    const qint64 at = start + ((i + 1) * 1000 + kModemBytesPerSecond - 1) / kModemBytesPerSecond;
    out.push_back({at, bytes.mid(i, 1)});
  }
  // Rounded up like the byte times above, so the line is free exactly when the last byte has left.
  // At 960 bytes a second, 96 bytes would take 100 ms and a single byte 2 ms.
  lineFreeAtMs_ = start + (bytes.size() * 1000 + kModemBytesPerSecond - 1) / kModemBytesPerSecond;
}

std::vector<ModemOutput> ModemModel::Input(const QByteArray& bytes, qint64 nowMs) {
  received_ += bytes;
  QByteArray echo;
  std::vector<ModemOutput> answers;
  // Marks where this call's commands begin, so that a listing asked for earlier does not delay the
  // echo again.
  const size_t commandsBefore = commands_.size();
  for (char c : bytes) Byte(c, nowMs, echo, answers);
  // A delayed listing holds back the echo of its command line too.
  qint64 echoAt = nowMs;
  if (failure_ == ModemFailure::CmglDelayed) {
    for (size_t k = commandsBefore; k < commands_.size(); ++k)
      if (commands_[k].line.trimmed().toUpper().startsWith(QLatin1String("AT+CMGL"))) echoAt = nowMs + kCmglDelayMs;
  }
  // Answers with different delays can be out of order here; the stable sort keeps those of equal
  // time in the order they were made.
  std::stable_sort(answers.begin(), answers.end(),
                   [](const ModemOutput& a, const ModemOutput& b) { return a.atMs < b.atMs; });
  std::vector<ModemOutput> out;
  // The echo of the whole input goes first and takes the line first; no answer may start before
  // it. Two commands in one call therefore have both echoes ahead of both answers.
  Emit(out, echoAt, echo);
  for (const ModemOutput& a : answers) Emit(out, std::max(a.atMs, echoAt), a.bytes);
  std::stable_sort(out.begin(), out.end(), [](const ModemOutput& a, const ModemOutput& b) { return a.atMs < b.atMs; });
  return out;
}

void ModemModel::Byte(char c, qint64 nowMs, QByteArray& echo, std::vector<ModemOutput>& out) {
  // The command line being taken (or whose text is being composed) is number `ordinal` (from 1).
  const int ordinal = static_cast<int>(commands_.size()) + (mode_ == Mode::Command ? 1 : 0);
  // While a text is being composed its AT+CMGS line is already logged, so the count alone is its
  // number. With two lines logged, a third being typed is number 3, and so is the text that
  // follows it.
  const bool speaks = Answers(ordinal);
  const bool echoes = echo_ && Echoes(ordinal);
  if (mode_ == Mode::Composing) {
    if (c == kCtrlZ || c == kEsc) {
      // Back to command mode before anything else, so refused, cancelled and unanswered texts all
      // end the composing.
      mode_ = Mode::Command;
      if (c == kEsc) {
        if (speaks) out.push_back({nowMs + delayMs_, Final(true)});
        return;
      }
      const bool refused = failure_ == ModemFailure::CmgsError;
      // Logged even when refused or left unanswered. The text is decoded only now that it is
      // whole, as a GBK character may take two bytes that arrive apart.
      sent_.push_back({nowMs, composeNumber_, composeType_, DecodeGbk(composing_), !refused});
      if (!speaks) return;
      const qint64 at = nowMs + sendDelayMs_.value_or(delayMs_);
      if (refused) {
        out.push_back({at, CmsError(kCmsUnknown)});
      } else {
        out.push_back({at, Info(QStringLiteral("+CMGS: %1").arg(nextReference_)) + Final(true)});
        // References run from 1 to 255 and start over: 254 gives 255, and 255 gives 1.
        nextReference_ = nextReference_ % 255 + 1;
      }
      return;
    }
    if (c == '\r') {
      // A carriage return does not end the text: it becomes a line feed, and the echo shows a new
      // prompt.
      composing_ += '\n';
      if (echoes) echo += "\r\n> ";
      return;
    }
    composing_ += c;
    if (echoes) echo += c;
    return;
  }
  if (c == kCtrlZ || c == kEsc) return;  // nothing to end or cancel in command mode
  // Echoed under the setting in force before the byte is acted on, so the line that turns echo off
  // is still echoed to its end.
  if (echoes) echo += c;
  if (c == '\r') {
    const QByteArray line = line_;
    line_.clear();
    Command(DecodeGbk(line), nowMs, out);
    return;
  }
  // Dropped so that a line ended by CR LF counts as one command, not two.
  if (c == '\n') return;
  if (c == '\b') {
    line_.chop(1);
    return;
  }
  line_ += c;
}

void ModemModel::Command(const QString& line, qint64 nowMs, std::vector<ModemOutput>& out) {
  Carry(line, nowMs, out);
  // Carry logs each line first, even one it ignores, so the last entry is the line just handled.
  if (afterCommand) afterCommand(commands_.back());
}

void ModemModel::Carry(const QString& line, qint64 nowMs, std::vector<ModemOutput>& out) {
  commands_.push_back({nowMs, line});
  const QString text = line.trimmed();
  if (!text.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)) return;  // not a command: ignored
  // An unanswered command is also not carried out: no handler runs, and settings and store stay as
  // they were.
  if (!Answers(static_cast<int>(commands_.size()))) return;
  const QString args = text.mid(2);
  // The capitals serve for matching names; the text as typed is kept for parameters whose case
  // matters.
  const Asked asked{args, args.toUpper()};
  const Reply reply = (this->*HandlerOf(asked.cmd))(asked);
  // A reply without bytes sends nothing at all, and announcements wait for the next command that
  // is answered.
  if (!reply.bytes) return;
  // New messages announced during the command follow its answer.
  out.push_back({nowMs + reply.afterMs.value_or(delayMs_), *reply.bytes + std::exchange(announced_, {})});
}

ModemModel::Handler ModemModel::HandlerOf(const QString& cmd) {
  // In the order they are tried; a name ending in '=' (and "+CPMS") takes any parameters after it.
  struct Entry {
    const char* name;
    bool prefix;
    Handler handler;
  };
  // An entry with `prefix` takes whatever begins with its name, so a longer name with the same
  // beginning would have to stand above it. Commands joined on one line, such as ATE0V1, match no
  // entry and get an error.
  static const Entry kDialogue[] = {
      {"", false, &ModemModel::AtOk},
      {"E0", false, &ModemModel::AtEcho},
      {"E", false, &ModemModel::AtEcho},
      {"E1", false, &ModemModel::AtEcho},
      {"V0", false, &ModemModel::AtVerbose},
      {"V", false, &ModemModel::AtVerbose},
      {"V1", false, &ModemModel::AtVerbose},
      {"Z", false, &ModemModel::AtReset},
      {"&F", false, &ModemModel::AtReset},
      {"+CSQ", false, &ModemModel::AtSignal},
      {"+CMGF=1", false, &ModemModel::AtTextMode},
      {"+CMGF=0", false, &ModemModel::AtTextMode},
      {"+CMGF?", false, &ModemModel::AtTextModeQuery},
      {"+CNMI=", true, &ModemModel::AtNewMessageIndication},
      {"+CNMI?", false, &ModemModel::AtNewMessageIndicationQuery},
      {"+CPMS", true, &ModemModel::AtStorage},
      {"+CSCA?", false, &ModemModel::AtServiceCentreQuery},
      {"+CSCA=", true, &ModemModel::AtServiceCentre},
      {"+CMGL", false, &ModemModel::AtList},
      {"+CMGL=", true, &ModemModel::AtList},
      {"+CMGR=", true, &ModemModel::AtRead},
      {"+CMGD=", true, &ModemModel::AtDelete},
      {"+CMGS=", true, &ModemModel::AtSend},
  };
  // The questions with a fixed answer first: each is matched by its whole name, which no entry of
  // the table takes.
  if (FixedAnswer(cmd)) return &ModemModel::AtFixed;
  for (const Entry& e : kDialogue)
    if (e.prefix ? cmd.startsWith(QLatin1String(e.name)) : cmd == QLatin1String(e.name)) return e.handler;
  return &ModemModel::AtUnknown;
}

ModemModel::Reply ModemModel::AtOk(const Asked&) { return {Final(true)}; }

ModemModel::Reply ModemModel::AtUnknown(const Asked&) { return {Final(false)}; }

// ATE0, ATE, ATE1: echo off or on.
ModemModel::Reply ModemModel::AtEcho(const Asked& a) {
  echo_ = a.cmd == QLatin1String("E1");
  return {Final(true)};
}

// ATV0, ATV, ATV1: numeric or verbose result codes.
ModemModel::Reply ModemModel::AtVerbose(const Asked& a) {
  // Set before the answer is built, so the answer is already in the new form: ATV0 gets "0" and a
  // carriage return.
  verbose_ = a.cmd == QLatin1String("V1");
  return {Final(true)};
}

// ATZ, AT&F: back to the factory settings.
ModemModel::Reply ModemModel::AtReset(const Asked&) {
  // The message indication setting, the service centre and the stored messages are not reset.
  echo_ = true;
  verbose_ = true;
  textMode_ = false;
  return {Final(true)};
}

// The questions with one fixed answer line.
ModemModel::Reply ModemModel::AtFixed(const Asked& a) {
  // HandlerOf chooses this handler only when the lookup finds an answer, so the pointer is not
  // null.
  return {Info(QString::fromLatin1(FixedAnswer(a.cmd))) + Final(true)};
}

ModemModel::Reply ModemModel::AtSignal(const Asked&) {
  return {Info(QStringLiteral("+CSQ: %1,%2").arg(rssi_).arg(ber_)) + Final(true)};
}

// AT+CMGF=1: text mode; AT+CMGF=0: PDU mode.
ModemModel::Reply ModemModel::AtTextMode(const Asked& a) {
  textMode_ = a.cmd.endsWith(QLatin1Char('1'));
  return {Final(true)};
}

ModemModel::Reply ModemModel::AtTextModeQuery(const Asked&) {
  return {Info(QStringLiteral("+CMGF: %1").arg(textMode_ ? 1 : 0)) + Final(true)};
}

// AT+CNMI=<mode>,<mt>,...: the missing fields are 0.
ModemModel::Reply ModemModel::AtNewMessageIndication(const Asked& a) {
  // Fields beyond the fifth are dropped and short lists filled up: "+CNMI=2,1" is kept as
  // "2,1,0,0,0".
  QStringList f = a.cmd.mid(6).split(QLatin1Char(','));
  while (f.size() < 5) f << QStringLiteral("0");
  cnmi_ = f.mid(0, 5).join(QLatin1Char(','));
  return {Final(true)};
}

ModemModel::Reply ModemModel::AtNewMessageIndicationQuery(const Asked&) {
  return {Info(QStringLiteral("+CNMI: ") + cnmi_) + Final(true)};
}

// AT+CPMS? names the stores; AT+CPMS=... answers with the counts only.
ModemModel::Reply ModemModel::AtStorage(const Asked& a) {
  const int used = static_cast<int>(store_.size());
  if (a.cmd == QLatin1String("+CPMS?"))
    return {Info(QStringLiteral("+CPMS: \"ME\",%1,%2,\"ME\",%1,%2,\"MT\",%1,%2").arg(used).arg(capacity_)) +
            Final(true)};
  return {Info(QStringLiteral("+CPMS: %1,%2,%1,%2,%1,%2").arg(used).arg(capacity_)) + Final(true)};
}

ModemModel::Reply ModemModel::AtServiceCentreQuery(const Asked&) {
  return {Info(QStringLiteral("+CSCA: \"%1\",145").arg(serviceCentre_)) + Final(true)};
}

ModemModel::Reply ModemModel::AtServiceCentre(const Asked& a) {
  // Only the part before the first comma counts: "+CSCA=" followed by "+100" in quotes and ,145
  // stores +100.
  serviceCentre_ = Unquote(a.args.mid(6).section(QLatin1Char(','), 0, 0));
  return {Final(true)};
}

// AT+CMGL lists the unread messages, AT+CMGL="<status>" those of a status, "ALL" every one.
ModemModel::Reply ModemModel::AtList(const Asked& a) {
  if (!textMode_) return {CmsError(kCmsNotAllowed)};
  const QString which = a.cmd == QLatin1String("+CMGL") ? QStringLiteral("REC UNREAD") : Unquote(a.cmd.mid(6));
  // Only the answer is late: the listing is made now, so its messages are marked read at once.
  if (failure_ == ModemFailure::CmglDelayed) return {Listing(which), kCmglDelayMs};
  return {Listing(which)};
}

// AT+CMGR=<index>: one message; an unread one is read from then on.
ModemModel::Reply ModemModel::AtRead(const Asked& a) {
  // Counted before the checks, so a refused read also uses up a number for the placed lines.
  ++reads_;
  const QByteArray after = Placed(UnsolicitedPlace::AfterRead, 0) + Placed(UnsolicitedPlace::AfterRead, reads_);
  if (!textMode_) return {CmsError(kCmsNotAllowed) + after};
  if (failure_ == ModemFailure::CmgrFailure) return {Refusal() + after};
  // Text that is not a number gives 0, an index AddMessage never picks itself.
  const int index = a.cmd.mid(6).toInt();
  for (StoredSms& m : store_) {
    if (m.index != index) continue;
    QString head = QStringLiteral("+CMGR: %1,%2,%3")
                       .arg(Quoted(m.status), Quoted(m.sender), m.alpha.isEmpty() ? QString() : Quoted(m.alpha));
    if (!m.timestamp.isEmpty()) head += QLatin1Char(',') + Quoted(m.timestamp);
    // Changed after the header is built, so the first read still reports the message as unread.
    if (m.status == QLatin1String("REC UNREAD")) m.status = QStringLiteral("REC READ");
    return {Info(head) + EncodeGbk(m.text) + "\r\n" + Placed(UnsolicitedPlace::BeforeReadOk, 0) +
            Placed(UnsolicitedPlace::BeforeReadOk, reads_) + Final(true) + after};
  }
  return {CmsError(kCmsInvalidIndex) + after};
}

// AT+CMGD=<index>[,<flag>]: deletes one message; a message may be waiting to arrive after it.
ModemModel::Reply ModemModel::AtDelete(const Asked& a) {
  // A refused delete returns before the count below and so brings in no waiting message.
  if (failure_ == ModemFailure::CmgdFailure) return {Refusal()};
  bool okIndex = false;
  const int index = a.cmd.mid(6).section(QLatin1Char(','), 0, 0).trimmed().toInt(&okIndex);
  // The limit is at least 255: with a capacity of 50, deleting 200 is accepted even when nothing
  // is there, and 256 is refused.
  if (!okIndex || index < 1 || index > std::max(capacity_, 255)) return {CmsError(kCmsInvalidIndex)};
  const auto gone = std::remove_if(store_.begin(), store_.end(), [&](const StoredSms& m) { return m.index == index; });
  // Compared before the erase, which makes the iterator invalid.
  const bool deleted = gone != store_.end();
  store_.erase(gone, store_.end());
  // Closes the gap: deleting 2 out of 1, 2, 3 and 5 leaves 1, 2 and 4. When nothing was deleted
  // the indexes stay.
  if (renumber_ && deleted)
    for (StoredSms& m : store_)
      if (m.index > index) --m.index;
  // Counts accepted deletes, even of an empty index. A message due after this one arrives now, and
  // if it is stored its announcement follows this command's OK.
  ++deletes_;
  for (const auto& [n, m] : arrivals_)
    if (n == deletes_) Arrive(m.sender, m.text, m.timestamp);
  return {Final(true)};
}

// AT+CMGS="<number>"[,<type>]: the "> " prompt, then the text up to Ctrl-Z (see Byte()).
ModemModel::Reply ModemModel::AtSend(const Asked& a) {
  if (!textMode_) return {CmsError(kCmsNotAllowed)};
  // The mode stays Command, so a text sent regardless is taken as command lines.
  if (failure_ == ModemFailure::NoPrompt) return {};
  static const QRegularExpression re(QStringLiteral("^\\s*\"([^\"]*)\"\\s*(?:,\\s*(\\d+))?\\s*$"));
  const auto m = re.match(a.args.mid(6));
  if (!m.hasMatch()) return {Final(false)};
  composeNumber_ = m.captured(1);
  // A missing type gives 0.
  composeType_ = m.captured(2).toInt();
  // Emptied here because neither Ctrl-Z nor Esc clears the text composed before.
  composing_.clear();
  mode_ = Mode::Composing;
  return {QByteArray("\r\n> ")};
}

QByteArray ModemModel::Listing(const QString& which) {
  // A raw listing goes out as given: no filter, no result code added, and no message marked read.
  if (rawListing_) return *rawListing_;
  const QString filter = which.toUpper();
  std::vector<StoredSms*> listed;
  // These pointers lead into the store, so no message may be added or removed until the loop is
  // done.
  for (StoredSms& m : store_) listed.push_back(&m);  // by index up
  if (order_ == ListingOrder::Descending) std::reverse(listed.begin(), listed.end());
  // Stable, so the read and the unread messages each stay in index order.
  if (order_ == ListingOrder::UnreadFirst)
    std::stable_partition(listed.begin(), listed.end(),
                          [](const StoredSms* m) { return m->status == QLatin1String("REC UNREAD"); });
  QByteArray body = Placed(UnsolicitedPlace::AfterEntry, 0);
  int entries = 0;
  for (StoredSms* p : listed) {
    StoredSms& m = *p;
    // Skipped messages are not counted, so the lines placed after an entry go by its position in
    // this listing, not by its index.
    if (filter != QLatin1String("ALL") && m.status.toUpper() != filter) continue;
    QString head = QStringLiteral("+CMGL: %1,%2,%3,%4")
                       .arg(m.index)
                       .arg(Quoted(m.status), Quoted(m.sender), m.alpha.isEmpty() ? QString() : Quoted(m.alpha));
    if (!m.timestamp.isEmpty()) head += QLatin1Char(',') + Quoted(m.timestamp);
    body += EncodeGbk(head) + "\r\n" + EncodeGbk(m.text) + "\r\n" + Placed(UnsolicitedPlace::AfterEntry, ++entries);
    // The header already holds the old status; a second plain AT+CMGL no longer lists this
    // message.
    if (m.status == QLatin1String("REC UNREAD")) m.status = QStringLiteral("REC READ");
  }
  // Lines meant for an entry that was not reached still come before the result: with two entries,
  // a line for the third follows the second.
  for (const PlacedLine& p : placed_)
    if (p.place == UnsolicitedPlace::AfterEntry && p.n > entries) body += Info(p.line);
  // Entries end with a line break but do not begin with one, so the opening one is added once
  // here; an empty listing is the result alone.
  if (verbose_ && !body.isEmpty()) body.prepend("\r\n");
  return body + Final(true) + Placed(UnsolicitedPlace::AfterListing, 0);
}

}  // namespace qz::sim
