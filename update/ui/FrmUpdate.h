#pragma once
// The update dialog "在线升级：": the log list, "开始进行" runs one update check (RunUpdate) and
// stays disabled afterwards, "退  出" closes the dialog.
#include "update/OnlineUpdate.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace qz {

class FrmUpdate : public QDialog, public UpdateNotice {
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
