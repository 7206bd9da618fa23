#include "gsm/Forwarding.h"

#include "core/IniFile.h"
#include "gsm/SmsMessages.h"
#include "gsm/SmsStore.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/LeadingNumber.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qz {

namespace {

const QString kHTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A date and time as the settings hold it: "2008-1-1 0:0:0" as well as what the run writes.
QDateTime ReadStamp(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral(R"(^\s*(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return {};
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!d.isValid() || !t.isValid()) return {};
  return QDateTime(d, t);
}

// Calendar-minute boundaries between two times: 10:00:59 to 10:01:00 is one minute.
qint64 MinutesBetween(const QDateTime& from, const QDateTime& to) {
  const qint64 a = from.toSecsSinceEpoch() / 60 - (from.toSecsSinceEpoch() % 60 < 0 ? 1 : 0);
  const qint64 b = to.toSecsSinceEpoch() / 60 - (to.toSecsSinceEpoch() % 60 < 0 ? 1 : 0);
  return b - a;
}

[[nodiscard]] bool WriteCount(Database& db, const HeldForwardCount& c, QString* error) {
  return db.Execute(QStringLiteral("UPDATE [测量数据] SET [短信转发次数] = ? WHERE [Id] = ?"),
                    {QString::number(c.count), c.id}, error);
}

QString CountFailure(const QString& logPath, const QString& error) {
  return QStringLiteral("短信已转发，但转发次数未能写入数据文件“%1”（%2）。").arg(QFileInfo(logPath).fileName(), error);
}

}  // namespace

bool WriteHeldForwardCounts(HeldForwardCounts& held, QString* error) {
  if (held.empty()) return true;
  const QString logPath = SmsLogDatabasePath();
  if (logPath.isEmpty()) {
    held.clear();
    return true;
  }
  std::unique_ptr<Database> db = Database::Open(logPath, Database::Mode::Shared, error);
  if (!db) return false;
  while (!held.empty()) {
    if (!WriteCount(*db, held.front(), error)) return false;
    held.erase(held.begin());
  }
  return true;
}

bool IsPhoneNumber(const QString& number) {
  static const QRegularExpression re(QStringLiteral(R"(^\+?[0-9]{3,20}$)"));
  return re.match(number).hasMatch();
}

ForwardingOutcome FwGsmOnTime(HeldForwardCounts& held, const SmsSender& send) {
  ForwardingOutcome out;
  // What went out before is counted first: until then nothing is looked at, so it cannot go again.
  if (QString error; !WriteHeldForwardCounts(held, &error)) {
    out.end = ForwardingEnd::CountRefused;
    out.countFailure = CountFailure(SmsLogDatabasePath(), error);
    return out;
  }
  const QString number = Setting(QStringLiteral("FwGsmCode"), QString());
  if (number.isEmpty()) return out;
  if (LeadingNumber(Setting(QStringLiteral("FwGsmFun"), 0)) == 0) return out;
  const double interval = LeadingNumber(Setting(QStringLiteral("FwGsmTimedist"), QStringLiteral("0")));
  if (interval == 0) return out;
  if (!IsPhoneNumber(number.trimmed())) {
    out.end = ForwardingEnd::BadNumber;
    return out;
  }
  const QDateTime now = TheClock().Now();
  const QDateTime last = ReadStamp(Setting(QStringLiteral("FwGsmHTime"), QStringLiteral("2008-1-1 0:0:0")));
  if (last.isValid() && MinutesBetween(last, now) < interval) {
    out.end = ForwardingEnd::NotDue;
    return out;
  }

  out.end = ForwardingEnd::NoLog;
  const QString logPath = SmsLogDatabasePath();
  if (logPath.isEmpty()) return out;
  std::unique_ptr<Database> db = Database::Open(logPath, Database::Mode::Shared);
  if (!db) return out;
  std::unique_ptr<RowSet> stations =
      db->Query(QStringLiteral("SELECT DISTINCT [主地址] FROM [测量数据] ORDER BY [主地址]"));
  if (!stations) return out;
  QStringList serials;
  // A list of part of the loggers is no list: nothing is sent.
  if (stations->ForEach([&](const RowSet& r) { serials << r.Text(0); }) == RowStep::Failed) return out;
  stations.reset();
  out.end = ForwardingEnd::Walked;

  // Read as a whole number; a value beyond what a row key can hold stands for "every row taken up".
  const double lastIdValue = LeadingNumber(Setting(QStringLiteral("FwGsmLastId"), 0));
  constexpr double kIdLimit = 9e15;
  qint64 lastId = std::isfinite(lastIdValue) ? static_cast<qint64>(std::clamp(lastIdValue, -kIdLimit, kIdLimit)) : 0;
  const qint64 lastIdBefore = lastId;
  for (qsizetype next = 0; next < serials.size(); ++next) {
    const QString& serial = serials[next];
    // The logger's latest record: the latest time key, then the newest copy of it.
    std::unique_ptr<RowSet> row =
        db->Query(QStringLiteral("SELECT * FROM [测量数据] WHERE [主地址] = ? ORDER BY [MyId] DESC, [Id] DESC LIMIT 1"),
                  {serial});
    if (!row) {
      // The walk stops here and the run does not count as done: the next one tries again.
      out.end = ForwardingEnd::BrokeOff;
      break;
    }
    if (row->LastStep() == RowStep::End) continue;
    const qint64 id = row->Value(QStringLiteral("Id")).toLongLong();
    lastId = std::max(lastId, id);
    const double count = LeadingNumber(row->Text(QStringLiteral("短信转发次数")));
    if (count != 0) continue;  // already forwarded: nothing new from this logger
    ForwardRow fr;
    fr.date = row->Text(QStringLiteral("接收日期"));
    fr.time = row->Text(QStringLiteral("接收时间"));
    fr.station = row->Text(QStringLiteral("主地址"));
    for (int k = 0; k < 15; ++k) fr.t[static_cast<size_t>(k)] = row->Text(QStringLiteral("t%1").arg(k + 1));
    row.reset();
    if (!send(number, ForwardText(fr))) {
      ++out.failed;
      continue;
    }
    ++out.sent;
    const HeldForwardCount sentCount{id, static_cast<qint64>(count) + 1};
    if (QString error; !WriteCount(*db, sentCount, &error)) {
      // Held until the log takes it; the run ends here, and counts as done only when no logger
      // is left that it did not look at.
      held.push_back(sentCount);
      out.countFailure = CountFailure(logPath, error);
      if (next + 1 < serials.size()) out.end = ForwardingEnd::CountRefused;
      break;
    }
  }
  db.reset();
  if (lastId != lastIdBefore && !SaveSetting(QStringLiteral("FwGsmLastId"), QString::number(lastId)))
    out.stored = false;
  if (out.end == ForwardingEnd::Walked && out.sent > 0 &&
      !SaveSetting(QStringLiteral("FwGsmHTime"), now.toString(kHTimeFormat)))
    out.stored = false;
  return out;
}

}  // namespace qz
