/*
 * Joins the maintenance menu entries to the file operations: they take the data folder, the
 * selected dataset and the time from the program's shared state, and report the outcome. Both
 * deletions ask first and end in Finish, which refreshes the list even when nothing was deleted.
 * The entries for one dataset rely on CurMdbName, which a click on a list row sets.
 */
#include "shell/maintenance/ui/MaintenanceEntries.h"

#include "core/Globals.h"
#include "core/MainWindowPort.h"
#include "core/ui/StatusWindow.h"
#include "core/Waits.h"
#include "device/DatasetFile.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

namespace qz {
namespace {

// Tells which datasets stayed (their backup or deletion failed), then refreshes the list.
void Finish(const DeletionResult& r, MainWindowPort& window) {
  const QString kept = KeptDatasetsText(r);
  if (!kept.isEmpty()) Ui().Message(kept, kQuestionTitle);
  window.ListMdb();
}

}  // namespace

void CopySelectedDataset() {
  // Folder and name are put together without a separator, so DataFolder() has to end with one.
  const QString source = DataFolder() + CurMdbName;
  const QString target = Ui().SaveFileName(QString(), ProposedCopyPath(CurMdbName), kCopyFilter, true);
  if (target.isEmpty()) return;
  if (!CopyDataset(source, target))
    Ui().Message(QStringLiteral("无法写入文件：") + target, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
}

void DeleteSelectedDataset(MainWindowPort& window) {
  if (Ui().Message(kDeleteThisQuestion, kQuestionTitle, Buttons::YesNo) != Answer::Yes) return;
  // The clock is read after the answer, so the backup folder carries the time of the deletion, not
  // of the question.
  Finish(DeleteDataset(DataFolder(), CurMdbName, TheClock().Now()), window);
}

void DeleteAllDatasetsOf(DeleteKind kind, MainWindowPort& window) {
  if (Ui().Message(DeleteAllQuestion(kind), kQuestionTitle, Buttons::YesNo) != Answer::Yes) return;
  Finish(DeleteAllDatasets(DataFolder(), kind, TheClock().Now()), window);
}

void CompactAllDatasets() {
  ShowBusy();
  StationShow()->show();
  StationShow()->Label1->setText(kCompactingText);
  // CompactDatasets reports no progress, so the text is put up and given a second before the work
  // starts.
  WaitSecs(1);
  const CompactionResult r = CompactDatasets(DataFolder());
  UnloadStationShow();
  Ui().Message(CompactionReport(r));
}

}  // namespace qz
