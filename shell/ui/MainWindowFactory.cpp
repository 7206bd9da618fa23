/*
 * Builds frmMain and loads it before handing over its ownership.
 */
#include "shell/ui/MainWindowFactory.h"

#include "shell/ui/frmMain.h"

namespace qz {

std::unique_ptr<QWidget> CreateMainWindow() {
  auto w = std::make_unique<frmMain>();
  w->Form_Load();
  return w;
}

}  // namespace qz
