#pragma once
// The service window "Frm_Service": widgets and wiring only; ServiceModel holds what it shows and
// does. Shown modally and created afresh for every opening. While a handler talks to the logger
// every button is disabled and the window does not close.
#include "config/ServiceModel.h"

#include "core/ui/StepDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace qz {

class Frm_Service : public StepDialog {
  Q_OBJECT
 public:
  explicit Frm_Service(QWidget* parent = nullptr);
  ~Frm_Service() override;

  ServiceModel& Model() { return model_; }

  QTabWidget* SSTab1;
  // Page "QZ 测试1".
  QGroupBox* Frame6;
  QPushButton* Cmd_Conn[2];
  QLabel* Lbl_QzVer;
  QLabel* Lbl_Sn;
  QLabel* LabChk[5];
  QGroupBox* Frame4_1;
  QLabel* Lbl_Pc_Clock;
  QPushButton* Cmd_Clock_Write;
  QPushButton* Cmd_Clock_Read;
  QLineEdit* Txt_Clock_0;
  QGroupBox* FrameSetSn;
  QPushButton* CmdAutoMakeOne;
  QLineEdit* NewSn;
  QPushButton* CmdSendNewSN2Dev;
  QPushButton* CMD_GetSN;
  QLabel* LabSN;
  QGroupBox* Frame1;
  QComboBox* Combo1[2];
  QPushButton* Cmd_qzXx_At24c512Num;
  QGroupBox* Frame7;
  QPushButton* Cmd_QzResetup;
  QPushButton* CMD_PwDown;
  QPushButton* Cmd_GoSettingFrm;
  QListWidget* List1;
  // Page "Qz_Eeprom".
  QGroupBox* Frame3;
  QPushButton* Cmd_Dump;
  QGroupBox* Frame2;
  QLineEdit* TXT_SetVal;
  QPushButton* Cmd_ClsEeprom0to255;
  QPushButton* Cmd_ClsEeprom256to512;
  QGroupBox* Frame5;
  QLabel* Label1;
  QTreeWidget* ListView1;
  QLabel* Label4[3];
  QTimer* Timer1;

  // Puts the model's state into the controls.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void Closing() override;

 private:
  void Build();
  void BuildTestPage(QWidget* page);
  void BuildEepromPage(QWidget* page);
  void RefreshList();
  void RefreshListView();

  ServiceModel model_;
  std::vector<std::array<QString, 3>> shownRows_;
  std::vector<ServiceColumn> shownColumns_;
  bool refreshing_ = false;
};

// Shows the service window modally (the main window's service entry).
void OpenServiceWindow(QWidget* parent);

}  // namespace qz
