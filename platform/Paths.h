#pragma once
// Program folder, path building and file-name matching.
//
// Every path of the program is built on AppPath(), which always ends in "/". Names are matched
// ignoring letter case, and folder listings are sorted by name ignoring case so results are stable.
#include <QString>
#include <QStringList>

namespace qz {

// The program folder with a trailing "/". Set once at start-up by InitAppPath().
const QString& AppPath();

// Fixes AppPath: the folder of the running executable when it is writable, else the per-user data
// folder ($XDG_DATA_HOME/Calvorin/), seeded with the shipped files found beside the executable.
// Returns the chosen folder.
QString InitAppPath();

// Sets AppPath directly (tests, and the fallback above). A trailing "/" is added when missing.
void SetAppPath(const QString& folder);

// Joins path pieces with single "/" separators; "\" in any piece becomes "/".
QString JoinPath(std::initializer_list<QString> parts);

// Turns "\" separators into "/".
QString NormalizeSeparators(QString path);

// True when `name` matches the wildcard `pattern` ("*" and "?"), ignoring letter case.
bool MatchesWildcard(const QString& name, const QString& pattern);

// Names of the files (not folders) in `folder` that match `pattern` ignoring case, sorted by name
// ignoring case.
QStringList ListFiles(const QString& folder, const QString& pattern);

// The existing file in `folder` whose name equals `name` ignoring case ("log.mdb" finds "Log.mdb");
// the plain join when none exists.
QString FindFileIgnoringCase(const QString& folder, const QString& name);

}  // namespace qz
