#include "gsm/SmsStore.h"

#include "device/DatasetFile.h"
#include "platform/Database.h"
#include "platform/Paths.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace qz {

namespace {

constexpr int kSmsChannelColumns = 16;

MeasurementRow ToMeasurementRow(const SmsDataRow& row) {
  MeasurementRow m;
  m.myId = row.myId;
  m.stationNo = row.serial;
  m.date = row.date;
  m.time = row.time;
  m.address = row.serial;
  for (size_t k = 0; k < row.t.size(); ++k) m.t[k] = row.t[k];
  return m;
}

// Appends rows to 测量数据 of one database in one transaction: all of them or none.
bool InsertRows(const QString& path, const std::vector<const SmsDataRow*>& rows, QString* error) {
  std::unique_ptr<DatasetWriter> writer = DatasetWriter::Open(path, false, kSmsChannelColumns, error);
  if (!writer) return false;
  for (const SmsDataRow* row : rows)
    if (!writer->Add(ToMeasurementRow(*row), error)) return false;
  return writer->Commit(error);
}

}  // namespace

SmsDatasetChoice ChooseSmsDataset(const QString& dataFolder, const QString& serial) {
  const QString exact = SmsDatasetName(serial);
  if (QFile::exists(dataFolder + exact)) return {dataFolder + exact, false};
  if (serial.size() == 8 || !serial.contains(QStringLiteral("255"))) return {dataFolder + exact, true};
  QString pattern = serial;
  pattern.replace(QStringLiteral("255"), QStringLiteral("??"));
  const QStringList matches = ListFiles(dataFolder, SmsDatasetName(pattern));
  if (matches.isEmpty()) return {};
  return {dataFolder + matches.first(), false};
}

bool Save2FwGsmDat(const SmsDataRow& row, QString* error) {
  const QString log = AppPath() + QStringLiteral("Log.mdb");
  if (!QFile::exists(log)) return true;
  return InsertRows(log, {&row}, error);
}

namespace {

// Stores parsed rows, each dataset in one transaction and the log copies in one more: a listing
// of many messages costs a few commits, not two per message. Returns, per row, whether it is kept
// (in its dataset, or only in the log when no dataset matches its serial).
std::vector<SmsStoreOutcome> StoreRows(const std::vector<SmsDataRow>& rows) {
  std::vector<SmsStoreOutcome> out(rows.size());
  if (rows.empty()) return out;
  EnsureDataFolder();
  // Datasets in the order their first row comes, with their rows in order.
  std::vector<std::pair<SmsDatasetChoice, std::vector<size_t>>> groups;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SmsDatasetChoice choice = ChooseSmsDataset(DataFolder(), rows[i].serial);
    if (choice.path.isEmpty()) {
      out[i].result = SmsStoreResult::LogOnly;
      continue;
    }
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first.path == choice.path; });
    if (g == groups.end()) {
      groups.push_back({choice, {}});
      g = groups.end() - 1;
    }
    g->second.push_back(i);
  }
  for (const auto& [choice, members] : groups) {
    const bool existed = QFile::exists(choice.path);
    QString error;
    bool ok = !choice.create || CreateDatasetFromTemplate(choice.path);
    if (!ok) error = QStringLiteral("无法建立数据文件 %1").arg(choice.path);
    if (ok) {
      std::vector<const SmsDataRow*> batch;
      for (size_t i : members) batch.push_back(&rows[i]);
      ok = InsertRows(choice.path, batch, &error);
      // A dataset made for these messages and left without their rows is removed again.
      if (!ok && !existed) QFile::remove(choice.path);
    }
    for (size_t i : members) {
      out[i].result = ok ? SmsStoreResult::Stored : SmsStoreResult::Failed;
      out[i].error = error;
    }
  }
  // The log copies of what was kept; a log that fails only costs the forwarding of those rows.
  const QString log = AppPath() + QStringLiteral("Log.mdb");
  if (QFile::exists(log)) {
    std::vector<const SmsDataRow*> batch;
    for (size_t i = 0; i < rows.size(); ++i)
      if (out[i].result != SmsStoreResult::Failed) batch.push_back(&rows[i]);
    QString error;
    if (!batch.empty()) InsertRows(log, batch, &error);
  }
  return out;
}

}  // namespace

SmsStoreOutcome SaveSms2Mdb(QStringView body) {
  SmsStoreOutcome out;
  SmsDataRow row;
  out.parse = ParseDataMessage(body, &row);
  if (out.parse != SmsDataResult::Stored) return out;
  return StoreRows({row}).front();
}

SmsHandling StoreListing(const SmsListing& listing) {
  SmsHandling h;
  // Walk from the last entry to the first, gathering the rows to store.
  std::vector<const SmsEntry*> walk;
  std::vector<SmsDataRow> rows;
  std::vector<int> rowOf;  // per walked entry: its row, or -1
  for (auto it = listing.entries.rbegin(); it != listing.entries.rend(); ++it) {
    const SmsEntry& e = *it;
    walk.push_back(&e);
    int row = -1;
    if (IsDataMessage(e.body)) {
      ++h.dataMessages;
      SmsDataRow r;
      if (ParseDataMessage(e.body, &r) == SmsDataResult::Stored) {
        row = static_cast<int>(rows.size());
        rows.push_back(std::move(r));
      }
    }
    rowOf.push_back(row);
    h.newSmsText += QStringLiteral("发送人：") + e.sender + QStringLiteral("\r\n发送于：") + e.time +
                    QStringLiteral("\r\n内容为：") + e.body + QStringLiteral("\r\n\r\n");
  }
  const std::vector<SmsStoreOutcome> stored = StoreRows(rows);
  for (size_t k = 0; k < walk.size(); ++k) {
    if (rowOf[k] >= 0 && stored[static_cast<size_t>(rowOf[k])].result == SmsStoreResult::Failed)
      ++h.kept;  // stays in the modem and comes again next pass
    else
      h.deletable.push_back(walk[k]->index);
  }
  return h;
}

}  // namespace qz
