#pragma once
// The configuration dialog "QZ现场设备初始参数配置:": widgets and wiring only; Set2EquipmentModel
// holds what it shows and does. Shown modally and created afresh for every opening. While a step
// runs every step button, the automatic button and the exit are disabled and the close box does
// nothing.
#include "config/Set2EquipmentModel.h"

#include "core/ui/StepDialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace qz {

class Frm_Set2Equipment : public StepDialog {
  Q_OBJECT
 public:
  Frm_Set2Equipment(QWidget* parent, bool serviceForm);
  explicit Frm_Set2Equipment(QWidget* parent = nullptr);
  ~Frm_Set2Equipment() override;

  Set2EquipmentModel& Model() { return model_; }

  QLabel* Image1_0;
  QLabel* Lab_show_QZ_DevStyle;
  QLabel* Lbl_QZ15异常;
  QLabel* Lbl_QZ8异常;
  QLabel* Lbl_Sn[7];
  QLabel* Label4;
  QPushButton* Cmd_[6];
  QLabel* Label5[11];  // (1) and (10) exist
  QLabel* Ver_Label;
  QLabel* Label6[2];
  QGroupBox* Frame1;
  QLineEdit* Txt_date[7];
  QLabel* Label1[13];
  QPushButton* SetPcDate;
  QTimer* Timer1;
  QComboBox* StDate[5];
  QComboBox* ComB_TimeDist;
  QComboBox* ComB_fbl;
  QLabel* Lbl_ShebeiRongliang[3];
  QPushButton* Cmd_计算;
  QGroupBox* FrameGSM;
  QLineEdit* TextCSCA;
  QLineEdit* TextTargetCode;
  QCheckBox* CheckGSM;
  QPushButton* AutoCmd;
  QPushButton* CmdExit;
  QMenu* menu_Sms_Info;
  QAction* menu_Gsm_Center;

  void Refresh();

 signals:
  // The pop-up menu was asked for (a click on a label of Label1); tests watch it.
  void SmsMenuRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void Closing() override;

 private:
  // The controls section by section, in the order they are made (the focus order), then their
  // signals to the model.
  void Build();
  void BuildHead();
  void BuildConnectionRow();
  void BuildClockFrame();
  void BuildStartTime();
  void BuildIntervalAndEstimate();
  void BuildSmsFrame();
  void BuildStepButtons();
  void Wire();
  // Sizes the serial box, the version caption and the version box of the connection row.
  void FitConnectionRow();
  void Centre(bool horizontallyOnly);

  Set2EquipmentModel model_;
  bool refreshing_ = false;
  bool narrowed_ = false;
};

// Shows the configuration dialog modally (the chooser's USB way).
void OpenSet2Equipment(QWidget* parent);

}  // namespace qz
