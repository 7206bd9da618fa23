#pragma once
// The path launcher: opens what its command line names with the desktop's default action, from
// its own folder. No window of its own; its two messages go through Ui().
#include <QString>
#include <QStringList>

namespace qz::pathrun {

// The command line after the program name: the arguments joined by single blanks, so that a path
// with blanks arrives whole whether or not the caller quoted it.
QString CommandLineText(const QStringList& args);

// What is handed to the desktop: an absolute path or a URL unchanged; anything else is a path
// relative to `launcherFolder` (which ends with "/") and is made absolute on it, so that the text
// can never be read as an option of the opener.
QString OpenTarget(const QString& text, const QString& launcherFolder);

// Runs the launcher with the arguments after the program name and the folder of the running
// program. Returns the exit code, which is 0 in every case.
int RunPathLauncher(const QStringList& args, const QString& programFolder);

}  // namespace qz::pathrun
