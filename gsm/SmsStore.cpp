#include "gsm/SmsStore.h"

#include "device/DatasetFile.h"
#include "platform/Database.h"
#include "platform/Paths.h"

#include <QFile>
#include <QStringList>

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

bool InsertRow(const QString& path, const SmsDataRow& row, QString* error) {
  std::unique_ptr<DatasetWriter> writer = DatasetWriter::Open(path, false, kSmsChannelColumns, error);
  if (!writer) return false;
  if (!writer->Add(ToMeasurementRow(row), error)) return false;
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
  return InsertRow(log, row, error);
}

SmsStoreOutcome SaveSms2Mdb(QStringView body) {
  SmsStoreOutcome out;
  SmsDataRow row;
  out.parse = ParseDataMessage(body, &row);
  if (out.parse != SmsDataResult::Stored) return out;

  EnsureDataFolder();
  const SmsDatasetChoice choice = ChooseSmsDataset(DataFolder(), row.serial);
  bool dataset = false;
  if (!choice.path.isEmpty()) {
    const bool existed = QFile::exists(choice.path);
    if (choice.create && !CreateDatasetFromTemplate(choice.path)) {
      out.result = SmsStoreResult::Failed;
      out.error = QStringLiteral("无法建立数据文件 %1").arg(choice.path);
      return out;
    }
    if (!InsertRow(choice.path, row, &out.error)) {
      // A dataset made for this message and left without its row is removed again.
      if (!existed) QFile::remove(choice.path);
      out.result = SmsStoreResult::Failed;
      return out;
    }
    dataset = true;
  }
  QString logError;
  // The record is kept in its dataset; a log copy that fails only costs its forwarding.
  Save2FwGsmDat(row, &logError);
  out.result = dataset ? SmsStoreResult::Stored : SmsStoreResult::LogOnly;
  return out;
}

SmsHandling StoreListing(const SmsListing& listing) {
  SmsHandling h;
  for (auto it = listing.entries.rbegin(); it != listing.entries.rend(); ++it) {
    const SmsEntry& e = *it;
    bool keep = false;
    if (IsDataMessage(e.body)) {
      ++h.dataMessages;
      keep = SaveSms2Mdb(e.body).result == SmsStoreResult::Failed;
    }
    h.newSmsText += QStringLiteral("发送人：") + e.sender + QStringLiteral("\r\n发送于：") + e.time +
                    QStringLiteral("\r\n内容为：") + e.body + QStringLiteral("\r\n\r\n");
    if (keep)
      ++h.kept;
    else
      h.deletable.push_back(e.index);
  }
  return h;
}

}  // namespace qz
