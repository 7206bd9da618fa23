// Lauvex: opens the file its command line names, from the launcher's own folder.
#include "launchers/pathrun/PathLauncher.h"
#include "platform/UiLanguage.h"
#include "platform/ui/QtUiServices.h"

#include <QApplication>

int main(int argc, char** argv) {
  // The arguments are taken before Qt sees them, and Qt is given none: an argument such as
  // "-style" belongs to the text to open, not to the toolkit.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  app.setApplicationName(QStringLiteral("Lauvex"));
  // Without Qt's Chinese texts installed, Qt's own English texts stay.
  static_cast<void>(qz::InstallChineseQtTexts());
  qz::InstallQtUi();
  return qz::pathrun::RunPathLauncher(args, QCoreApplication::applicationDirPath());
}
