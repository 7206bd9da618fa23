/*
 * Deletes, copies and compacts the dataset files of a data folder. Both deletions first copy into
 * a "bak_" folder inside the data folder and hand the copied names to DeleteBackedUp, which
 * removes an original after comparing it with its copy. Names that fail on the way end in `kept`,
 * from which KeptDatasetsText builds the message. Compaction uses one work file name for the whole
 * folder, so two runs over the same folder must not overlap.
 */
#include "shell/maintenance/DatasetMaintenance.h"

#include "platform/Database.h"
#include "platform/Paths.h"
#include "shell/maintenance/FileOperations.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace qz {
namespace {

const QString kAllPattern = QStringLiteral("Sn_*.mdb");

// Counts in units of 1000 bytes, rounded down: 2999 bytes give 2 and 999 bytes give 0. A missing
// file gives 0 as well.
qint64 WholeKb(const QString& path) {
  const QFileInfo fi(path);
  return fi.isFile() ? fi.size() / 1000 : 0;
}

// Flushes a finished file to the disk before it is renamed into a dataset's place.
[[nodiscard]] bool SyncFile(const QString& path) {
  // ReadWrite does not cut the file off, so its content stays as it is while the handle is used
  // for the sync.
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite)) return false;
  return ::fsync(f.handle()) == 0;
}

// Deletes those of `names` of `dataFolder` whose copies in `backup` hold the same bytes; the
// others are kept.
void DeleteBackedUp(const QString& dataFolder, const QStringList& names, const QString& backup, DeletionResult& r) {
  for (const QString& name : names) {
    const QString file = JoinPath({dataFolder, name});
    const QString copy = JoinPath({backup, name});
    // SameFile has to be ruled out first: if the copy were the original itself, the bytes would
    // match and the deletion would take the last one.
    if (!SameFile(file, copy) && SameContent(file, copy) && FileOps().RemoveFile(file))
      r.deleted << name;
    else
      r.kept << name;
  }
}

}  // namespace

QString BackupFolderName(const QDateTime& moment) {
  // 5 March 2024, 14:07:09 gives "bak_240305140709". BackupCaption cuts the name at these
  // positions, so the two must change together.
  return QStringLiteral("bak_") + moment.toString(QStringLiteral("yyMMddHHmmss"));
}

DeletionResult DeleteDataset(const QString& dataFolder, const QString& name, const QDateTime& moment) {
  DeletionResult r;
  const QString file = JoinPath({dataFolder, name});
  // An empty name or a file that has gone gives an empty result, for which KeptDatasetsText has no
  // message.
  if (name.isEmpty() || !QFileInfo(file).isFile()) return r;
  const QString backup = FindFileIgnoringCase(dataFolder, BackupFolderName(moment));
  if (!FileOps().MakeFolder(backup)) {
    r.kept << name;
    return r;
  }
  r.backupFolder = backup;
  if (CopyFileProven(file, JoinPath({backup, name})))
    DeleteBackedUp(dataFolder, {name}, r.backupFolder, r);
  else
    r.kept << name;
  return r;
}

QString DeleteAllQuestion(DeleteKind kind) {
  switch (kind) {
    case DeleteKind::Qz: return QStringLiteral("将删除所有的从Qz得到的测温数据！请确认：");
    case DeleteKind::Gsm: return QStringLiteral("将删除所有的从Gsm短信得到的测温数据！请确认：");
    case DeleteKind::All: break;
  }
  return QStringLiteral("将删除所有的测温数据！请确认：");
}

QString DeleteAllPattern(DeleteKind kind) {
  switch (kind) {
    // Fits a name such as "Sn_00000001_202403051407.mdb", where a 2 follows the second underscore.
    case DeleteKind::Qz: return QStringLiteral("Sn_*_2*.mdb");
    case DeleteKind::Gsm: return QStringLiteral("Sn_*_SM000000000000.mdb");
    case DeleteKind::All: break;
  }
  return kAllPattern;
}

DeletionResult DeleteAllDatasets(const QString& dataFolder, DeleteKind kind, const QDateTime& moment) {
  DeletionResult r;
  const QString backup = FindFileIgnoringCase(dataFolder, BackupFolderName(moment));
  const bool made = FileOps().MakeFolder(backup);
  if (made) r.backupFolder = backup;
  const QString pattern = JoinPath({dataFolder, DeleteAllPattern(kind)});
  const QStringList matching = ListFiles(dataFolder, DeleteAllPattern(kind));
  if (matching.isEmpty()) return r;
  if (!made) {
    r.kept = matching;
    return r;
  }
  QStringList copied;
  // What was not copied is told by its absence from `copied`.
  static_cast<void>(CopyFilesToDir(pattern, backup, &copied));
  // A name enters `kept` here when its copy is missing. The copied ones are judged in
  // DeleteBackedUp, so no name is entered twice.
  for (const QString& name : matching)
    if (!copied.contains(name)) r.kept << name;
  // Exactly the files that were copied.
  DeleteBackedUp(dataFolder, copied, backup, r);
  return r;
}

QString KeptDatasetsText(const DeletionResult& result) {
  if (result.kept.isEmpty()) return {};
  return QStringLiteral("以下数据未能备份或删除，仍保留在数据目录中：\r\n") + result.kept.join(QStringLiteral("\r\n"));
}

QString ProposedCopyPath(const QString& name) { return GetMyDocumentsPath() + u'/' + name; }

bool CopyDataset(const QString& source, const QString& target) {
  if (target.isEmpty()) return false;
  return CopyFileProven(source, target);
}

CompactionResult CompactDatasets(const QString& dataFolder) {
  CompactionResult r;
  const QString work = JoinPath({dataFolder, kCompactWorkFile});
  const QStringList names = ListFiles(dataFolder, kAllPattern);
  for (const QString& name : names) {
    const QString file = JoinPath({dataFolder, name});
    // Sizes are added before and after the work on the file; a dataset that fails before the
    // rename adds the same amount to both totals.
    r.beforeKb += WholeKb(file);
    // A work file left by an interrupted run is never taken for this dataset's.
    bool ok = !QFileInfo::exists(work) || FileOps().RemoveFile(work);
    // A failed step skips the ones after it. The rename comes last: until then the dataset's name
    // stands for the old file, and without the sync before it a power cut could leave a
    // half-written file under that name.
    ok = ok && Database::Compact(file, work) && SyncFile(work) && FileOps().RenameFile(work, file);
    // A successful rename has taken the work file away, so one still found here belongs to a
    // failed step.
    if (QFileInfo::exists(work)) FileOps().RemoveFile(work);
    (ok ? r.compacted : r.failed) << name;
    r.afterKb += WholeKb(file);
  }
  return r;
}

QString CompactionReport(const CompactionResult& result) {
  return QStringLiteral("数据库压缩前共 %1 KB，\r\n      压缩后共 %2 KB。\r\n            任务完成！")
      .arg(result.beforeKb)
      .arg(result.afterKb);
}

}  // namespace qz
