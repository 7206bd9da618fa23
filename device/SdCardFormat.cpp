/*
 * Turns the text of a logger's SD-card file into measurement records. ParseSdLines shows the whole
 * path: DetectSdKind picks the record layout, ScanSdHeader finds the serial, the stamp and the
 * format line, and SdRecordReader steps through the lines after it. Each "#" line goes through
 * ParseSdRecordLine to Parse2009 or Parse2010; both build a time text for ReadSdDateTime, so the
 * time rules are the same for every kind. Channel texts travel as views into the caller's lines or
 * the reader's own record, so a row that must outlast the next step has to be copied with Row().
 */
#include "device/SdCardFormat.h"

#include "platform/LeadingNumber.h"
#include "platform/GbkText.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace qz {
namespace {

// Kind 2009 records have at least this many "|"-separated fields (0 to 69).
constexpr int kFields2009 = 70;
// A kind-2009 integer part of this value or more is a sensor fault.
constexpr double kFaultAd2009 = 239;

bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Leading and trailing spaces removed, as the logger's own tools trim.
QStringView TrimSpaces(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

// Reads 1 to maxDigits ASCII digits at *i.
[[nodiscard]] bool ReadDigits(QStringView s, qsizetype* i, int maxDigits, int* value, int* digits) {
  int v = 0, d = 0;
  while (*i < s.size() && IsAsciiDigit(s[*i]) && d < maxDigits) {
    v = v * 10 + (s[*i].unicode() - '0');
    ++*i;
    ++d;
  }
  // A digit left over after maxDigits fails the read: with maxDigits 2, "123" stops at 12 and is
  // refused instead of leaving the 3 to the next part. *i has already moved by then, so the
  // callers give up on false.
  if (d == 0 || (*i < s.size() && IsAsciiDigit(s[*i]))) return false;
  *value = v;
  if (digits) *digits = d;
  return true;
}

// Writes v as `width` digits with leading zeros at p (v fits: the reader checked the ranges).
QChar* PutDigits(QChar* p, int v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = QChar(u'0' + v % 10);
    v /= 10;
  }
  return p + width;
}

// A field that is a decimal number as a whole (blanks around it allowed).
[[nodiscard]] std::optional<double> ReadNumber(QStringView field) {
  field = field.trimmed();
  if (field.isEmpty()) return std::nullopt;
  for (QChar c : field) {
    const char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E')) return std::nullopt;
  }
  bool ok = false;
  const double v = QLocale::c().toDouble(field, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A number as decimal text with at most 15 significant digits and no trailing zeros.
QString NumberText(double v) {
  // Negative zero compares equal to 0 as well, so it never comes out with a sign.
  if (v == 0) return QStringLiteral("0");
  // Fifteen digits drop the binary rounding tail that a sum such as 0.23 + 80 - 55 can leave, so
  // the text reads 25.23.
  QString s = QString::number(v, 'g', 15);
  s.replace(u'e', u'E');
  return s;
}

// A two-digit part of a kind-2009 time ("9" -> "09").
QString TwoDigits(double v) {
  // A value outside 0 to 99 is written as it is and left to ReadSdDateTime to refuse: a year part
  // of 123 becomes "20123", five digits where four are the limit.
  const long long n = std::llround(v);
  if (n >= 0 && n < 10) return QStringLiteral("0") + QString::number(n);
  return QString::number(n);
}

[[nodiscard]] SdLineResult Parse2010(int channels, QStringView line, SdRecord* row, QString* why) {
  const int n = std::clamp(channels, 0, kMaxChannels);
  const qsizetype close = line.indexOf(u']');
  const QStringView values = close >= 0 ? line.mid(close + 1) : line;
  // Every value must be closed by its own "|": for n = 2, "12.5|13.0|" passes and "12.5|13.0" does
  // not. The copy loop below relies on this, since each of its searches for a bar must succeed.
  // The test also comes before the bracket test, so a line that is both short and without brackets
  // counts as TooFewFields, not Malformed.
  if (values.count(u'|') + 1 < n + 1) return SdLineResult::TooFewFields;
  const qsizetype open = line.indexOf(u'[');
  if (open < 0 || close < 0 || close < open) {
    if (why) *why = QStringLiteral("记录行缺少“[”或“]”");
    return SdLineResult::Malformed;
  }
  QString timeText;
  timeText.reserve(close - open + 3);
  timeText += line.mid(open + 1, close - open - 1);
  // "2011-05-06,07:08" becomes "2011-05-06 07:08:00". Because ":00" is added unconditionally, a
  // text that already has seconds ends up with one part too many and gives BadTime; so does a date
  // without a time.
  timeText.replace(u',', u' ');
  timeText += QStringLiteral(":00");
  const std::optional<SdDateTime> t = ReadSdDateTime(timeText);
  if (!t) return SdLineResult::BadTime;
  row->myId = t->Key();
  row->date = t->Date();
  row->time = t->Time();
  qsizetype pos = 0;
  for (int k = 0; k < n; ++k) {
    const qsizetype bar = values.indexOf(u'|', pos);
    // The value is not checked as a number; an empty one is kept as an empty text.
    row->t[static_cast<size_t>(k)] = values.mid(pos, bar - pos);
    pos = bar + 1;
  }
  // Columns past N get the marker, which also clears what an earlier record left in the reused
  // row.
  for (int k = n; k < kMaxChannels; ++k) row->t[static_cast<size_t>(k)] = kBeyondChannelCount;
  return SdLineResult::Record;
}

[[nodiscard]] SdLineResult Parse2009(QStringView line, SdRecord* row, QString* why) {
  QStringView fields[kFields2009];
  int count = 0;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype bar = line.indexOf(u'|', pos);
    // Field 69 ends at its own bar if it has one, and whatever follows it on the line is ignored.
    if (count < kFields2009) fields[count] = bar < 0 ? line.mid(pos) : line.mid(pos, bar - pos);
    ++count;
    if (bar < 0 || count >= kFields2009) break;
    pos = bar + 1;
  }
  if (count < kFields2009) return SdLineResult::TooFewFields;

  double part[6] = {};
  // Field 0 holds the "#" start of the line, so part[i] matches fields[i] and part[0] is not used.
  // The message counts fields from 1, hence i + 1.
  for (int i = 1; i <= 5; ++i) {
    const std::optional<double> v = ReadNumber(fields[i]);
    if (!v) {
      if (why) *why = QStringLiteral("第%1个字段不是数字").arg(i + 1);
      return SdLineResult::Malformed;
    }
    part[i] = *v;
  }
  // Channel k has its pair at fields 2k + 4 and 2k + 5: channel 1 at 6 and 7, channel 32 at 68 and
  // 69, the last ones required. All channels are read before the time is checked, so a line with a
  // bad number and a bad time is Malformed.
  for (int k = 1; k <= kMaxChannels; ++k) {
    const std::optional<double> ad = ReadNumber(fields[2 * k + 4]);
    const std::optional<double> dots = ReadNumber(fields[2 * k + 5]);
    if (!ad || !dots) {
      if (why) *why = QStringLiteral("第%1个字段不是数字").arg(ad ? 2 * k + 6 : 2 * k + 5);
      return SdLineResult::Malformed;
    }
    const size_t c = static_cast<size_t>(k - 1);
    if (*ad >= kFaultAd2009) {
      row->t[c] = kFault2009;
    } else {
      // The text has to be stored in `made` before t can view it. With ad 80 and dots 23 the value
      // is 0.23 + 80 - 55 = 25.23.
      row->made[c] = NumberText(*dots / 100 + *ad - 55);
      row->t[c] = row->made[c];
    }
  }
  const QString timeText = QStringLiteral("20") + TwoDigits(part[1]) + u'-' + TwoDigits(part[2]) + u'-' +
                           TwoDigits(part[3]) + u' ' + TwoDigits(part[4]) + u':' + TwoDigits(part[5]) +
                           QStringLiteral(":00");
  const std::optional<SdDateTime> t = ReadSdDateTime(timeText);
  if (!t) return SdLineResult::BadTime;
  row->myId = t->Key();
  row->date = t->Date();
  row->time = t->Time();
  return SdLineResult::Record;
}

}  // namespace

QString SdDateTime::Key() const {
  // The string starts uninitialized, so the widths below must add up to its size: 4 + 5 * 2 = 14.
  QString s(14, Qt::Uninitialized);
  QChar* p = s.data();
  p = PutDigits(p, year, 4);
  p = PutDigits(p, month, 2);
  p = PutDigits(p, day, 2);
  p = PutDigits(p, hour, 2);
  p = PutDigits(p, minute, 2);
  PutDigits(p, second, 2);
  return s;
}

QString SdDateTime::Date() const {
  QString s(10, Qt::Uninitialized);
  QChar* p = PutDigits(s.data(), year, 4);
  *p++ = u'-';
  p = PutDigits(p, month, 2);
  *p++ = u'-';
  PutDigits(p, day, 2);
  return s;
}

QString SdDateTime::Time() const {
  QString s(8, Qt::Uninitialized);
  QChar* p = PutDigits(s.data(), hour, 2);
  *p++ = u':';
  p = PutDigits(p, minute, 2);
  *p++ = u':';
  PutDigits(p, second, 2);
  return s;
}

QString SdDateTime::Hour() const { return Key().left(10); }

// Reads strictly from left to right and must use up the whole text. A date alone is accepted and
// leaves the time at 00:00:00; an hour without minutes is refused.
std::optional<SdDateTime> ReadSdDateTime(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  SdDateTime t;
  int yearDigits = 0;
  // Three-digit years are refused as ambiguous; "11" becomes 2011 below, and a four-digit year
  // under 1000 is refused.
  if (!ReadDigits(text, &i, 4, &t.year, &yearDigits) || yearDigits == 3) return std::nullopt;
  if (yearDigits <= 2)
    t.year += 2000;
  else if (t.year < 1000)
    return std::nullopt;
  // Each separator is tested on its own, so "2011-5/6" is read too.
  auto separator = [&]() {
    if (i < n && (text[i] == u'-' || text[i] == u'/' || text[i] == u'.')) {
      ++i;
      return true;
    }
    return false;
  };
  if (!separator() || !ReadDigits(text, &i, 2, &t.month, nullptr) || !separator() ||
      !ReadDigits(text, &i, 2, &t.day, nullptr))
    return std::nullopt;
  // Catches days the month does not have, such as 2011-02-29.
  if (!QDate(t.year, t.month, t.day).isValid()) return std::nullopt;
  const qsizetype afterDate = i;
  while (i < n && IsBlank(text[i])) ++i;
  if (i < n) {
    // Text directly after the day, without a blank, is no time: "2011-05-06:00" ends here.
    if (i == afterDate) return std::nullopt;
    if (!ReadDigits(text, &i, 2, &t.hour, nullptr) || i >= n || text[i] != u':') return std::nullopt;
    ++i;
    if (!ReadDigits(text, &i, 2, &t.minute, nullptr)) return std::nullopt;
    if (i < n && text[i] == u':') {
      ++i;
      if (!ReadDigits(text, &i, 2, &t.second, nullptr)) return std::nullopt;
    }
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  }
  return t;
}

// Minutes and seconds are dropped, so 07:08 and 07:59 on one day give the same stamp. A text that
// is no date is passed on as it stands, and the import tests it before using it in a file name.
QString SdStampFromLine(const QString& line) {
  QString value = line;
  value.remove(kSdStampLabel);
  const std::optional<SdDateTime> t = ReadSdDateTime(value);
  return t ? t->Hour() : value;
}

// The search ends at the first match, so a file with both a channel-count line and the 2010 format
// line is kind 2011 only when the count line comes first.
SdKindInfo DetectSdKind(const QStringList& lines) {
  SdKindInfo info;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.contains(kSdFormat2009, Qt::CaseInsensitive)) {
      info.kind = SdKind::Kind2009;
      info.channels = kMaxChannels;
    } else if (line.contains(kSdFormat2010, Qt::CaseInsensitive)) {
      info.kind = SdKind::Kind2010;
      info.channels = kMaxChannels;
    } else if (line.contains(kSdChannelCountLabel, Qt::CaseInsensitive)) {
      info.kind = SdKind::Kind2011;
      QString value = line;
      value.remove(kSdChannelCountLabel);
      info.countValue = std::nearbyint(LeadingNumber(value));
      info.countFits = info.countValue >= 0 && info.countValue <= 255;
      // The cast runs only for a count that fits, because converting an out-of-range double to int
      // is undefined. A count of 33 to 255 is kept here and cut to 32 by the record reader.
      info.channels = info.countFits ? static_cast<int>(info.countValue) : 0;
    } else {
      continue;
    }
    info.line = i;
    break;
  }
  return info;
}

SdHeader ScanSdHeader(const QStringList& lines) {
  SdHeader h;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.contains(QStringLiteral("序列编号"))) {
      h.serial = TrimSpaces(line).right(8).toString();
    } else if (line.contains(QStringLiteral("转存开始"))) {
      h.stamp = SdStampFromLine(line);
    } else if (line.contains(QStringLiteral("记录次数"))) {
      // Tested ahead of the format label, so a line holding both labels does not end the header.
      continue;
    } else if (line.contains(QStringLiteral("格式解析"))) {
      h.formatLine = i;
      // Serial and stamp lines after the format line are not seen; before it, a repeated line
      // replaces the earlier value.
      break;
    }
  }
  return h;
}

QStringList SdDescriptionLines(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines)
    if (l.contains(u'〖')) out << l;
  return out;
}

SdLineResult ParseSdRecordLine(SdKind kind, int channels, QStringView line, SdRecord* row, QString* why) {
  switch (kind) {
    case SdKind::Kind2009: return Parse2009(line, row, why);
    case SdKind::Kind2010:
    case SdKind::Kind2011: return Parse2010(channels, line, row, why);
    case SdKind::None: break;
  }
  return SdLineResult::TooFewFields;
}

SdRecordReader::SdRecordReader(const QStringList& lines, const SdHeader& header, SdKind kind, int channels)
    : lines_(lines), header_(header), kind_(kind), channels_(std::clamp(channels, 0, kMaxChannels)) {}

SdRecordReader::Step SdRecordReader::Next() {
  // Without a format line there is no point to count from, so the walk ends before it starts.
  if (header_.formatLine < 0 || kind_ == SdKind::None) return Step::End;
  const qsizetype index = header_.formatLine + 1 + static_cast<qsizetype>(k_);
  if (index >= lines_.size()) return Step::End;
  // From here k_ is the 1-based number of the current line. End returns before this step, so
  // further calls keep giving End with the same number.
  ++k_;
  const QString& line = lines_[index];
  if (!line.startsWith(u'#')) return Step::Other;
  ++recordLines_;
  const SdLineResult r = ParseSdRecordLine(kind_, channels_, line, &record_, &why_);
  if (r == SdLineResult::TooFewFields) return Step::NotStored;
  // From the first record line with enough fields on, a malformed line stops the walk.
  const bool wasArmed = armed_;
  armed_ = true;
  // The first line with enough fields arms the stop even when it is malformed itself or has a bad
  // time: of two malformed lines in a row at the start, the first is NotStored and the second is
  // Stop.
  if (r == SdLineResult::Malformed) return wasArmed ? Step::Stop : Step::NotStored;
  if (r == SdLineResult::BadTime) return Step::NotStored;
  stationNo_ = QString::number(k_);
  // These are views into record_, stationNo_ and header_, so they hold good only right after a
  // Record step. The station number is the line's position after the format line and therefore
  // jumps over lines that were not stored.
  texts_[0] = record_.myId;
  texts_[1] = stationNo_;
  texts_[2] = record_.date;
  texts_[3] = record_.time;
  texts_[4] = header_.serial;
  for (size_t c = 0; c < record_.t.size(); ++c) texts_[5 + c] = record_.t[c];
  return Step::Record;
}

MeasurementRow SdRecordReader::Row() const {
  MeasurementRow row{texts_[0].toString(), texts_[1].toString(), texts_[2].toString(),
                     texts_[3].toString(), texts_[4].toString(), {}};
  for (size_t c = 0; c < row.t.size(); ++c) row.t[c] = texts_[5 + c].toString();
  return row;
}

SdParsedFile ParseSdLines(const QStringList& lines) {
  SdParsedFile f;
  f.kind = DetectSdKind(lines);
  // An unknown kind or a count outside 0 to 255 returns before the header is read, leaving header
  // and rows empty.
  if (f.kind.kind == SdKind::None || !f.kind.countFits) return f;
  f.header = ScanSdHeader(lines);
  SdRecordReader reader(lines, f.header, f.kind.kind, f.kind.channels);
  for (;;) {
    const SdRecordReader::Step s = reader.Next();
    if (s == SdRecordReader::Step::End) break;
    if (s == SdRecordReader::Step::Record) f.rows.push_back(reader.Row());
    if (s == SdRecordReader::Step::Stop) {
      // Rows collected before the stop stay in the result.
      f.stopLine = reader.FileLine();
      f.stopReason = reader.StopReason();
      break;
    }
  }
  f.recordLines = reader.RecordLines();
  return f;
}

SdParsedFile ParseSdBytes(const QByteArray& bytes) { return ParseSdLines(SplitLines(DecodeGbk(bytes))); }

}  // namespace qz
