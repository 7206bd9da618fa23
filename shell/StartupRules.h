#pragma once
// The start-up's steps that need no window, run before the splash.
#include <QDateTime>
#include <QStringList>

namespace qz {

class SingleInstance;

// 1. A second running instance is refused: `instance` (held by the caller while the program runs)
// cannot take its lock, the message says so and false is returned.
// 2. Otherwise the program folder is fixed (what went wrong with it, or with reading the settings
// file, is told), what writers killed before this start left behind goes (RemoveLeftovers), and
// the command line (`arguments` less the program's name) is kept; true is returned.
bool PrepareProgramStart(SingleInstance& instance, QStringList arguments);

// Tells, once each, before the log-in: a program folder that could not be made or seeded
// (`seedFailure`, from InitAppPath) and a settings file that is there but cannot be read, which
// would otherwise only show as every setting at its default (reception off among them).
void TellStartupFailures(const QString& seedFailure);

// Removes what writes and replaces cut off before `before` (a kill, a power cut) left behind, in
// every folder the program writes temporary files in: the datasets' work files and journals that
// nobody can play back (RemoveInterruptedWrites), the compaction's work file and the temporary
// copies in the backup folders (RemoveInterruptedMaintenance), and the temporary files of replaces
// in the program folder, its "报表" and "wav" folders and the data folder
// (RemoveStaleTemporaryFiles). Only the program's own names go, and only files nobody holds.
void RemoveLeftovers(const QDateTime& before);

}  // namespace qz
