/*
 * Decides where the program's files live and finds them there. At start-up InitAppPath tests the
 * executable's folder by writing to it, and otherwise turns to a per-user folder that
 * SeedProgramFolder fills. The choice is held in one process-wide string that AppPath hands out.
 * Lookups compare names ignoring case one path part at a time, since the file system itself may
 * tell cases apart.
 */
#include "platform/Paths.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz {
namespace {
// Empty until SetAppPath runs. No lock guards it, so it has to be set before other threads read
// it.
QString g_appPath;

// Creates a real file instead of reading permission bits, so a read-only mount is noticed as well.
bool FolderIsWritable(const QString& folder) {
  // Named as a replace's temporary file, so one left by a kill goes at the next start.
  const QByteArray probe = QFile::encodeName(TemporaryPathFor(folder + QStringLiteral("/.write-probe")));
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.constData());
  return true;
}

QStringList SortedIgnoringCase(QStringList names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    // Names that differ only in case fall back to the exact comparison, which leaves no ties and
    // keeps the order repeatable.
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

QStringList List(const QString& folder, const QString& pattern, QDir::Filters what) {
  QDir dir(folder);
  QStringList out;
  for (const QString& n : dir.entryList(what | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (MatchesWildcard(n, pattern)) out << n;
  }
  return SortedIgnoringCase(out);
}

}  // namespace

QString MakeFolders(const QString& folder) {
  // An absolute path without ".." lets the loop walk down from the root, one parent at a time.
  const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
  QString at;
  for (const QString& part : clean.split(u'/', Qt::SkipEmptyParts)) {
    at += u'/' + part;
    const QByteArray name = QFile::encodeName(at);
    struct stat st {};
    // stat follows symbolic links, so a link to a folder passes as a folder.
    if (::stat(name.constData(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return QStringLiteral("“%1”是文件，不是文件夹").arg(at);
      continue;
    }
    if (errno != ENOENT) return FileErrorText(errno);
    // EEXIST is no failure here: another process may have made the folder since the stat above.
    if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST) return FileErrorText(errno);
  }
  return {};
}

QString SeedProgramFolder(const QString& shipped, const QString& target) {
  const QString cause = MakeFolders(target);
  if (!cause.isEmpty()) return QStringLiteral("程序文件夹“%1”不能建立：%2。").arg(target, cause);
  QStringList failed;
  QDirIterator it(shipped, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    // The relative path keeps subfolders, so a file below "wav/" lands below the same folder in
    // the target.
    const QString rel = QDir(shipped).relativeFilePath(src);
    if (!(rel.endsWith(".mdb", Qt::CaseInsensitive) || rel.endsWith(".rtf", Qt::CaseInsensitive) ||
          rel.startsWith("wav/", Qt::CaseInsensitive)))
      continue;
    // A file the user keeps under another letter case is the same file; a folder of its name is
    // none, and told as what stands in its way.
    const QString dst = FindFileIgnoringCase(target, rel);
    const QFileInfo there(dst);
    if (there.isFile()) continue;
    // The file's own parent folder must exist before the copy. A failure is noted and the loop
    // goes on, so one bad file does not keep the others from being copied.
    QString why = there.isDir() ? FileErrorText(EISDIR) : MakeFolders(there.absolutePath());
    if (why.isEmpty()) why = CopyFileAtomically(src, dst).Cause();
    if (!why.isEmpty()) failed << rel + QStringLiteral("：") + why;
  }
  if (failed.isEmpty()) return {};
  failed.sort(Qt::CaseInsensitive);
  return QStringLiteral("程序自带的以下文件未能复制到程序文件夹“%1”中：\r\n").arg(target) +
         failed.join(QStringLiteral("\r\n"));
}

const QString& AppPath() { return g_appPath; }

void SetAppPath(const QString& folder) {
  g_appPath = NormalizeSeparators(folder);
  // An empty path stays empty; adding the slash would turn it into the root folder.
  if (!g_appPath.isEmpty() && !g_appPath.endsWith('/')) g_appPath += '/';
}

QString InitAppPath(QString* seedFailure) {
  const QString exeDir = QCoreApplication::applicationDirPath();
  if (FolderIsWritable(exeDir)) {
    SetAppPath(exeDir);
  } else {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + "/.local/share";
    const QString target = data + "/Calvorin";
    const QString failure = SeedProgramFolder(exeDir, target);
    // Written only on this branch: with a writable executable folder the caller's string is left
    // untouched. A seeding failure does not stop the folder from being used.
    if (seedFailure) *seedFailure = failure;
    SetAppPath(target);
  }
  return g_appPath;
}

QString NormalizeSeparators(QString path) { return path.replace('\\', '/'); }

QString JoinPath(std::initializer_list<QString> parts) {
  QString out;
  for (QString p : parts) {
    p = NormalizeSeparators(p);
    if (p.isEmpty()) continue;
    if (out.isEmpty()) {
      out = p;
      continue;
    }
    while (out.endsWith('/') && out.size() > 1) out.chop(1);
    while (p.startsWith('/')) p.remove(0, 1);
    // Only a root "/" still ends in a slash here, so "/" and "b" give "/b", while "/a/" and "/b"
    // give "/a/b".
    out += out.endsWith('/') ? p : '/' + p;
  }
  return out;
}

bool MatchesWildcard(const QString& name, const QString& pattern) {
  const QRegularExpression re(
      QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
      QRegularExpression::CaseInsensitiveOption);
  // The expression is unanchored, so the match must span the whole name: "*.mdb" finds just
  // "a.mdb" inside "a.mdb.bak" and is refused.
  const auto m = re.match(name);
  return m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == name.size();
}

QStringList ListFiles(const QString& folder, const QString& pattern) { return List(folder, pattern, QDir::Files); }

QString FindFileIgnoringCase(const QString& folder, const QString& name) {
  QString path = folder;
  bool missing = false;
  for (const QString& part : NormalizeSeparators(name).split('/', Qt::SkipEmptyParts)) {
    QString found = part;
    // The exact spelling costs one look; only a name spelt otherwise needs the folder's listing.
    if (!missing && !QFileInfo::exists(JoinPath({path, part}))) {
      const QStringList names = SortedIgnoringCase(
          QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
      const auto it = std::find_if(names.begin(), names.end(), [&](const QString& n) {
        return QString::compare(n, part, Qt::CaseInsensitive) == 0;
      });
      if (it != names.end())
        found = *it;
      else
        missing = true;  // nothing below a missing part can exist
    }
    // The spelling found on disk is carried on, so the next part is looked up in the real folder:
    // with a folder "WAV" that lacks the file, "wav/new.wav" gives "WAV/new.wav".
    path = JoinPath({path, found});
  }
  return path;
}

}  // namespace qz
