#pragma once
// The start-up's steps that need no window, run before the splash.
#include <QStringList>

namespace qz {

class SingleInstance;

// 1. A second running instance is refused: `instance` (held by the caller while the program runs)
// cannot take its lock, the message says so and false is returned.
// 2. Otherwise the program folder is fixed, what writers killed before this start left behind
// (work files, journals that nobody can play back) goes, and the command line (`arguments` less
// the program's name) is kept; true is returned.
bool PrepareProgramStart(SingleInstance& instance, QStringList arguments);

}  // namespace qz
