/*
 * Holds the state of the USB download dialog and runs its five steps: connect, device clock, read,
 * save and next device. Cmd_Click runs one step at a time; a step talks to the logger, writes the
 * results into the label states and calls Changed() so that the view can redraw. The labels are
 * also data: Facts() builds the read-out facts from their texts. The record count and the last
 * download are each kept with a serial number, so that one logger's data are not taken for
 * another's.
 */
#include "device/UsbDownloadModel.h"

#include "device/Frm_usb.h"
#include "device/QzCommands.h"
#include "platform/LeadingNumber.h"
#include "platform/UiServices.h"
#include "core/BusyScope.h"
#include "core/Waits.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {
// Without a colour of its own the new text keeps the label's present one.
void Show(LabelState& label, const ShownText& shown) {
  label.text = shown.text;
  if (shown.color) label.color = shown.color;
}
}  // namespace

QString UsbPlugInInstruction() {
  return QStringLiteral(
      "将USB适配线，分别插入到【计算机】和【QZ现场定时记录仪】上，\n"
      "然后按下【QZ现场定时记录仪】的【显示】按钮，其上应该显示“ＵＳＢ.”\n"
      "如果显示的是其他，需要再按一下【复位】按钮，才显示“ＵＳＢ.”\n"
      "\n"
      "然后点击此处的【确定】按钮。");
}

UsbDownloadModel::UsbDownloadModel(bool serviceForm, OperationStatus& status)
    : serviceForm_(serviceForm), status_(&status) {
  LabUSB = {QStringLiteral("未连接"), QzRed(), true};
  Ver_Label = {QStringLiteral("?.?.?"), std::nullopt, false};
  LabHasReadBytes = {kDownloadCompleteText, QzRed(), false};
  // Only the connect step is open at first; Load() opens the others for the service form.
  enabled = {true, false, false, false, false};
}

void UsbDownloadModel::Changed() {
  if (changed) changed();
}

void UsbDownloadModel::Load() {
  LabUSB.text = UsbLink().Label_Connect();
  arrow = kConnect;
  LabHasReadBytes.visible = false;
  if (serviceForm_) std::fill(enabled.begin() + 1, enabled.end(), true);
  Changed();
}

void UsbDownloadModel::Timer1_Timer() {
  const QString state = UsbLink().Label_Connect();
  // Changed() is called only when the text differs, so the timer causes no needless redraws.
  if (state == LabUSB.text) return;
  LabUSB.text = state;
  Changed();
}

void UsbDownloadModel::Cmd_Click(int index) {
  // busy_ turns away a click that arrives while a step is still running.
  if (busy_ || index < 0 || index >= kSteps || !enabled[static_cast<size_t>(index)]) return;
  const StepRun run = RunBusyStep(busy_, SharedDevice::UsbLink, [&] {
    switch (index) {
      case kConnect: Connect(); break;
      case kDeviceClock: DeviceClock(); break;
      case kRead: Read(); break;
      case kSave: Save(); break;
      case kNextDevice: NextDevice(); break;
    }
  });
  if (run == StepRun::Refused) ShowDeviceBusy();
}

void UsbDownloadModel::CmdMcuShutDown_Click() {
  if (busy_) return;
  // A logger that does not hear the command stays on, as its display shows.
  if (QzPowerDown() == QzSent::Refused) ShowDeviceBusy();
}

void UsbDownloadModel::ShowDeviceBusy() {
  LabHasReadBytes.text = kDeviceBusyText;
  LabHasReadBytes.visible = true;
  Changed();
}

// Serial, version, start, interval and capacity come from the label texts, so a change to what
// those labels show also changes what the download and the conversion work with.
QzReadoutFacts UsbDownloadModel::Facts() const {
  QzReadoutFacts f;
  f.channels = channels;
  f.records = recordCount;
  f.lastRecordTime = lastRecordTime;
  f.serial = LBL_Huikui[3].text;
  f.version = Ver_Label.text;
  f.start = LBL_Huikui[1].text;
  f.interval = LBL_Huikui[2].text;
  f.capacity = LabRsLd.text;
  return f;
}

void UsbDownloadModel::ClearFeedback() {
  for (LabelState* l : {&Lbl_QZ_DevStyle, &LabRsLd, &Ver_Label, &Lbl_Pc_Clock}) l->text.clear();
  for (LabelState& l : LBL_Huikui) l.text.clear();
  LabHasReadBytes.visible = false;
}

void UsbDownloadModel::ForgetLogger() {
  channels = 0;
  recordCount = 0;
  lastAddress = 0;
  lastRecordTime.clear();
  countSerial.clear();
  downloadSerial_.clear();
  downloadChannels_ = 0;
}

void UsbDownloadModel::ShowMemoryStatus(const QzMemoryStatus& status) {
  Show(LBL_Huikui[4], status.storage);
  storageTag = status.blockText;
  // Without a last record the earlier count stays. countSerial says whose count it is, and
  // CountKnown() compares it with the connected logger.
  if (status.lastRecord) {
    recordCount = status.lastRecord->count;
    lastAddress = status.lastRecord->address;
    lastRecordTime = status.lastRecord->timeText;
    countSerial = UsbLink().QzSn;
  }
  Changed();
}

void UsbDownloadModel::ShowClock(const QzClockRead& clock) {
  if (clock.deviceClock) Show(LBL_Huikui[0], *clock.deviceClock);
  if (clock.pcClock) Lbl_Pc_Clock.text = *clock.pcClock;
  Changed();
}

void UsbDownloadModel::Connect() {
  ClearFeedback();
  Changed();
  // On Cancel the labels are already empty, but no status has begun that would need End().
  if (status_->Message(UsbPlugInInstruction(), QString(), Buttons::OkCancel) == Answer::Cancel) return;
  status_->Begin(QStringLiteral("请稍等，正在联机读取信息...."));

  const QString version = GetQzVer();
  if (!QzVersionAccepted(version)) {
    Ver_Label.text = QStringLiteral("不可识别的版本号,请重新联机。");
    Ver_Label.visible = true;
    // An unknown version closes every step but connect, in the service form too.
    std::fill(enabled.begin() + 1, enabled.end(), false);
    status_->End();
    Changed();
    return;
  }
  Ver_Label.text = version;
  Ver_Label.visible = true;
  LBL_Huikui[3].text = QStringLiteral("正在获取中");
  Changed();
  GetQzSn();
  LBL_Huikui[3].text = UsbLink().QzSn;
  Changed();
  WaitSecs(1);

  QString count, capacity;
  // Unread, both texts stay empty and show as such.
  static_cast<void>(ReadQzTongDaoRongLiang(count, capacity));
  // remove() changes count itself, so the channel number below is read from the text without
  // blanks: " 16" gives "QZ16" and 16 channels.
  Lbl_QZ_DevStyle.text = QStringLiteral("QZ") + count.remove(QLatin1Char(' '));
  LabRsLd.text = capacity;
  channels = static_cast<int>(std::clamp(std::nearbyint(LeadingNumber(count)), 0.0, 255.0));
  status_->End();
  Changed();

  const QzInfo info = GetQzInfo(*status_);
  LBL_Huikui[1].text = info.settings.start;
  LBL_Huikui[2].text = info.settings.interval;
  Show(LBL_Huikui[5], info.settings.resolution);
  Show(LBL_Huikui[6], info.settings.fatPointer);
  ShowMemoryStatus(info.memory);
  ShowClock(SeeQzClock(*status_));
  // A blank label means the first read brought nothing; storage and clock are each tried once
  // more.
  if (LBL_Huikui[4].text.trimmed().isEmpty()) ShowMemoryStatus(Get储存空间(LBL_Huikui[6].text, *status_));
  if (LBL_Huikui[0].text.trimmed().isEmpty()) ShowClock(SeeQzClock(*status_));

  enabled[kDeviceClock] = true;
  // The logger says it holds no data: there is nothing to read, and the arrow goes back to
  // connect.
  if (LBL_Huikui[4].text.contains(QStringLiteral("没有数据"))) {
    ShowClock(SeeQzClock(*status_));
    enabled[kRead] = false;
    arrow = kConnect;
  } else if (!CountKnown()) {
    // The memory status failed and no earlier one of this logger gave its record count: a read
    // now would take a count of 0 (or another logger's) for this logger's.
    enabled[kRead] = false;
    arrow = kConnect;
  } else {
    enabled[kRead] = true;
    arrow = kRead;
  }
  status_->End();
  Changed();
}

// If logger A gave its count and B's memory status then fails, countSerial still names A while the
// label shows B, so A's count is not used. An earlier count of the same logger is accepted.
bool UsbDownloadModel::CountKnown() const { return !countSerial.isEmpty() && countSerial == LBL_Huikui[3].text; }

void UsbDownloadModel::DeviceClock() {
  ShowClock(SeeQzClock(*status_));
  status_->End();
}

void UsbDownloadModel::Read() {
  const QzReadoutFacts facts = Facts();
  // A refusal by the facts goes on to GetAt24512Dates, which puts its reason into the text.
  if (QzReadoutRefusal(facts).isEmpty() && !CountKnown()) {
    // No record count of this logger (the service form enables the step at once): never read it
    // with none or with another logger's.
    QzDownloadResult refused;
    refused.text = QStringLiteral("不能读取数据：没有得到这台设备的记录次数，请重新联机。");
    lastDownload = refused;
  } else {
    lastDownload = GetAt24512Dates(facts, status_);
    // Only a download that wrote pages changes the owner of the temporary file; a refused or busy
    // one did not touch it.
    if (lastDownload->pages > 0) {
      downloadSerial_ = facts.serial;
      downloadChannels_ = facts.channels;
    }
  }
  LabHasReadBytes.visible = true;
  arrow = kSave;
  // Opened after a failed read too: the pages before the failure are in the file and can be saved
  // as incomplete data.
  enabled[kSave] = true;
  status_->End();
  ShowOutcome(lastDownload->text, lastDownload->shortText);
}

void UsbDownloadModel::Save() {
  LabHasReadBytes.text = QStringLiteral("正在保存数据...");
  LabHasReadBytes.visible = true;
  Changed();
  const QzReadoutFacts facts = Facts();
  // Channels are compared as well as the serial, because the conversion uses the current facts on
  // the file's bytes. With no download noted in this model the check is passed over, and
  // ChangeFileFmt works with the file it finds.
  if (!downloadSerial_.isEmpty() && (downloadSerial_ != facts.serial || downloadChannels_ != facts.channels)) {
    // The temporary file holds another logger's memory.
    QzSaveResult refused;
    refused.text = QStringLiteral("数据没有保存：读取的数据不是当前联机的设备的，请重新读取数据。");
    lastSave = refused;
  } else {
    lastSave = ChangeFileFmt(facts, status_);
  }
  enabled[kNextDevice] = true;
  arrow = kNextDevice;
  status_->End();
  // An import that failed told the cause and what was kept in its own message.
  ShowOutcome(lastSave->text, lastSave->shortText, lastSave->import.outcome == SdImportResult::Outcome::Failed);
}

void UsbDownloadModel::ShowOutcome(const QString& text, const QString& shortText, bool toldAlready) {
  // The label is updated before the message opens, so it shows the outcome behind it.
  LabHasReadBytes.text = shortText.isEmpty() ? text : shortText;
  Changed();
  if (!shortText.isEmpty() && !toldAlready)
    status_->Message(text, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
}

void UsbDownloadModel::NextDevice() {
  arrow = kConnect;
  // The steps close and the logger's values go before the power-down command, so nothing of the
  // old logger is left whether or not it hears the command.
  std::fill(enabled.begin() + 1, enabled.end(), false);
  ClearFeedback();
  ForgetLogger();
  Changed();
  // The logger is done with; one that does not hear the command stays on, as its display shows.
  static_cast<void>(QzPowerDown());
  status_->End();
}

}  // namespace qz
