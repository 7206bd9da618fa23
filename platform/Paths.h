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
// Returns the chosen folder; `seedFailure` receives what SeedProgramFolder could not do.
QString InitAppPath(QString* seedFailure = nullptr);

// Makes `folder` and its parents; the cause when it could not ("磁盘是只读的", "“/a/b”是文件，不是
// 文件夹"), empty when the folder is there.
QString MakeFolders(const QString& folder);

// Makes `target` (and its parents) and copies into it the shipped files of `shipped` that it lacks
// (databases, the keypad help, "wav/"). Empty when all went well, otherwise the message for the
// user: "程序文件夹“…”不能建立：<cause>。", or "程序自带的以下文件未能复制到程序文件夹“…”中："
// followed by one line "<file>：<cause>" per file (a folder standing in a file's place among them).
QString SeedProgramFolder(const QString& shipped, const QString& target);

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

// The existing file or folder below `folder` whose path equals `name` ignoring case, one "/"-separated
// part at a time ("log.mdb" finds "Log.mdb", "wav/beep1.wav" finds "WAV/Beep1.WAV"). Every lookup of
// a named file goes through here. The name is compared as it stands ("*" and "?" are characters, not
// wildcards); of several entries that differ only in case, the one spelt exactly as asked wins, else
// the first by name. A part that does not exist keeps the spelling asked for, so a new file takes
// the name it is given.
QString FindFileIgnoringCase(const QString& folder, const QString& name);

}  // namespace qz
