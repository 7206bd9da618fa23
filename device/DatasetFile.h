#pragma once
// Dataset database files: the data folder, the template, the file names, the measurement table
// 测量数据 and the channel markers. Every writer and reader of datasets goes through this module.
//
// A dataset is one SQLite file in AppPath() + "dat/", copied from the shipped template
// "砼温QZ_记录2K.mdb". Names: "SN_" + serial + "_SD" + yyyymmddhh + NN + ".mdb" for USB and
// SD-card read-outs, "SN_" + serial + "_SM000000000000.mdb" for SMS datasets.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>
#include <span>

namespace qz {

class Database;
class Statement;

// AppPath() + "dat/" (a folder of that name in any letter case).
QString DataFolder();
// AppPath() + "砼温QZ_记录2K.mdb" (in any letter case).
QString TemplatePath();
// Makes sure the data folder exists; a failure is ignored (the copy that follows then fails).
void EnsureDataFolder();

// The device name of a dataset file name: its first 11 characters ("SN_" + serial).
QString DeviceNameFromFile(const QString& fileName);
// The channel count: the numeric value of the two characters before ".mdb" (0 when they do not
// read as a number; SMS datasets give 0).
int ChannelCountFromFile(const QString& fileName);
// The two characters before ".mdb" as they stand ("08"; the reports show them).
QString ChannelCountTextFromFile(const QString& fileName);

// "0" + n below 10, else n's decimal text.
QString TwoDigitCount(int n);

// A dataset has at most this many channel columns (t1 ... t32).
constexpr int kMaxChannels = 32;

// Channel markers: what a channel cell may hold besides a temperature.
inline const QString kBeyondChannelCount = QStringLiteral("---");  // channel beyond the count
inline const QString kFault2009 = QStringLiteral("202");           // sensor fault, oldest card format
inline const QString kFaultSms = QStringLiteral("241");            // sensor fault reported by SMS
// A fault as the USB conversion writes it is "E" + one digit and passes through unchanged.

// File names are built from values read out of files and messages, so they are accepted only
// when they cannot reach outside the data folder or carry anything but the name's own parts:
// a serial of ASCII letters and digits (empty when the file had none), a stamp of digits, or for
// a stamp that is not a date, of ASCII letters, digits and "-".
bool IsSafeSerial(const QString& serial);
bool IsSafeStamp(const QString& stamp);

// "SN_" + serial + "_SD" + stamp + NN + ".mdb". The caller checks the parts with the rules above.
QString SdDatasetName(const QString& serial, const QString& stamp, int channels);
// "SN_" + serial + "_SM000000000000.mdb".
QString SmsDatasetName(const QString& serial);

// Whether a dataset name, with the companions a write makes beside it (the work file
// "~<name>.tmp" and its journal), fits the file system's limit on a file name.
bool DatasetNameFits(const QString& name);

// The cause told when the template is not there (only then does a message speak of it).
inline const QString kTemplateMissingText = QStringLiteral("找不到数据库模板文件“砼温QZ_记录2K.mdb”");

// What came of making a dataset from the template: true when the target exists; otherwise
// `noTemplate` says whether the template was missing, and `error` is the cause in words
// (kTemplateMissingText, or the copy's own: "磁盘已满", ...).
struct [[nodiscard]] TemplateCopyResult {
  bool made = true;
  bool noTemplate = false;
  QString error;
  explicit operator bool() const { return made; }
};

// Copies the template to `target` (through a temporary file, so the target is complete or
// absent), replacing a file of that name.
TemplateCopyResult CopyTemplateTo(const QString& target);
// The same, unless a file of that name exists.
TemplateCopyResult CreateDatasetFromTemplate(const QString& target);

// The work file of a write of the dataset `name` (a new dataset or an overwrite): beside the
// datasets, under a name that no dataset pattern matches, renamed into place once its rows are
// committed. Its journal is that name + "-journal".
QString DatasetWorkPath(const QString& name);
void RemoveDatasetWorkFile(const QString& workPath);
// Removes the work files (with their journals) in the data folder last written before `before`:
// what a write that was killed left behind. Only files named exactly as a dataset's work file
// ("~SN_<serial>_SD<stamp><NN>.mdb.tmp", "~SN_<serial>_SM000000000000.mdb.tmp") go, and only
// when no connection of any program holds a lock on them (Database::RemoveUnlessInUse); a
// journal of such a name goes when its work file is gone. Every other file of the folder stays.
// The program calls it at start-up and before each import with the time it started.
void RemoveStaleWorkFiles(const QDateTime& before);
// What writers killed before `before` left behind, removed at start-up: the stale work files above,
// the temporary files of cut-off replaces in the data folder (RemoveStaleTemporaryFiles: a work
// file's copy of the template, a restored dataset's copy), and the journal of a dataset
// ("Sn_*.mdb") or of the template or "Log.mdb" that nobody can play back (Database::Recover: a
// journal the engine can play back goes into its own file, one beside a missing file or with a
// header the engine ignores is removed, a file in use keeps its journal). Journals of other files
// are not touched.
void RemoveInterruptedWrites(const QDateTime& before);
// When the running program started.
QDateTime ProgramStartTime();

// What every reader of a dataset says when it cannot read it: "数据文件“<name>”无法读取：<reason>。"
QString DatasetUnreadableText(const QString& fileName, const QString& reason);

// The columns of 测量数据 in insert order: MyId, 站点编号, 接收日期, 接收时间, 主地址, t1 ... t32.
QStringList MeasurementColumns(int channelColumns = kMaxChannels);

// One row of 测量数据; every value is text.
struct MeasurementRow {
  QString myId;       // yyyymmddhhnnss
  QString stationNo;  // 站点编号
  QString date;       // 接收日期 yyyy-mm-dd
  QString time;       // 接收时间 hh:nn:ss
  QString address;    // 主地址: the logger's serial
  std::array<QString, kMaxChannels> t;
};

// Writes rows into 测量数据 of one dataset, all in one transaction that Commit() ends.
// Values are bound parameters, so a quote inside a value stays inside it.
// Destroying the writer without Commit() rolls the rows back.
class DatasetWriter {
 public:
  // Opens `path` for writing; `emptyFirst` deletes all rows of 测量数据 first (inside the same
  // transaction); `channelColumns` is how many of t1 ... t32 the insert names (32 for read-outs,
  // 16 for SMS datasets). nullptr with a reason in *error when it cannot be opened.
  static std::unique_ptr<DatasetWriter> Open(const QString& path, bool emptyFirst, int channelColumns, QString* error);
  ~DatasetWriter();
  DatasetWriter(const DatasetWriter&) = delete;
  DatasetWriter& operator=(const DatasetWriter&) = delete;

  [[nodiscard]] bool Add(const MeasurementRow& row, QString* error);
  // The same from texts in column order, 5 + the channel columns of them (bulk imports: the
  // characters are bound in place).
  [[nodiscard]] bool Add(std::span<const QStringView> texts, QString* error);
  // Makes the rows added so far permanent and closes the database. False (with the reason) when
  // the database refused; nothing of this transaction is kept then.
  [[nodiscard]] bool Commit(QString* error);
  // Drops the rows of this transaction and closes the database.
  void Rollback();
  // Rows added in this transaction.
  int Added() const { return added_; }

 private:
  DatasetWriter() = default;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Statement> insert_;
  int channelColumns_ = kMaxChannels;
  int added_ = 0;
};

}  // namespace qz
