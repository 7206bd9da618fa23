#pragma once
// Copy, deletion with backup and compaction of the dataset files in the data folder.
//
// Nothing is deleted without its backup: each deletion copies the files into a new folder
// "bak_" + yymmddhhnnss of the data folder (which the restore window lists) and deletes exactly
// the files whose copies there are proven. Compaction writes each dataset into a fresh work file,
// checks it, and only then puts it in the dataset's place. The operations report what happened;
// the windows ask the questions and show the messages.
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qz {

inline const QString kQuestionTitle = QStringLiteral("提示：");
inline const QString kDeleteThisQuestion = QStringLiteral("将删除指定的测温数据！请确认：");

// The name of the backup folder of a deletion at `moment`: "bak_" + yymmddhhnnss.
QString BackupFolderName(const QDateTime& moment);

struct [[nodiscard]] DeletionResult {
  QString backupFolder;        // full path of the backup folder ("" when none was made or kept)
  QStringList deleted;         // names deleted after their backup copies were proven
  QStringList kept;            // names that matched but stay (their backup or deletion failed)
  QMap<QString, QString> why;  // the reason each kept name stays
};

// Deletes dataset `name` of `dataFolder` after copying it into the backup folder of `moment`
// (an existing folder of that name is used, a file of that name in it replaced). A missing file
// makes no backup folder, and a folder made here that no copy got into is removed again.
DeletionResult DeleteDataset(const QString& dataFolder, const QString& name, const QDateTime& moment);

// The three kinds of "delete all".
enum class DeleteKind { All, Qz, Gsm };
// The question asked before deleting all datasets of a kind.
QString DeleteAllQuestion(DeleteKind kind);
// The file pattern of a kind, matched ignoring case: "Sn_*.mdb", "Sn_*_2*.mdb",
// "Sn_*_SM000000000000.mdb".
QString DeleteAllPattern(DeleteKind kind);

// Deletes every dataset of `dataFolder` matching the kind's pattern after copying them into the
// backup folder of `moment`, which is made first, even when nothing matches. When datasets matched
// but none of their copies got into a folder made here, the folder is removed again.
DeletionResult DeleteAllDatasets(const QString& dataFolder, DeleteKind kind, const QDateTime& moment);

// What the user is told about datasets that were kept (their backup or deletion failed), one line
// "<name>：<reason>" each; empty when none was.
QString KeptDatasetsText(const DeletionResult& result);

// The filter of the save dialog of a copy.
inline const QString kCopyFilter = QStringLiteral("Access数据库文件 (*.mdb)");
// The file proposed by the save dialog of a copy: the documents folder and the dataset's name.
QString ProposedCopyPath(const QString& name);
// Copies a dataset to a file the user chose (replacing it), keeping its modification time; a copy
// onto itself does nothing. On failure `why` receives the reason.
[[nodiscard]] bool CopyDataset(const QString& source, const QString& target, QString* why = nullptr);
// What the user is told when a copy failed: where it should have gone and why.
QString CopyFailedText(const QString& target, const QString& why);

// Compaction.
inline const QString kCompactingText = QStringLiteral("请稍等，正在压缩数据库.....");
// The work file's name in the data folder.
inline const QString kCompactWorkFile = QStringLiteral("xx.tmp");

struct [[nodiscard]] CompactionResult {
  qint64 beforeKb = 0;  // sum over the files of Int(length / 1000) before
  qint64 afterKb = 0;   // the same after
  QStringList compacted;
  QStringList failed;           // left as they were
  QHash<QString, QString> why;  // the reason of each failed name
};

// Compacts every "Sn_*.mdb" (any letter case) of `dataFolder`, in name order. A compacted dataset
// keeps its modification time; one that is a symbolic link stays a link to its file, which is
// compacted. A dataset that another connection is writing is left alone: its write lock is held
// from the copy to the rename, so no other writer can begin meanwhile, and a dataset whose lock
// cannot be had is skipped with its journal untouched.
CompactionResult CompactDatasets(const QString& dataFolder);
// What a compaction, deletion or restore cut off before `before` (a kill, a power cut) left in
// `dataFolder`, removed at start-up: the work file "xx.tmp" unless a connection holds it, and the
// temporary copies in the backup folders (RemoveStaleTemporaryFiles).
void RemoveInterruptedMaintenance(const QString& dataFolder, const QDateTime& before);
// The closing message of a compaction: the totals and "任务完成！", followed, when datasets could
// not be compacted, by a line saying how many and one line for each with its reason.
QString CompactionReport(const CompactionResult& result);

}  // namespace qz
