#pragma once
// The GSM modem settings dialog "接收短信-通讯参数配置:": widgets and wiring only. What it shows and
// does is GsmSettingsModel; this window mirrors the model into its controls.
#include "gsm/GsmSettingsModel.h"

#include "core/ui/StepDialog.h"
#include <QLineEdit>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;

namespace qz {

// A phone-number box: typed keys pass FilterKeyAscii with digits and backspace, pasted or dropped
// text keeps only its digits, and the focus moving to it from elsewhere in its window empties it.
// The focus coming back with its window (another program, a message box or a menu in between)
// leaves the text alone.
class GsmNumberBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit GsmNumberBox(QWidget* parent);
  std::function<void()> gotFocus;

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void KeepDigits();
  // The box is its window's focus widget, even while the window itself is not active.
  bool holdsFocus_ = false;
};

class Frm_GSM : public StepDialog {
  Q_OBJECT
 public:
  explicit Frm_GSM(QWidget* parent = nullptr, GsmSettingsModel::Sources sources = GsmSettingsModel::SystemSources());
  ~Frm_GSM() override;

  GsmSettingsModel& Model() { return model_; }

  QPushButton* cmd_date_time;
  QGroupBox* Frame2;
  QLabel* Label3;
  QComboBox* Com_x;
  QLabel* LabCOM;
  QComboBox* send_bps;
  QComboBox* rcv_bps;
  QPushButton* CmdTestForGsmOn;
  QTimer* Timer1;
  QGroupBox* Frame1;
  GsmNumberBox* Txt_MibolCode;
  QLabel* LabNote;
  QPushButton* CmdSendTestSmS;
  QGroupBox* Frame3;
  QComboBox* Combo_Timedist;
  QPushButton* CmdDefault;
  QGroupBox* FrameMore;
  QCheckBox* Check1[3];
  QCheckBox* Check_ifDele;
  QCheckBox* GsmUseCheck;
  QGroupBox* Frame4;
  GsmNumberBox* FwGsmCode;
  QComboBox* Combo_FwGsm;
  QLabel* Text1;
  QPushButton* CmdExit;
  QStatusBar* StatusBar1;

  // Puts the model's state into the controls.
  void Refresh();
  // "<-提示": the hint balloon beside the test number, shown modally.
  void LabNote_Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // Closing stores nothing (only "确定" does).
  void Closing() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The controls from their table, then the few settings of their own, group by group.
  void BuildControls();
  void TakeControls();
  void SetUpPortGroup();
  void SetUpTestGroup();
  void SetUpReceptionGroup();
  void PlaceForwardingInterval();
  void Wire();

  GsmSettingsModel model_;
  bool refreshing_ = false;
};

// Shows the GSM settings dialog modally (the main window's GSM settings entry).
void ShowFrmGsm(QWidget* parent);

}  // namespace qz
