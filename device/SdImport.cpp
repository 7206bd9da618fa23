/*
 * Imports an SD-card text file into a dataset database and suggests where such a file may be
 * found. The entry points read the lines, settle the kind and channel count, and pass them to
 * Import::Run, which takes the dataset's name from the file header and feeds each record from
 * SdRecordReader to a DatasetWriter. Writing goes to a work file, and the order is fixed: commit,
 * close the writer, then move the file over the dataset's name. Import::Fail ends a run that
 * breaks off and uses overwrite_ to choose between undoing the rows and keeping them. The volume
 * functions at the end look for a removable disk holding a text file named with eight digits.
 */
#include "device/SdImport.h"

#include "device/DatasetFile.h"
#include "device/SdCardFormat.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "core/OperationStatus.h"
#include "core/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <memory>

namespace qz {
namespace {

const QString kErrorTitle = QStringLiteral("错误发生：");
const QString kUnreadableFile = QStringLiteral("SD卡被移走，或指定文件有错误。");

[[nodiscard]] bool ReadFileLines(const QString& path, QStringList* lines, OperationStatus& status) {
  if (ReadGbkLines(path, lines)) return true;
  status.Message(kUnreadableFile, kErrorTitle, Buttons::Ok);
  return false;
}

// Progress of the record part: the texts and the event pump run at most once per time slice,
// which keeps the windows as responsive as once per line at a fraction of the cost.
class Progress {
 public:
  // `status` null: the progress shows only in the view.
  Progress(SdImportView* view, OperationStatus* status) : view_(view), status_(status) {}
  // The first call gets through whatever the clock says, because started_ is still false.
  // PumpEvents lets other handlers run in the middle of an import.
  void Line(int k) {
    const qint64 now = TheClock().ElapsedMs();
    if (started_ && now - last_ < kImportPumpSliceMs) return;
    started_ = true;
    last_ = now;
    Show(QStringLiteral("正在处理%1条").arg(k));
    PumpEvents();
  }
  void Show(const QString& text) {
    if (view_) view_->ShowProgress(text);
    if (status_) {
      // The status display is prepared once and kept armed.
      status_->KeepBusy();
      status_->First(text);
    }
  }

 private:
  SdImportView* view_;
  OperationStatus* status_;
  bool started_ = false;
  qint64 last_ = 0;
};

QString NoWorkFileText(const QString& cause) {
  return QStringLiteral("不能在数据文件夹中建立工作文件（%1）").arg(cause);
}

// Rows of a dataset, or nothing when it cannot be read.
[[nodiscard]] std::optional<qint64> DatasetRowCount(const QString& path) {
  // The count only enriches the overwrite question, so each failure simply gives no number and
  // that clause is left out.
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  if (!db) return std::nullopt;
  auto rs = db->Query(QStringLiteral("select count(*) from [测量数据]"));
  if (!rs || rs->LastStep() != RowStep::Row) return std::nullopt;
  return rs->Value(0).toLongLong();
}

QString OverwriteQuestion(const QString& target, const std::optional<SdIncompleteData>& incomplete) {
  QString text = QStringLiteral("计算机中已经存在同名数据库文件，是否覆盖？");
  if (!incomplete) return text;
  text += QStringLiteral("\n\n注意：本次读取的数据不完整，只有%1条记录（设备中有%2条）")
              .arg(incomplete->records)
              .arg(incomplete->total);
  if (const auto old = DatasetRowCount(target)) text += QStringLiteral("，原有的文件中有%1条记录").arg(*old);
  text += QStringLiteral("。覆盖后原有的记录将被替换。");
  return text;
}

// One import, the same for every kind once the kind and N are known.
class Import {
 public:
  // `lines` is kept by reference and must outlive the import, while `incomplete` is copied.
  // Channels are limited to 32 here, so the dataset name and the reader work with the same N.
  Import(const QStringList& lines, SdKind kind, int channels, SdImportView* view, OperationStatus& status,
         const std::optional<SdIncompleteData>& incomplete)
      : lines_(lines),
        kind_(kind),
        channels_(std::clamp(channels, 0, kMaxChannels)),
        view_(view),
        status_(status),
        incomplete_(incomplete) {}

  SdImportResult Run();

 private:
  SdImportResult& Fail(int fileLine, const QString& reason);

  const QStringList& lines_;
  SdKind kind_;
  int channels_;
  SdImportView* view_;
  OperationStatus& status_;
  std::optional<SdIncompleteData> incomplete_;
  SdImportResult r_;
  bool overwrite_ = false;
  QString writePath_;
  std::unique_ptr<DatasetWriter> writer_;
};

SdImportResult Import::Run() {
  using O = SdImportResult::Outcome;
  const SdHeader header = ScanSdHeader(lines_);
  // Nothing has been created or shown at this point; the caller learns the reason from the outcome
  // alone.
  if (header.formatLine < 0) {
    r_.outcome = O::NoFormatLine;
    return r_;
  }
  const QString name = SdDatasetName(header.serial, header.stamp, channels_);
  // Serial and stamp are free text from the file and become part of a file name, so they are
  // checked before the data folder is touched.
  if (!IsSafeSerial(header.serial) || !IsSafeStamp(header.stamp) || !DatasetNameFits(name)) {
    status_.Message(QStringLiteral("文件中的序列编号“%1”或转存开始时间“%2”不能用作数据库文件名，该文件没有导入。")
                        .arg(header.serial, header.stamp),
                    kErrorTitle, Buttons::Ok, Icon::Critical);
    r_.outcome = O::UnsafeName;
    return r_;
  }
  EnsureDataFolder();
  RemoveStaleWorkFiles(ProgramStartTime());
  const QString target = FindFileIgnoringCase(DataFolder(), name);
  r_.datasetPath = target;
  // Decided once, before anything is written: Fail relies on it later to know whether an old
  // dataset stands behind the target.
  overwrite_ = QFileInfo::exists(target);
  // Rows go into a work file that takes the dataset's name only once they are committed: a new
  // dataset never stands in the list without its rows, an old one stays as it was until then.
  writePath_ = DatasetWorkPath(name);
  if (overwrite_) {
    status_.End();
    // Incomplete data never replace a dataset by a quick Yes: the question says so, No is the default.
    const Answer answer =
        incomplete_ ? status_.Message(OverwriteQuestion(target, incomplete_), QStringLiteral("提示："), Buttons::YesNo,
                                      Icon::Warning, 1)
                    : status_.Message(OverwriteQuestion(target, incomplete_), QStringLiteral("提示："), Buttons::YesNo);
    if (answer != Answer::Yes) {
      r_.outcome = O::Declined;
      return r_;
    }
    // Clears a work file left under the same name, so the copy starts from nothing.
    RemoveDatasetWorkFile(writePath_);
    const QString templatePath = TemplatePath();
    // Overwriting also works without a template: the old dataset then serves as the source of the
    // copy. The target itself is only read here.
    const QString source = QFileInfo::exists(templatePath) ? templatePath : target;
    QString error;
    if (!Database::CopyFile(source, writePath_, &error)) return Fail(0, NoWorkFileText(error));
  } else {
    RemoveDatasetWorkFile(writePath_);
    // Only a missing template speaks of the template; a copy that failed is told with its cause.
    const TemplateCopyResult made = CreateDatasetFromTemplate(writePath_);
    if (!made) {
      // A failed copy may have left part of a file behind. A missing template has its own outcome
      // and shows no message here; other causes go through Fail.
      RemoveDatasetWorkFile(writePath_);
      if (!made.noTemplate) return Fail(0, NoWorkFileText(made.error));
      r_.outcome = O::NoTemplate;
      return r_;
    }
  }

  QString error;
  // All 32 channel columns are written whatever N is, since the reader supplies a marker text for
  // the channels beyond it.
  writer_ = DatasetWriter::Open(writePath_, true, kMaxChannels, &error);
  if (!writer_) return Fail(0, QStringLiteral("数据库文件不能打开（%1）").arg(error));

  // Kind 2009 reports its progress in the view only; the other kinds use the status display as
  // well.
  Progress progress(view_, kind_ != SdKind::Kind2009 ? &status_ : nullptr);
  SdRecordReader reader(lines_, header, kind_, channels_);
  for (;;) {
    // Shows the number of the line read last, so the first text says 0. The number counts every
    // line after the format line, not just records.
    progress.Line(reader.LineNumber());
    const SdRecordReader::Step step = reader.Next();
    if (step == SdRecordReader::Step::End) break;
    r_.recordLines = reader.RecordLines();
    if (step == SdRecordReader::Step::Stop) return Fail(reader.FileLine(), reader.StopReason());
    // The increment runs only for a NotStored step, and its old value of 0 marks the first such
    // line, whose file position goes into the closing message.
    if (step == SdRecordReader::Step::NotStored && r_.notStored++ == 0) r_.firstNotStoredLine = reader.FileLine();
    // The texts are views that the next call of Next() replaces, so the row has to be handed over
    // within this pass.
    if (step == SdRecordReader::Step::Record && !writer_->Add(reader.Texts(), &error))
      return Fail(reader.FileLine(), QStringLiteral("数据库拒绝写入（%1）").arg(error));
  }
  // Read while the writer still exists; it is closed before the count is used.
  const int added = writer_->Added();
  // When this commit fails the writer is still open, so Fail rolls back an overwrite or, for a new
  // dataset, tries the commit once more.
  if (!writer_->Commit(&error)) return Fail(0, QStringLiteral("数据库不能保存（%1）").arg(error));
  // Closed before the move, so that the work file is no longer open when it takes the dataset's
  // name.
  writer_.reset();
  // The writer is gone by now, so Fail finds nothing to commit, reports 0 stored rows and leaves
  // the target alone.
  if (!Database::MoveOver(writePath_, target, &error)) {
    RemoveDatasetWorkFile(writePath_);
    return Fail(0, error);
  }
  // Set only after the move, so a positive count means the rows stand under the dataset's own
  // name.
  r_.stored = added;

  progress.Show(QStringLiteral("已经完成复制和处理"));
  status_.End();
  QString closing = QStringLiteral("共复制处理了%1条有效记录。").arg(r_.recordLines);
  if (r_.notStored > 0)
    closing += QStringLiteral("\n其中%1条记录没有保存（日期时间无效或数值不全），第一条在文件第%2行。")
                   .arg(r_.notStored)
                   .arg(r_.firstNotStoredLine);
  if (incomplete_) {
    closing += QStringLiteral("\n读取的数据不完整：设备中有%1条记录，只保存了%2条。请重新读取数据后再保存。")
                   .arg(incomplete_->total)
                   .arg(r_.stored);
    status_.Message(closing, QStringLiteral("数据不完整："), Buttons::Ok, Icon::Warning);
  } else {
    status_.Message(closing, QStringLiteral("已经完成复制和处理："), Buttons::Ok);
  }
  if (view_) view_->HideProgress();
  r_.outcome = O::Completed;
  return r_;
}

// Serves every break-off after the work path is chosen, with or without an open writer. A fileLine
// of 0 means that no line of the file is to blame, and the message then names none.
SdImportResult& Import::Fail(int fileLine, const QString& reason) {
  r_.outcome = SdImportResult::Outcome::Failed;
  r_.stopLine = fileLine;
  r_.reason = reason;
  // Starts from 0 and is raised only when rows of a new dataset really get committed; the move
  // below and the message text both depend on it.
  r_.stored = 0;
  if (writer_) {
    if (overwrite_) {
      // The old dataset was not touched, because the rows went into the work file; that file is
      // deleted below.
      writer_->Rollback();
    } else {
      // A new dataset keeps the rows stored before the failure.
      const int added = writer_->Added();
      // An error text is not asked for: the reason already given is the one reported, and a failed
      // commit just leaves the count at 0.
      if (writer_->Commit(nullptr)) r_.stored = added;
    }
    writer_.reset();
  }
  // A new dataset takes its name with the rows stored so far; one that holds nothing would only
  // stand empty in the list.
  if (!overwrite_ && r_.stored > 0 && !Database::MoveOver(writePath_, r_.datasetPath)) r_.stored = 0;
  if (!writePath_.isEmpty()) RemoveDatasetWorkFile(writePath_);

  QString text = fileLine > 0 ? QStringLiteral("数据处理在文件第%1行中断：%2。").arg(fileLine).arg(reason)
                              : QStringLiteral("数据处理未能完成：%1。").arg(reason);
  text += u'\n';
  text += overwrite_ ? QStringLiteral("原有的同名数据库文件保持原样，本次的数据没有保存。")
                     : QStringLiteral("已保存%1条记录。").arg(r_.stored);
  status_.End();
  status_.Message(text, kErrorTitle, Buttons::Ok, Icon::Critical);
  if (view_) view_->HideProgress();
  return r_;
}

SdImportResult ImportLines(const QStringList& lines, SdKind kind, int channels, SdImportView* view,
                           OperationStatus& status, const std::optional<SdIncompleteData>& incomplete = std::nullopt) {
  return Import(lines, kind, channels, view, status, incomplete).Run();
}

SdImportResult UnreadableResult() {
  SdImportResult r;
  r.outcome = SdImportResult::Outcome::Unreadable;
  return r;
}

// Removable flag of the disk behind a device node ("/dev/sdb1" -> /sys/block/sdb/removable).
bool IsRemovableDevice(const QByteArray& device) {
  // Resolves links to the real node. A source that is no existing path, as with a memory file
  // system, gives an empty text and counts as not removable.
  QString node = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
  if (node.isEmpty() || !node.startsWith(QStringLiteral("/dev/"))) return false;
  const QString name = QFileInfo(node).fileName();
  // The sysfs entry is a link; resolved, a partition's folder lies inside its disk's folder, so
  // the step up to the parent below goes from sdb1 to sdb.
  QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
  if (sys.isEmpty()) return false;
  // A partition's removable flag is its disk's.
  if (QFileInfo::exists(sys + QStringLiteral("/partition"))) sys = QFileInfo(sys).path();
  QFile f(sys + QStringLiteral("/removable"));
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Trimmed because sysfs ends the value with a line feed.
  return f.readAll().trimmed() == "1";
}

bool IsEightDigitName(const QString& fileName) {
  // Upper case first, so ".txt" and ".TXT" are both removed: "12345678.txt" leaves eight digits
  // and passes, "1234567.txt" leaves seven and fails.
  QString base = fileName.toUpper();
  base.remove(QStringLiteral(".TXT"));
  if (base.size() != 8) return false;
  return std::all_of(base.begin(), base.end(), [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
}

}  // namespace

// Finds the kind from the file itself, unlike CopyAndHandle and CopyAndHdl_2009, whose callers fix
// it. An unknown kind returns an untouched result without a message.
SdImportResult 处理(const QString& path, SdImportView* view, OperationStatus* statusOrNull,
                    const std::optional<SdIncompleteData>& incomplete) {
  OperationStatus& status = statusOrNull ? *statusOrNull : NoStatus();
  QStringList lines;
  if (!ReadFileLines(path, &lines, status)) return UnreadableResult();
  const SdKindInfo kind = DetectSdKind(lines);
  SdImportResult r;
  switch (kind.kind) {
    case SdKind::None: return r;
    case SdKind::Kind2009:
    case SdKind::Kind2010: return ImportLines(lines, kind.kind, kMaxChannels, view, status, incomplete);
    case SdKind::Kind2011:
      // Refused before Import is built, so no name is formed and no work file appears.
      if (!kind.countFits) {
        r.outcome = SdImportResult::Outcome::BadChannelCount;
        return r;
      }
      return ImportLines(lines, kind.kind, kind.channels, view, status, incomplete);
  }
  return r;
}

SdImportResult CopyAndHandle(const QString& path, unsigned char n, SdImportView* view, OperationStatus* statusOrNull) {
  OperationStatus& status = statusOrNull ? *statusOrNull : NoStatus();
  QStringList lines;
  if (!ReadFileLines(path, &lines, status)) return UnreadableResult();
  // The caller's n is used even if the file states another count. Kind 2011 shares its record
  // layout with 2010, so files of both kinds can be read this way.
  return ImportLines(lines, SdKind::Kind2011, n, view, status);
}

SdImportResult CopyAndHdl_2009(const QString& path, SdImportView* view, OperationStatus* statusOrNull) {
  OperationStatus& status = statusOrNull ? *statusOrNull : NoStatus();
  QStringList lines;
  if (!ReadFileLines(path, &lines, status)) return UnreadableResult();
  return ImportLines(lines, SdKind::Kind2009, kMaxChannels, view, status);
}

// An empty text can mean an unreadable file or one without description lines; the result does not
// tell them apart.
QString InfoinSdCardFile(const QString& path) {
  QStringList lines;
  if (!ReadFileLines(path, &lines, NoStatus())) return {};
  QString out;
  for (const QString& l : SdDescriptionLines(lines)) out += l + QStringLiteral("\r\n");
  return out;
}

QString SdPresetFromVolumes(const std::vector<SdVolume>& volumes) {
  for (const SdVolume& v : volumes) {
    if (!v.removable || !v.ready || v.root.isEmpty()) continue;
    const QString root = v.root.endsWith(u'/') ? v.root : v.root + u'/';
    for (const QString& f : ListFiles(root, QStringLiteral("*.txt")))
      if (IsEightDigitName(f)) return root + QStringLiteral("*.txt");
  }
  return {};
}

std::vector<SdVolume> MountedVolumes() {
  std::vector<SdVolume> out;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
    out.push_back({s.rootPath(), IsRemovableDevice(s.device()), s.isValid() && s.isReady()});
  // The order decides which card SdPresetFromVolumes suggests when several are mounted, so it is
  // fixed by path here and not left to the system's listing.
  std::sort(out.begin(), out.end(),
            [](const SdVolume& a, const SdVolume& b) { return a.root.compare(b.root, Qt::CaseInsensitive) < 0; });
  return out;
}

QString TryGetSdLetter() { return SdPresetFromVolumes(MountedVolumes()); }

}  // namespace qz
