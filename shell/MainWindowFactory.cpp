#include "shell/MainWindowFactory.h"

#include <QMainWindow>

namespace qz {

// An empty main window with its caption, until the real one is built.
std::unique_ptr<QWidget> CreateMainWindow() {
  auto w = std::make_unique<QMainWindow>();
  w->setObjectName(QStringLiteral("frmMain"));
  w->setWindowTitle(QStringLiteral("Calvorin"));
  w->resize(800, 600);
  return w;
}

}  // namespace qz
