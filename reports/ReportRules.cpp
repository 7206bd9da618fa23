#include "reports/ReportRules.h"

#include "device/DatasetFile.h"
#include "platform/Database.h"
#include "shell/core/Globals.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

const QString kRecordQuery = QStringLiteral("select * from [测量数据]  order by val(MyId)");

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A value above 153 is a sensor fault (the fault markers 202 and 241 included).
bool AboveFaultLimit(const DecimalText& v) {
  if (v.negative) return false;
  if (v.whole.size() != 3) return v.whole.size() > 3;
  const int w = v.whole.toInt();
  if (w != 153) return w > 153;
  return std::any_of(v.fraction.begin(), v.fraction.end(), [](QChar c) { return c != u'0'; });
}

}  // namespace

int ReportChannelCount(const QString& fileName) {
  return std::clamp(ChannelCountFromFile(fileName), 0, kMaxChannels);
}

QString ReportChannelCountText(const QString& fileName) { return ChannelCountTextFromFile(fileName); }

QString ReportDeviceName(const QString& fileName) { return DeviceNameFromFile(fileName); }

QString ReportDateText(const QString& myId) {
  return myId.mid(0, 4) + u'-' + myId.mid(4, 2) + u'-' + myId.mid(6, 2);
}

QString ReportClockText(const QString& myId) {
  return myId.mid(8, 2) + u':' + myId.mid(10, 2) + QStringLiteral(":00");
}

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
  if (v.IsZero()) v.negative = false;
  return v;
}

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

double DecimalToDouble(const DecimalText& value) {
  QString s = value.negative ? QStringLiteral("-") : QString();
  s += value.whole.isEmpty() ? QStringLiteral("0") : value.whole;
  if (!value.fraction.isEmpty()) s += u'.' + value.fraction;
  return s.toDouble();  // QString::toDouble always reads the C locale
}

QString ReportCellText(QStringView stored, int k, const QString& faultText) {
  QString text;
  if (stored.contains(u'E', Qt::CaseInsensitive)) {
    text = faultText;
  } else {
    const DecimalText v = ReadLeadingDecimal(stored);
    if (AboveFaultLimit(v))
      text = faultText;
    else
      text = FormatDecimal(v, v.negative ? 2 : 3, 1);
  }
  if (k >= 10) text.prepend(u' ');
  return text;
}

double ReportSerialValue(const QString& text) { return LeadingNumber(text); }

namespace {
// Integral serials within this bound are written digit for digit.
constexpr double kExactIntegerLimit = 9e15;
}

QString SerialEightDigits(double serial) {
  const double r = std::round(serial);
  if (std::fabs(r) >= kExactIntegerLimit) return QString::number(r, 'f', 0);
  const qint64 n = static_cast<qint64>(r);
  const QString digits = QString::number(n < 0 ? -n : n).rightJustified(8, u'0');
  return n < 0 ? u'-' + digits : digits;
}

QString SerialPlainDigits(double serial) {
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
  CurMdbPath = d.path;
  SensorCount = d.channels;
  return d;
}

ReportReader::ReportReader() { channelColumn_.fill(-1); }
ReportReader::~ReportReader() { Close(); }

bool ReportReader::Open(const QString& path) {
  Close();
  db_ = Database::Open(path, Database::Mode::ReadOnly);
  if (db_) rows_ = db_->Query(kRecordQuery);
  if (!rows_ || rows_->Eof()) {
    Close();
    return false;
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
  // One pass to the last record, so the count is exact, then back to the first.
  count_ = 0;
  while (!rows_->Eof()) {
    lastMyId_ = rows_->Text(myIdColumn_);
    ++count_;
    rows_->MoveNext();
  }
  rows_->MoveFirst();
  if (rows_->Eof()) {
    Close();
    return false;
  }
  return true;
}

void ReportReader::Close() {
  rows_.reset();
  db_.reset();
  count_ = 0;
  lastMyId_.clear();
}

bool ReportReader::AtEnd() const { return !rows_ || rows_->Eof(); }
qint64 ReportReader::Position() const { return rows_ ? rows_->Position() : 0; }
void ReportReader::Next() {
  if (rows_) rows_->MoveNext();
}
void ReportReader::MoveTo(qint64 index) {
  if (rows_) rows_->MoveTo(index);
}

QString ReportReader::MyId() const { return rows_ ? rows_->Text(myIdColumn_) : QString(); }
QString ReportReader::SerialText() const { return rows_ ? rows_->Text(serialColumn_) : QString(); }
QString ReportReader::Value(int k) const {
  if (!rows_ || k < 1 || k > kMaxChannels) return {};
  return rows_->Text(channelColumn_[k]);
}

void ReadReportCells(const ReportReader& reader, int channels, const QString& faultText, ReportCells* cells) {
  for (int k = 1; k <= kMaxChannels; ++k) {
    if (k <= channels)
      (*cells)[k] = ReportCellText(reader.Value(k), k, faultText);
    else
      (*cells)[k].clear();
  }
}

}  // namespace qz
