#pragma once
// What the configuration dialog "QZ现场设备初始参数配置:" shows and does, without widgets: the
// computer clock, the start time with its lists, the interval, the capacity estimate, the SMS
// block from the settings, and the six steps with the automatic sequence. The window
// Frm_Set2Equipment mirrors this state whenever `changed` is called; tests drive it directly.
//
// Steps: 0 connect, 1 clear, 2 send parameters, 3 clock, 4 check, 5 hang up. One at a time: while
// a step or the automatic sequence runs (its waits pump events) every step, the automatic button
// and the exit do nothing. A step (or the sequence) holds the USB link; asked inside another
// exchange's waits it is refused the link, sends nothing and tells the device as busy
// ("设备正在通讯中，请稍后再读取数据。"). Progress and messages go through the OperationStatus it is given. Nothing
// goes to the logger that it cannot take: the start time and interval are checked before the first report. A report
// that cannot be written to the adapter stops the step (and the sequence) with a message.
#include "config/ConfigRules.h"
#include "config/QzCheckEntries.h"
#include "core/OperationStatus.h"
#include "device/QzCommands.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace qz {

// An editable drop-down list: its entries, the chosen entry (-1: a text that is no entry) and
// the text shown.
struct ComboState {
  QStringList items;
  int index = -1;
  QString text;
  friend bool operator==(const ComboState&, const ComboState&) = default;
};

class Set2EquipmentModel {
 public:
  enum Step { kConnect = 0, kClear = 1, kSend = 2, kClock = 3, kCheck = 4, kHangUp = 5 };
  static constexpr int kSteps = 6;

  // `serviceForm`: service mode, or the program's command line is the access word.
  Set2EquipmentModel(bool serviceForm, OperationStatus& status);

  // Txt_date(0) to (6): second, minute, hour, day, weekday (Monday 1), month, year.
  std::array<QString, 7> Txt_date;
  // StDate(0) to (4): year, month, day, hour, minute.
  std::array<ComboState, 5> StDate;
  ComboState ComB_TimeDist;
  QString Label4 = QStringLiteral("未插入到电脑中。");  // the adapter
  QString Lbl_Sn1 = QStringLiteral("尚未联机。");       // Lbl_Sn(1): the serial
  QString Ver_Label = QStringLiteral("?.?.?.?.");
  std::array<QString, 2> Label6{QStringLiteral("？？"), QStringLiteral("？？")};  // channels, bytes
  CapacityTexts Lbl_ShebeiRongliang = kCapacityCaptions;
  QString TextCSCA, TextTargetCode;
  int CheckGSM = 0;
  QString Lab_show_QZ_DevStyle;
  // Cmd_(0) to (5); connect is always enabled.
  std::array<bool, kSteps> enabled{true, false, false, false, false, false};
  bool autoEnabled = false;
  QString autoTag;      // "use" while the automatic sequence runs
  bool hungUp = false;  // the hang-up narrowed the window

  // Called after every change the window shows.
  std::function<void()> changed;
  // Step 4: shows the check window modally with these entries (the window sets it).
  std::function<void(const QzCheckEntries&)> showCheck;
  // The FAT pointer's slot, 0 to kFatSlots - 1; by default a generator seeded from the clock.
  std::function<int()> fatSlot;

  bool ServiceForm() const { return serviceForm_; }
  bool Busy() const { return busy_; }

  // The load: Ini_Me, the SMS block from the settings (shown, never edited), the captions.
  void Load();
  void Ini_Me();
  // Timer1, every second: the clock, the estimate, the adapter state.
  void Timer1_Timer();
  // A click on entry `entry` of StDate(index); the month rebuilds the day list.
  void StDate_Click(int index, int entry);
  // A text typed into StDate(index).
  void StDate_Change(int index, const QString& text);
  // A click on an entry of the interval list; a typed text.
  void ComB_TimeDist_Click(int entry);
  void ComB_TimeDist_Change(const QString& text);

  // Cmd_(index); nothing while another step runs or when the step is disabled.
  void Cmd_Click(int index);
  void AutoCmd_Click();
  // The exit button: false (nothing done) while a step runs; saves the SMS settings when the
  // last report's channel count is 17, and is false (told) when they could not be stored.
  [[nodiscard]] bool CmdExit_Click();

  void Show_容量();
  void GetQzTongDaoRongLiang(QString& QzTongDaoShu, QString& RongLiang);
  // The computer's clock for the special function: year mod 100, month, weekday (Monday 1), day,
  // hour, minute, second.
  void GetPcClock();
  uint8_t sYY = 0, sMM = 0, sWW = 0, sDD = 0, sHH = 0, sNN = 0, sSS = 0;

  // The SMS-centre query page (menu_Gsm_Center).
  void menu_Gsm_Center_Click();
  // The computer's date and time settings (SetPcDate).
  void SetPcDate_Click();
  // The ">>" label Lbl_QZ15异常: the special function, when one is installed.
  void Lbl_QZ15异常_Click();

  // What the check window reads from the dialog.
  QzCheckEntries CheckEntries() const;
  // The parameter inputs of the send step (FAT pointer 0).
  ParamInputs SendInputs() const;

 private:
  [[nodiscard]] bool Connect();
  [[nodiscard]] bool Clear();
  [[nodiscard]] bool SendParameters();
  [[nodiscard]] bool SetClock();
  [[nodiscard]] bool Check();
  [[nodiscard]] bool HangUp();
  [[nodiscard]] bool RunStep(int index);
  void SetSteps(bool on);
  void RebuildDays(int year, int month);
  void Changed();

  bool serviceForm_;
  OperationStatus& status_;
  bool busy_ = false;
};

// The special function behind Lbl_QZ15异常 (installed by the part that provides it; none by
// default). It gets the dialog's model: its start-time entries, interval and GetPcClock.
using SpecialFunction = std::function<void(Set2EquipmentModel&)>;
void SetSpecialFunction(SpecialFunction f);
const SpecialFunction& InstalledSpecialFunction();

// Texts of the dialog.
inline const QString kSet2EquipmentCaption = QStringLiteral("QZ现场设备初始参数配置:");
inline const QString kDevStyleText = QStringLiteral("QZ现场定时自动测温记录仪");
inline const QString kNoWebPageText = QStringLiteral("短信中心号码查询的网址不是http或https网址：");
inline const QString kNoDateToolText =
    QStringLiteral("没有找到本系统的日期和时间设置工具，请用系统自带的方法调整日期和时间。");

}  // namespace qz
