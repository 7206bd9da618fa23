/*
 * Keeps the state and logic of the GSM settings dialog in plain fields and calls the `changed`
 * callback after altering them. Load fills the fields and arms Timer1, whose next tick probes the
 * listed serial ports for a modem that answers "AT". That detection, the detect button and the
 * test message go through RunWithModem, which claims the modem port, and the button handlers
 * return early while busy_ is set. A port that answers is stored at once, and the test number when
 * a test message is sent; the other edits reach the settings only through MymySaveSettg.
 */
#include "gsm/GsmSettingsModel.h"

#include "core/AccessWord.h"
#include "core/BusyScope.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/SerialPorts.h"
#include "core/Waits.h"
#include "gsm/Sendsms.h"
#include "platform/Clock.h"
#include "platform/LeadingNumber.h"
#include "platform/GbkText.h"
#include "platform/UiServices.h"

#include <QStandardPaths>

#include <algorithm>

#include <cmath>

namespace qz {
namespace {

const QString kTimedistKey = QStringLiteral("GsmReceiveTimedist");
const QString kUseKey = QStringLiteral("GsmUseCheck");
const QString kPortKey = QStringLiteral("GSM_Port");
const QString kSoundKey = QStringLiteral("GsmComeSound");
const QString kShowKey = QStringLiteral("GsmSmsShow");
const QString kFwCodeKey = QStringLiteral("FwGsmCode");
const QString kFwTimedistKey = QStringLiteral("FwGsmTimedist");
const QString kFwFunKey = QStringLiteral("FwGsmFun");
const QString kAutoDeleKey = QStringLiteral("GsmAutoDele");
const QString kTestPhoneKey = QStringLiteral("TestPhoneCode");

const QString kFwCodeDefault = QStringLiteral("在此输入手机号");
const QString kTestPhoneDefault = QStringLiteral("在此输入接收“测试短信”的手机号");
const QString kMinutes = QStringLiteral("分钟");

const QString kDetecting = QStringLiteral("<-正在侦测...");
const QString kNoAnswer = QStringLiteral("<-没有收到应答");
const QString kDetected = QStringLiteral("<-自动捕捉成功");
const QString kCatchingNote = QStringLiteral("请稍等，正在捕捉GSM-MODEM.....");
const QString kSendingNote = QStringLiteral("请稍等，正在发送测试短信.....");
const QString kFailed = QStringLiteral("失败！");

constexpr int kNoteLeft = 360;
constexpr int kCatchingNoteTop = 1680;
constexpr int kSendingNoteTop = 3360;

// Whole seconds of the dialog's probe.
constexpr int kProbeSettleSecs = 1;  // after closing, after opening, after "AT", before reading

// Format 'g' drops trailing zeros: 15.0 becomes "15" and 0.5 stays "0.5".
QString NumberText(double v) { return QString::number(v, 'g', 15); }

// Every non-zero leading number counts as ticked, though CheckValue writes back only "1" or "0".
bool Ticked(const QString& stored) { return LeadingNumber(stored) != 0; }

QString CheckValue(bool ticked) { return ticked ? QStringLiteral("1") : QStringLiteral("0"); }

QString CautionText() {
  return QStringList{
      QStringLiteral("　　　！！！插入或拔除ＳＩＭ卡时，必须关闭“GSM-MODEM”的电源！！！"),
      QString(),
      QStringLiteral("请确认："),
      QStringLiteral("    1.与本计算机连接的“GSM-MODEM”内正确插有ＳＩＭ卡；"),
      QStringLiteral("    2.ＳＩＭ卡有足够的余额(注意：一定用GSM卡，不能用CDMA卡)；"),
      QStringLiteral("    3.电源及“ＵＳＢ数据适配线”都已正确连接；"),
      QStringLiteral("    4.“GSM-MODEM”已经开启10秒钟，并且其上指示灯进入闪烁状态："),
      QStringLiteral("                   指示灯进入的状态应该是：亮75毫秒-灭3秒，循环闪烁"),
  }
      .join(QStringLiteral("\r\n"));
}

}  // namespace

GsmSettingsModel::Sources GsmSettingsModel::SystemSources() {
  return {[] { return SystemSerialDevices(); }, SystemDriverPaths()};
}

// Calling an empty std::function throws, so a missing device source is replaced by one that lists
// nothing, and a scan then finds no port.
GsmSettingsModel::GsmSettingsModel(Sources sources) : sources_(std::move(sources)) {
  if (!sources_.systemDevices) sources_.systemDevices = [] { return QStringList(); };
}

void GsmSettingsModel::Changed() {
  if (changed) changed();
}

void GsmSettingsModel::ShowNote(const QString& text, int left, int top) {
  Text1 = {true, text, left, top};
  Changed();
}

// Only the visible flag is dropped. Text and place stay in Text1, which lets SendTestSms bring the
// last note back.
void GsmSettingsModel::HideNote() {
  Text1.visible = false;
  Changed();
}

// Reverses the order NumberedSerialPorts returns. The port list shows this order and isOk probes
// in it, so the first port here that answers wins.
QList<int> GsmSettingsModel::ListedPorts() const {
  QList<int> out;
  const QList<NumberedPort> ports = NumberedSerialPorts(sources_.systemDevices());
  for (auto it = ports.crbegin(); it != ports.crend(); ++it) out.append(it->number);
  return out;
}

// The device list is asked for again on each lookup, so it may differ from the one ListedPorts
// used if an adapter was plugged in or pulled out in between.
QString GsmSettingsModel::DeviceOf(int port) const { return SerialDeviceForPort(port, sources_.systemDevices()); }

void GsmSettingsModel::Load() {
  Load_Ini();
  Txt_MibolCode = Setting(kTestPhoneKey, kTestPhoneDefault);
  Changed();
}

// Overwrites the fields with the stored settings, so edits that were not saved are lost. It also
// rearms the detection: label, refusals and Timer1Enabled go back to their starting state.
void GsmSettingsModel::Load_Ini() {
  Combo_TimedistList = {QStringLiteral("1分钟"),  QStringLiteral("2分钟"),  QStringLiteral("5分钟"),
                        QStringLiteral("10分钟"), QStringLiteral("15分钟"), QStringLiteral("20分钟"),
                        QStringLiteral("30分钟"), QStringLiteral("45分钟"), QStringLiteral("60分钟"),
                        QStringLiteral("120分钟")};
  // MymySaveSettg stores the text with its unit, so only the leading number is taken before the
  // unit is added: "15" and "15分钟" both give "15分钟", never a doubled unit.
  Combo_Timedist = NumberText(LeadingNumber(Setting(kTimedistKey, QStringLiteral("15")))) + kMinutes;

  FwGsmCode = Setting(kFwCodeKey, kFwCodeDefault);

  Combo_FwGsmList = {QStringLiteral("1分钟"),         QStringLiteral("5分钟"),         QStringLiteral("10分钟"),
                     QStringLiteral("30分钟"),        QStringLiteral("60分钟(1时)"),   QStringLiteral("120分钟(2时)"),
                     QStringLiteral("240分钟(4时)"),  QStringLiteral("360分钟(6时)"),  QStringLiteral("480分钟(8时)"),
                     QStringLiteral("720分钟(12时)"), QStringLiteral("1440分钟(1天)"), QStringLiteral("2880分钟(2天)")};
  // Unlike the receive interval, this text is kept as stored, so "60分钟(1时)" comes back whole. A
  // value whose leading number is 0 is replaced by "1".
  Combo_FwGsm = Setting(kFwTimedistKey, QStringLiteral("1"));
  if (LeadingNumber(Combo_FwGsm) == 0) Combo_FwGsm = QStringLiteral("1");

  Check1[2] = Ticked(Setting(kFwFunKey, 0));

  Com_xList.clear();
  for (int p : ListedPorts()) Com_xList.append(QString::number(p));
  Com_x = Setting(kPortKey, QStringLiteral("0"));

  LabCOM = {kDetecting, std::nullopt};
  portRefusals.clear();
  Timer1Enabled = true;

  GsmUseCheck = Ticked(Setting(kUseKey, 0));
  FrameMoreEnabled = GsmUseCheck;

  Check1[0] = Ticked(Setting(kSoundKey, 1));
  Check1[1] = Ticked(Setting(kShowKey, 0));

  if (ChkPl2303Driver(sources_.driverPaths))
    Label3 = {QStringLiteral("◆USB数据适配线驱动程序 -> 已经安装"), kGsmBlue};
  else
    Label3 = {QStringLiteral("◇USB数据适配线驱动程序 -> 尚未安装"), kGsmRed};

  // The value is loaded even when the box is hidden, because MymySaveSettg writes it back
  // regardless of visibility; leaving it unread would overwrite the stored choice.
  Check_ifDele = Ticked(Setting(kAutoDeleKey, 0));
  Check_ifDeleVisible = ServiceMode || CommandLineIsAccessWord();

  Text1 = {};
  Changed();
}

// Runs a handler as the one busy step holding the modem port. Listeners are notified whether it
// ran or was refused, and a refusal is told to the user here, so callers need no message of their
// own.
StepRun GsmSettingsModel::RunWithModem(const std::function<void()>& handler) {
  const StepRun run = RunBusyStep(busy_, SharedDevice::ModemPort, handler);
  Changed();
  if (run == StepRun::Refused) TellDeviceBusy(NoStatus());
  return run;
}

void GsmSettingsModel::Timer1_Timer() {
  // Not inside another probe: the tick comes again.
  if (busy_ || !Timer1Enabled) return;
  // Once per load: a detection refused the port is told, not tried again.
  static_cast<void>(RunWithModem([this] {
    // The note is set before events are pumped so that it can appear ahead of the probe's long
    // waits. Timer1Enabled falls before isOk for the same reason: further ticks may arrive during
    // those waits.
    ShowNote(kCatchingNote, kNoteLeft, kCatchingNoteTop);
    PumpEvents();
    Timer1Enabled = false;
    Changed();
    static_cast<void>(isOk());  // the outcome shows beside the port
    HideNote();
  }));
  Timer1Enabled = false;
}

// Stops at the first port that answers, and returns true even if that port could not be written to
// the settings. Ports refused for lack of permission are collected in portRefusals for the detect
// button's message; other failures leave no trace there.
bool GsmSettingsModel::isOk() {
  portRefusals.clear();
  const QList<int> ports = ListedPorts();
  for (int p : ports) {
    if (ChkGsmPort(p)) {
      Com_x = QString::number(p);
      LabCOM = {kDetected, kGsmBlue};
      Changed();
      if (!SaveSetting(kPortKey, p)) Ui().MessageBox(SettingsNotSavedMessage());
      return true;
    }
    if (lastProbeError_ == SerialError::PermissionDenied) portRefusals.append(lastProbeErrorText_);
  }
  // The list's first entry carries no port: a scan over a non-empty list ends without answer.
  if (!ports.isEmpty()) LabCOM.text = kNoAnswer;
  Changed();
  return false;
}

// Probes one port and leaves it closed on every path that touched it. A silent modem costs four
// waits of one second, a port that does not open two. lastProbeError_ is set only when opening
// fails, so after a refused lease, a failed write or a missing "OK" it is still None and callers
// cannot tell those apart.
bool GsmSettingsModel::ChkGsmPort(int port) {
  lastProbeError_ = SerialError::None;
  lastProbeErrorText_.clear();
  const DeviceLease modem(SharedDevice::ModemPort);
  if (!modem) return false;  // another exchange is waiting: no port is touched
  probe_.Close();
  static_cast<void>(probe_.SetDevice(DeviceOf(port)));  // closed just above: it takes the device
  WaitSecs(kProbeSettleSecs);
  const bool opened = probe_.IsOpen() || probe_.Open();
  if (!opened) {
    lastProbeError_ = probe_.LastError();
    lastProbeErrorText_ = probe_.ErrorText();
  }
  WaitSecs(kProbeSettleSecs);
  if (!opened) {
    probe_.Close();
    return false;
  }
  // Bytes left from earlier traffic are dropped before the command goes out; an old "OK" among
  // them would otherwise pass for this modem's answer.
  probe_.ClearInput();
  if (!probe_.WriteText(QStringLiteral("AT\r"))) {
    probe_.Close();
    return false;
  }
  WaitSecs(kProbeSettleSecs);
  WaitSecs(kProbeSettleSecs);
  // The answer is searched rather than compared, since a modem may echo the command and put line
  // ends around "OK".
  const bool ok = DecodeGbk(probe_.ReadAll()).contains(QLatin1String("OK"));
  probe_.Close();
  return ok;
}

void GsmSettingsModel::CmdTestForGsmOn_Click() {
  if (busy_) return;
  bool found = false;
  const StepRun run = RunWithModem([&] {
    // This detection takes the place of a pending automatic one.
    Timer1Enabled = false;
    ShowNote(kCatchingNote, kNoteLeft, kCatchingNoteTop);
    Ui().Message(CautionText(), QStringLiteral("提示："));
    found = isOk();
    HideNote();
    if (found) {
      Ui().Message(QStringLiteral("自动捕捉成功！"), QStringLiteral("恭喜："));
    } else {
      QString text = QStringLiteral("自动捕捉失败！");
      for (const QString& refusal : portRefusals) text += QStringLiteral("\r\n") + refusal;
      Ui().Message(text, QStringLiteral("提示："));
    }
  });
  // A refusal has already been told, and a found port is already in the fields. Only a failed
  // detection reaches the reload, which also discards unsaved edits.
  if (run == StepRun::Refused || found) return;
  // The dialog starts again: the stored settings, and the detection once more after its delay.
  Load();
}

void GsmSettingsModel::CmdSendTestSmS_Click() {
  if (busy_) return;
  // A refused port is told as busy.
  static_cast<void>(RunWithModem([this] { SendTestSms(); }));
}

// Checks and stores the number, then probes the chosen port up to kTestSmsProbes times and sends
// once it answers. Each way out hides the note. It expects to run inside RunWithModem, as the
// click handler does.
void GsmSettingsModel::SendTestSms() {
  ShowNote(Text1.text, Text1.left, Text1.top);
  const QString number = Txt_MibolCode.trimmed();
  if (!IsTestNumber(number)) {
    Ui().Message(QStringLiteral("手机位数应该为11位！"), QStringLiteral("提示"));
    Txt_MibolCode.clear();
    Changed();
    if (focusTestNumber) focusTestNumber();
    HideNote();
    return;
  }
  // The result is remembered so that a settings file that cannot be written is reported once, not
  // again when the port is saved below.
  const bool numberStored = SaveSetting(kTestPhoneKey, number);
  if (!numberStored) Ui().MessageBox(SettingsNotSavedMessage());
  const QString text = TestSmsText(TheClock().Now());
  ShowNote(kSendingNote, kNoteLeft, kSendingNoteTop);

  // Com_x is text, so its leading number is rounded to a whole one, "3" giving 3. The range check
  // must come before the cast, because converting a double that does not fit an int is undefined
  // behaviour.
  const double value = std::nearbyint(LeadingNumber(Com_x));
  if (value < -32768 || value > 32767) {  // not a port number at all: the handler ends quietly
    HideNote();
    return;
  }
  const int port = static_cast<int>(value);
  for (int attempt = 1; attempt <= kTestSmsProbes; ++attempt) {
    if (ChkGsmPort(port)) {
      // A file that could not take the number is told once.
      if (!SaveSetting(kPortKey, port) && numberStored) Ui().MessageBox(SettingsNotSavedMessage());
      // Only the probe is repeated. Once the port has answered, the loop ends after this single
      // send whatever its outcome, so a failed send cannot lead to a second message.
      const SmsSendResult r = SendSms(number, text);
      if (r.outcome == SmsSendResult::Sent) {
        Ui().Message(text + QStringLiteral("\r\n"),
                     QStringLiteral("已经向") + number + QStringLiteral("发出短信，内容为："));
      } else if (r.outcome == SmsSendResult::Failed) {
        Ui().Message(kFailed, QStringLiteral("提示"));
      } else if (r.portError == SerialError::PermissionDenied) {
        Ui().Message(r.portErrorText, QStringLiteral("提示"));
      }
      break;
    }
    PumpEvents();
    if (attempt == kTestSmsProbes) {
      // A port refused for lack of permission is told as such, not as a silent modem.
      Ui().Message(lastProbeError_ == SerialError::PermissionDenied ? lastProbeErrorText_ : kFailed,
                   QStringLiteral("提示"));
      break;
    }
    TheClock().SleepMs(kTestSmsProbePauseMs);
  }
  HideNote();
}

void GsmSettingsModel::CmdDefault_Click() {
  if (busy_) return;
  Combo_Timedist = QStringLiteral("15分钟");
  Changed();
}

void GsmSettingsModel::cmd_date_time_Click() {
  if (busy_) return;
  if (!StartDateTimeTool()) Ui().Message(QStringLiteral("此时日期时间设置不可用"));
}

// FrameMoreEnabled must follow the tick, as Load_Ini also sets it; going through this method keeps
// the two equal.
void GsmSettingsModel::GsmUseCheck_Click(bool ticked) {
  GsmUseCheck = ticked;
  FrameMoreEnabled = ticked;
  Changed();
}

// Forwarding depends on reception, so ticking it while reception is off offers to switch reception
// on. Unticking, or ticking with reception already on, asks nothing.
void GsmSettingsModel::Check1_2_MouseUp(bool ticked) {
  Check1[2] = ticked;
  Changed();
  if (!ticked || GsmUseCheck) return;
  const Answer a = Ui().Message(QStringLiteral("启用短信转发功能，必须先启用“启用本机短信接收功能”"),
                                QStringLiteral("提示"), Buttons::YesNo);
  if (a == Answer::Yes) GsmUseCheck_Click(true);
}

// Focus empties the field whatever it holds, the prompt or a stored number.
void GsmSettingsModel::FwGsmCode_GotFocus() {
  FwGsmCode.clear();
  Changed();
}

void GsmSettingsModel::Txt_MibolCode_GotFocus() {
  Txt_MibolCode.clear();
  Changed();
}

// Returns true only if all nine writes succeeded. The braced list evaluates its calls from left to
// right, which fixes the order; joining them with && would skip the keys after the first failure.
bool GsmSettingsModel::MymySaveSettg() {
  // Every key is tried, in order, whatever became of the one before.
  const std::array<bool, 9> stored = {SaveSetting(kTimedistKey, Combo_Timedist),
                                      SaveSetting(kUseKey, CheckValue(GsmUseCheck)),
                                      SaveSetting(kPortKey, Com_x),
                                      SaveSetting(kSoundKey, CheckValue(Check1[0])),
                                      SaveSetting(kShowKey, CheckValue(Check1[1])),
                                      SaveSetting(kFwCodeKey, FwGsmCode),
                                      SaveSetting(kFwTimedistKey, Combo_FwGsm),
                                      SaveSetting(kFwFunKey, CheckValue(Check1[2])),
                                      SaveSetting(kAutoDeleKey, CheckValue(Check_ifDele))};
  return std::ranges::find(stored, false) == stored.end();
}

QString GsmSettingsModel::NumberHint() {
  return QStringLiteral(
      "发送目标为手机号码时,请使用11位,例如：13912345678,"
      "发送目标为小灵通号时,请使用 106 加区号 加小灵通号,例如:1060105551234");
}

QString GsmSettingsModel::TestSmsText(const QDateTime& now) {
  return now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" GSM-MODEM(from Pc) Test!");
}

// The prefix or the length decides: "13912345678" passes with its 11 characters and
// "1060105551234" by its "106". The default prompt fails both tests, so it is not taken for a
// number.
bool GsmSettingsModel::IsTestNumber(const QString& number) {
  return number.startsWith(QLatin1String("106")) || number.size() == 11;
}

// Keeps order and repeats: with the ten digits allowed, "139-1234 5678" becomes "13912345678". An
// empty `allowed` removes everything.
QString KeepAllowedChars(const QString& text, const QString& allowed) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (allowed.contains(c)) out += c;
  return out;
}

bool StartDateTimeTool() {
  const struct {
    const char* program;
    QStringList args;
  } tools[] = {
      {"gnome-control-center", {QStringLiteral("datetime")}},
      {"kcmshell6", {QStringLiteral("kcm_clock")}},
      {"kcmshell5", {QStringLiteral("kcm_clock")}},
      {"time-admin", {}},
  };
  // The order is the preference. The first tool found on the search path settles the result: if it
  // fails to start, the later ones are not tried.
  for (const auto& t : tools) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(t.program));
    if (!path.isEmpty()) return Ui().StartProgram(path, t.args);
  }
  return false;
}

}  // namespace qz
