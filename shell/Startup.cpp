#include "shell/Startup.h"

#include "device/DatasetFile.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "platform/ui/QtUiServices.h"
#include "shell/MainWindowFactory.h"
#include "shell/LoginRules.h"
#include "shell/SingleInstance.h"
#include "shell/frmLogin.h"
#include "shell/frmSplash.h"
#include "core/Globals.h"

#include "platform/UiLanguage.h"

#include <QApplication>
#include <QFont>

namespace qz {
namespace {

// Chinese text needs a CJK font with simplified-Chinese glyph shapes.
void SetApplicationFont(QApplication& app) {
  QFont f = app.font();
  QStringList families = f.families();
  if (families.isEmpty()) families << f.family();
  families.prepend(QStringLiteral("Noto Sans CJK SC"));
  f.setFamilies(families);
  app.setFont(f);
}

}  // namespace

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
  SetApplicationFont(app);
  // Without Qt's Chinese texts installed, Qt's own English texts stay.
  static_cast<void>(InstallChineseQtTexts());
  InstallQtUi();

  // 1. A second running instance is refused.
  SingleInstance instance;
  if (!instance.TryAcquire()) {
    Ui().Message(QStringLiteral("内存中已经有一个该程序的实例在运行！"), QStringLiteral("Calvorin"), Buttons::Ok);
    return 0;
  }

  // 2. The program folder; what writers killed before this start left behind (work files, journals
  // that nobody can play back) goes.
  InitAppPath();
  RemoveInterruptedWrites(ProgramStartTime());
  QStringList args = app.arguments();
  args.removeFirst();
  SetCommandLine(args.join(' '));

  std::unique_ptr<QWidget> mainWindow = LogInAndCreateMainWindow();
  if (!mainWindow) return 0;
  mainWindow->show();
  return app.exec();
}

}  // namespace qz
