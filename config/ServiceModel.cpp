/*
 * Carries out the service window's commands on the logger: reading version, serial number and
 * clock, filling and dumping parameter memory, writing a serial number or the channel and chip
 * counts, and powering down or resetting. Handlers that take typed input check it first, and the
 * device work then goes through Run, which holds the USB link and lets one command run at a time.
 * Results land in the model's text members, and `changed` tells the window to show them. The free
 * functions turn raw memory values into readable dump text.
 */
#include "config/ServiceModel.h"

#include "config/ConfigRules.h"
#include "core/BusyScope.h"
#include "core/Waits.h"
#include "device/Frm_usb.h"
#include "device/QzCommands.h"
#include "device/QzConnection.h"
#include "device/QzMemoryLayout.h"
#include "device/UsbTiming.h"
#include "platform/Clock.h"
#include "platform/LeadingNumber.h"

namespace qz {
namespace {

constexpr int kDumpAddresses = 50;
// One write carries eight bytes, so filling 256 addresses takes 32 writes.
constexpr int kFillStep = 8;
constexpr int kFillEnd = 256;
constexpr int kMaxByte = 255;
constexpr int kSerialDigits = 8;
constexpr int kMaxChannels = 32;

std::vector<int> ReplyHeader(int command) { return {qzcmd::kReplyMark1, qzcmd::kReplyMark2, command, 0, 0, 0, 0, 0}; }

// "5" becomes "05"; text that is no number comes back unchanged, so a missing value stays empty.
QString TwoDigits(const QString& value) {
  bool ok = false;
  const int n = value.toInt(&ok);
  return ok ? QString::number(n).rightJustified(2, QLatin1Char('0')) : value;
}

// The eight values of one ReadQzMem answer in their places (missing ones empty).
QStringList EightValues(const QString& answer) {
  QStringList v = answer.split(QLatin1Char(','));
  // The comma at the end of an answer leaves an empty item. Dropping it and padding to eight lets
  // Dump join two answers with the second starting at place 8; an empty answer gives eight empty
  // places.
  if (!v.isEmpty() && v.last().isEmpty()) v.removeLast();
  v = v.mid(0, 8);
  while (v.size() < 8) v << QString();
  return v;
}

// The number that the values at `first`, ... make, high byte first; empty when one is missing.
QString Combined(const QStringList& values, int first, int count) {
  // For example 1, 2, 3 gives (1 * 256 + 2) * 256 + 3 = 66051. A place beyond the list counts as
  // missing.
  qint64 n = 0;
  for (int k = first; k < first + count; ++k) {
    bool ok = false;
    const int v = values.value(k).toInt(&ok);
    if (!ok) return {};
    n = n * 256 + v;
  }
  return QString::number(n);
}

}  // namespace

QString ServiceAddressNote(int address) {
  switch (address) {
    case 0: return QStringLiteral("▼SN0");
    case 1: return QStringLiteral("  SN1");
    case 2: return QStringLiteral("  SN2");
    case 3: return QStringLiteral("▲SN3");
    case 4: return QStringLiteral("▼开工yy");
    case 5: return QStringLiteral("  开工mm");
    case 6: return QStringLiteral("  开工dd");
    case 7: return QStringLiteral("▲开工hh");
    case 8: return QStringLiteral("DistTime自动巡检间隔:1=1n.2=2n,3=10n,4=30n,5=1h,6=2h");
    case 9: return QStringLiteral("Fat区开始地址指针,是(0~24)*10的随机数，为防止同一区域过度被写而设");
    case 10: return QStringLiteral("★GSM是否启用：0=不用,4~19=启用，值为短信中心号码位数，1=不重设短信中心号码 ");
    case 11: return QStringLiteral("▼短信中心号码,Asc码方式     -▼");
    case 12: return QStringLiteral("4~19位，例如+8613800999000   |");
    case 13: return QStringLiteral("Example:+=asc(43),0=asc(48)  |");
    case 14: return QStringLiteral("Example:9=asc(57)            |");
    case 29: return QStringLiteral("▲短信中心号码end.           -▲");
    case 30: return QStringLiteral("★目标手机号码位数");
    case 31: return QStringLiteral("▼目标手机号码4~19位---▼");
    case 49: return QStringLiteral("▲目标手机号码4~19位end-▲");
    default: break;
  }
  // These rows have no note of their own; the spaces put the bar under those above, closing the
  // bracket drawn around the number's bytes.
  if (address >= 15 && address <= 28) return QString(29, QLatin1Char(' ')) + QLatin1Char('|');
  if (address >= 32 && address <= 48) return QString(23, QLatin1Char(' ')) + QLatin1Char('|');
  return {};
}

// Adds the meaning of a value in angle brackets where the address has one; at other addresses the
// padded number stands alone.
QString ServiceDumpValue(int address, const QString& value) {
  const QString f = TwoDigits(value);
  switch (address) {
    case 4: return f + QStringLiteral("<年>");
    case 5: return f + QStringLiteral("<月>");
    case 6: return f + QStringLiteral("<日>");
    case 7: return f + QStringLiteral("<时>");
    case 8: {
      static const QStringList kIntervals{QStringLiteral("1分钟"),  QStringLiteral("2分钟"), QStringLiteral("10分钟"),
                                          QStringLiteral("30分钟"), QStringLiteral("1小时"), QStringLiteral("2小时")};
      // Codes have one digit: "3" shows as 03<10分钟>, while "12" or an empty value shows "Err.".
      const int code = value.size() == 1 ? value.toInt() : 0;
      return f + QLatin1Char('<') + (code >= 1 && code <= 6 ? kIntervals.at(code - 1) : QStringLiteral("Err.")) +
             QLatin1Char('>');
    }
    default: break;
  }
  if ((address >= 11 && address <= 29) || (address >= 31 && address <= 49)) {
    // These addresses hold character codes: 43 shows as 43<+>. Zero and unreadable values both
    // show as a star.
    const int code = value.toInt();
    const QString c = code == 0 ? QStringLiteral("*") : QString(QChar(code));
    return f + QLatin1Char('<') + c + QLatin1Char('>');
  }
  return f;
}

// Dump pairs these by position with the bytes of the last record, so the order is that of the
// memory and the list must be no shorter than the record.
const QStringList& ServiceLastRecordNames() {
  static const QStringList kNames{QStringLiteral("Last_Yy"),    QStringLiteral("Last_Mm"),
                                  QStringLiteral("Last_Dd"),    QStringLiteral("Last_Hh"),
                                  QStringLiteral("Last_Nn"),    QStringLiteral("Last_add_1"),
                                  QStringLiteral("Last_add_2"), QStringLiteral("Last_add_3"),
                                  QStringLiteral("Last_Num_1"), QStringLiteral("Last_Num_2")};
  return kNames;
}

// The day of the week comes third, before the day: 24, 5, 3, 1, 8, 0, 9 reads "2024-5-1,8:0:9,周3".
// Fewer than seven values give an empty text.
QString ServiceClockText(const QStringList& values) {
  if (values.size() < 7) return {};
  const auto n = [&](int k) { return QString::number(values.at(k).toInt()); };
  return QStringLiteral("20") + TwoDigits(values.at(0)) + QLatin1Char('-') + n(1) + QLatin1Char('-') + n(3) +
         QLatin1Char(',') + n(4) + QLatin1Char(':') + n(5) + QLatin1Char(':') + n(6) + QStringLiteral(",周") + n(2);
}

ServiceModel::ServiceModel(OperationStatus& status) : status_(status) {}

void ServiceModel::Changed() {
  if (changed) changed();
}

// The window is told twice, once when the handler is about to start, so it can show the busy
// state, and once when it is over or was refused.
void ServiceModel::Run(const std::function<void()>& handler) {
  // Handlers wait and pump events, so another click can come in during a command; it is ignored.
  if (busy_) return;
  try {
    // A refused link is told as busy: the handler sends nothing and shows no "ok".
    static_cast<void>(RunBusyStepTelling(busy_, SharedDevice::UsbLink, status_, [&] {
      Changed();
      handler();
    }));
  } catch (...) {
    Changed();  // the link and the busy state are given back: the window shows its buttons again
    throw;
  }
  Changed();
}

void ServiceModel::Load() {
  caption = UsbLink().Label_Connect();
  PumpEvents();
  ListView1_Ini();
  // The multiples of eight lead the list and appear again in the run from 1 to 32.
  QStringList channels{QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32")};
  for (int k = 1; k <= kMaxChannels; ++k) channels << QString::number(k);
  Combo1[0] = {channels, QStringLiteral("8")};
  Combo1[1] = {{QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("2")};
  // Called once by hand so that the clock shows before the first tick.
  Timer1_Timer();
}

void ServiceModel::Timer1_Timer() {
  const QString now = Pc_clock();
  // An unchanged text is not reported, which spares the window needless updates.
  if (now == Lbl_Pc_Clock) return;
  Lbl_Pc_Clock = now;
  Changed();
}

void ServiceModel::ListView1_Ini() {
  rows.clear();
  columns = {{QStringLiteral("编号"), 200}, {QStringLiteral("值"), 700}, {QStringLiteral("note"), 5000}};
  Changed();
}

void ServiceModel::Cmd_Conn_Click(int index) {
  // Indexes 0 and 1 do the same; others are ignored.
  if (index < 0 || index > 1) return;
  Run([this] {
    List1.clear();
    Changed();
    Lbl_QzVer = GetQzVer();
    // Shows the version before the serial number is read, which needs exchanges of its own.
    Changed();
    GetQzSn();
    Lbl_Sn = UsbLink().QzSn;
  });
}

void ServiceModel::Cmd_Clock_Read_Click() {
  Run([this] {
    if (QzExchange(QzRequest(qzcmd::kReadClock, 0, 0, 0, 0, 2), usb::kClockRead, true) != QzSent::Sent) return;
    const QStringList values = QzReplyValues(ReplyHeader(qzcmd::kReadClock), 7);
    // A short answer leaves the earlier clock text standing.
    if (values.size() >= 7) Txt_Clock0 = ServiceClockText(values);
  });
}

void ServiceModel::Cmd_ClsEeprom0to255_Click() { Fill(0); }
void ServiceModel::Cmd_ClsEeprom256to512_Click() { Fill(1); }

// Writes one value to a whole block of 256 addresses. `hi` is the high address byte: 0 covers 0 to
// 255, 1 covers 256 to 511.
void ServiceModel::Fill(int hi) {
  // Asked before the value is checked, so no message appears in the middle of a running command.
  if (Busy()) return;
  const auto value = WholeNumber(TXT_SetVal, 3, 0, kMaxByte);
  if (!value) {
    status_.Message(kServiceBadFillText);
    return;
  }
  Run([&] {
    std::array<int, 8> data;
    data.fill(*value);
    for (int lo = 0; lo < kFillEnd; lo += kFillStep) {
      // The first write that is not sent ends the fill without the ok message; blocks already
      // written keep the new value.
      if (!QzSentOrTold(WriteQzMem(hi, lo, data), status_)) return;
      WaitMs(usb::kServiceFillAfterMs);
    }
    status_.Message(kServiceOkText);
  });
}

// Caps the entry while typing: "300" becomes "255". Other unusable text is left for Fill to
// refuse.
void ServiceModel::TXT_SetVal_KeyUp() {
  if (LeadingNumber(TXT_SetVal) <= kMaxByte) return;
  TXT_SetVal = QString::number(kMaxByte);
  Changed();
}

void ServiceModel::Cmd_Dump_Click() {
  Run([this] { Dump(); });
}

void ServiceModel::Dump() {
  Label1 = QStringLiteral("QZ内参数设置：");
  // Refreshes QzInfoBytes, from which the rows below and the pointer are taken.
  GetQzSn();
  ListView1_Ini();
  for (QString& l : Label4) l.clear();
  const QStringList info = UsbLink().QzInfoBytes;
  // The table has its fifty rows even after a short reply; values that did not arrive are empty.
  for (int i = 0; i < kDumpAddresses; ++i) {
    rows.push_back(
        {QString::number(i), i < info.size() ? ServiceDumpValue(i, info.at(i)) : QString(), ServiceAddressNote(i)});
  }
  // Shows the parameters before the further reads for the last record.
  Changed();

  bool ok = false;
  // With no pointer byte the conversion fails; the record rows are then left out and the totals
  // stay cleared.
  const int p = info.value(qzmem::kFatPointer).toInt(&ok);
  if (ok) {
    // The block may straddle two reads of eight; each answer keeps its own places.
    const int a = qzmem::kLastRecordBase + p;
    // This answer is dropped; the values come from the second read of the same address.
    ReadQzMem(a / 256, a % 256);
    QStringList values = EightValues(ReadQzMem(a / 256, a % 256));
    // The high byte is worked out anew because the second half can cross a block: 508 is sent as 1
    // and 252, and 516 as 2 and 4.
    values += EightValues(ReadQzMem((a + 8) / 256, (a + 8) % 256));
    for (int k = 0; k < qzmem::kLastRecordBytes; ++k) {
      // The 256 in the text is fixed while the sum uses kLastRecordBase, so the row adds up only
      // as long as the two agree.
      rows.push_back({QStringLiteral("%1+256=%2").arg(p + k).arg(p + k + qzmem::kLastRecordBase), values.at(k),
                      ServiceLastRecordNames().at(k)});
    }
    // Bytes 5 to 7 of the record form the address and bytes 8 and 9 the count. If one is missing,
    // the title stands without a number.
    Label4[0] = QStringLiteral("总地址=") + Combined(values, 5, 3);
    Label4[1] = QStringLiteral("总次数=") + Combined(values, 8, 2);
  }
}

void ServiceModel::CMD_GetSN_Click() {
  Run([this] {
    if (QzExchange(QzRequest(qzcmd::kReadMem, 0, 0, 0, 0, 2), usb::kSerialRead) != QzSent::Sent) return;
    const QStringList values = QzReplyValues(ReplyHeader(qzcmd::kReadMem), 8);
    if (values.size() >= 4) {
      // Cleared only once four values are there, so a failed read keeps the old number. 24, 5, 1,
      // 8 gives "24050108".
      LabSN.clear();
      for (int k = 0; k < 4; ++k) LabSN += TwoDigits(values.at(k));
    }
  });
}

void ServiceModel::CmdSendNewSN2Dev_Click() {
  if (Busy()) return;
  // A shorter entry is not checked, because the current time replaces it below.
  if (NewSn.size() >= kSerialDigits) {
    for (int k = 0; k < kSerialDigits; ++k) {
      const QChar c = NewSn.at(k);
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
        status_.Message(kServiceBadSerialText);
        return;
      }
    }
  }
  Run([this] {
    if (!List1.empty()) List1.back() = {QStringLiteral("发送一个序列号给设备:") + NewSn, true};
    // The number made from the time has eight digits as well: eight in the morning of 1 May 2024
    // gives "24050108".
    if (NewSn.size() < kSerialDigits) NewSn = TheClock().Now().toString(QStringLiteral("yyMMddhh"));
    Changed();
    std::array<int, 8> data{};
    // Two digits go into one byte: "24050108" is stored as 24, 5, 1, 8. The write is eight bytes
    // long, so addresses 4 to 7, the start time, are set to 0 along with it.
    for (int k = 0; k < 4; ++k) data[static_cast<size_t>(k)] = NewSn.mid(2 * k, 2).toInt();
    static_cast<void>(QzSentOrTold(WriteQzMem(0, 0, data), status_));  // told when not sent; nothing follows
  });
}

void ServiceModel::Cmd_qzXx_At24c512Num_Click() {
  if (Busy()) return;
  // Both entries are checked before the link is taken, so a wrong one sends nothing.
  const auto channels = WholeNumber(Combo1[0].text, 2, 1, kMaxChannels);
  if (!channels) {
    status_.Message(kServiceBadChannelsText);
    return;
  }
  const auto chips = WholeNumber(Combo1[1].text, 1, 1, 2);
  if (!chips) {
    status_.Message(kServiceBadChipsText);
    return;
  }
  Run([&] { WriteCounts(*channels, *chips); });
}

// Writes both counts, then reads them back from the logger and judges each against what was sent.
void ServiceModel::WriteCounts(int channels, int chips) {
  if (!QzSentOrTold(WriteQzMem(0, qzmem::kChannels, {channels, chips, 0, 0, 0, 0, 0, 0}, usb::kChannelWriteGapMs),
                    status_))
    return;
  WaitSecs(usb::kChannelWriteAfterSecs);
  // The question marks stay for a count that does not come back, so an earlier result cannot pass
  // for this one.
  LabChk[3] = LabChk[4] = QStringLiteral("?");
  Changed();
  QStringList values;
  if (QzExchange(QzRequest(qzcmd::kReadMem, 0, qzmem::kChannels, 0, 0, 2), usb::kChannelReadBack) == QzSent::Sent) {
    values = QzReplyValues(ReplyHeader(qzcmd::kReadMem), 8);
  }
  // Each count is judged as soon as its own value is there. After writing 16, a returned 16 shows
  // "ok.=QZ16" and a returned 8 shows "Err.=QZ8".
  if (!values.isEmpty()) {
    LabChk[3] =
        (values.at(0).toInt() == channels ? QStringLiteral("ok.=QZ") : QStringLiteral("Err.=QZ")) + values.at(0);
  }
  if (values.size() >= 2) {
    LabChk[4] = (values.at(1).toInt() == chips ? QStringLiteral("ok.=") : QStringLiteral("Err.=")) + values.at(1) +
                QStringLiteral("片ATC24512");
  }
  Changed();
  // Told last, when the labels already show what did arrive.
  if (values.size() < 2) status_.Message(kServiceCommFaultText);
}

void ServiceModel::CMD_PwDown_Click() {
  Run([this] {
    List1.push_back({QStringLiteral("向mcu发送了关机命令。"), false});
    Changed();
    static_cast<void>(QzSentOrTold(QzPowerDown(), status_));  // told when not sent
  });
}

void ServiceModel::Cmd_QzResetup_Click() {
  // Success is silent here, unlike in Fill, which ends with a message.
  Run([this] { static_cast<void>(QzSentOrTold(QzResetup(), status_)); });  // told when not sent
}

}  // namespace qz
