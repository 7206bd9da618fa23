#include "gsm/SmsMessages.h"

#include "device/DatasetFile.h"
#include "platform/LeadingNumber.h"

#include <QStringList>

#include <cmath>

namespace qz {

namespace {

// The lines of a text, split at CR LF, a bare LF or a bare CR.
QStringList Lines(QStringView text) {
  QString s = text.toString();
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(u'\r', u'\n');
  return s.split(u'\n');
}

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

}  // namespace

bool ListingIsComplete(QStringView listing) {
  const QStringList lines = Lines(listing);
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    return line == u"OK" || line == u"ERROR" || line.startsWith(u"+CMS ERROR");
  }
  return false;
}

SmsListing ParseSmsListing(QStringView listing, bool complete) {
  SmsListing out;
  const std::vector<qsizetype> starts = EntryStarts(listing);
  for (size_t k = 0; k < starts.size(); ++k) {
    const qsizetype begin = starts[k] + kCmglTag.size();
    const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : listing.size();
    const QStringList lines = Lines(listing.mid(begin, end - begin));
    const QString& header = lines[0];
    if (!header.contains(u',')) continue;
    if (!complete && k + 1 == starts.size()) {
      ++out.incomplete;
      continue;
    }
    const QStringList fields = header.split(u',');
    SmsEntry e;
    e.index = static_cast<int>(LeadingNumber(fields.value(0)));
    e.status = fields.value(1);
    e.sender = WithoutQuotes(fields.value(2));
    if (fields.size() > 4) {
      // The fifth field starts after the fourth comma; its first character is the opening quote.
      qsizetype at = -1;
      for (int c = 0; c < 4; ++c) at = header.indexOf(u',', at + 1);
      e.time = WithoutQuotes(header.mid(at + 2));
    }
    if (lines.size() > 1) e.body = QString(lines[1]).replace(u'=', u'#');
    out.entries.push_back(std::move(e));
  }
  return out;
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
