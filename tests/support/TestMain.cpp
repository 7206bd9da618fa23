// Entry of the test programs without windows: a QGuiApplication (offscreen), then every test. Ui()
// stays the console fallback until a test installs ScriptedUi.
#include <QGuiApplication>

#include <gtest/gtest.h>

// Sanitizer builds: leaks inside the desktop libraries (fontconfig and the like) are not ours to
// fix, so leak reports are off for the test programs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Calvorin"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
