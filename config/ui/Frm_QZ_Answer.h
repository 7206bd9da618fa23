#pragma once
// The device check window "QZ设备回馈信息：": widgets and wiring only; QzCheckModel holds what it
// shows and does. Created afresh for every showing; the automatic check runs at its first
// activation. It closes only through its exit button "退 出", which writes the settinglog row.
#include "config/QzCheckModel.h"

#include "core/ui/StepDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace qz {

class Frm_QZ_Answer : public StepDialog {
  Q_OBJECT
 public:
  Frm_QZ_Answer(QWidget* parent, const QzCheckEntries& entries, bool serviceForm);
  Frm_QZ_Answer(QWidget* parent, const QzCheckEntries& entries);
  ~Frm_QZ_Answer() override;

  QzCheckModel& Model() { return model_; }

  QWidget* Picture1;
  QLabel* LBL_Huikui[9];
  QLabel* Lbl_Pc_Clock;
  QLabel* Label1;
  QWidget* Pic_Gsm;
  QCheckBox* Check1;
  QLabel* Check1Note;
  QPushButton* CmdSetInfo;
  QPushButton* CmdChk_Fat;
  QPushButton* Cmd_Clock;
  QPushButton* Command1;
  QPushButton* AutoCmd;

  void Refresh();
  // Only the exit button closes the window, and not while a step runs.
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Place();

  QzCheckModel model_;
  bool exiting_ = false;
  bool activated_ = false;
};

// The check window's automatic button is visible in service mode or when the command line in
// lower case is the access word.
bool CheckWindowServiceForm();

}  // namespace qz
