#pragma once
// The update dialog "在线升级：": the log list, "开始进行" runs one update check (RunUpdate) and
// stays disabled afterwards, "退  出" closes the dialog. While the check runs (its fetches take up to
// minutes) neither the close box nor the exit closes it. Asked while a reception pass runs under the
// dialog, the check waits for the pass to end (gsm/ui/StepOutsideReception.h).
#include "core/ui/StepDialog.h"
#include "update/OnlineUpdate.h"

class QListWidget;
class QPushButton;

namespace qz {

class FrmUpdate : public StepDialog, public UpdateNotice {
  Q_OBJECT
 public:
  explicit FrmUpdate(QWidget* parent = nullptr);
  // With the run given (tests: a local server, a recording end).
  FrmUpdate(QWidget* parent, UpdateRun run);

  QListWidget* List1;
  QPushButton* CmdDo;
  QPushButton* CmdExit;

  void CmdDo_Click();
  // How the last run ended (nullopt before the first).
  std::optional<UpdateOutcome> Outcome() const { return outcome_; }

  // UpdateNotice.
  void AddLine(const QString& line) override;
  [[nodiscard]] bool AgreeToClose() override;

 private:
  UpdateRun run_;
  std::optional<UpdateOutcome> outcome_;
};

}  // namespace qz
