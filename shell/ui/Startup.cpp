#include "shell/ui/Startup.h"

#include "platform/ui/QtUiServices.h"
#include "shell/ui/MainWindowFactory.h"
#include "shell/LoginRules.h"
#include "shell/SingleInstance.h"
#include "shell/StartupRules.h"
#include "shell/ui/frmLogin.h"
#include "shell/ui/frmSplash.h"

#include "platform/UiLanguage.h"

#include <QApplication>
#include <QFont>

namespace qz {

void UseProgramFont() {
  QFont f = QApplication::font();
  QStringList families = f.families();
  if (families.isEmpty()) families << f.family();
  families.prepend(QStringLiteral("Noto Sans CJK SC"));
  f.setFamilies(families);
  QApplication::setFont(f);
}

std::unique_ptr<QWidget> LogInAndCreateMainWindow() {
  // 3. The splash, painted at once so it is seen while the log-in waits.
  auto splash = std::make_unique<frmSplash>();
  splash->show();
  splash->repaint();
  QCoreApplication::processEvents();

  // 4.-6. The log-in inside the splash's lower-right corner (kept above it); nothing more
  // happens unless it was accepted.
  {
    frmLogin login(splash.get());
    login.move(LoginDialogPosition(splash->frameGeometry(), frmLogin::DesignSize()));
    login.exec();
    if (!login.OK) return nullptr;
  }

  // 7.-8. The main window loads while the splash is still up; then the splash goes, and the
  // caller shows the main window.
  std::unique_ptr<QWidget> mainWindow = CreateMainWindow();
  splash.reset();
  return mainWindow;
}

int Main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Calvorin"));
  app.setApplicationVersion(QStringLiteral(QZ_VERSION_TEXT));
  UseProgramFont();
  // Without Qt's Chinese texts installed, Qt's own English texts stay.
  static_cast<void>(InstallChineseQtTexts());
  InstallQtUi();

  // 1.-2. A second running instance is refused; the program folder, cleaned of what killed
  // writers left behind, and the command line.
  SingleInstance instance;
  if (!PrepareProgramStart(instance, app.arguments())) return 0;

  std::unique_ptr<QWidget> mainWindow = LogInAndCreateMainWindow();
  if (!mainWindow) return 0;
  mainWindow->show();
  return app.exec();
}

}  // namespace qz
