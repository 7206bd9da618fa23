#pragma once
// What the modem says, taken apart: the message listing of a reception pass, the loggers' data
// messages, the signal-quality reply and the forwarded text. Pure functions over text (the
// modem's bytes are decoded from GBK once a listing is complete), so the reception engine, the
// tests and the fuzz target drive the same code on recorded listings.
//
// A listing in text mode is the echo of "AT+CMGL=..." and then, per stored message, a header line
// `+CMGL: <index>,"<status>","<sender>",,"<yy/mm/dd,hh:nn:ss+zz>"` and the message text on the
// next line, closed by a final "OK" (or "ERROR") line.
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

// True when the listing ends with its final result line ("OK", "ERROR" or "+CMS ERROR: n"), so
// every entry in it arrived whole.
bool ListingIsComplete(QStringView listing);

// The modem's words when its reply ends with a refusal, the final line "ERROR", "+CMS ERROR: <n>"
// or "+CME ERROR: <n>" (trimmed); empty for any other reply.
QString RefusalWords(QStringView reply);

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
bool SameMessage(const SmsEntry& listed, const SmsReadBack& read);
// The read-back is the listed message whose text holds lines that look like listing entries: its
// text is the listing's from this entry's text on, over those lines, up to a line end that is
// followed by a header line or the final result line.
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
