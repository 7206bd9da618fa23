#pragma once
// The start-up's steps that need no window, run before the splash.
#include <QStringList>

namespace qz {

class SingleInstance;

// 1. A second running instance is refused: `instance` (held by the caller while the program runs)
// cannot take its lock, the message says so and false is returned.
// 2. Otherwise the program folder is fixed (what went wrong with it, or with reading the settings
// file, is told), what writers killed before this start left behind (work files, journals that
// nobody can play back) goes, and the command line (`arguments` less the program's name) is kept;
// true is returned.
bool PrepareProgramStart(SingleInstance& instance, QStringList arguments);

// Tells, once each, before the log-in: a program folder that could not be made or seeded
// (`seedFailure`, from InitAppPath) and a settings file that is there but cannot be read, which
// would otherwise only show as every setting at its default (reception off among them).
void TellStartupFailures(const QString& seedFailure);

}  // namespace qz
