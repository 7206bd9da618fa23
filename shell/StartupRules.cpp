#include "shell/StartupRules.h"

#include "core/Globals.h"
#include "device/DatasetFile.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "shell/SingleInstance.h"

namespace qz {

bool PrepareProgramStart(SingleInstance& instance, QStringList arguments) {
  if (!instance.TryAcquire()) {
    Ui().Message(QStringLiteral("内存中已经有一个该程序的实例在运行！"), QStringLiteral("Calvorin"), Buttons::Ok);
    return false;
  }

  InitAppPath();
  RemoveInterruptedWrites(ProgramStartTime());
  if (!arguments.isEmpty()) arguments.removeFirst();
  SetCommandLine(arguments.join(' '));
  return true;
}

}  // namespace qz
