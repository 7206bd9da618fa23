#pragma once
#include <QWidget>

#include <memory>

namespace qz {

// The program's entry: single instance, program folder, splash, log-in, main window.
int Main(int argc, char** argv);

// Chinese text needs a CJK font with simplified-Chinese glyph shapes: the application font gets
// "Noto Sans CJK SC" in front of its families.
void UseProgramFont();

// The part of start-up after the program folder is fixed: shows the splash and the modal log-in
// inside it; when the log-in is accepted, creates and loads the main window, unloads the splash
// and returns the window (not yet shown). nullptr when the log-in was cancelled.
[[nodiscard]] std::unique_ptr<QWidget> LogInAndCreateMainWindow();

}  // namespace qz
