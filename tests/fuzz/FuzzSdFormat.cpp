// libFuzzer target: the SD-card text parser and the GBK decoding under it, on arbitrary bytes.
// Invariants checked: stored rows have a 14-digit key, a date and a time; never more rows than
// record lines; a dataset name built from accepted header parts stays one plain file name.
#include "device/DatasetFile.h"
#include "device/SdCardFormat.h"
#include "platform/GbkText.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckRow(QStringView myId, QStringView date, QStringView time) {
  Check(myId.size() == 14 && date.size() == 10 && time.size() == 8);
  for (QChar c : myId) Check(c >= u'0' && c <= u'9');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  // Inputs starting with 0xFE 0xED drive one record line directly: kind, channel count, line.
  if (size >= 4 && data[0] == 0xFE && data[1] == 0xED) {
    const qz::SdKind kinds[] = {qz::SdKind::Kind2009, qz::SdKind::Kind2010, qz::SdKind::Kind2011};
    const QString line = QStringLiteral("#") + qz::DecodeGbk(bytes.mid(4));
    qz::SdRecord record;
    QString why;
    if (qz::ParseSdRecordLine(kinds[data[2] % 3], data[3], line, &record, &why) == qz::SdLineResult::Record) {
      CheckRow(record.myId, record.date, record.time);
      for (QStringView t : record.t) Check(!t.isNull());
    }
    return 0;
  }

  const QString text = qz::DecodeGbk(bytes);
  const QStringList lines = qz::SplitLines(text);
  const qz::SdParsedFile f = qz::ParseSdLines(lines);
  Check(static_cast<int>(f.rows.size()) <= f.recordLines);
  for (const qz::MeasurementRow& r : f.rows) {
    CheckRow(r.myId, r.date, r.time);
    Check(r.address == f.header.serial);
  }
  if (qz::IsSafeSerial(f.header.serial) && qz::IsSafeStamp(f.header.stamp)) {
    const QString name = qz::SdDatasetName(f.header.serial, f.header.stamp, f.kind.channels);
    Check(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral("..")));
  }
  qz::SdDescriptionLines(lines);
  qz::EncodeGbk(text);
  return 0;
}
