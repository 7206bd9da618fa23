/*
 * Runs the window-less start in a fixed order: the instance lock comes first, so a refused second
 * start returns before it has touched the program folder or removed temporary files of the running
 * instance.
 */
#include "shell/StartupRules.h"

#include "core/Globals.h"
#include "core/IniFile.h"
#include "device/DatasetFile.h"
#include "maintenance/DatasetMaintenance.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "reports/ReportOutput.h"
#include "shell/SingleInstance.h"

namespace qz {

bool PrepareProgramStart(SingleInstance& instance, QStringList arguments) {
  if (!instance.TryAcquire()) {
    Ui().Message(QStringLiteral("内存中已经有一个该程序的实例在运行！"), QStringLiteral("Calvorin"), Buttons::Ok);
    return false;
  }

  QString seedFailure;
  InitAppPath(&seedFailure);
  TellStartupFailures(seedFailure);
  RemoveLeftovers(ProgramStartTime());
  // The first argument is the program's own name. The rest are joined by single spaces, so a start
  // without parameters stores an empty command line.
  if (!arguments.isEmpty()) arguments.removeFirst();
  SetCommandLine(arguments.join(' '));
  return true;
}

void TellStartupFailures(const QString& seedFailure) {
  // A program folder that could not be made or seeded, or settings that cannot be read, show later
  // as unrelated faults: told now.
  for (const QString& failure : {seedFailure, SettingsUnreadableText()})
    if (!failure.isEmpty()) Ui().Message(failure, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
}

void RemoveLeftovers(const QDateTime& before) {
  RemoveInterruptedWrites(before);
  RemoveInterruptedMaintenance(DataFolder(), before);
  // These three are searched after the data folder's own clean-up; "wav" is found whatever the
  // case of its name.
  for (const QString& folder : {AppPath(), ReportFolder(), FindFileIgnoringCase(AppPath(), QStringLiteral("wav"))})
    RemoveStaleTemporaryFiles(folder, before);
}

}  // namespace qz
