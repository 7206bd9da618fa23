#pragma once
// The restore of deleted datasets from the backup folders "bak_" + yymmddhhnnss of the data
// folder, without widgets: which folders and files there are, what the restore window says about
// a file, and the restore itself.
//
// A restore that would replace a dataset with other contents first keeps that dataset in a new
// backup folder, so a restore never loses one either. Files stay in the folder restored from.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qz {

inline const QString kChooseBackupText = QStringLiteral("请指定数据删除的时间");
inline const QString kRestoreDoneText = QStringLiteral("“文件恢复”操作完毕！");
inline const QString kGsmSourceText = QStringLiteral("来源于GSM短信的数据。");

struct BackupEntry {
  QString name;     // as listed, e.g. "bak_090315142507"
  QString path;     // full path
  QString caption;  // the combo box's entry, e.g. "09年03月15日14时25分07秒"
};

// Every entry of `dataFolder` whose name contains "bak_" (ignoring case), sorted by name ignoring
// case. Symbolic links are not listed: a backup folder lies in the data folder.
std::vector<BackupEntry> BackupFolders(const QString& dataFolder);
// The entry's caption: characters 5-6, 7-8, 9-10, 11-12, 13-14 and 15-16 of the name, followed by
// "年", "月", "日", "时", "分" and "秒".
QString BackupCaption(const QString& name);

// The database files ("*.MDB", any letter case) of a backup folder, sorted by name ignoring case.
// Symbolic links are not listed: a restore copies only files that lie in the backup folder.
QStringList BackupFiles(const QString& folder);

// Whether a backup file can be restored: a file of its own (no symbolic link) that opens as a
// database and passes the engine's quick check; otherwise `why` receives the reason.
bool CheckBackupFile(const QString& path, QString* why);

// The three information lines of a file: device name (the first 11 characters), the start of
// recording held in the name, and the file's last-modified time.
QString DeviceLabel(const QString& fileName);
QString StartLabel(const QString& fileName);
QString ModifiedLabel(const QString& path);

struct [[nodiscard]] RestoreResult {
  QStringList restored;
  QStringList failed;           // could not be put back, or the dataset they would replace not kept
  QHash<QString, QString> why;  // the reason of each failed name
  QString keptFolder;           // the new backup folder holding replaced datasets ("" when none was needed)
};

// Copies `names` from `backupFolder` into `dataFolder`, in order, each keeping its modification
// time. Nothing is restored from a backup folder that is a symbolic link ("备份文件夹是符号链接，不能恢复").
// A backup that fails CheckBackupFile is not restored and replaces nothing, nor does one
// whose dataset another connection is writing (its write lock is held until the copy is done, so
// no other writer can begin meanwhile and no other connection's journal is touched). A dataset of the
// same name with other contents is first copied into a new backup folder named after `moment` (a
// later second when that name is taken); when that copy fails the dataset is not replaced, and a
// new folder that holds no copy at the end is removed again.
RestoreResult RestoreFiles(const QString& backupFolder, const QStringList& names, const QString& dataFolder,
                           const QDateTime& moment);
// The closing message: kRestoreDoneText, or the files that could not be restored, each with its
// reason.
QString RestoreMessage(const RestoreResult& result);

}  // namespace qz
