/*
 * Turns a dataset's file name and its stored records into the texts and numbers a report shows.
 * BeginReportDataset takes the name apart, UseReportDataset publishes path and channel count in
 * globals, and a ReportReader walks the records in MyId order. For each record, ReadReportCells
 * passes the stored texts through MakeReportCell, which works on digits instead of doubles so that
 * rounding stays decimal. The reader holds the database, the running query and the first error.
 * Open must return Row before the fields mean anything, and the error outlives Close so that later
 * steps can tell failure from end.
 */
#include "reports/ReportRules.h"

#include "device/DatasetFile.h"
#include "platform/Database.h"
#include "platform/LeadingNumber.h"
#include "core/Globals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace qz {
namespace {

// Ordered by number, because as plain text a shorter key could sort after a longer one. LastMyId
// reverses the same expression.
const QString kRecordQuery = QStringLiteral("select * from [测量数据]  order by val(MyId)");

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

int ReportChannelCount(const QString& fileName) { return std::clamp(ChannelCountFromFile(fileName), 0, kMaxChannels); }

QString ReportChannelCountText(const QString& fileName) { return ChannelCountTextFromFile(fileName); }

QString ReportDeviceName(const QString& fileName) { return DeviceNameFromFile(fileName); }

QString ReportDateText(const QString& myId) { return myId.mid(0, 4) + u'-' + myId.mid(4, 2) + u'-' + myId.mid(6, 2); }

QString ReportClockText(const QString& myId) { return myId.mid(8, 2) + u':' + myId.mid(10, 2) + QStringLiteral(":00"); }

QString ReportTimeText(const QString& myId) { return ReportDateText(myId) + u' ' + ReportClockText(myId); }

bool DecimalText::IsZero() const {
  return whole.isEmpty() && std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
}

DecimalText ReadLeadingDecimal(QStringView text) {
  DecimalText v;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  if (i < n && text[i] == u'-') {
    v.negative = true;
    ++i;
  }
  bool point = false;
  for (; i < n; ++i) {
    const QChar c = text[i];
    // Blanks are skipped inside the number too: "- 5.3" reads as -5.3 and "1 2" as 12.
    if (IsBlank(c)) continue;
    if (IsDigit(c)) {
      if (point) {
        v.fraction += c;
      } else if (!(v.whole.isEmpty() && c == u'0')) {
        v.whole += c;
      }
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // "-0.0" loses its sign here; otherwise FormatDecimal would print a minus before zero.
  if (v.IsZero()) v.negative = false;
  return v;
}

// Checks the shape, then leaves the conversion to ReadLeadingDecimal. A blank between digits fails
// here though that function would skip it, and so does a text without digits such as "-". The
// value is written only on success.
bool ReadsWhollyAsDecimal(QStringView text, DecimalText* value) {
  const QStringView t = text.trimmed();
  qsizetype i = 0;
  if (i < t.size() && t[i] == u'-') ++i;
  qsizetype digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      ++digits;
    } else if (t[i] == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  if (value) *value = ReadLeadingDecimal(t);
  return true;
}

QString FormatDecimal(const DecimalText& value, int minWhole, int decimals) {
  // All kept digits in one string, rounded on the first dropped digit.
  QString digits = value.whole + value.fraction.left(decimals);
  if (value.fraction.size() < decimals) digits += QString(decimals - value.fraction.size(), u'0');
  // The first dropped digit alone decides, which is enough for halves away from zero. 9.96 to one
  // place keeps "99"; the 6 carries through both nines to "00" and a 1 goes in front, giving
  // "100", which is 10.0 before padding.
  if (value.fraction.size() > decimals && value.fraction[decimals] >= u'5') {
    qsizetype j = digits.size() - 1;
    while (j >= 0 && digits[j] == u'9') digits[j--] = u'0';
    if (j >= 0)
      digits[j] = QChar(digits[j].unicode() + 1);
    else
      digits.prepend(u'1');
  }
  QString whole = digits.left(digits.size() - decimals);
  while (whole.size() > 1 && whole[0] == u'0') whole.remove(0, 1);
  if (whole == QStringLiteral("0")) whole.clear();
  if (whole.size() < minWhole) whole.prepend(QString(minWhole - whole.size(), u'0'));
  QString out;
  if (value.negative) out += u'-';
  out += whole;
  if (decimals > 0) out += u'.' + digits.right(decimals);
  return out;
}

namespace {

// The cell rule without a single allocation but the result's, for numbers of up to kFastDigits
// digits before the point (longer ones take the general path).
constexpr int kFastDigits = 40;

struct FastNumber {
  bool negative = false;
  char whole[kFastDigits];
  int wholeDigits = 0;
  char fraction[2] = {'0', '0'};  // the first two digits after the point
  bool fractionNonZero = false;   // any digit after the point other than 0
};

// Reads the leading number like ReadLeadingDecimal; false when it is too long for the fast path.
[[nodiscard]] bool ReadFast(QStringView text, FastNumber* n) {
  qsizetype i = 0;
  const qsizetype size = text.size();
  while (i < size && IsBlank(text[i])) ++i;
  if (i < size && text[i] == u'-') {
    n->negative = true;
    ++i;
  }
  bool point = false;
  int fractionDigits = 0;
  for (; i < size; ++i) {
    const char16_t c = text[i].unicode();
    if (c == u' ' || c == u'\t') continue;
    if (c >= u'0' && c <= u'9') {
      if (point) {
        if (fractionDigits < 2) n->fraction[fractionDigits] = static_cast<char>(c);
        ++fractionDigits;
        // Digits past the second are not stored but still noted here, so 153.001 is known to be
        // above 153.
        if (c != u'0') n->fractionNonZero = true;
      } else if (n->wholeDigits > 0 || c != u'0') {
        // On this exit wholeDigits stays at kFastDigits and the sign is already set;
        // MakeReportCell needs both to choose between fault and general path.
        if (n->wholeDigits == kFastDigits) return false;
        n->whole[n->wholeDigits++] = static_cast<char>(c);
      }
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (n->wholeDigits == 0 && !n->fractionNonZero) n->negative = false;
  return true;
}

bool FastAboveFaultLimit(const FastNumber& n) {
  if (n.negative) return false;
  // With leading zeros dropped, the digit count settles all but three-digit numbers. 153.00 is
  // still a value, while 153.01 is above the limit even though it would show as 153.0.
  if (n.wholeDigits != 3) return n.wholeDigits > 3;
  const int w = (n.whole[0] - '0') * 100 + (n.whole[1] - '0') * 10 + (n.whole[2] - '0');
  return w > 153 || (w == 153 && n.fractionNonZero);
}

}  // namespace

void MakeReportCell(QStringView stored, int k, const QString& faultText, ReportCell* cell) {
  const bool blank = k >= 10;
  FastNumber n;
  // Tested before the digits are read, because reading would stop at the letter and take "1.5E3"
  // for 1.5.
  const bool fault = stored.contains(u'E', Qt::CaseInsensitive);
  const bool fast = !fault && ReadFast(stored, &n);
  // A number too long for the fast path is a fault when it is positive (its first digits say so).
  if (fault || FastAboveFaultLimit(n)) {
    cell->text = blank ? u' ' + faultText : faultText;
    cell->hasValue = false;
    cell->value = 0;
    return;
  }
  if (!fast) {  // a negative number too long for the fast path
    const DecimalText v = ReadLeadingDecimal(stored);
    const QString text = FormatDecimal(v, v.negative ? 2 : 3, 1);
    cell->text = blank ? u' ' + text : text;
    cell->hasValue = true;
    cell->value = text.toDouble();
    return;
  }
  // Digits to one place after the point, rounded on the second (halves away from zero).
  char digits[kFastDigits + 2];
  int count = 0;
  for (int i = 0; i < n.wholeDigits; ++i) digits[count++] = n.whole[i];
  digits[count++] = n.fraction[0];
  // 23.45 gives "234" and rounds up to "235", shown as 023.5. 99.96 gives "999", which turns to
  // "000" and needs the 1 put in front to become "1000", shown as 100.0.
  if (n.fraction[1] >= '5') {
    int j = count - 1;
    while (j >= 0 && digits[j] == '9') digits[j--] = '0';
    if (j >= 0) {
      ++digits[j];
    } else {
      std::memmove(digits + 1, digits, static_cast<size_t>(count));
      digits[0] = '1';
      ++count;
    }
  }
  const int wholeDigits = count - 1;
  // The minus sign takes the place of one digit: 5.3 gives 005.3 and -5.3 gives -05.3, both five
  // characters wide.
  const int minWhole = n.negative ? 2 : 3;
  char out[kFastDigits + 8];
  int len = 0;
  if (blank) out[len++] = ' ';
  const int valueStart = len;
  if (n.negative) out[len++] = '-';
  for (int i = wholeDigits; i < minWhole; ++i) out[len++] = '0';
  for (int i = 0; i < wholeDigits; ++i) out[len++] = digits[i];
  out[len++] = '.';
  out[len++] = digits[count - 1];
  cell->text = QString::fromLatin1(out, len);
  cell->hasValue = true;
  cell->value = 0;
  // Parsing starts after the blank because from_chars does not skip leading spaces. It reads the
  // rounded text, so the value equals what the cell shows, whatever the locale.
  std::from_chars(out + valueStart, out + len, cell->value);
}

QString ReportCellText(QStringView stored, int k, const QString& faultText) {
  ReportCell cell;
  MakeReportCell(stored, k, faultText, &cell);
  return cell.text;
}

double ReportSerialValue(const QString& text) { return LeadingNumber(text); }

namespace {
// Integral serials within this bound are written digit for digit.
constexpr double kExactIntegerLimit = 9e15;
}  // namespace

QString SerialEightDigits(double serial) {
  const double r = std::round(serial);
  // Past this bound the double is formatted directly, since the cast to qint64 could overflow.
  if (std::fabs(r) >= kExactIntegerLimit) return QString::number(r, 'f', 0);
  const qint64 n = static_cast<qint64>(r);
  const QString digits = QString::number(n < 0 ? -n : n).rightJustified(8, u'0');
  return n < 0 ? u'-' + digits : digits;
}

QString SerialPlainDigits(double serial) {
  // Whole serials go through qint64 because 'g' with 15 digits switches to exponent form from 1e15
  // on.
  if (serial == std::floor(serial) && std::fabs(serial) < kExactIntegerLimit)
    return QString::number(static_cast<qint64>(serial));
  return QString::number(serial, 'g', 15);
}

ReportDataset BeginReportDataset(const QString& fileName) {
  ReportDataset d;
  d.fileName = fileName;
  d.path = DataFolder() + fileName;
  d.deviceName = ReportDeviceName(fileName);
  d.countText = ReportChannelCountText(fileName);
  d.channels = ReportChannelCount(fileName);
  return d;
}

void UseReportDataset(const ReportDataset& d) {
  CurMdbPath = d.path;
  SensorCount = d.channels;
}

ReportReader::ReportReader() { channelColumn_.fill(-1); }
ReportReader::~ReportReader() { Close(); }

RowStep ReportReader::Open(const QString& path) {
  Close();
  error_.clear();
  db_ = Database::Open(path, Database::Mode::ReadOnly, &error_);
  if (db_) rows_ = db_->Query(kRecordQuery, {}, &error_);
  // The query has already taken its first step, so LastStep tells whether a record is there.
  if (!rows_ || rows_->LastStep() != RowStep::Row) {
    // A missing cause gets a text here, as an empty error_ would make the failure look like a
    // dataset without records.
    if (!rows_ && error_.isEmpty()) error_ = QStringLiteral("文件已损坏");
    Close();
    return error_.isEmpty() ? RowStep::End : RowStep::Failed;
  }
  const QStringList columns = rows_->Columns();
  auto column = [&](const QString& name) {
    for (int i = 0; i < columns.size(); ++i)
      if (QString::compare(columns[i], name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  };
  myIdColumn_ = column(QStringLiteral("MyId"));
  serialColumn_ = column(QStringLiteral("主地址"));
  for (int k = 1; k <= kMaxChannels; ++k) channelColumn_[k] = column(QStringLiteral("t%1").arg(k));
  // The exact record count, from the same snapshot (the open query holds the read transaction).
  auto count = db_->Query(QStringLiteral("select count(*) from [测量数据]"), {}, &error_);
  const qint64 n = count && count->LastStep() == RowStep::Row ? count->Value(0).toLongLong() : 0;
  // A count of none beside a record read means the file contradicts itself.
  if (count && n <= 0) error_ = QStringLiteral("文件已损坏");
  if (!error_.isEmpty()) {
    Close();
    return RowStep::Failed;
  }
  count_ = n;
  return RowStep::Row;
}

// Runs a query of its own, so the current record of rows_ does not move. An error already kept is
// not replaced, since it is the first cause.
std::optional<QString> ReportReader::LastMyId() const {
  if (!db_) return std::nullopt;
  QString error;
  auto last = db_->Query(QStringLiteral("select [MyId] from [测量数据] order by val(MyId) desc limit 1"), {}, &error);
  if (!last) {
    if (error_.isEmpty()) error_ = error;
    return std::nullopt;
  }
  return last->Text(0);
}

QString ReportFailureText(const ReportDataset& dataset, const ReportReader& reader) {
  return DatasetUnreadableText(dataset.fileName, reader.Error());
}

// The rows go before the database they are read from. error_ stays, which lets NoRows answer
// Failed after a failed Open.
void ReportReader::Close() {
  rows_.reset();
  db_.reset();
  count_ = 0;
}

RowStep ReportReader::NoRows() const { return error_.isEmpty() ? RowStep::End : RowStep::Failed; }
// Hands the step back unchanged and stores the cause of the first failure only.
RowStep ReportReader::Kept(RowStep step) const {
  if (step == RowStep::Failed && error_.isEmpty()) error_ = rows_->Error();
  return step;
}
qint64 ReportReader::Position() const { return rows_ ? rows_->Position() : 0; }
RowStep ReportReader::Next() {
  if (!rows_) return NoRows();
  return Kept(rows_->Next());
}
RowStep ReportReader::MoveTo(qint64 index) {
  if (!rows_) return NoRows();
  return Kept(rows_->MoveTo(index));
}

QString ReportReader::MyId() const { return rows_ ? rows_->Text(myIdColumn_) : QString(); }
QString ReportReader::SerialText() const { return rows_ ? rows_->Text(serialColumn_) : QString(); }
QString ReportReader::Value(int k) const {
  if (!rows_ || k < 1 || k > kMaxChannels) return {};
  return rows_->Text(channelColumn_[k]);
}

void ReadReportCells(const ReportReader& reader, int channels, const QString& faultText, ReportCells* cells) {
  for (int k = 1; k <= kMaxChannels; ++k) {
    // Entries above the channel count are reset as well, so an array reused from record to record
    // carries nothing over from a dataset with more channels.
    if (k <= channels) {
      MakeReportCell(reader.Value(k), k, faultText, &(*cells)[k]);
    } else {
      (*cells)[k] = ReportCell{};
    }
  }
}

}  // namespace qz
