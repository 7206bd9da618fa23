// Setuvra: the installation medium's start-up guide.
#include "launchers/guide/Form1.h"
#include "platform/UiLanguage.h"
#include "platform/ui/QtUiServices.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Setuvra"));
  // Without Qt's Chinese texts installed, Qt's own English texts stay.
  static_cast<void>(qz::InstallChineseQtTexts());
  qz::InstallQtUi();
  qz::guide::Form1 form(QCoreApplication::applicationDirPath());
  QObject::connect(&form, &qz::guide::Form1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  form.show();
  return app.exec();
}
