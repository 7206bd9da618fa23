/*
 * Keeps a plain pointer to the main window; nothing here deletes it.
 */
#include "core/MainWindowPort.h"

namespace qz {
namespace {
MainWindowPort* g_main = nullptr;
}
MainWindowPort* TheMainWindow() { return g_main; }
void SetTheMainWindow(MainWindowPort* w) { g_main = w; }
}  // namespace qz
