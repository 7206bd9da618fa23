#include "maintenance/DatasetMaintenance.h"

#include "platform/AtomicFile.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "maintenance/DatasetRestore.h"
#include "maintenance/FileOperations.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace qz {
namespace {

const QString kAllPattern = QStringLiteral("Sn_*.mdb");

qint64 WholeKb(const QString& path) {
  const QFileInfo fi(path);
  return fi.isFile() ? fi.size() / 1000 : 0;
}

// Flushes a finished file to the disk before it is renamed into a dataset's place.
[[nodiscard]] bool SyncFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite)) return false;
  return ::fsync(f.handle()) == 0;
}

void Keep(DeletionResult& r, const QString& name, const QString& why) {
  r.kept << name;
  r.why.insert(name, why);
}

// Deletes those of `names` of `dataFolder` whose copies in `backup` hold the same bytes; the
// others are kept.
void DeleteBackedUp(const QString& dataFolder, const QStringList& names, const QString& backup, DeletionResult& r) {
  for (const QString& name : names) {
    const QString file = JoinPath({dataFolder, name});
    const QString copy = JoinPath({backup, name});
    QString why;
    if (SameFile(file, copy))
      why = QStringLiteral("备份文件夹中的副本就是原文件，没有删除");
    else if (!SameContent(file, copy))
      why = QStringLiteral("备份后数据有了变化，没有删除");
    else if (!FileOps().RemoveFile(file, &why))
      why = QStringLiteral("已经备份，但不能删除（%1）").arg(why);
    if (why.isEmpty())
      r.deleted << name;
    else
      Keep(r, name, why);
  }
}

// A backup folder that this deletion made and then left empty, because no copy got into it, would
// stand in the restore window as a backup of nothing: it goes again.
void LeaveNoEmptyBackup(bool madeHere, DeletionResult& r) {
  if (madeHere && !r.backupFolder.isEmpty() && RemoveFolderIfEmpty(r.backupFolder)) r.backupFolder.clear();
}

QString NoBackupFolder(const QString& cause) { return QStringLiteral("不能建立备份文件夹（%1）").arg(cause); }
QString NotCopied(const QString& cause) { return QStringLiteral("不能复制到备份文件夹（%1）").arg(cause); }

}  // namespace

QString BackupFolderName(const QDateTime& moment) {
  return QStringLiteral("bak_") + moment.toString(QStringLiteral("yyMMddHHmmss"));
}

DeletionResult DeleteDataset(const QString& dataFolder, const QString& name, const QDateTime& moment) {
  DeletionResult r;
  const QString file = JoinPath({dataFolder, name});
  if (name.isEmpty() || !QFileInfo(file).isFile()) return r;
  const QString backup = FindFileIgnoringCase(dataFolder, BackupFolderName(moment));
  const bool madeHere = !QFileInfo::exists(backup);
  QString why;
  if (!FileOps().MakeFolder(backup, &why)) {
    Keep(r, name, NoBackupFolder(why));
    return r;
  }
  r.backupFolder = backup;
  if (CopyFileProven(file, JoinPath({backup, name}), &why))
    DeleteBackedUp(dataFolder, {name}, r.backupFolder, r);
  else
    Keep(r, name, NotCopied(why));
  LeaveNoEmptyBackup(madeHere, r);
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
    case DeleteKind::Qz: return QStringLiteral("Sn_*_2*.mdb");
    case DeleteKind::Gsm: return QStringLiteral("Sn_*_SM000000000000.mdb");
    case DeleteKind::All: break;
  }
  return kAllPattern;
}

DeletionResult DeleteAllDatasets(const QString& dataFolder, DeleteKind kind, const QDateTime& moment) {
  DeletionResult r;
  const QString backup = FindFileIgnoringCase(dataFolder, BackupFolderName(moment));
  const bool madeHere = !QFileInfo::exists(backup);
  QString folderWhy;
  const bool made = FileOps().MakeFolder(backup, &folderWhy);
  if (made) r.backupFolder = backup;
  const QString pattern = JoinPath({dataFolder, DeleteAllPattern(kind)});
  const QStringList matching = ListFiles(dataFolder, DeleteAllPattern(kind));
  if (matching.isEmpty()) return r;
  if (!made) {
    for (const QString& name : matching) Keep(r, name, NoBackupFolder(folderWhy));
    return r;
  }
  QStringList copied;
  QMap<QString, QString> failed;
  // What was not copied is told by its absence from `copied`.
  static_cast<void>(CopyFilesToDir(pattern, backup, &copied, &failed));
  for (const QString& name : matching)
    if (!copied.contains(name)) Keep(r, name, NotCopied(failed.value(name)));
  // Exactly the files that were copied.
  DeleteBackedUp(dataFolder, copied, backup, r);
  LeaveNoEmptyBackup(madeHere, r);
  return r;
}

QString KeptDatasetsText(const DeletionResult& result) {
  if (result.kept.isEmpty()) return {};
  QStringList lines;
  for (const QString& name : result.kept) {
    const QString why = result.why.value(name);
    lines << (why.isEmpty() ? name : name + QStringLiteral("：") + why);
  }
  return QStringLiteral("以下数据未能备份或删除，仍保留在数据目录中：\r\n") + lines.join(QStringLiteral("\r\n"));
}

QString ProposedCopyPath(const QString& name) { return GetMyDocumentsPath() + u'/' + name; }

bool CopyDataset(const QString& source, const QString& target, QString* why) {
  QString reason;
  if (target.isEmpty())
    reason = QStringLiteral("没有指定目标文件");
  else if (!QFileInfo(source).isFile())
    reason = QStringLiteral("文件不存在");
  else if (QString why; !CopyFileProven(source, target, &why))
    reason = why == kCopyDiffersText ? why : QStringLiteral("不能复制数据库文件（%1）").arg(why);
  if (why) *why = reason;
  return reason.isEmpty();
}

QString CopyFailedText(const QString& target, const QString& why) {
  return QStringLiteral("数据没有复制到：\r\n") + target + QStringLiteral("\r\n") + why;
}

namespace {

// Compacts one dataset into `work` and puts the result in its place; false (with the reason) when
// the dataset stays as it was.
bool CompactOne(const QString& file, const QString& work, QString* why) {
  // A work file left by an interrupted run is never taken for this dataset's.
  if (QFileInfo::exists(work) && !FileOps().RemoveFile(work, nullptr)) {
    *why = QStringLiteral("不能删除上次留下的工作文件") + kCompactWorkFile;
    return false;
  }
  // The write lock: another connection in the middle of a transaction keeps it, and the dataset is
  // skipped; while it is held no other writer can begin, so nothing is lost by the replacement and
  // no journal but a dead writer's (played back by this open) can lie beside the dataset.
  auto lock = Database::Open(file, Database::Mode::Shared, why);
  if (!lock || !lock->HoldWriteLock(why)) return false;
  bool ok = Database::Compact(file, work, why);
  if (ok && !(CopyModificationTime(file, work) && SyncFile(work))) {
    *why = QStringLiteral("不能写入工作文件") + kCompactWorkFile;
    ok = false;
  }
  if (ok) {
    why->clear();
    // A dataset that is a symbolic link stays one: the file it points to gets the compacted rows.
    ok = FileOps().RenameFile(work, file, why);
    if (!ok && why->isEmpty()) *why = QStringLiteral("不能替换原有的数据库文件");
  }
  lock->Rollback();
  return ok;
}

}  // namespace

CompactionResult CompactDatasets(const QString& dataFolder) {
  CompactionResult r;
  const QString work = JoinPath({dataFolder, kCompactWorkFile});
  const QStringList names = ListFiles(dataFolder, kAllPattern);
  for (const QString& name : names) {
    const QString file = JoinPath({dataFolder, name});
    r.beforeKb += WholeKb(file);
    QString why;
    const bool ok = CompactOne(file, work, &why);
    if (QFileInfo::exists(work)) static_cast<void>(FileOps().RemoveFile(work, nullptr));
    if (ok) {
      r.compacted << name;
    } else {
      r.failed << name;
      r.why.insert(name, why);
    }
    r.afterKb += WholeKb(file);
  }
  return r;
}

void RemoveInterruptedMaintenance(const QString& dataFolder, const QDateTime& before) {
  // The work file goes with its journal, or its journal alone.
  const QString work = JoinPath({dataFolder, kCompactWorkFile});
  for (const QFileInfo& f : {QFileInfo(work), QFileInfo(work + QStringLiteral("-journal"))}) {
    if (f.isFile() && !f.isSymLink() && f.metadataChangeTime() < before) {
      static_cast<void>(Database::RemoveUnlessInUse(work));
      break;
    }
  }
  for (const BackupEntry& backup : BackupFolders(dataFolder)) RemoveStaleTemporaryFiles(backup.path, before);
}

QString CompactionReport(const CompactionResult& result) {
  QString text = QStringLiteral("数据库压缩前共 %1 KB，\r\n      压缩后共 %2 KB。\r\n            任务完成！")
                     .arg(result.beforeKb)
                     .arg(result.afterKb);
  if (result.failed.isEmpty()) return text;
  text += QStringLiteral("\r\n其中%1个数据文件未能压缩，保持原样：").arg(result.failed.size());
  for (const QString& name : result.failed) text += QStringLiteral("\r\n") + name + u'：' + result.why.value(name);
  return text;
}

}  // namespace qz
