#pragma once
// What the GSM modem settings dialog "接收短信-通讯参数配置:" (Frm_GSM) shows and does, without
// widgets: the values of its controls, the automatic and the guided modem detection over the
// numbered serial ports, the test message, the coupling of reception and forwarding, and the saving
// of the settings. The window mirrors this state into its controls whenever `changed` is called;
// tests drive it directly.
//
// Only "确定" (MymySaveSettg) stores the settings; the detection stores the port it found and the
// test message its number and port. While a detection or the test message runs (their waits pump
// events) the dialog can be neither saved nor closed, and the other buttons do nothing, so one
// probe at a time talks to the ports. Each detection, the test message and each probe hold the
// modem port's lease (core/DeviceOwner.h) like every other exchange on it; asked inside another
// exchange's waits they touch no port and tell "设备正在通讯中，请稍后再读取数据。".
#include "core/BusyScope.h"
#include "gsm/UsbSerialDriver.h"
#include "platform/SerialPort.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace qz {

// A label as shown: its text and its text colour (&H00BBGGRR; nullopt: the window's default).
struct GsmLabelState {
  QString text;
  std::optional<unsigned> color;
  friend bool operator==(const GsmLabelState&, const GsmLabelState&) = default;
};

// The busy note Text1: shown or not, its text and its place in twips.
struct GsmBusyNote {
  bool visible = false;
  QString text;
  int left = 0;
  int top = 0;
};

inline constexpr unsigned kGsmBlue = 0xFF0000;
inline constexpr unsigned kGsmRed = 0x0000FF;

// The automatic detection comes this long after the dialog is loaded.
inline constexpr int kGsmDetectDelayMs = 500;
// Probes of the test message before it gives up, and the pause between two of them.
inline constexpr int kTestSmsProbes = 4;
inline constexpr int kTestSmsProbePauseMs = 1000;

class GsmSettingsModel {
 public:
  // Where the ports and the driver are looked up (the running system unless a test says otherwise).
  struct Sources {
    std::function<QStringList()> systemDevices;  // the system's serial devices
    UsbSerialDriverPaths driverPaths;
  };
  static Sources SystemSources();

  explicit GsmSettingsModel(Sources sources = SystemSources());

  // The controls.
  QStringList Combo_TimedistList;
  QString Combo_Timedist;
  QString FwGsmCode;
  QStringList Combo_FwGsmList;
  QString Combo_FwGsm;
  std::array<bool, 3> Check1{};  // 0 sound, 1 pop-up, 2 forwarding
  QStringList Com_xList;
  QString Com_x = QStringLiteral("1");
  GsmLabelState LabCOM{QStringLiteral("<-"), std::nullopt};
  // Serial-layer words of ports the last detection could not open for lack of permission.
  QStringList portRefusals;
  bool GsmUseCheck = false;
  bool FrameMoreEnabled = true;
  GsmLabelState Label3{QStringLiteral("USB数据适配线驱动程序"), kGsmRed};
  bool Check_ifDele = false;
  bool Check_ifDeleVisible = false;
  QString Txt_MibolCode;
  GsmBusyNote Text1;
  // The automatic detection is due (the window runs its 500 ms timer while this holds).
  bool Timer1Enabled = false;

  // Called after every change the window shows.
  std::function<void()> changed;
  // The focus goes to the test-number box.
  std::function<void()> focusTestNumber;

  // A detection or the test message is running.
  bool Busy() const { return busy_; }

  // The form's load: Load_Ini, then the test number.
  void Load();
  void Load_Ini();

  // Timer1: the automatic detection (once per load).
  void Timer1_Timer();
  // Probes the listed ports from the last to the first; stores and shows the first that answers.
  [[nodiscard]] bool isOk();
  // The dialog's own probe: "AT" on port `port`, true when "OK" comes back. Never raises; the
  // port is closed afterwards. False, touching no port, when the modem port's lease is refused.
  [[nodiscard]] bool ChkGsmPort(int port);

  // "自动检查GSM-MODEM".
  void CmdTestForGsmOn_Click();
  // "发测试短信".
  void CmdSendTestSmS_Click();
  // "恢复默认值".
  void CmdDefault_Click();
  // "调整PC日期时间": the desktop's date and time settings.
  void cmd_date_time_Click();
  // The reception box clicked (its new state): the arrival options follow it.
  void GsmUseCheck_Click(bool ticked);
  // The forwarding box released with its new state: forwarding needs reception.
  void Check1_2_MouseUp(bool ticked);
  // A number box received the focus: it is emptied.
  void FwGsmCode_GotFocus();
  void Txt_MibolCode_GotFocus();
  // "确定": the nine settings, in order; false when any of them could not be stored.
  [[nodiscard]] bool MymySaveSettg();

  // The text of the hint "<-提示".
  static QString NumberHint();
  // The test message's text at `now`.
  static QString TestSmsText(const QDateTime& now);
  // The test-number rule: a number starting with "106", or one of exactly 11 characters.
  static bool IsTestNumber(const QString& number);
  // The port numbers of the port list, the last listed first.
  QList<int> ListedPorts() const;

 private:
  void Changed();
  // Runs `handler` with the modem port held and the model busy, then tells the window; refused
  // the port, runs nothing and tells the device as busy.
  StepRun RunWithModem(const std::function<void()>& handler);
  void SendTestSms();
  void ShowNote(const QString& text, int left, int top);
  void HideNote();
  QString DeviceOf(int port) const;

  Sources sources_;
  SerialPort probe_;  // the dialog's own serial line, used only by ChkGsmPort
  SerialError lastProbeError_ = SerialError::None;
  QString lastProbeErrorText_;
  bool busy_ = false;
};

// The number boxes keep only these characters (typed or pasted).
inline const QString kGsmNumberChars = QStringLiteral("0123456789");
// `text` with every character not in `allowed` taken out.
QString KeepAllowedChars(const QString& text, const QString& allowed);

// Starts the desktop's date and time settings; false when none is found or it did not start.
[[nodiscard]] bool StartDateTimeTool();

}  // namespace qz
