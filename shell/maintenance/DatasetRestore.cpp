/*
 * Lists the backups in the data folder, labels them and their files by cutting names at fixed
 * positions, and copies chosen files back. A present dataset with other content is first saved in
 * a new "bak_" folder, which BackupFolders lists like the others, so a restore can be undone the
 * same way. The labels are for display; the copying works with the file names themselves.
 */
#include "shell/maintenance/DatasetRestore.h"

#include "platform/Paths.h"
#include "shell/maintenance/DatasetMaintenance.h"
#include "shell/maintenance/FileOperations.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qz {
namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Characters of `text` from 1-based position `from`, `count` of them (fewer at the end).
QString Mid(const QString& text, int from, int count) { return text.mid(from - 1, count); }

bool IsDigits(const QString& s) {
  // Accepts ASCII digits alone; digits of other scripts and an empty text fail.
  return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A backup folder that does not exist yet, named after `moment` or the first free second after it.
QString NewBackupFolder(const QString& dataFolder, QDateTime moment) {
  // If "bak_240305140709" is taken, "bak_240305140710" is tried next, so a restore does not mix
  // its saved files into an older backup.
  for (;;) {
    const QString path = FindFileIgnoringCase(dataFolder, BackupFolderName(moment));
    if (!QFileInfo::exists(path)) return path;
    moment = moment.addSecs(1);
  }
}

}  // namespace

std::vector<BackupEntry> BackupFolders(const QString& dataFolder) {
  QStringList names = QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  // The names made by BackupFolderName run from year to second, so sorting them as text also puts
  // them in order of time, oldest first.
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  std::vector<BackupEntry> out;
  for (const QString& name : names) {
    if (!name.contains(QStringLiteral("bak_"), Qt::CaseInsensitive)) continue;
    out.push_back({name, JoinPath({dataFolder, name}), BackupCaption(name)});
  }
  return out;
}

QString BackupCaption(const QString& name) {
  static const char16_t units[6] = {u'年', u'月', u'日', u'时', u'分', u'秒'};
  QString caption;
  // In "bak_240305140709" the fields start at characters 5, 7, 9, 11, 13 and 15, which gives
  // 24年03月05日14时07分09秒. A shorter name leaves fields empty but keeps the units.
  for (int i = 0; i < 6; ++i) caption += Mid(name, 5 + 2 * i, 2) + QChar(units[i]);
  return caption;
}

QStringList BackupFiles(const QString& folder) { return ListFiles(folder, QStringLiteral("*.MDB")); }

QString DeviceLabel(const QString& fileName) { return fileName.left(11); }

// The device label takes 11 characters and an underscore follows, so the start begins at character
// 13. "Sn_00000001_202403051407.mdb" gives 2024年03月05日14时07分. After "SD" the date begins two
// characters later and has no minutes: "Sn_00000001_SD2024030514.mdb" gives 2024年03月05日14时00分.
QString StartLabel(const QString& n) {
  if (n.toUpper().contains(QStringLiteral("_SM000000000000"))) return kGsmSourceText;
  if (Mid(n, 13, 2).compare(QStringLiteral("SD"), Qt::CaseInsensitive) == 0)
    return Mid(n, 15, 4) + u'年' + Mid(n, 19, 2) + u'月' + Mid(n, 21, 2) + u'日' + Mid(n, 23, 2) + u'时' +
           QStringLiteral("00") + u'分';
  // The length is tested too, because Mid returns fewer characters when the name is short.
  if (IsDigits(Mid(n, 13, 12)) && Mid(n, 13, 12).size() == 12)
    return Mid(n, 13, 4) + u'年' + Mid(n, 17, 2) + u'月' + Mid(n, 19, 2) + u'日' + Mid(n, 21, 2) + u'时' +
           Mid(n, 23, 2) + u'分';
  // A name of another layout (a data-transfer unit's) holds no start the window could show.
  return {};
}

QString ModifiedLabel(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.isFile()) return {};
  return fi.lastModified().toString(kDateTimeFormat);
}

RestoreResult RestoreFiles(const QString& backupFolder, const QStringList& names, const QString& dataFolder,
                           const QDateTime& moment) {
  RestoreResult r;
  for (const QString& name : names) {
    const QString from = JoinPath({backupFolder, name});
    // The dataset as the data folder spells it: a restore never puts a second file of one name there.
    const QString to = FindFileIgnoringCase(dataFolder, name);
    if (!QFileInfo(from).isFile()) {
      r.failed << name;
      continue;
    }
    // Saving is skipped when nothing would be lost: the target is absent, is the backup file
    // itself, or already holds the same bytes.
    if (QFileInfo::exists(to) && !SameFile(from, to) && !SameContent(from, to)) {
      // The folder is made when the first file needs it and then shared by the rest. If making it
      // fails, the next file in need tries again.
      if (r.keptFolder.isEmpty()) {
        const QString folder = NewBackupFolder(dataFolder, moment);
        if (FileOps().MakeFolder(folder)) r.keptFolder = folder;
      }
      // Without a proven copy of the present dataset this file is not restored, and the present
      // dataset stays untouched.
      if (r.keptFolder.isEmpty() || !CopyFileProven(to, JoinPath({r.keptFolder, name}))) {
        r.failed << name;
        continue;
      }
    }
    (CopyFileProven(from, to) ? r.restored : r.failed) << name;
  }
  return r;
}

QString RestoreMessage(const RestoreResult& result) {
  if (result.failed.isEmpty()) return kRestoreDoneText;
  return QStringLiteral("“文件恢复”操作完毕，以下文件未能恢复：\r\n") + result.failed.join(QStringLiteral("\r\n"));
}

}  // namespace qz
