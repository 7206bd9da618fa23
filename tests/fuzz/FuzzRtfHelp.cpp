// libFuzzer target: the reader of the keypad help's rich text, on arbitrary bytes.
// Invariants checked: every character shown comes from at least one input byte, no run is empty,
// no control character other than tab and line break is shown, font sizes stay in their bounds.
#include "config/RtfReader.h"

#include <cstddef>
#include <cstdint>

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qz::RtfDocument doc = qz::ReadRtf(bytes);
  if (!doc.isRtf) {
    Check(doc.paragraphs.empty());
    return 0;
  }
  Check(static_cast<size_t>(doc.PlainText().size()) <= size);
  for (const qz::RtfParagraph& p : doc.paragraphs) {
    for (const qz::RtfRun& r : p.runs) {
      Check(!r.text.isEmpty());
      Check(r.halfPoints >= 2 && r.halfPoints <= 400);
      for (QChar c : r.text) Check(c.unicode() >= 0x20 || c == u'\t' || c == u'\n');
    }
  }
  return 0;
}
