/*
 * Reads the connected logger and turns each reading into label text and colour, judging the
 * settings against the entries copied from the configuration dialog. The button handlers pass
 * through RunStep, which holds the link and turns away a second click, and then call the private
 * steps SetInfo, MemoryStatus and Clock. The labels are the state these steps share: MemoryStatus
 * takes the record pointer out of a label SetInfo wrote, so SetInfo has to come first. On exit
 * LogRow copies the same labels into the log.
 */
#include "config/QzCheckModel.h"

#include "config/ConfigRules.h"
#include "core/BusyScope.h"
#include "core/Waits.h"
#include "device/Frm_usb.h"
#include "device/QzCommands.h"
#include "device/QzConnection.h"
#include "device/QzMemoryLayout.h"
#include "platform/Clock.h"
#include "platform/LeadingNumber.h"
#include "platform/GbkText.h"
#include "platform/UiServices.h"

namespace qz {
namespace {
const QString kRight = QStringLiteral(" [正确]");
const QString kWrong = QStringLiteral(" [不符]");

// Sets text and colour together so that the mark and the colour cannot disagree. Visibility is
// left alone.
void Verdict(LabelState& label, const QString& value, bool right) {
  label.text = value + (right ? kRight : kWrong);
  label.color = right ? QzBlue() : QzRed();
}

// The characters whose codes are the values `from` to `to`, NUL characters removed.
QString NumberText(const QStringList& b, int from, int to) {
  // The bytes are gathered first and decoded in one go, because a GBK character may take two of
  // them.
  QByteArray bytes;
  for (int k = from; k <= to && k < b.size(); ++k) {
    // A value outside 1 to 255 is passed over and does not end the text: 43, 0, 56 gives "+8".
    const long long v = static_cast<long long>(LeadingNumber(b[k]));
    if (v > 0 && v <= 255) bytes += static_cast<char>(v);
  }
  return DecodeGbk(bytes);
}

// The texts for codes 1 to 6 begin with the minutes, and SetInfo relies on that: it takes the
// leading number back out, so code 3 gives "10分钟" and is compared as 10.
QString IntervalText(int code) {
  switch (code) {
    case 1: return QStringLiteral("1分钟");
    case 2: return QStringLiteral("2分钟");
    case 3: return QStringLiteral("10分钟");
    case 4: return QStringLiteral("30分钟");
    case 5: return QStringLiteral("60分钟");
    case 6: return QStringLiteral("120分钟");
    default: return QStringLiteral("通讯错误");
  }
}

constexpr int kContinuousCode = 7;
// The settings comparison needs parameter-memory bytes 4 to 49.
constexpr int kCheckedBytes = 50;
}  // namespace

// The entries are copied, so later edits in the dialog do not reach this model. The status is kept
// by reference and must outlive it.
QzCheckModel::QzCheckModel(const QzCheckEntries& entries, bool serviceForm, OperationStatus& status)
    : autoVisible(serviceForm), entries_(entries), status_(status) {}

void QzCheckModel::Changed() {
  if (changed) changed();
}

void QzCheckModel::ShowCheckBusy() { status_.Begin(QStringLiteral("请稍等，正在查看设备分区表.....")); }

// The tag is set even when the link was refused, so a later activation does not try again; the
// buttons remain for that.
void QzCheckModel::Activate() {
  if (Tag == QLatin1String("has run")) return;
  AutoCmd_Click();
  Tag = QStringLiteral("has run");
}

void QzCheckModel::RunStep(const std::function<void()>& step) {
  // Waits inside a step pump events, so a click can arrive here in the middle of a read; it is
  // dropped.
  if (busy_) return;
  // A refused link is told as busy; the step then reads nothing.
  static_cast<void>(RunBusyStepTelling(busy_, SharedDevice::UsbLink, status_, [&] {
    Changed();
    step();
  }));
  Changed();
}

void QzCheckModel::AutoCmd_Click() {
  RunStep([this] {
    buttonsEnabled = {false, false, false};
    Changed();
    // MemoryStatus needs the pointer that SetInfo leaves in label 6. The steps are called directly
    // because the click handlers would return at once while this one is busy.
    SetInfo();
    MemoryStatus();
    Clock();
    buttonsEnabled = {true, true, true};
  });
}

void QzCheckModel::CmdSetInfo_Click() {
  RunStep([this] { SetInfo(); });
}

void QzCheckModel::CmdChk_Fat_Click() {
  RunStep([this] { MemoryStatus(); });
}

void QzCheckModel::Cmd_Clock_Click() {
  RunStep([this] { Clock(); });
}

void QzCheckModel::SetInfo() {
  ShowCheckBusy();
  status_.First(QStringLiteral("请稍等，正在查看设备文件....."));
  // Clearing label 6 matters beyond the display: after a failed read MemoryStatus then finds no
  // pointer and fails, where an old one would send it to a stale address.
  for (int k : {1, 2, 3, 5, 6}) LBL_Huikui[static_cast<size_t>(k)].text.clear();
  Changed();

  // One call refreshes both the serial number and the parameter bytes kept in UsbLink(), so both
  // are taken after it.
  GetQzSn();
  LBL_Huikui[3].text = UsbLink().QzSn;
  const QStringList b = UsbLink().QzInfoBytes;
  if (b.size() < kCheckedBytes) {
    // No settings arrived: nothing to compare.
    LBL_Huikui[7].text.clear();
    LBL_Huikui[8].text.clear();
    status_.End();
    Changed();
    return;
  }
  auto num = [&b](int k) { return static_cast<long long>(LeadingNumber(b[k])); };

  // Years are compared modulo 2000, so a logger's 24 matches an entry of 2024.
  const bool startRight = num(4) % 2000 == EntryValue(entries_.year) % 2000 && num(5) == EntryValue(entries_.month) &&
                          num(6) == EntryValue(entries_.day) && num(7) == EntryValue(entries_.hour);
  Verdict(LBL_Huikui[1], b[4] + "-" + b[5] + "-" + b[6] + "," + b[7] + ":" + "00", startRight);

  const int code = static_cast<int>(num(8));
  const QString interval = IntervalText(code);
  const double chosen = LeadingNumber(entries_.interval);
  // The continuous entry (0 minutes) matches the continuous code itself, not an unknown one.
  const bool intervalRight = chosen == 0 ? code == kContinuousCode : LeadingNumber(interval) == chosen;
  Verdict(LBL_Huikui[2], interval, intervalRight);

  LBL_Huikui[5] = {QStringLiteral("0.1℃"), QzBlue(), true};
  const long long p = num(9);
  // Only a pointer in range gets the "自动" mark. MemoryStatus searches for that word, so changing
  // the text here means changing it there.
  if (p >= 0 && p <= qzmem::kMaxFatPointer) {
    LBL_Huikui[6] = {QString::number(p) + QStringLiteral(" [自动]"), QzBlue(), true};
  } else {
    LBL_Huikui[6] = {QStringLiteral("有误."), QzRed(), true};
  }

  Check1 = num(10) != 0;
  // Bytes 10 and 30 stand before the two numbers and are not part of their text.
  const QString centre = NumberText(b, 11, 29);
  const QString target = NumberText(b, 31, 49);
  Verdict(LBL_Huikui[7], centre, centre.trimmed() == entries_.centre.trimmed());
  Verdict(LBL_Huikui[8], target, target.trimmed() == entries_.target.trimmed());
  const bool flagRight = (Check1 ? 1 : 0) == entries_.checkGsm;
  Check1Color = flagRight ? QzBlue() : QzRed();
  Check1Note = {flagRight ? QStringLiteral("[正确]") : QStringLiteral("[不符]"), Check1Color, true};
  status_.End();
  Changed();
}

// Reads the last-record block at the pointer and calls the memory empty when the record's bytes
// add up to zero.
void QzCheckModel::MemoryStatus() {
  storageTag.clear();
  ShowCheckBusy();
  const LabelState failed{kCommFailedText, QzRed(), true};
  auto fail = [&] {
    LBL_Huikui[4] = failed;
    Label1.visible = false;
    status_.End();
    Changed();
  };
  if (!LBL_Huikui[6].text.contains(QStringLiteral("自动"))) return fail();
  // The address is sent as high and low byte: 356 goes out as 1 and 100.
  int a = static_cast<int>(LeadingNumber(LBL_Huikui[6].text)) + qzmem::kLastRecordBase;
  ReadQzMem(a / 256, a % 256);
  QString block = ReadQzMem(a / 256, a % 256);
  a += 8;
  block += ReadQzMem(a / 256, a % 256);
  if (block.isEmpty()) return fail();
  storageTag = block;
  QStringList v = block.split(QLatin1Char(','));
  // A comma at the end of the answer leaves an empty item, which would otherwise count as a byte.
  if (!v.isEmpty() && v.last().isEmpty()) v.removeLast();
  if (v.size() < qzmem::kLastRecordBytes) return fail();
  long long sum = 0;
  for (int k = 0; k < qzmem::kLastRecordBytes; ++k) sum += static_cast<long long>(LeadingNumber(v[k]));
  // Bytes are not negative, so zeros alone can give this sum.
  if (sum == 0) {
    LBL_Huikui[4] = {QStringLiteral("已经被清空 (正确) "), QzBlue(), true};
    Label1.visible = false;
  } else {
    LBL_Huikui[4] = {QStringLiteral("已有数据！ × "), QzRed(), true};
    Label1.visible = true;
    // When More_Info yields nothing, Label1 is still shown with the text it had.
    if (const auto info = More_Info(storageTag)) Label1.text = info->storageText;
  }
  status_.End();
  Changed();
}

// One failed look at the clock is forgiven: the message comes only after a second, 100 ms later.
void QzCheckModel::Clock() {
  if (SeeClock()) return;
  WaitMs(100);
  if (SeeClock()) return;
  status_.Message(QStringLiteral("设备时钟有错误！"));
}

bool QzCheckModel::SeeClock() {
  ShowCheckBusy();
  const QzClockRead r = SeeQzClock(status_);
  if (r.deviceClock) {
    // A part missing from the answer leaves its label as it was.
    LBL_Huikui[0].text = r.deviceClock->text;
    if (r.deviceClock->color) LBL_Huikui[0].color = r.deviceClock->color;
  }
  if (r.pcClock) Lbl_Pc_Clock.text = *r.pcClock;
  status_.End();
  Changed();
  return r.ok;
}

void QzCheckModel::Pc_clock() {
  // The qz:: is needed: without it the name would find this member and not the free function.
  Lbl_Pc_Clock.text = qz::Pc_clock();
  Changed();
}

// The texts are taken as shown, so the log keeps the verdict marks along with the values.
SettingLogRow QzCheckModel::LogRow(const QDateTime& now) const {
  SettingLogRow r;
  r.日期时间 = LogTimeText(now);
  r.设备类型 = entries_.devStyle;
  r.序列号 = LBL_Huikui[3].text;
  r.开始巡检时间 = LBL_Huikui[1].text;
  r.自动巡检间隔 = LBL_Huikui[2].text;
  r.采样分辨率 = LBL_Huikui[5].text;
  r.FAT指针 = LBL_Huikui[6].text;
  r.储存空间 = LBL_Huikui[4].text;
  r.设备时钟 = LBL_Huikui[0].text;
  r.计算机时钟 = Lbl_Pc_Clock.text;
  r.短信中心 = LBL_Huikui[7].text;
  r.目标手机号 = LBL_Huikui[8].text;
  r.短信发送启用设置 = Check1 ? QStringLiteral("1") : QStringLiteral("0");
  return r;
}

bool QzCheckModel::Command1_Click() {
  // A row written now would copy labels that a running step has only partly filled.
  if (busy_) return false;
  // An absent log database is skipped without a word; one that cannot be written is told (a later
  // history would miss this setting), and the window closes all the same.
  QString failure;
  if (!AppendSettingLog(LogRow(TheClock().Now()), &failure) && !failure.isEmpty())
    status_.Message(failure, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
  return true;
}

}  // namespace qz
