#pragma once
// What the modem says, taken apart: the message listing of a reception pass, the loggers' data
// messages, the signal-quality reply and the forwarded text. Pure functions over text (the
// modem's bytes are decoded from GBK once a listing is complete), so the reception engine, the
// tests and the fuzz target drive the same code on recorded listings.
//
// A listing in text mode is the echo of "AT+CMGL=..." and then, per stored message, a header line
// `+CMGL: <index>,"<status>","<sender>",,"<yy/mm/dd,hh:nn:ss+zz>"` and the message text on the
// next line, closed by a final "OK" (or a refusal) line. Unsolicited result codes ("RING", "+CMTI:
// ...") may stand between the parts of an answer (IsUnsolicitedLine).
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace qz {

inline const QString kCmglTag = QStringLiteral("+CMGL:");

// Modem indexes are whole numbers in this range; any other index makes its entry unusable.
inline constexpr int kMaxSmsIndex = 65535;

// One entry of a listing.
struct SmsEntry {
  int index = -1;  // the header's first field; -1 when it is not a whole number in 0 to 65535
  QString status;  // second field (kept, not used)
  QString sender;  // third field, double quotes removed
  QString time;    // the header after the first character of its fifth field, quotes removed
  QString body;    // the entry's second line with every "=" replaced by "#"
  // What a read-back of the message must give again: the sender and time stamp fields as the
  // header quotes them (a quoted field is one field, commas and all) and the whole text, every
  // line of it, without the line ends that close it.
  QString origin;
  QString stamp;
  QString text;
  qsizetype textAt = -1;  // where the text begins in the listing
  // The header line arrived whole (its quotes closed, its line ended) and the text was closed by
  // a line end before the next header or the final result code. Only such an entry is acted on.
  bool whole = false;
};

struct SmsListing {
  // Entries in listing order (the handling walks them from the last to the first).
  std::vector<SmsEntry> entries;
  // Entries left out because their text may not have arrived whole (the listing ended without
  // its final result code): they are neither stored nor deleted, and come again next pass.
  int incomplete = 0;
};

// The final result codes that end the modem's answer to a command of this dialogue (verbose form):
// "OK", and the refusals "ERROR", "+CMS ERROR: <n>" (TS 27.005) and "+CME ERROR: <n>" (TS 27.007).
// The other final results of TS 27.007 (CONNECT, BUSY, NO ANSWER, NO DIALTONE, NO CARRIER) answer
// only call commands, which this program never sends.
enum class FinalResult { None, Ok, Refused };
// What a line (blanks around it allowed) is as a final result code.
FinalResult FinalResultOf(QStringView line);

// Unsolicited result codes: what a modem says unasked, which may come between the lines of an
// answer. The set is what a TS 27.007/27.005 modem in text mode can say unasked while the pass has
// it at "AT+CNMI=0,1": the call codes that no AT+CNMI setting governs, "RING", "+CRING: <type>"
// (with AT+CRC=1), "+CLIP: <number>,..." (with AT+CLIP=1) and "NO CARRIER" (the caller hung up
// before an answer); and the one-line message indications, "+CMTI: <mem>,<index>" of a stored new
// message (<mt> 1; <mode> 0 asks the modem to hold it back, which many do not), "+CDSI:" and
// "+CBMI:" (a status report or cell broadcast stored, when another program left <ds> or <bm> so).
// The two-line codes "+CMT:", "+CDS:" and "+CBM:" are not among them: <mt> 1 routes no message to
// the computer, and their second line could not be told from a message text.
//
// Such a line is taken for an unsolicited code only where it stands as the modem frames one, and
// never inside a message's own text: on a line of its own after an empty line (the CR LF that ends
// the line before and the CR LF that opens the code), after the last line of a part of an answer
// (a listed entry's text, a read-back's text, the final result), with only more such lines after
// it up to the next header or the final result. A text line "RING" of a message has the message's
// other lines or its header right before it, and is kept; a message text that itself ends with an
// empty line and such a line is told by its read-back, which shows the same text (SameMessage).
bool IsUnsolicitedLine(QStringView line);
// `text` (a message text, its closing line end removed) without the unsolicited lines that stand
// after it as above.
QStringView WithoutUnsolicited(QStringView text);

// Where the final result line of a reply begins: its last line that is neither empty nor an
// unsolicited line standing after an empty line, when that line is a final result code; else -1.
qsizetype FinalResultAt(QStringView reply);

// True when the listing ends with its final result line ("OK", "ERROR", "+CMS ERROR: n" or
// "+CME ERROR: n", unsolicited lines after it allowed), so every entry in it arrived whole.
bool ListingIsComplete(QStringView listing);

// The modem's words when its reply ends with a refusal, the final line "ERROR", "+CMS ERROR: <n>"
// or "+CME ERROR: <n>" (trimmed); empty for any other reply.
QString RefusalWords(QStringView reply);

// Whether `reply` answers `command` (as sent, without its CR): it holds a line that is neither
// empty, nor the command's echo (or the start of it), nor an unsolicited code. A modem that echoes
// a command and says nothing more has not answered it.
bool Answers(QStringView reply, QStringView command);

// Splits a listing into its entries. "+CMGL:" starts an entry only at the beginning of a line; a
// message text may still hold such a line, so an entry is only what the listing says: the modem's
// read-back (ParseReadBack) decides. A part whose header holds no "," is no entry. Header fields
// that are missing read as empty. When `complete` is false the last entry is left out: its text
// may have been cut.
SmsListing ParseSmsListing(QStringView listing, bool complete);

// One message as "AT+CMGR=<index>" gives it back in text mode:
// `+CMGR: <stat>,<oa>,[<alpha>],<scts>` on one line, then the text, then the final "OK".
struct SmsReadBack {
  bool found = false;  // exactly one whole message, closed by "OK"
  QString sender;
  QString stamp;
  QString text;
};
SmsReadBack ParseReadBack(QStringView reply);
// The read-back is the listed message: same sender, time stamp and text, and the entry is whole.
// The texts are the same as they came, or once the unsolicited lines after each are dropped
// (WithoutUnsolicited): a code that came after the listed entry or before the read-back's "OK".
bool SameMessage(const SmsEntry& listed, const SmsReadBack& read);
// The read-back is the listed message whose text holds lines that look like listing entries: its
// text (without unsolicited lines after it) is the listing's from this entry's text on, over those
// lines, up to a line end that is followed by a header line or the final result line (unsolicited
// lines between allowed).
bool SpansEntries(QStringView listing, const SmsEntry& listed, const SmsReadBack& read);
// The entry as the read-back showed it: its whole text, and its body from the text's first line.
SmsEntry AsReadBack(const SmsEntry& listed, const SmsReadBack& read);

// The index field of a header: a whole number in 0 to 65535 (blanks around it allowed), else -1.
int SmsIndex(QStringView field);

// A data message is one whose body (after "=" became "#") holds "#".
bool IsDataMessage(QStringView body);

// The values a data message stores: one row of 测量数据 with t1 to t16.
struct SmsDataRow {
  QString serial;             // word 2 less its two-character prefix
  QString myId;               // yyyymmddhhnn + "00"
  QString date;               // yyyy-mm-dd, the characters as sent
  QString time;               // hh:nn:00
  std::array<QString, 16> t;  // t16 empty when the message had 15 items
};

enum class SmsDataResult {
  Stored,     // the row below is to be stored
  FewWords,   // fewer than four words
  BadSerial,  // empty, or other characters than ASCII letters and digits
  FewItems,   // fewer than 15 channel items
  BadTime,    // date or time not 14 digits
};

// Reads a data message body: "yyyy-mm-dd hh:nn XXserial l1#v1,l2#v2,...". Words are split at
// single blanks; a value holding "E1" in any letter case becomes the SMS fault marker "241".
[[nodiscard]] SmsDataResult ParseDataMessage(QStringView body, SmsDataRow* row);

// The signal-quality text of an "AT+CSQ" reply: v = the number after "+CSQ: " up to the next ",";
// above 31 (99 = not known) or no readable reply gives "不明", else v * 100 / 31 rounded, then "%"
// (0 shows no digit: "%" alone).
QString SignalQualityText(QStringView reply);

// One log row as the forwarding sends it.
struct ForwardRow {
  QString date, time, station;
  std::array<QString, 15> t;
};
// "date,time,SNstation:t1,t2,...,t15,(Fw By PC)." with every value above 200 sent as "E1".
QString ForwardText(const ForwardRow& row);

}  // namespace qz
