#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace qz {
namespace {
QString g_appPath;

bool FolderIsWritable(const QString& folder) {
  QTemporaryFile probe(folder + "/.write-probe-XXXXXX");
  return probe.open();
}

QStringList SortedIgnoringCase(QStringList names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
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

// Seeds the per-user folder with whatever ships beside the executable and is missing there.
void SeedFrom(const QString& shipped, const QString& target) {
  QDir().mkpath(target);
  QDirIterator it(shipped, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString rel = QDir(shipped).relativeFilePath(src);
    if (!(rel.endsWith(".mdb", Qt::CaseInsensitive) || rel.endsWith(".rtf", Qt::CaseInsensitive) ||
          rel.startsWith("wav/", Qt::CaseInsensitive)))
      continue;
    // A file the user keeps under another letter case is the same file.
    const QString dst = FindFileIgnoringCase(target, rel);
    if (QFileInfo::exists(dst)) continue;
    QDir().mkpath(QFileInfo(dst).absolutePath());
    QFile::copy(src, dst);
  }
}
}  // namespace

const QString& AppPath() { return g_appPath; }

void SetAppPath(const QString& folder) {
  g_appPath = NormalizeSeparators(folder);
  if (!g_appPath.isEmpty() && !g_appPath.endsWith('/')) g_appPath += '/';
}

QString InitAppPath() {
  const QString exeDir = QCoreApplication::applicationDirPath();
  if (FolderIsWritable(exeDir)) {
    SetAppPath(exeDir);
  } else {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + "/.local/share";
    const QString target = data + "/Calvorin";
    SeedFrom(exeDir, target);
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
    out += out.endsWith('/') ? p : '/' + p;
  }
  return out;
}

bool MatchesWildcard(const QString& name, const QString& pattern) {
  const QRegularExpression re(
      QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
      QRegularExpression::CaseInsensitiveOption);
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
    path = JoinPath({path, found});
  }
  return path;
}

}  // namespace qz
