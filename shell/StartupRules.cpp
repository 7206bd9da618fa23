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

  // A program folder that could not be made or seeded shows later as unrelated faults: told now.
  QString seedFailure;
  InitAppPath(&seedFailure);
  if (!seedFailure.isEmpty()) Ui().Message(seedFailure, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
  RemoveInterruptedWrites(ProgramStartTime());
  if (!arguments.isEmpty()) arguments.removeFirst();
  SetCommandLine(arguments.join(' '));
  return true;
}

}  // namespace qz
