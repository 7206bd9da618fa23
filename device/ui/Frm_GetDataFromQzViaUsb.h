#pragma once
// The USB download dialog "从QZ设备中获取数据(通过USB数据线方式)：": widgets and wiring only. What
// it shows and does is UsbDownloadModel; this window mirrors the model into its controls.
#include "device/UsbDownloadModel.h"

#include "core/ui/StepDialog.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace qz {

class Frm_GetDataFromQzViaUsb : public StepDialog {
  Q_OBJECT
 public:
  // `serviceForm`: steps 1 to 4 enabled at once (the program's command line is the access word).
  Frm_GetDataFromQzViaUsb(QWidget* parent, bool serviceForm);
  explicit Frm_GetDataFromQzViaUsb(QWidget* parent = nullptr);
  ~Frm_GetDataFromQzViaUsb() override;

  UsbDownloadModel& Model() { return model_; }

  QLabel* LabUSB;
  QGroupBox* Frame2;  // "-设备回馈信息-"
  QLabel* LBL_Huikui[7];
  QLabel* Lbl_QZ_DevStyle;
  QLabel* LabRsLd;
  QLabel* Ver_Label;
  QLabel* Lbl_Pc_Clock;
  QGroupBox* Frame1;  // "请依次操作："
  QPushButton* Cmd_[5];
  QLabel* Image1;  // the guidance arrow
  QLabel* LabHasReadBytes;
  QPushButton* CmdMcuShutDown;
  QPushButton* CmdExit;
  QTimer* Timer1;

  // Puts the model's state into the controls.
  void Refresh();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // Closing unloads the status window.
  void Closing() override;

 private:
  UsbDownloadModel model_;
};

// Shows the USB download dialog modally (the transfer-method chooser's USB way).
void OpenUsbDownload(QWidget* parent);

}  // namespace qz
