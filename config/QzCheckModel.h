#pragma once
// What the device check window "QZ设备回馈信息：" shows and does, without widgets: it reads the
// connected logger's settings and compares them with the configuration dialog's entries, checks
// that the record memory is empty, compares the logger's clock with the computer's, and on exit
// writes one settinglog row. The window Frm_QZ_Answer mirrors this state on `changed`.
//
// One button at a time: while a read runs (its waits pump events) the buttons and the exit do
// nothing. A read holds the USB link; asked inside another exchange's waits it reads nothing and
// tells "设备正在通讯中，请稍后再读取数据。". A short or missing reply leaves the affected labels
// empty; the memory status then reads "通讯失败,请重试！".
#include "config/DeviceHistory.h"
#include "config/QzCheckEntries.h"
#include "core/OperationStatus.h"
#include "device/UsbDownloadModel.h"

#include <QString>

#include <array>
#include <functional>

namespace qz {

class QzCheckModel {
 public:
  // `serviceForm`: service mode, or the command line in lower case is the access word (the
  // automatic button is visible).
  QzCheckModel(const QzCheckEntries& entries, bool serviceForm, OperationStatus& status);

  // LBL_Huikui: 0 device clock, 1 start, 2 interval, 3 serial, 4 storage, 5 resolution,
  // 6 FAT pointer, 7 SMS centre, 8 target number.
  std::array<LabelState, 9> LBL_Huikui;
  QString storageTag;  // LBL_Huikui(4)'s tag: the block text read
  LabelState Lbl_Pc_Clock;
  LabelState Label1{QStringLiteral("详情"), std::nullopt, false};  // the last-record detail
  bool Check1 = false;
  std::optional<QColor> Check1Color;
  LabelState Check1Note{QStringLiteral("-"), std::nullopt, true};
  bool autoVisible = false;
  // CmdSetInfo, CmdChk_Fat, Cmd_Clock.
  std::array<bool, 3> buttonsEnabled{true, true, true};
  QString Tag;  // "has run" once the automatic check has run

  std::function<void()> changed;
  bool Busy() const { return busy_; }
  const QzCheckEntries& Entries() const { return entries_; }

  // The window's activation: the automatic check at the first one.
  void Activate();
  void AutoCmd_Click();
  void CmdSetInfo_Click();
  void CmdChk_Fat_Click();
  void Cmd_Clock_Click();
  // The clock read into this window's labels; true when read and compared.
  [[nodiscard]] bool SeeClock();
  void Pc_clock();
  // The exit: writes the settinglog row (when the log database exists; failures ignored). False,
  // doing nothing, while a read runs.
  [[nodiscard]] bool Command1_Click();
  // The row the exit writes, at `now`.
  SettingLogRow LogRow(const QDateTime& now) const;

 private:
  // Runs a button's step with the USB link held; refused it, tells the device as busy.
  void RunStep(const std::function<void()>& step);
  void SetInfo();
  void MemoryStatus();
  void Clock();
  void ShowCheckBusy();
  void Changed();

  QzCheckEntries entries_;
  OperationStatus& status_;
  bool busy_ = false;
};

inline const QString kCheckCaption = QStringLiteral("QZ设备回馈信息：");
inline const QString kCommFailedText = QStringLiteral("通讯失败,请重试！");

}  // namespace qz
