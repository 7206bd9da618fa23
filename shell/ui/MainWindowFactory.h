#pragma once
// Creates and loads the program's main window "frmMain". Start-up calls it after the log-in,
// while the splash is still on the screen, then shows the window it returns.
#include <QWidget>

#include <memory>

namespace qz {

std::unique_ptr<QWidget> CreateMainWindow();

}  // namespace qz
