#include "gsm/SmsMessages.h"

#include "device/DatasetFile.h"
#include "platform/LeadingNumber.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qz {

namespace {

bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Where the line that begins at `at` ends (its first CR or LF, or the end of the text).
qsizetype LineEnd(QStringView text, qsizetype at) {
  while (at < text.size() && !IsBreak(text[at])) ++at;
  return at;
}

// The line that begins at `at`, without its line end.
QStringView LineAt(QStringView text, qsizetype at) { return text.mid(at, LineEnd(text, at) - at); }

// The text up to its first CR or LF.
QString FirstLine(QStringView text) { return LineAt(text, 0).toString(); }

// Positions where "+CMGL:" begins a line.
std::vector<qsizetype> EntryStarts(QStringView listing) {
  std::vector<qsizetype> starts;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = listing.indexOf(kCmglTag, from);
    if (at < 0) break;
    if (at == 0 || listing[at - 1] == u'\n' || listing[at - 1] == u'\r') starts.push_back(at);
    from = at + kCmglTag.size();
  }
  return starts;
}

QString WithoutQuotes(QString s) { return s.remove(u'"'); }

bool IsAsciiAlnum(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool AllDigits(QStringView s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The line ends (CR LF, a bare CR or a bare LF, one each) right before `at`: two or more mean an
// empty line stands before the line at `at`.
int BreaksBefore(QStringView text, qsizetype at) {
  int n = 0;
  while (at > 0 && IsBreak(text[at - 1])) {
    at -= text[at - 1] == u'\n' && at > 1 && text[at - 2] == u'\r' ? 2 : 1;
    ++n;
  }
  return n;
}

// Where the line that ends at `end` begins.
qsizetype LineStart(QStringView text, qsizetype end) {
  while (end > 0 && !IsBreak(text[end - 1])) --end;
  return end;
}

// The line at `at` is an unsolicited code where the modem would put one: framed by an empty line.
bool FramedUnsolicited(QStringView text, qsizetype at, QStringView line) {
  return BreaksBefore(text, at) >= 2 && IsUnsolicitedLine(line);
}

// A header line and the message text after it, from the text after "+CMGL:" or "+CMGR:" up to the
// next header or the final result line.
struct MessageText {
  QString header;
  qsizetype textAt = 0;  // where the text begins in the part (0: no line end closes the header)
  QString text;          // every line of the text, without the line ends that close it
  bool whole = false;    // the header line ended, and so did the text
};

MessageText SplitMessage(QStringView part) {
  MessageText m;
  qsizetype eol = 0;
  while (eol < part.size() && part[eol] != u'\r' && part[eol] != u'\n') ++eol;
  m.header = part.left(eol).toString();
  if (eol == part.size()) return m;
  qsizetype from = eol + 1;
  if (part[eol] == u'\r' && from < part.size() && part[from] == u'\n') ++from;
  m.textAt = from;
  QStringView rest = part.mid(from);
  const bool closed = !rest.isEmpty() && (rest.back() == u'\n' || rest.back() == u'\r');
  while (!rest.isEmpty() && (rest.back() == u'\n' || rest.back() == u'\r')) rest.chop(1);
  m.text = rest.toString();
  m.whole = closed;
  return m;
}

// The comma-separated fields of a header, a quoted field being one field (commas and all). False
// when a quote is left open or text follows a closing quote inside its field.
bool Tokens(QStringView header, std::vector<QString>* out) {
  out->clear();
  QString field;
  bool quoted = false, closedQuote = false;
  for (QChar c : header) {
    if (quoted) {
      field += c;
      if (c == u'"') {
        quoted = false;
        closedQuote = true;
      }
      continue;
    }
    if (c == u',') {
      out->push_back(field.trimmed());
      field.clear();
      closedQuote = false;
      continue;
    }
    if (c == u'"') {
      if (closedQuote || !field.trimmed().isEmpty()) return false;
      quoted = true;
      field += c;
      continue;
    }
    if (closedQuote && !c.isSpace()) return false;
    field += c;
  }
  if (quoted) return false;
  out->push_back(field.trimmed());
  return true;
}

QString Unquoted(const QString& token) {
  if (token.size() >= 2 && token.startsWith(u'"') && token.endsWith(u'"')) return token.mid(1, token.size() - 2);
  return token;
}

}  // namespace

FinalResult FinalResultOf(QStringView line) {
  const QStringView l = line.trimmed();
  if (l == u"OK") return FinalResult::Ok;
  if (l == u"ERROR" || l.startsWith(u"+CMS ERROR") || l.startsWith(u"+CME ERROR")) return FinalResult::Refused;
  return FinalResult::None;
}

bool IsUnsolicitedLine(QStringView line) {
  const QStringView l = line.trimmed();
  if (l == u"RING" || l == u"NO CARRIER") return true;
  for (const char16_t* tag : {u"+CRING:", u"+CLIP:", u"+CMTI:", u"+CDSI:", u"+CBMI:"})
    if (l.startsWith(QStringView(tag))) return true;
  return false;
}

QStringView WithoutUnsolicited(QStringView text) {
  for (;;) {
    const qsizetype start = LineStart(text, text.size());
    if (!FramedUnsolicited(text, start, text.mid(start))) return text;
    qsizetype cut = start;
    while (cut > 0 && IsBreak(text[cut - 1])) --cut;
    text = text.left(cut);
  }
}

qsizetype FinalResultAt(QStringView reply) {
  qsizetype end = reply.size();
  for (;;) {
    while (end > 0 && reply[end - 1].isSpace()) --end;
    if (end == 0) return -1;
    const qsizetype start = LineStart(reply, end);
    const QStringView line = reply.mid(start, end - start);
    if (FinalResultOf(line) != FinalResult::None) return start;
    if (!FramedUnsolicited(reply, start, line)) return -1;
    end = start;
  }
}

bool ListingIsComplete(QStringView listing) { return FinalResultAt(listing) >= 0; }

QString RefusalWords(QStringView reply) {
  const qsizetype at = FinalResultAt(reply);
  if (at < 0) return {};
  const QStringView line = LineAt(reply, at);
  return FinalResultOf(line) == FinalResult::Refused ? line.trimmed().toString() : QString();
}

bool Answers(QStringView reply, QStringView command) {
  for (qsizetype at = 0; at < reply.size();) {
    const QStringView whole = LineAt(reply, at);
    const QStringView line = whole.trimmed();
    if (!line.isEmpty() && !command.startsWith(line) && !IsUnsolicitedLine(line)) return true;
    at += whole.size() + 1;
  }
  return false;
}

int SmsIndex(QStringView field) {
  const QStringView f = field.trimmed();
  if (f.isEmpty() || f.size() > 5 || !AllDigits(f)) return -1;
  const int v = f.toInt();
  return v <= kMaxSmsIndex ? v : -1;
}

SmsListing ParseSmsListing(QStringView listing, bool complete) {
  SmsListing out;
  const std::vector<qsizetype> starts = EntryStarts(listing);
  // In a complete listing the last entry's text ends where the final result line begins.
  const qsizetype finalResult = complete ? FinalResultAt(listing) : -1;
  const qsizetype finalAt = finalResult >= 0 ? finalResult : listing.size();
  for (size_t k = 0; k < starts.size(); ++k) {
    const qsizetype begin = starts[k] + kCmglTag.size();
    const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : std::max(finalAt, begin);
    const QStringView part = listing.mid(begin, end - begin);
    // The header line and the text after it, split once for the fields of both kinds below.
    const MessageText t = SplitMessage(part);
    const QString& header = t.header;
    if (!header.contains(u',')) continue;
    if (!complete && k + 1 == starts.size()) {
      ++out.incomplete;
      continue;
    }
    const QStringList fields = header.split(u',');
    SmsEntry e;
    e.index = SmsIndex(fields.value(0));
    e.status = fields.value(1);
    e.sender = WithoutQuotes(fields.value(2));
    if (fields.size() > 4) {
      // The fifth field starts after the fourth comma; its first character is the opening quote.
      qsizetype at = -1;
      for (int c = 0; c < 4; ++c) at = header.indexOf(u',', at + 1);
      e.time = WithoutQuotes(header.mid(at + 2));
    }
    // The second line, when a line end closes the header.
    if (t.textAt > 0) e.body = FirstLine(t.text).replace(u'=', u'#');

    // <index>,<stat>,<oa>,[<alpha>],[<scts>] with every quote closed, on a line of its own, and a
    // text closed by a line end.
    std::vector<QString> tokens;
    const bool tokensOk = Tokens(header, &tokens) && tokens.size() >= 3;
    e.origin = tokensOk ? Unquoted(tokens[2]) : QString();
    e.stamp = tokensOk && tokens.size() > 4 ? tokens[4] : QString();
    e.text = t.text;
    e.textAt = begin + t.textAt;
    e.whole = t.whole && tokensOk && e.index >= 0;
    out.entries.push_back(std::move(e));
  }
  return out;
}

SmsReadBack ParseReadBack(QStringView reply) {
  SmsReadBack r;
  const qsizetype finalAt = FinalResultAt(reply);
  if (finalAt < 0 || FinalResultOf(LineAt(reply, finalAt)) != FinalResult::Ok) return r;
  static const QString kTag = QStringLiteral("+CMGR:");
  std::vector<qsizetype> heads;
  for (qsizetype from = 0;;) {
    const qsizetype at = reply.indexOf(kTag, from);
    if (at < 0) break;
    if (at == 0 || reply[at - 1] == u'\n' || reply[at - 1] == u'\r') heads.push_back(at);
    from = at + kTag.size();
  }
  // One message only: a second header can only come from stray bytes or a text.
  if (heads.size() != 1 || heads[0] >= finalAt) return r;
  const QStringView part = reply.mid(heads[0] + kTag.size(), finalAt - heads[0] - kTag.size());
  const MessageText t = SplitMessage(part);
  std::vector<QString> tokens;
  if (!t.whole || !Tokens(t.header, &tokens) || tokens.size() < 2) return r;
  r.sender = Unquoted(tokens[1]);
  r.stamp = tokens.size() > 3 ? tokens[3] : QString();
  r.text = t.text;
  r.found = true;
  return r;
}

bool SpansEntries(QStringView listing, const SmsEntry& listed, const SmsReadBack& read) {
  if (!listed.whole || !read.found || listed.origin != read.sender || listed.stamp != read.stamp) return false;
  const QStringView text = WithoutUnsolicited(read.text);
  if (text.size() <= WithoutUnsolicited(listed.text).size() || listed.textAt < 0 || listed.textAt > listing.size())
    return false;
  const QStringView from = listing.mid(listed.textAt);
  if (!from.startsWith(text)) return false;
  // The read-back text ends at a line end followed by a header line or the final result line, with
  // only unsolicited lines between.
  const QStringView after = from.mid(text.size());
  if (after.isEmpty() || !IsBreak(after.front())) return false;
  for (qsizetype at = 0;;) {
    while (at < after.size() && IsBreak(after[at])) ++at;
    const QStringView line = LineAt(after, at);
    if (!FramedUnsolicited(after, at, line)) return line.startsWith(kCmglTag) || FinalResultAt(after) == at;
    at += line.size();
  }
}

SmsEntry AsReadBack(const SmsEntry& listed, const SmsReadBack& read) {
  SmsEntry e = listed;
  e.text = read.text;
  e.body = FirstLine(read.text).replace(u'=', u'#');
  return e;
}

bool SameMessage(const SmsEntry& listed, const SmsReadBack& read) {
  return listed.whole && read.found && listed.origin == read.sender && listed.stamp == read.stamp &&
         (listed.text == read.text || WithoutUnsolicited(listed.text) == WithoutUnsolicited(read.text));
}

bool IsDataMessage(QStringView body) { return body.contains(u'#'); }

SmsDataResult ParseDataMessage(QStringView body, SmsDataRow* row) {
  const QStringList words = body.toString().split(u' ');
  if (words.size() < 4) return SmsDataResult::FewWords;

  SmsDataRow r;
  r.serial = words[2].mid(2);
  if (r.serial.isEmpty()) return SmsDataResult::BadSerial;
  for (QChar c : r.serial)
    if (!IsAsciiAlnum(c)) return SmsDataResult::BadSerial;

  const QStringList items = words[3].split(u',');
  if (items.size() < 15) return SmsDataResult::FewItems;
  for (int k = 0; k < 16; ++k) {
    const QString item = items.value(k);
    const qsizetype mark = item.indexOf(u'#');
    QString value = mark < 0 ? item : item.mid(mark + 1);
    if (value.toUpper().contains(u"E1")) value = kFaultSms;
    r.t[static_cast<size_t>(k)] = value;
  }

  // Date and time by character position: yyyy-mm-dd and hh:nn.
  const QString& d = words[0];
  const QString& t = words[1];
  const QString year = d.mid(0, 4), month = d.mid(5, 2), day = d.mid(8, 2);
  const QString hour = t.mid(0, 2), minute = t.mid(3, 2);
  r.myId = year + month + day + hour + minute + QStringLiteral("00");
  r.date = year + u'-' + month + u'-' + day;
  r.time = hour + u':' + minute + QStringLiteral(":00");
  if (r.myId.size() != 14 || !AllDigits(r.myId)) return SmsDataResult::BadTime;

  if (row) *row = std::move(r);
  return SmsDataResult::Stored;
}

QString SignalQualityText(QStringView reply) {
  static const QString kUnknown = QStringLiteral("不明");
  const qsizetype at = reply.indexOf(u"+CSQ:");
  if (at < 0) return kUnknown;
  const QStringView rest = reply.mid(at + 6);  // "+CSQ:" and the blank after it
  const qsizetype comma = rest.indexOf(u',');
  if (comma < 0) return kUnknown;
  const double v = LeadingNumber(rest.left(comma).toString());
  if (v > 31 || v < 0) return kUnknown;
  const long percent = std::lround(v * 100.0 / 31.0);
  return (percent == 0 ? QString() : QString::number(percent)) + u'%';
}

QString ForwardText(const ForwardRow& row) {
  auto value = [](const QString& v) { return LeadingNumber(v) > 200 ? QStringLiteral("E1") : v; };
  QString text = row.date + u',' + row.time + QStringLiteral(",SN") + row.station + u':' + value(row.t[0]);
  for (size_t k = 1; k < row.t.size(); ++k) text += u',' + value(row.t[k]);
  return text + QStringLiteral(",(Fw By PC).");
}

}  // namespace qz
