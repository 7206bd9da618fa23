/*
 * Builds and parses dataset file names, copies the template into place, writes measurement rows
 * and clears away what interrupted writes left. A DatasetWriter goes from Open() through its Add()
 * calls to Commit() or Rollback(), after which it holds no database and refuses further rows. The
 * clean-up finds work files by their names, so the name builders, DatasetWorkPath() and the
 * pattern in IsDatasetWorkName() must change together.
 */
#include "device/DatasetFile.h"

#include "platform/AtomicFile.h"
#include "platform/Database.h"
#include "platform/LeadingNumber.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <unistd.h>

namespace qz {
namespace {

// Set in static initialisation and not on first use, so it marks the start of this run however
// late it is asked for.
const QDateTime g_programStart = QDateTime::currentDateTimeUtc();
const QString kWorkPrefix = QStringLiteral("~");
const QString kWorkSuffix = QStringLiteral(".tmp");
const QString kJournalSuffix = QStringLiteral("-journal");

// QChar::isLetterOrDigit() would also accept letters and digits of other scripts, hence the plain
// ranges.
bool IsAsciiLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

}  // namespace

QString DataFolder() { return FindFileIgnoringCase(AppPath(), QStringLiteral("dat")) + u'/'; }

QString TemplatePath() { return FindFileIgnoringCase(AppPath(), QStringLiteral("砼温QZ_记录2K.mdb")); }

void EnsureDataFolder() { QDir().mkpath(DataFolder()); }

QString DeviceNameFromFile(const QString& fileName) { return fileName.left(11); }

// "SN_12345678_SD202401020308.mdb" gives "08", from which ChannelCountFromFile() reads 8. A name
// without a dot is taken whole.
QString ChannelCountTextFromFile(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf('.');
  const QString base = dot >= 0 ? fileName.left(dot) : fileName;
  return base.right(2);
}

int ChannelCountFromFile(const QString& fileName) {
  return static_cast<int>(LeadingNumber(ChannelCountTextFromFile(fileName)));
}

// 8 gives "08" and 12 gives "12". The padding keeps the count two characters wide, which is what
// ChannelCountTextFromFile() cuts off again; a negative number is not padded.
QString TwoDigitCount(int n) { return n < 10 && n >= 0 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

// An empty serial passes, as the loop then finds nothing to reject; the same holds for an empty
// stamp below.
bool IsSafeSerial(const QString& serial) {
  for (QChar c : serial)
    if (!IsAsciiLetterOrDigit(c)) return false;
  return true;
}

bool IsSafeStamp(const QString& stamp) {
  for (QChar c : stamp)
    if (!IsAsciiLetterOrDigit(c) && c != '-') return false;
  return true;
}

QString SdDatasetName(const QString& serial, const QString& stamp, int channels) {
  return QStringLiteral("SN_") + serial + QStringLiteral("_SD") + stamp + TwoDigitCount(channels) +
         QStringLiteral(".mdb");
}

QString SmsDatasetName(const QString& serial) {
  return QStringLiteral("SN_") + serial + QStringLiteral("_SM000000000000.mdb");
}

bool DatasetNameFits(const QString& name) {
  long limit = pathconf(QFile::encodeName(DataFolder()).constData(), _PC_NAME_MAX);
  // pathconf() gives -1 when it fails, for instance because the folder does not exist yet, or when
  // there is no fixed limit.
  if (limit <= 0) limit = 255;
  // Measured in encoded bytes, since one Chinese character takes three in UTF-8. The additions
  // "~", ".tmp" and "-journal" come to 13 bytes, so a limit of 255 leaves 242 for the name itself.
  const qsizetype longest = QFile::encodeName(kWorkPrefix + name + kWorkSuffix + kJournalSuffix).size();
  return longest <= limit;
}

TemplateCopyResult CreateDatasetFromTemplate(const QString& target) {
  // A default result has made = true: an existing target counts as success and stays untouched.
  if (QFileInfo::exists(target)) return {};
  return CopyTemplateTo(target);
}

TemplateCopyResult CopyTemplateTo(const QString& target) {
  const QString source = TemplatePath();
  if (!QFileInfo(source).isFile()) return {false, true, kTemplateMissingText};
  // The copy drops a journal left beside a missing file, which would otherwise be played back
  // into the fresh copy, and never copies a template whose own writer was interrupted.
  TemplateCopyResult r;
  r.made = Database::CopyFile(source, target, &r.error);
  return r;
}

QString DatasetWorkPath(const QString& name) { return DataFolder() + kWorkPrefix + name + kWorkSuffix; }

// Both go together, because SQLite would take a journal left here for that of the next file
// written under the same name.
void RemoveDatasetWorkFile(const QString& workPath) {
  QFile::remove(workPath);
  QFile::remove(workPath + kJournalSuffix);
}

namespace {

bool IsDatasetWorkName(const QString& fileName) {
  // "~" + a name SdDatasetName or SmsDatasetName makes + ".tmp", spelled exactly so.
  static const QRegularExpression kWorkName(
      QStringLiteral("^~SN_[A-Za-z0-9]*_(SD[A-Za-z0-9-]*[0-9]{2}|SM000000000000)\\.mdb\\.tmp$"));
  // The stamp may end in digits itself: in "SD202401020308" the match gives back "08" for the
  // two-digit count. A serial may be empty, as IsSafeSerial() allows.
  return kWorkName.match(fileName).hasMatch();
}

}  // namespace

void RemoveStaleWorkFiles(const QDateTime& before) {
  const QString folder = DataFolder();
  // The wildcard only narrows the listing; IsDatasetWorkName() decides what may go.
  const QStringList patterns = {kWorkPrefix + QLatin1Char('*')};
  for (const QFileInfo& f :
       QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
    if (f.lastModified() >= before) continue;
    QString work = f.fileName();
    const bool journal = work.endsWith(kJournalSuffix);
    // From here on a journal is handled under its work file's name, so one name test serves both,
    // and RemoveUnlessInUse() gets the work file's path even when only the journal is left.
    if (journal) work.chop(kJournalSuffix.size());
    if (!IsDatasetWorkName(work)) continue;
    // The journal goes with its work file; alone it is removed when its work file is gone.
    if (journal && QFileInfo::exists(folder + work)) continue;
    // A work file another writer holds stays (it is that writer's to rename or remove).
    static_cast<void>(Database::RemoveUnlessInUse(folder + work));
  }
}

void RemoveInterruptedWrites(const QDateTime& before) {
  RemoveStaleWorkFiles(before);
  // The temporary copies of cut-off replaces: of a work file, of a restored dataset.
  RemoveStaleTemporaryFiles(DataFolder(), before);
  // Only the program's own databases: the datasets and the program folder's template and log.
  // A journal that cannot be played back stays; the next open of its file tells why.
  const QString data = DataFolder();
  // Listing the journals and not the datasets also reaches a journal whose dataset is missing.
  // "Sn_1.mdb-journal" is cut to "Sn_1.mdb" for the call.
  for (const QString& journal : ListFiles(data, QStringLiteral("Sn_*.mdb") + kJournalSuffix))
    static_cast<void>(Database::Recover(data + journal.chopped(kJournalSuffix.size())));
  // A dataset that is a symbolic link has its journal beside the file the link points to.
  for (const QString& dataset : ListFiles(data, QStringLiteral("Sn_*.mdb")))
    if (QFileInfo(data + dataset).isSymLink()) static_cast<void>(Database::Recover(data + dataset));
  for (const QString& own : {TemplatePath(), FindFileIgnoringCase(AppPath(), QStringLiteral("Log.mdb"))})
    static_cast<void>(Database::Recover(own));
}

QDateTime ProgramStartTime() { return g_programStart; }

// Both texts go into one arg() call, so a "%2" inside the file name is not replaced by the reason.
QString DatasetUnreadableText(const QString& fileName, const QString& reason) {
  return QStringLiteral("数据文件“%1”无法读取：%2。").arg(fileName, reason);
}

// Both the INSERT and the texts given to Add() follow this order. 16 channel columns make 21
// names, 0 leaves the five fixed ones.
QStringList MeasurementColumns(int channelColumns) {
  QStringList c = {QStringLiteral("MyId"), QStringLiteral("站点编号"), QStringLiteral("接收日期"),
                   QStringLiteral("接收时间"), QStringLiteral("主地址")};
  for (int i = 1; i <= channelColumns; ++i) c << QStringLiteral("t%1").arg(i);
  return c;
}

std::unique_ptr<DatasetWriter> DatasetWriter::Open(const QString& path, bool emptyFirst, int channelColumns,
                                                   QString* error) {
  std::unique_ptr<DatasetWriter> w(new DatasetWriter());
  // Add() takes 5 + this many texts from an array of 5 + kMaxChannels, so a larger count would
  // read past its end.
  w->channelColumns_ = std::clamp(channelColumns, 0, kMaxChannels);
  w->db_ = Database::Open(path, Database::Mode::Shared, error);
  if (!w->db_) return nullptr;
  if (!w->db_->Begin()) {
    if (error) *error = w->db_->LastError();
    return nullptr;
  }
  // From here on an early return destroys w, whose destructor rolls back, so the deleted rows
  // return if the insert cannot be prepared.
  if (emptyFirst && !w->db_->Execute(QStringLiteral("DELETE FROM [测量数据]"), {}, error)) return nullptr;
  const QStringList cols = MeasurementColumns(w->channelColumns_);
  QStringList names, marks;
  for (const QString& c : cols) {
    names << QLatin1Char('[') + c + QLatin1Char(']');
    marks << QStringLiteral("?");
  }
  w->insert_ = w->db_->Prepare(QStringLiteral("INSERT INTO [测量数据] (%1) VALUES (%2)")
                                   .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                               error);
  if (!w->insert_) return nullptr;
  return w;
}

DatasetWriter::~DatasetWriter() { Rollback(); }

bool DatasetWriter::Add(const MeasurementRow& row, QString* error) {
  // These are views into the row's own strings, so nothing is copied. t1 stands at index 5; with
  // 16 channel columns the first 21 texts are passed and the rest of row.t is left out.
  std::array<QStringView, 5 + kMaxChannels> texts = {row.myId, row.stationNo, row.date, row.time, row.address};
  for (size_t i = 0; i < row.t.size(); ++i) texts[5 + i] = row.t[i];
  return Add(std::span<const QStringView>(texts.data(), static_cast<size_t>(5 + channelColumns_)), error);
}

bool DatasetWriter::Add(std::span<const QStringView> texts, QString* error) {
  if (!insert_) {
    if (error) *error = QStringLiteral("database closed");
    return false;
  }
  // A refused row is not counted, and nothing here ends the transaction: the caller chooses
  // whether to go on or roll back.
  if (!insert_->RunTexts(texts.data(), static_cast<int>(texts.size()), error)) return false;
  ++added_;
  return true;
}

bool DatasetWriter::Commit(QString* error) {
  if (!db_) {
    if (error) *error = QStringLiteral("database closed");
    return false;
  }
  // The prepared statement belongs to the connection, so it is released before the database
  // closes.
  insert_.reset();
  const bool ok = db_->Commit();
  if (!ok) {
    if (error) *error = db_->LastError();
    db_->Rollback();
    added_ = 0;
  }
  // Closed after success and failure alike. After success added_ keeps its value, so Added() still
  // tells how many rows were committed.
  db_.reset();
  return ok;
}

void DatasetWriter::Rollback() {
  insert_.reset();
  // After Commit() db_ is empty, so the destructor's call ends here and does not touch the
  // committed rows.
  if (!db_) return;
  db_->Rollback();
  db_.reset();
  added_ = 0;
}

}  // namespace qz
