#include "maintenance/DatasetRestore.h"

#include "platform/Database.h"
#include "platform/Paths.h"
#include "maintenance/DatasetMaintenance.h"
#include "maintenance/FileOperations.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace qz {
namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Characters of `text` from 1-based position `from`, `count` of them (fewer at the end).
QString Mid(const QString& text, int from, int count) { return text.mid(from - 1, count); }

bool IsDigits(const QString& s) {
  return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A backup folder that does not exist yet, named after `moment` or the first free second after it.
QString NewBackupFolder(const QString& dataFolder, QDateTime moment) {
  for (;;) {
    const QString path = FindFileIgnoringCase(dataFolder, BackupFolderName(moment));
    if (!QFileInfo::exists(path)) return path;
    moment = moment.addSecs(1);
  }
}

}  // namespace

std::vector<BackupEntry> BackupFolders(const QString& dataFolder) {
  QStringList names = QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  std::vector<BackupEntry> out;
  for (const QString& name : names) {
    if (!name.contains(QStringLiteral("bak_"), Qt::CaseInsensitive)) continue;
    // A backup lies in the data folder itself: a link to a folder elsewhere is none.
    if (QFileInfo(JoinPath({dataFolder, name})).isSymLink()) continue;
    out.push_back({name, JoinPath({dataFolder, name}), BackupCaption(name)});
  }
  return out;
}

QString BackupCaption(const QString& name) {
  static const char16_t units[6] = {u'年', u'月', u'日', u'时', u'分', u'秒'};
  QString caption;
  for (int i = 0; i < 6; ++i) caption += Mid(name, 5 + 2 * i, 2) + QChar(units[i]);
  return caption;
}

QStringList BackupFiles(const QString& folder) {
  QStringList files = ListFiles(folder, QStringLiteral("*.MDB"));
  files.removeIf([&](const QString& name) { return QFileInfo(JoinPath({folder, name})).isSymLink(); });
  return files;
}

bool CheckBackupFile(const QString& path, QString* why) {
  const QFileInfo info(path);
  if (info.isSymLink()) {
    *why = QStringLiteral("是符号链接，不能恢复");
    return false;
  }
  if (!info.isFile()) {
    *why = QStringLiteral("文件不存在");
    return false;
  }
  auto db = Database::Open(path, Database::Mode::ReadOnly, why);
  if (!db) return false;
  auto rs = db->Query(QStringLiteral("PRAGMA quick_check"), {}, why);
  if (!rs) return false;
  if (rs->LastStep() != RowStep::Row || rs->Text(0) != QLatin1String("ok")) {
    *why = QStringLiteral("文件已损坏");
    return false;
  }
  return true;
}

QString DeviceLabel(const QString& fileName) { return fileName.left(11); }

QString StartLabel(const QString& n) {
  if (n.toUpper().contains(QStringLiteral("_SM000000000000"))) return kGsmSourceText;
  if (Mid(n, 13, 2).compare(QStringLiteral("SD"), Qt::CaseInsensitive) == 0)
    return Mid(n, 15, 4) + u'年' + Mid(n, 19, 2) + u'月' + Mid(n, 21, 2) + u'日' + Mid(n, 23, 2) + u'时' +
           QStringLiteral("00") + u'分';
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
  auto fail = [&r](const QString& name, const QString& why) {
    r.failed << name;
    r.why.insert(name, why);
  };
  const bool linkedFolder = QFileInfo(backupFolder).isSymLink();
  for (const QString& name : names) {
    if (linkedFolder) {
      fail(name, QStringLiteral("备份文件夹是符号链接，不能恢复"));
      continue;
    }
    const QString from = JoinPath({backupFolder, name});
    // The dataset as the data folder spells it: a restore never puts a second file of one name there.
    const QString to = FindFileIgnoringCase(dataFolder, name);
    QString why;
    if (!CheckBackupFile(from, &why)) {
      fail(name, why);
      continue;
    }
    // The dataset to be replaced is held against writers until the restore is over: one that
    // another connection is writing is left alone with its journal. A file that does not open as a
    // database has no writer to wait for and is replaced.
    const bool replaces = QFileInfo::exists(to) && !SameFile(from, to);
    std::unique_ptr<Database> lock;
    if (replaces) {
      lock = Database::Open(to, Database::Mode::Shared);
      if (lock && !lock->HoldWriteLock(&why)) {
        fail(name, why);
        continue;
      }
    }
    if (replaces && !SameContent(from, to)) {
      if (r.keptFolder.isEmpty()) {
        const QString folder = NewBackupFolder(dataFolder, moment);
        if (FileOps().MakeFolder(folder, nullptr)) r.keptFolder = folder;
      }
      if (r.keptFolder.isEmpty() || !CopyFileProven(to, JoinPath({r.keptFolder, name}))) {
        fail(name, QStringLiteral("数据目录中的同名数据未能备份，没有替换"));
        continue;
      }
    }
    if (CopyFileProven(from, to))
      r.restored << name;
    else
      fail(name, QStringLiteral("不能复制数据库文件"));
  }
  // The new backup folder, when no replaced dataset got into it, would stand in the list as a
  // backup of nothing.
  if (!r.keptFolder.isEmpty() && RemoveFolderIfEmpty(r.keptFolder)) r.keptFolder.clear();
  return r;
}

QString RestoreMessage(const RestoreResult& result) {
  if (result.failed.isEmpty()) return kRestoreDoneText;
  QString text = QStringLiteral("“文件恢复”操作完毕，以下文件未能恢复：");
  for (const QString& name : result.failed) {
    text += QStringLiteral("\r\n") + name;
    if (result.why.contains(name)) text += u'：' + result.why.value(name);
  }
  return text;
}

}  // namespace qz
