// libFuzzer target: the modem's message listing, its single-message read-back and the loggers'
// data messages, on arbitrary bytes decoded from GBK as the reception engine decodes them.
// Invariants checked: a stored row has a 14-digit key, a date and time of their fixed shapes and a
// serial of letters and digits; a listing never yields more entries than "+CMGL:" tags; a cut
// listing never hands over its last entry; an index is a whole number in 0 to 65535 or the entry
// is unusable; only a whole entry can match a read-back, and a read-back matches only an entry
// with its own sender, time stamp and text (unsolicited lines after each dropped, and only from
// their ends); a final result line lies inside the reply. Built with UndefinedBehaviorSanitizer
// too.
#include "gsm/SmsMessages.h"
#include "platform/LeadingNumber.h"
#include "platform/GbkText.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool IsAsciiAlnum(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = qz::DecodeGbk(bytes);

  const bool complete = qz::ListingIsComplete(text);
  const qsizetype finalAt = qz::FinalResultAt(text);
  Check(complete == (finalAt >= 0) && finalAt < text.size());
  if (complete) {
    qsizetype end = finalAt;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    Check(qz::FinalResultOf(QStringView(text).mid(finalAt, end - finalAt)) != qz::FinalResult::None);
  }
  const QStringView bare = qz::WithoutUnsolicited(text);
  Check(QStringView(text).startsWith(bare));
  (void)qz::Answers(text, QStringLiteral("AT+CMGR=1"));
  const qz::SmsListing listing = qz::ParseSmsListing(text, complete);
  Check(static_cast<qsizetype>(listing.entries.size()) + listing.incomplete <= text.count(qz::kCmglTag));
  if (!complete) Check(listing.incomplete <= 1);

  // The same bytes as the answer to AT+CMGR.
  const qz::SmsReadBack read = qz::ParseReadBack(text);
  if (read.found) Check(text.contains(QStringLiteral("+CMGR:")));

  for (const qz::SmsEntry& e : listing.entries) {
    Check(!e.body.contains(u'='));
    Check(e.index >= -1 && e.index <= qz::kMaxSmsIndex);
    if (e.whole) Check(e.index >= 0);
    if (qz::SameMessage(e, read))
      Check(e.whole && qz::WithoutUnsolicited(e.text) == qz::WithoutUnsolicited(read.text) && e.stamp == read.stamp);
    if (qz::SpansEntries(text, e, read)) {
      const QStringView listed = qz::WithoutUnsolicited(e.text), back = qz::WithoutUnsolicited(read.text);
      Check(e.whole && back.size() > listed.size() && back.startsWith(listed));
      Check(!qz::AsReadBack(e, read).body.contains(u'='));
    }
    qz::SmsDataRow row;
    if (qz::IsDataMessage(e.body) && qz::ParseDataMessage(e.body, &row) == qz::SmsDataResult::Stored) {
      Check(row.myId.size() == 14 && row.date.size() == 10 && row.time.size() == 8);
      for (QChar c : row.myId) Check(c >= u'0' && c <= u'9');
      Check(!row.serial.isEmpty());
      for (QChar c : row.serial) Check(IsAsciiAlnum(c));
    }
  }
  (void)qz::SignalQualityText(text);
  (void)qz::SmsIndex(text);
  (void)qz::SettingPortNumber(text, -32768, 32767);
  return 0;
}
