#include "gsm/SmsStore.h"

#include "device/DatasetFile.h"
#include "platform/Database.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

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

// A reading: the logger, its time and its values.
QString ReadingKey(const SmsDataRow& row) {
  QStringList parts{row.serial, row.myId};
  for (const QString& v : row.t) parts << v;
  return parts.join(QChar(0x1f));
}

// The readings among `rows` that 测量数据 of the database at `path` holds already. False (with the
// database layer's words) when the file exists but cannot be read. The table has no index on
// MyId, so the rows are looked up by one query per batch of their MyIds, not one per row.
bool StoredReadings(const QString& path, const std::vector<const SmsDataRow*>& rows, std::set<QString>* found,
                    QString* error) {
  if (!QFileInfo::exists(path)) return true;
  std::unique_ptr<Database> db = Database::Open(path, Database::Mode::Shared, error);
  if (!db) return false;
  QString columns = QStringLiteral("[MyId], [主地址], [站点编号]");
  for (int k = 1; k <= kSmsChannelColumns; ++k) columns += QStringLiteral(", [t%1]").arg(k);
  constexpr int kFirstChannel = 3;  // the column of t1
  std::map<QString, std::vector<const SmsDataRow*>> byId;
  for (const SmsDataRow* row : rows) byId[row->myId].push_back(row);
  constexpr qsizetype kIdsPerQuery = 500;  // well below the engine's limit of parameters
  for (auto next = byId.begin(); next != byId.end();) {
    QVariantList ids;
    QStringList marks;
    for (; next != byId.end() && ids.size() < kIdsPerQuery; ++next) {
      ids << next->first;
      marks << QStringLiteral("?");
    }
    std::unique_ptr<RowSet> rs =
        db->Query(QStringLiteral("SELECT %1 FROM [测量数据] WHERE [MyId] IN (%2)").arg(columns, marks.join(u',')), ids,
                  error);
    if (!rs) return false;
    RowStep step = rs->LastStep();
    for (; step == RowStep::Row; step = rs->Next()) {
      const auto same = byId.find(rs->Text(0));
      if (same == byId.end()) continue;
      for (const SmsDataRow* row : same->second) {
        if (rs->Text(1) != row->serial || rs->Text(2) != row->serial) continue;
        bool values = true;
        for (int k = 0; k < kSmsChannelColumns && values; ++k)
          values = rs->Text(k + kFirstChannel) == row->t[static_cast<size_t>(k)];
        if (values) found->insert(ReadingKey(*row));
      }
    }
    // A scan broken off part-way cannot say which readings are there: nothing is stored on a guess.
    if (step == RowStep::Failed) {
      if (error) *error = rs->Error();
      return false;
    }
  }
  return true;
}

// Appends rows to 测量数据 of one database in one transaction: all of them or none.
bool InsertRows(const QString& path, const std::vector<const SmsDataRow*>& rows, QString* error) {
  std::unique_ptr<DatasetWriter> writer = DatasetWriter::Open(path, false, kSmsChannelColumns, error);
  if (!writer) return false;
  for (const SmsDataRow* row : rows)
    if (!writer->Add(ToMeasurementRow(*row), error)) return false;
  return writer->Commit(error);
}

// A new dataset: the template copied to a work file beside the datasets, the rows committed into
// it, then the work file renamed to the dataset's name.
bool CreateWithRows(const QString& path, const std::vector<const SmsDataRow*>& rows, QString* error) {
  const QString work = DatasetWorkPath(QFileInfo(path).fileName());
  RemoveDatasetWorkFile(work);
  // The cause is the copy's own, or the template's absence when it is not there.
  const TemplateCopyResult made = CopyTemplateTo(work);
  if (!made && error) *error = made.error;
  const bool ok = made && InsertRows(work, rows, error) && Database::MoveOver(work, path, error);
  if (!ok) RemoveDatasetWorkFile(work);
  return ok;
}

QString EntryText(const SmsEntry& e) {
  return QStringLiteral("发送人：") + e.sender + QStringLiteral("\r\n发送于：") + e.time +
         QStringLiteral("\r\n内容为：") + e.body + QStringLiteral("\r\n\r\n");
}

}  // namespace

SmsDatasetChoice ChooseSmsDataset(const QString& dataFolder, const QString& serial) {
  const QString name = SmsDatasetName(serial);
  const QString found = FindFileIgnoringCase(dataFolder, name);
  if (QFileInfo::exists(found)) return {found, false};
  if (serial.size() == 8 || !serial.contains(QStringLiteral("255"))) return {dataFolder + name, true};
  QString pattern = serial;
  pattern.replace(QStringLiteral("255"), QStringLiteral("??"));
  const QStringList matches = ListFiles(dataFolder, SmsDatasetName(pattern));
  if (matches.isEmpty()) return {};
  return {dataFolder + matches.first(), false};
}

QString SmsLogDatabasePath() {
  const QString path = FindFileIgnoringCase(AppPath(), QStringLiteral("Log.mdb"));
  return QFileInfo::exists(path) ? path : QString();
}

std::vector<SmsStoreOutcome> StoreRows(const std::vector<SmsDataRow>& rows) {
  std::vector<SmsStoreOutcome> out(rows.size());
  if (rows.empty()) return out;
  EnsureDataFolder();
  // The folder is looked at once per serial, not once per message.
  const QString folder = DataFolder();
  std::map<QString, SmsDatasetChoice> chosen;
  // Datasets in the order their first row comes, with their rows in order.
  std::vector<std::pair<SmsDatasetChoice, std::vector<size_t>>> groups;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto known = chosen.find(rows[i].serial);
    if (known == chosen.end()) known = chosen.emplace(rows[i].serial, ChooseSmsDataset(folder, rows[i].serial)).first;
    const SmsDatasetChoice& choice = known->second;
    if (choice.path.isEmpty()) {
      out[i].result = SmsStoreResult::LogOnly;
      continue;
    }
    out[i].dataset = QFileInfo(choice.path).fileName();
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const auto& e) { return e.first.path.compare(choice.path, Qt::CaseInsensitive) == 0; });
    if (g == groups.end()) {
      groups.push_back({choice, {}});
      g = groups.end() - 1;
    }
    g->second.push_back(i);
  }
  for (const auto& [choice, members] : groups) {
    std::vector<const SmsDataRow*> all;
    for (size_t i : members) all.push_back(&rows[i]);
    QString error;
    std::set<QString> there;
    bool ok = choice.create || StoredReadings(choice.path, all, &there, &error);
    // Each reading once: not again when the dataset holds it, nor twice from one listing.
    std::vector<const SmsDataRow*> batch;
    std::vector<bool> isNew(members.size(), false);
    for (size_t m = 0; ok && m < members.size(); ++m) {
      const QString key = ReadingKey(rows[members[m]]);
      if (there.count(key)) continue;
      there.insert(key);
      isNew[m] = true;
      batch.push_back(&rows[members[m]]);
    }
    if (ok && !batch.empty())
      ok = choice.create ? CreateWithRows(choice.path, batch, &error) : InsertRows(choice.path, batch, &error);
    for (size_t m = 0; m < members.size(); ++m) {
      SmsStoreOutcome& o = out[members[m]];
      o.result = !ok ? SmsStoreResult::Failed : isNew[m] ? SmsStoreResult::Stored : SmsStoreResult::AlreadyStored;
      if (!ok) o.error = error;
    }
  }
  // The log copies of what was kept, each reading once. The copy is part of storing: the
  // forwarding reads only the log, and for a reading no dataset takes it is the only copy. A
  // reading the log held before stands whatever happens to the others.
  const QString log = SmsLogDatabasePath();
  if (log.isEmpty()) return out;  // no log: no copy to make
  std::vector<size_t> kept;
  std::vector<const SmsDataRow*> keptRows;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (out[i].result == SmsStoreResult::Failed) continue;
    kept.push_back(i);
    keptRows.push_back(&rows[i]);
  }
  if (kept.empty()) return out;
  std::set<QString> there;
  QString error;
  bool ok = StoredReadings(log, keptRows, &there, &error);
  std::vector<bool> logged(kept.size(), false);
  if (ok) {
    std::vector<const SmsDataRow*> batch;
    for (size_t k = 0; k < kept.size(); ++k) logged[k] = there.count(ReadingKey(rows[kept[k]])) > 0;
    for (const SmsDataRow* row : keptRows)
      if (there.insert(ReadingKey(*row)).second) batch.push_back(row);
    if (!batch.empty()) ok = InsertRows(log, batch, &error);
  }
  if (ok) return out;
  const QString logName = QFileInfo(log).fileName();
  for (size_t k = 0; k < kept.size(); ++k) {
    if (logged[k]) continue;
    SmsStoreOutcome& o = out[kept[k]];
    o.error = error;
    if (o.result == SmsStoreResult::LogOnly) {
      o.result = SmsStoreResult::Failed;  // the log was its only copy
      o.dataset = logName;
    } else {
      o.logRefused = logName;
    }
  }
  return out;
}

SmsStoreOutcome SaveSms2Mdb(QStringView body) {
  SmsStoreOutcome out;
  SmsDataRow row;
  out.parse = ParseDataMessage(body, &row);
  if (out.parse != SmsDataResult::Stored) return out;
  return StoreRows({row}).front();
}

SmsHandling StoreEntries(const std::vector<const SmsEntry*>& entries, const std::vector<int>& keepIndexes,
                         bool logWritten) {
  SmsHandling h;
  std::vector<SmsDataRow> rows;
  std::vector<int> rowOf;  // per entry: its row, or -1
  for (const SmsEntry* e : entries) {
    int row = -1;
    SmsDataRow r;
    if (IsDataMessage(e->body) && ParseDataMessage(e->body, &r) == SmsDataResult::Stored) {
      row = static_cast<int>(rows.size());
      rows.push_back(std::move(r));
    }
    rowOf.push_back(row);
  }
  const std::vector<SmsStoreOutcome> stored = StoreRows(rows);

  // Per dataset that refused: how many messages stay, and the database layer's words.
  struct Refusal {
    QString dataset;
    int messages = 0;
    QString error;
  };
  std::vector<Refusal> refused;
  for (size_t k = 0; k < entries.size(); ++k) {
    bool deletable = logWritten;
    bool failed = false;
    // The message stays in the modem, told with the database that refused its copy.
    auto refuse = [&](const QString& database, const QString& error) {
      ++h.kept;
      deletable = false;
      failed = true;
      auto it = std::find_if(refused.begin(), refused.end(), [&](const Refusal& f) { return f.dataset == database; });
      if (it == refused.end())
        refused.push_back({database, 1, error});
      else
        ++it->messages;
    };
    if (rowOf[k] >= 0) {
      const SmsStoreOutcome& o = stored[static_cast<size_t>(rowOf[k])];
      switch (o.result) {
        case SmsStoreResult::AlreadyStored: ++h.earlier; [[fallthrough]];
        case SmsStoreResult::Stored:
          ++h.dataMessages;
          deletable = true;  // its dataset holds it
          if (!o.logRefused.isEmpty()) refuse(o.logRefused, o.error);
          break;
        case SmsStoreResult::LogOnly: ++h.dataMessages; break;
        case SmsStoreResult::Failed: refuse(o.dataset, o.error); break;
        case SmsStoreResult::NotStored: break;
      }
    }
    // A reading kept before (its delete had failed, or the logger sent it twice) is no new message.
    if (rowOf[k] < 0 || stored[static_cast<size_t>(rowOf[k])].result != SmsStoreResult::AlreadyStored)
      h.newSmsText += EntryText(*entries[k]);
    const bool listedTwice = std::find(keepIndexes.begin(), keepIndexes.end(), entries[k]->index) != keepIndexes.end();
    if (deletable && !listedTwice)
      h.deletable.push_back(entries[k]->index);
    else if (!deletable && !logWritten && !failed)
      ++h.unlogged;
  }
  for (const Refusal& f : refused)
    h.failures << QStringLiteral("%1条短信未能存入数据文件“%2”（%3），仍保留在Gsm-Modem中。")
                      .arg(f.messages)
                      .arg(f.dataset, f.error);
  return h;
}

SmsHandling StoreListing(const SmsListing& listing) {
  std::vector<const SmsEntry*> entries;
  std::vector<int> twice;
  std::set<int> seen;
  for (auto it = listing.entries.rbegin(); it != listing.entries.rend(); ++it) {
    if (!it->whole) continue;
    if (!seen.insert(it->index).second) {
      twice.push_back(it->index);
      continue;
    }
    entries.push_back(&*it);
  }
  return StoreEntries(entries, twice, true);
}

}  // namespace qz
