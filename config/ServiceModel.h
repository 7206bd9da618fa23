#pragma once
// What the service window "Frm_Service" shows and does, without widgets: the bench tool for a
// logger on the USB adapter. It connects and shows the version and serial, reads the clock, fills
// either half of the parameter memory with one value, lists addresses 0 to 49 with their
// explanations and the last-record block, reads and writes the serial, writes the channel and chip
// counts and reads them back, and powers the logger down or restarts it. The window mirrors this
// state whenever `changed` is called; tests drive it directly.
//
// One exchange at a time: every handler that talks to the logger runs with the USB link held
// (core/BusyScope.h); meanwhile (its waits pump events) `Busy()` is true, the window disables
// every button and the handlers do nothing. Asked inside another exchange's waits a handler is
// refused the link: it sends nothing and tells "设备正在通讯中，请稍后再读取数据。", never "ok". A
// handler that throws gives the link and the busy state back all the same. Every typed value is
// checked before the first report goes out; a report the adapter did not take is told, never "ok".
#include "core/OperationStatus.h"
#include "device/QzCommands.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace qz {

// One line of the log list List1 (a list with check boxes).
struct ServiceLogLine {
  QString text;
  bool checked = false;
  friend bool operator==(const ServiceLogLine&, const ServiceLogLine&) = default;
};

// A column of ListView1: its heading and width in twips.
struct ServiceColumn {
  QString title;
  int width = 0;
  friend bool operator==(const ServiceColumn&, const ServiceColumn&) = default;
};

// An editable drop-down list: its entries and the text shown.
struct ServiceCombo {
  QStringList items;
  QString text;
};

class ServiceModel {
 public:
  // Messages go through `status` (the window passes the status window's adapter).
  explicit ServiceModel(OperationStatus& status = NoStatus());

  QString caption;  // the adapter state at load
  QString Lbl_QzVer = QStringLiteral("Qz Soft Ver.");
  QString Lbl_Sn = QStringLiteral("????????");
  QString Lbl_Pc_Clock;
  QString Txt_Clock0;  // Txt_Clock(0)
  QString NewSn;
  QString LabSN;
  std::array<ServiceCombo, 2> Combo1;  // channel count, chip count
  std::array<QString, 5> LabChk{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
                                QStringLiteral("?")};
  std::vector<ServiceLogLine> List1;
  QString TXT_SetVal = QStringLiteral("0");
  QString Label1;
  std::vector<ServiceColumn> columns;        // ListView1's columns
  std::vector<std::array<QString, 3>> rows;  // ListView1's rows
  std::array<QString, 3> Label4{QStringLiteral("总地址="), QStringLiteral("总地址="), QStringLiteral("总地址=")};

  // Called after every change the window shows.
  std::function<void()> changed;

  // A handler is talking to the logger.
  bool Busy() const { return busy_; }

  // The load: caption from the adapter state (this loads the USB link), the list view, the combos.
  void Load();
  // Timer1, every second: the computer's clock.
  void Timer1_Timer();
  void ListView1_Ini();

  void Cmd_Conn_Click(int index);
  void Cmd_Clock_Read_Click();
  // The fills: every byte of 0-255 (hi 0) or of 256-511 (hi 1) gets the value of TXT_SetVal.
  void Cmd_ClsEeprom0to255_Click();
  void Cmd_ClsEeprom256to512_Click();
  // Key release in TXT_SetVal: a value above 255 becomes "255".
  void TXT_SetVal_KeyUp();
  void Cmd_Dump_Click();
  void CMD_GetSN_Click();
  void CmdSendNewSN2Dev_Click();
  void Cmd_qzXx_At24c512Num_Click();
  void CMD_PwDown_Click();
  void Cmd_QzResetup_Click();

 private:
  // Runs `handler` with the USB link held and the model busy; refused the link, tells the device
  // as busy and runs nothing.
  void Run(const std::function<void()>& handler);
  void Changed();
  void Fill(int hi);
  void Dump();
  void WriteCounts(int channels, int chips);

  OperationStatus& status_;
  bool busy_ = false;
};

// The explanation of parameter-memory address `address` (0 to 49) in the dump.
QString ServiceAddressNote(int address);
// The dump's value column for address `address` holding `value` (as received).
QString ServiceDumpValue(int address, const QString& value);
// The names of the ten values of the last-record block.
const QStringList& ServiceLastRecordNames();
// The clock read's text from its seven values ("2011-3-5,8:7:6,周6").
QString ServiceClockText(const QStringList& values);

// Messages of the window.
inline const QString kServiceOkText = QStringLiteral("ok");
inline const QString kServiceCommFaultText = QStringLiteral("通讯故障");
inline const QString kServiceBadFillText = QStringLiteral("置入的数值必须是0～255之间的整数，没有向设备发送任何数据。");
inline const QString kServiceBadChannelsText =
    QStringLiteral("传感器通道数必须是1～32之间的整数，没有向设备发送任何数据。");
inline const QString kServiceBadChipsText = QStringLiteral("AT24C512芯片个数必须是1或2，没有向设备发送任何数据。");
inline const QString kServiceBadSerialText = QStringLiteral("序列号的前8个字符必须是数字，没有向设备发送任何数据。");

}  // namespace qz
