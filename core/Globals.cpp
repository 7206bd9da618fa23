/*
 * Keeps one process-wide string, empty until set; the getter returns a copy.
 */
#include "core/Globals.h"

namespace qz {
namespace {
QString g_commandLine;
}
QString CommandLine() { return g_commandLine; }
void SetCommandLine(const QString& line) { g_commandLine = line; }
}  // namespace qz
