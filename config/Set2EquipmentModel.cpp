/*
 * Holds the state behind the configuration dialog and drives the logger through its steps. Clicks,
 * typed text and the timer alter the fields, and Changed() then lets the window copy them.
 * Cmd_Click runs one step and AutoCmd_Click runs clear to check in a row; both hold the USB link
 * and busy_ through RunBusyStepTelling and go through RunStep, whose bool tells the sequence
 * whether to go on. The start time and interval pass from the lists through SendInputs and
 * BuildParamBlock to SendParameters, which writes the block to the logger. Load comes first, and
 * outside the service form Connect has to accept the logger's version before the other steps are
 * enabled.
 */
#include "config/Set2EquipmentModel.h"

#include "config/DeviceHistory.h"
#include "core/BusyScope.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/NetOnline.h"
#include "core/Waits.h"
#include "device/Frm_usb.h"
#include "device/QzCommands.h"
#include "device/UsbDownloadModel.h"
#include "device/UsbTiming.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/UiServices.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace qz {
namespace {
const QString kTipTitle = QStringLiteral("提示：");

// The function-local static is built on the first call, so a function installed during static
// initialisation still finds a constructed slot.
SpecialFunction& SpecialFunctionSlot() {
  static SpecialFunction f;
  return f;
}

QString ClearWarningText() {
  return QStringLiteral(
      "如果设备中的有用数据还没有导出，请先使用“QZ设备数据获取”将其导出。\n"
      "\n"
      "即将进行的“清空设备”操作会将设备内的数据全部清除，并且无法恢复，\n"
      "请选择是否继续进行“清空设备”操作：");
}

// The desktop tools that set the date and time, in the order they are looked for on PATH.
struct DateTool {
  const char* program;
  QStringList args;
};
const DateTool kDateTools[] = {
    {"gnome-control-center", {QStringLiteral("datetime")}},
    {"systemsettings", {QStringLiteral("kcm_clock")}},
    {"kcmshell6", {QStringLiteral("kcm_clock")}},
    {"kcmshell5", {QStringLiteral("clock")}},
    {"cinnamon-settings", {QStringLiteral("calendar")}},
    {"mate-time-admin", {}},
    {"time-admin", {}},
};
// Txt_date(0) to (6): second, minute, hour, day, weekday (Monday 1), month, year.
std::array<QString, 7> ClockTexts(const QDateTime& now) {
  // Date and time come from the same reading, so midnight cannot fall between them. Numbers are
  // not padded: Saturday 2011-3-5 at 8:07:06 gives "6", "7", "8", "5", "6", "3", "2011".
  const QDate d = now.date();
  const QTime t = now.time();
  return {QString::number(t.second()), QString::number(t.minute()),    QString::number(t.hour()),
          QString::number(d.day()),    QString::number(d.dayOfWeek()), QString::number(d.month()),
          QString::number(d.year())};
}
}  // namespace

// Replaces whatever was installed before; an empty function uninstalls it, as Lbl_QZ15异常_Click
// tests the slot before calling.
void SetSpecialFunction(SpecialFunction f) { SpecialFunctionSlot() = std::move(f); }
const SpecialFunction& InstalledSpecialFunction() { return SpecialFunctionSlot(); }

Set2EquipmentModel::Set2EquipmentModel(bool serviceForm, OperationStatus& status)
    : serviceForm_(serviceForm), status_(status) {
  // Each call seeds a new generator from the low 32 bits of the clock's milliseconds, so a fixed
  // clock gives a repeatable slot. bounded() excludes its upper limit, giving 0 to kFatSlots - 1.
  fatSlot = [] {
    QRandomGenerator gen(static_cast<quint32>(TheClock().Now().toMSecsSinceEpoch()));
    return static_cast<int>(gen.bounded(kFatSlots));
  };
}

void Set2EquipmentModel::Changed() {
  // Calling an empty std::function throws, so the model can run without a window attached.
  if (changed) changed();
}

// Starts at kClear so that connect keeps its own state and stays available when the other steps
// are switched off.
void Set2EquipmentModel::SetSteps(bool on) {
  for (int k = kClear; k < kSteps; ++k) enabled[static_cast<size_t>(k)] = on;
  autoEnabled = on;
}

void Set2EquipmentModel::Load() {
  Ini_Me();
  // The SMS block of the settings is shown greyed and never edited: sending stays off.
  TextCSCA = SmsNumberFromSetting(Setting(QStringLiteral("CSCA"), QString()));
  TextTargetCode = SmsNumberFromSetting(Setting(QStringLiteral("TargetCode"), QString()));
  Setting(QStringLiteral("ifSendSms"), QStringLiteral("1"));
  CheckGSM = 0;
  Lab_show_QZ_DevStyle = kDevStyleText;
  Changed();
}

void Set2EquipmentModel::Ini_Me() {
  const QDateTime now = TheClock().Now();
  Txt_date = ClockTexts(now);

  const QDateTime preset = StartPreset(now);
  const QStringList years = StartYearList();
  const QString year = QString::number(preset.date().year());
  // A preset year that is not in the list gets index -1 but is still shown as text.
  StDate[0] = {years, static_cast<int>(years.indexOf(year)), year};
  // List positions follow from the values: March is entry 2, while hour 8 is entry 8.
  StDate[1] = {StartMonthList(), preset.date().month() - 1, QString::number(preset.date().month())};
  // The day's text has to be set before RebuildDays, which limits it to the month and derives the
  // index from it.
  StDate[2].text = QString::number(preset.date().day());
  RebuildDays(preset.date().year(), preset.date().month());
  StDate[3] = {StartHourList(), preset.time().hour(), QString::number(preset.time().hour())};
  StDate[4] = {{QStringLiteral("00")}, 0, QStringLiteral("00")};

  const QStringList intervals = IntervalEntries(serviceForm_);
  ComB_TimeDist = {intervals, kIntervalPresetIndex, intervals.at(kIntervalPresetIndex)};
  Show_容量();
  // The service form gets its steps without a connection; otherwise they wait for Connect.
  if (serviceForm_) SetSteps(true);
  Changed();
}

void Set2EquipmentModel::RebuildDays(int year, int month) {
  const QStringList days = StartDayList(year, month);
  ComboState& day = StDate[2];
  day.items = days;
  const long long shown = EntryValue(day.text);
  // Day 31 shown when April is chosen becomes "30" with index 29. The day is only ever lowered
  // here: going on to May keeps 30.
  if (shown > days.size()) day.text = days.last();
  day.index = static_cast<int>(days.indexOf(day.text));
}

// Not held back by busy_, so the clock and adapter state keep moving while a step's waits pump
// events.
void Set2EquipmentModel::Timer1_Timer() {
  Txt_date = ClockTexts(TheClock().Now());
  Show_容量();
  Label4 = UsbLink().Label_Connect();
  Changed();
}

void Set2EquipmentModel::StDate_Click(int index, int entry) {
  if (index < 0 || index >= static_cast<int>(StDate.size())) return;
  ComboState& c = StDate[static_cast<size_t>(index)];
  if (entry < 0 || entry >= c.items.size()) return;
  c.index = entry;
  c.text = c.items.at(entry);
  if (index == 1) {
    const long long year = EntryValue(StDate[0].text);
    // Entries count from 0 and months from 1, so entry 3 rebuilds the days of April. A typed year
    // outside 1 to 9999 is passed as 0, which also keeps the narrowing to int in range.
    RebuildDays(year >= 1 && year <= 9999 ? static_cast<int>(year) : 0, entry + 1);
  }
  Changed();
}

void Set2EquipmentModel::StDate_Change(int index, const QString& text) {
  if (index < 0 || index >= static_cast<int>(StDate.size())) return;
  ComboState& c = StDate[static_cast<size_t>(index)];
  c.text = text;
  // Typed text is kept as it stands; when it matches no entry the index becomes -1. Checking it is
  // left to BuildParamBlock.
  c.index = static_cast<int>(c.items.indexOf(text));
  Changed();
}

void Set2EquipmentModel::ComB_TimeDist_Click(int entry) {
  if (entry < 0 || entry >= ComB_TimeDist.items.size()) return;
  ComB_TimeDist.index = entry;
  ComB_TimeDist.text = ComB_TimeDist.items.at(entry);
  Show_容量();
  Changed();
}

void Set2EquipmentModel::ComB_TimeDist_Change(const QString& text) {
  ComB_TimeDist.text = text;
  // SendInputs hands on this index and not the text, so a typed interval that is no entry reaches
  // the send step as -1. The capacity estimate follows at the next timer tick.
  ComB_TimeDist.index = static_cast<int>(ComB_TimeDist.items.indexOf(text));
  Changed();
}

void Set2EquipmentModel::Show_容量() {
  // Without an estimate the texts already shown stay.
  if (const auto texts = CapacityEstimate(Label6[0], Label6[1], ComB_TimeDist.text)) Lbl_ShebeiRongliang = *texts;
}

void Set2EquipmentModel::GetQzTongDaoRongLiang(QString& QzTongDaoShu, QString& RongLiang) {
  // Unread, both texts stay empty and show as such.
  static_cast<void>(ReadQzTongDaoRongLiang(QzTongDaoShu, RongLiang));
}

void Set2EquipmentModel::GetPcClock() {
  const QDateTime now = TheClock().Now();
  // Two digits fit the byte: 2011 gives 11.
  sYY = static_cast<uint8_t>(now.date().year() % 100);
  sMM = static_cast<uint8_t>(now.date().month());
  sWW = static_cast<uint8_t>(now.date().dayOfWeek());
  sDD = static_cast<uint8_t>(now.date().day());
  sHH = static_cast<uint8_t>(now.time().hour());
  sNN = static_cast<uint8_t>(now.time().minute());
  sSS = static_cast<uint8_t>(now.time().second());
}

// A copy of the entries as shown, unchecked; the interval goes as its text here, but as a list
// index in SendInputs.
QzCheckEntries Set2EquipmentModel::CheckEntries() const {
  QzCheckEntries e;
  e.year = StDate[0].text;
  e.month = StDate[1].text;
  e.day = StDate[2].text;
  e.hour = StDate[3].text;
  e.interval = ComB_TimeDist.text;
  e.centre = TextCSCA;
  e.target = TextTargetCode;
  e.checkGsm = CheckGSM;
  e.devStyle = Lab_show_QZ_DevStyle;
  return e;
}

ParamInputs Set2EquipmentModel::SendInputs() const {
  ParamInputs in;
  in.year = StDate[0].text;
  in.month = StDate[1].text;
  in.day = StDate[2].text;
  in.hour = StDate[3].text;
  in.intervalIndex = ComB_TimeDist.index;
  // The list's length goes along because the entries depend on serviceForm_.
  in.intervalEntries = static_cast<int>(ComB_TimeDist.items.size());
  in.smsOn = CheckGSM != 0;
  in.centre = TextCSCA;
  in.target = TextTargetCode;
  return in;
}

void Set2EquipmentModel::Cmd_Click(int index) {
  // The range test has to precede the lookup in enabled. The busy test stops a click that arrives
  // through the event pumping of a running step.
  if (busy_ || index < 0 || index >= kSteps || !enabled[static_cast<size_t>(index)]) return;
  // A step tells its own failure, and a refused link as busy; only the automatic sequence stops
  // on a failure.
  static_cast<void>(RunBusyStepTelling(busy_, SharedDevice::UsbLink, status_, [&] {
    // Called with busy_ set, so the window can disable its buttons before the step begins; the
    // call after the step shows the released state.
    Changed();
    static_cast<void>(RunStep(index));
  }));
  Changed();
}

void Set2EquipmentModel::AutoCmd_Click() {
  if (busy_ || !autoEnabled) return;
  // The send step's entries are checked before the clear, so a refused start sends nothing at all.
  QString refusal;
  if (!BuildParamBlock(SendInputs(), &refusal)) {
    status_.Message(refusal, kTipTitle);
    return;
  }
  // A refused link is told as busy; the sequence then sends nothing.
  static_cast<void>(RunBusyStepTelling(busy_, SharedDevice::UsbLink, status_, [&] {
    autoEnabled = false;
    // The tag makes Clear skip its log display and its question.
    autoTag = QStringLiteral("use");
    for (int k = kClear; k <= kCheck; ++k) enabled[static_cast<size_t>(k)] = false;
    Changed();
    for (int k = kClear; k <= kCheck; ++k) {
      // A failed step ends the sequence: if the clear fails, no parameters are sent. Steps already
      // done are not undone.
      if (!RunStep(k)) break;
    }
    // Runs after a failure too. Setting true restores the earlier state, since SetSteps switches
    // these steps and the automatic button together.
    for (int k = kClear; k <= kCheck; ++k) enabled[static_cast<size_t>(k)] = true;
    autoEnabled = true;
    autoTag.clear();
  }));
  Changed();
}

bool Set2EquipmentModel::RunStep(int index) {
  switch (index) {
    case kConnect: return Connect();
    case kClear: return Clear();
    case kSend: return SendParameters();
    case kClock: return SetClock();
    case kCheck: return Check();
    case kHangUp: return HangUp();
  }
  return false;
}

bool Set2EquipmentModel::Connect() {
  // Cancel leaves before anything is sent or any field changes.
  if (status_.Message(UsbPlugInInstruction(), QString(), Buttons::OkCancel) == Answer::Cancel) return false;
  status_.Begin(QStringLiteral("请稍等，正在联机读取信息...."));
  const QString version = GetQzVer();
  if (QzVersionAccepted(version)) {
    Ver_Label = version;
    Lbl_Sn1 = QStringLiteral("正在获取中");
    Changed();
    GetQzSn();
    // GetQzSn leaves the serial in the shared link object, from where it is copied over the
    // placeholder.
    Lbl_Sn1 = UsbLink().QzSn;
    Changed();
    WaitSecs(1);
    QString count, capacity;
    GetQzTongDaoRongLiang(count, capacity);
    // A count of "16" shows as "QZ16"; an unread one leaves just "QZ". Show_容量 takes both texts as
    // input at the next timer tick.
    Label6[0] = QStringLiteral("QZ") + count.trimmed();
    Label6[1] = capacity;
    SetSteps(true);
  } else {
    Ver_Label = QStringLiteral("不可识别的版本号,请重新联机。");
    SetSteps(false);
  }
  status_.End();
  Changed();
  // True also for a version that was not accepted; connect is not part of the automatic sequence,
  // and Cmd_Click drops the result.
  return true;
}

bool Set2EquipmentModel::Clear() {
  if (autoTag != QLatin1String("use")) {
    // Shown for information only: the warning follows either way.
    static_cast<void>(ShowDevLog(Lbl_Sn1, status_));
    if (status_.Message(ClearWarningText(), QStringLiteral("操作警示："), Buttons::YesNo, Icon::Warning) ==
        Answer::No) {
      status_.Message(QStringLiteral("“清空设备”操作已被取消"), kTipTitle);
      return false;
    }
  }
  status_.Begin(QStringLiteral("请稍等，正在发送清空命令给设备....."));
  const QzSent sent = ClsQzData(&status_);
  // Progress is ended before QzSentOrTold, which may put up a failure message.
  status_.End();
  return QzSentOrTold(sent, status_, kTipTitle);
}

bool Set2EquipmentModel::SendParameters() {
  ParamInputs in = SendInputs();
  // The clamp keeps a replaced fatSlot within the valid slots, and an unset one counts as slot 0.
  // Slot 3 gives 3 * kFatStep.
  in.fatPointer = std::clamp(fatSlot ? fatSlot() : 0, 0, kFatSlots - 1) * kFatStep;
  QString refusal;
  // Checked again here because a single send through Cmd_Click has not passed the check in
  // AutoCmd_Click.
  const std::optional<ParamBlock> block = BuildParamBlock(in, &refusal);
  if (!block) {
    status_.Message(refusal, kTipTitle);
    return false;
  }
  ClearUsbRecv();
  status_.Busy();
  // The 48 bytes go out in six writes of eight: k = 2 starts at kParamBlockFirst + 8 and carries
  // block bytes 8 to 15.
  for (int k = 1; k <= 6; ++k) {
    const int a = kParamBlockFirst + 8 * (k - 1);
    std::array<int, 8> data{};
    for (int i = 0; i < 8; ++i) data[static_cast<size_t>(i)] = (*block)[static_cast<size_t>(a - kParamBlockFirst + i)];
    const QzSent sent = WriteQzMem(0, a, data, usb::kConfigWriteGapMs);
    // Stops at the first write that was not sent; the groups written before it stay in the logger.
    if (sent != QzSent::Sent) {
      status_.End();
      return QzSentOrTold(sent, status_, kTipTitle);
    }
    // Integer division gives 16, 33, 50, 66, 83 and 100 percent.
    status_.First(QStringLiteral("正在发送参数给QZ设备，进度：") + QString::number(k * 100 / 6) +
                  QStringLiteral("%..."));
    // Waits after the last group too, so the next step does not follow directly on a write.
    WaitMs(usb::kConfigWriteAfterMs);
  }
  status_.End();
  return true;
}

bool Set2EquipmentModel::SetClock() {
  status_.Begin(QStringLiteral("请稍等，正在校正设备时间....."));
  const QzSent sent = SetQzClock();
  status_.End();
  return QzSentOrTold(sent, status_, kTipTitle);
}

bool Set2EquipmentModel::Check() {
  // The check window is modal, so the USB link stays held until it closes. With no callback set
  // the step still succeeds.
  if (showCheck) showCheck(CheckEntries());
  status_.End();
  return true;
}

bool Set2EquipmentModel::HangUp() {
  hungUp = true;
  // The dialog is put into its disconnected state before the power-down goes out, so it looks the
  // same when that report fails.
  SetSteps(false);
  Lbl_Sn1.clear();
  UsbLink().QzSn.clear();
  Ver_Label.clear();
  Changed();
  const QzSent sent = QzPowerDown();
  status_.End();
  return QzSentOrTold(sent, status_, kTipTitle);
}

bool Set2EquipmentModel::CmdExit_Click() {
  if (busy_) return false;
  if (SensorCount == 17) {
    // The array makes all three saves run before the results are examined; joining them with &&
    // would skip the rest after one failure.
    const std::array<bool, 3> stored = {SaveSetting(QStringLiteral("CSCA"), TextCSCA),
                                        SaveSetting(QStringLiteral("TargetCode"), TextTargetCode),
                                        SaveSetting(QStringLiteral("ifSendSms"), CheckGSM)};
    // Settings that could not be stored are told, and the window stays open.
    if (std::ranges::find(stored, false) != stored.end()) {
      status_.Message(SettingsNotSavedMessage());
      return false;
    }
  }
  return true;
}

void Set2EquipmentModel::menu_Gsm_Center_Click() {
  if (!IsNetConnected()) {
    status_.Message(QStringLiteral("必须先连接到互联网,才能查看。"), kTipTitle);
    return;
  }
  // Only a web address is handed to the desktop, whatever the web-root setting holds.
  const QString page = WebPage(QStringLiteral("/gsm_center"));
  // Strict mode rejects a malformed address instead of repairing it. The test below also refuses
  // one without a host or with another scheme, such as file.
  const QUrl url(page, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    status_.Message(kNoWebPageText + page, kTipTitle);
    return;
  }
  Ui().OpenDocument(url.toString());
}

void Set2EquipmentModel::SetPcDate_Click() {
  for (const DateTool& tool : kDateTools) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
    if (path.isEmpty()) continue;
    if (Ui().StartProgram(path, tool.args)) return;
    // Only a missing tool leads to the next one. The first tool found that does not start ends the
    // search, and the message follows.
    break;
  }
  status_.Message(kNoDateToolText, kTipTitle);
}

void Set2EquipmentModel::Lbl_QZ15异常_Click() {
  if (busy_) return;
  const SpecialFunction& f = InstalledSpecialFunction();
  if (!f) return;
  {
    // The scope ends before the last Changed(), so the window sees Busy() false, and busy_ is
    // released even if the function throws. Unlike Cmd_Click, this does not take the USB link.
    BusyScope scope(busy_);
    Changed();
    f(*this);
  }
  Changed();
}

}  // namespace qz
