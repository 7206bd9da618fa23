#include "shell/Startup.h"

#include "platform/Paths.h"
#include "shell/core/Globals.h"

#include <QApplication>
#include <QMainWindow>

namespace qz {

int Main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Calvorin"));
  InitAppPath();
  QStringList args = app.arguments();
  args.removeFirst();
  SetCommandLine(args.join(' '));
  QMainWindow w;
  w.setObjectName(QStringLiteral("frmMain"));
  w.show();
  return app.exec();
}

}  // namespace qz
