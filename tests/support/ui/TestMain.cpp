// Entry of the test programs that drive windows: a QApplication (offscreen) and the Qt ui-services
// as the default, then every test.
#include "platform/ui/QtUiServices.h"

#include <QApplication>

#include <gtest/gtest.h>

// Sanitizer builds: leaks inside the desktop libraries (fontconfig and the like) are not ours to
// fix, so leak reports are off for the test programs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Calvorin"));
  qz::InstallQtUi();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
