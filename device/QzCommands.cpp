/*
 * Builds the logger's commands as eight comma-separated values, sends them over the USB link and
 * picks the replies out of its receive buffer. Each sending path takes a QzCommandScope and
 * answers Refused when the lease is not held. Most reads go through QzExchange, which clears the
 * buffer, sends and waits; the reply is then found by its header. It must be taken before the next
 * wait or command, as the buffer can change there. Page reads are split into SendQzPageRequest and
 * QzPageValues, with the waiting left to the caller.
 */
#include "device/QzCommands.h"

#include "core/BusyScope.h"
#include "core/DeviceOwner.h"
#include "device/Frm_usb.h"
#include "device/QzMemoryLayout.h"
#include "platform/Clock.h"
#include "core/OperationStatus.h"
#include "core/Waits.h"

namespace qz {
namespace {
// Ends when more than threshold bytes are in, or after maxSteps pauses. With a threshold of 8, one
// report is not enough; the second, making 16, ends the wait. Running out of steps is not
// reported: the caller notices it by a missing or short reply.
void Poll(const usb::ReaderLimits& limits) {
  if (limits.waitBeforeMs > 0) WaitMs(limits.waitBeforeMs);
  for (int steps = 0; UsbRecvCount() <= limits.threshold && steps < limits.maxSteps; ++steps) {
    WaitMs(limits.stepMs);
  }
}

QStringList ReceivedValues() {
  QStringList values = UsbRecvText().split(QLatin1Char(','));
  // The text ends in a comma, so split leaves an empty last entry; empty text also gives one, and
  // the list becomes empty.
  if (!values.isEmpty() && values.last().isEmpty()) values.removeLast();
  return values;
}

// The index of the first whole report in `values` that begins with `header`, or -1.
int FindReport(const QStringList& values, const std::vector<int>& header) {
  // Moves by whole reports, so header values in the middle of a report do not match. With 16
  // values, the starts tried are 0 and 8.
  for (int start = 0; start + usb::kReportSize <= values.size(); start += usb::kReportSize) {
    bool match = true;
    for (size_t k = 0; k < header.size() && match; ++k) {
      match = values.at(start + static_cast<int>(k)) == QString::number(header[k]);
    }
    if (match) return start;
  }
  return -1;
}

QzSent Outcome(bool written) { return written ? QzSent::Sent : QzSent::Failed; }

// FindReport compares all eight values, so those left out here must be 0 in the reply.
std::vector<int> Header(int command, int x1 = 0, int x2 = 0, int x3 = 0, int x4 = 0, int x5 = 0) {
  return {qzcmd::kReplyMark1, qzcmd::kReplyMark2, command, x1, x2, x3, x4, x5};
}

// The reply of a read command without data in its header: its values after the header.
QString ReadValues(const QString& request, const usb::ReaderLimits& limits, int command, int count,
                   bool clearAfterSend = false) {
  if (QzExchange(request, limits, clearAfterSend) != QzSent::Sent) return {};
  return QzValuesText(QzReplyValues(Header(command), count));
}
}  // namespace

QString QzRequest(int command, int p1, int p2, int p3, int p4, int p5) {
  return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
      .arg(qzcmd::kRequestMark1)
      .arg(qzcmd::kRequestMark2)
      .arg(command)
      .arg(p1)
      .arg(p2)
      .arg(p3)
      .arg(p4)
      .arg(p5);
}

QString QzPageRequest(int bank, int page) {
  // 4 * page must fit a byte: page 63 gives 252, but page 64 gives 256 and Send2Usb answers false.
  return QzRequest(qzcmd::kReadPage, bank, 4 * page, 0, 0, usb::kPageReports);
}

QzCommandScope::QzCommandScope() : lease_(SharedDevice::UsbLink), ok(lease_.Held()) {}

QzSent QzExchange(const QString& request, const usb::ReaderLimits& limits, bool clearAfterSend) {
  QzCommandScope scope;
  if (!scope.ok) return QzSent::Refused;
  if (!clearAfterSend) ClearUsbRecv();
  if (!UsbLink().Send2Usb(request)) return QzSent::Failed;
  // Reports enter the buffer only while events are pumped, so this drops old bytes and not the
  // reply.
  if (clearAfterSend) ClearUsbRecv();
  Poll(limits);
  return QzSent::Sent;
}

QStringList QzReplyValues(const std::vector<int>& header, int count) {
  const QStringList values = ReceivedValues();
  const int start = FindReport(values, header);
  // mid() returns what there is: asked for 256 values after a header with four data reports, it
  // gives 32.
  return start < 0 ? QStringList() : values.mid(start + usb::kReportSize, count);
}

QString QzValuesText(const QStringList& values) {
  QString text;
  for (const QString& v : values) text += v + QLatin1Char(',');
  return text;
}

QString GetQzVer() {
  if (QzExchange(QzRequest(qzcmd::kVersion, 0, 0, 0, 0, 1), usb::kVersionRead) != QzSent::Sent) return {};
  // The header is the whole reply; its last five values are the version.
  const QStringList values = ReceivedValues();
  const int start = FindReport(values, {qzcmd::kReplyMark1, qzcmd::kReplyMark2, qzcmd::kVersion});
  if (start < 0) return {};
  QString text;
  for (int k = 3; k < usb::kReportSize; ++k) text += values.at(start + k) + QLatin1Char('.');
  text.chop(2);
  return text;
}

// GetQzVer leaves four dots in a version it has read; an unsuccessful read gives empty text with
// none.
bool QzVersionAccepted(const QString& version) { return version.count(QLatin1Char('.')) == 4; }

QString GetQzSn() {
  QStringList values;
  // 33 reports make one header and 32 of data: 32 * 8 = 256 values.
  if (QzExchange(QzRequest(qzcmd::kReadSettings, 0, 0, 0, 0, 33), usb::kSettingsRead) == QzSent::Sent) {
    values = QzReplyValues(Header(qzcmd::kReadSettings), 256);
  }
  Frm_usb& link = UsbLink();
  // A short reply empties both fields, so they do not keep the values of an earlier read.
  if (values.size() < qzmem::kSettingsBytesUsed) {
    link.QzInfoBytes.clear();
    link.QzSn.clear();
    return {};
  }
  link.QzInfoBytes = values;
  link.QzSn.clear();
  // Values 7, 12, 0 and 5 give "07120005".
  for (int k = 0; k < 4; ++k) link.QzSn += values.at(k).rightJustified(2, QLatin1Char('0'));
  return QzValuesText(values);
}

QString ReadQzMem(int hi, int lo, const usb::ReaderLimits& limits) {
  return ReadValues(QzRequest(qzcmd::kReadMem, hi, lo, 0, 0, 2), limits, qzcmd::kReadMem, 8);
}

bool ReadQzTongDaoRongLiang(QString& QzTongDaoShu, QString& RongLiang) {
  // Cleared first, so both are empty whenever the answer is false.
  QzTongDaoShu.clear();
  RongLiang.clear();
  QStringList values;
  if (QzExchange(QzRequest(qzcmd::kReadMem, 0, qzmem::kChannels, 0, 0, 2), usb::kChannelRead) == QzSent::Sent) {
    values = QzReplyValues(Header(qzcmd::kReadMem), 8);
  }
  if (values.size() < 2) return false;
  QzTongDaoShu = values.at(0);
  RongLiang = QzCapacityText(values.at(1).toInt());
  return true;
}

QzSent WriteQzMem(int hi, int lo, const std::array<int, 8>& data, int gapMs) {
  QzCommandScope scope;
  if (!scope.ok) return QzSent::Refused;
  // Announces the write; the eight data values follow as a report of their own. Failed can
  // therefore also mean that this request has already gone out.
  if (!UsbLink().Send2Usb(QzRequest(qzcmd::kWriteMem, hi, lo, 0, 0, 0))) return QzSent::Failed;
  if (gapMs > 0) WaitMs(gapMs);
  QStringList fields;
  for (int v : data) fields << QString::number(v);
  return Outcome(UsbLink().Send2Usb(fields.join(QLatin1Char(','))));
}

QzSent ClsQzData(OperationStatus* status) {
  QzCommandScope scope;
  if (!scope.ok) return QzSent::Refused;
  ClearUsbRecv();
  if (!UsbLink().Send2Usb(QzRequest(qzcmd::kErase))) return QzSent::Failed;
  if (status) status->First(QStringLiteral("正在清空QZ设备......"));
  // No reply is checked: Sent means that the request was written and the wait is over.
  WaitMs(usb::kEraseWaitMs);
  return QzSent::Sent;
}

QString QzClockReport(const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  // Monday 5 February 2024, 14:03:09 gives "24,2,1,5,14,3,9,00"; dayOfWeek() runs from 1 for
  // Monday to 7 for Sunday.
  return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,00")
      .arg(d.year() % 100, 2, 10, QLatin1Char('0'))
      .arg(d.month())
      .arg(d.dayOfWeek())
      .arg(d.day())
      .arg(h.hour())
      .arg(h.minute())
      .arg(h.second());
}

QzSent SetQzClock() {
  QzCommandScope scope;
  if (!scope.ok) return QzSent::Refused;
  if (!UsbLink().Send2Usb(QzRequest(qzcmd::kSetClock))) return QzSent::Failed;
  WaitSecs(usb::kClockSetWaitSecs);
  // The time is read after the wait, so the wait does not make it late.
  if (!UsbLink().Send2Usb(QzClockReport(TheClock().Now()))) return QzSent::Failed;
  WaitSecs(usb::kClockSetWaitSecs);
  return QzSent::Sent;
}

QzSent QzRestart(int p) {
  QzCommandScope scope;
  if (!scope.ok) return QzSent::Refused;
  return Outcome(UsbLink().Send2Usb(QzRequest(qzcmd::kRestart, 0, 0, 0, 0, p)));
}

QzSent QzResetup() { return QzRestart(0); }

QzSent QzPowerDown() {
  QzCommandScope scope;
  if (!scope.ok) return QzSent::Refused;
  return Outcome(UsbLink().Send2Usb(QzRequest(qzcmd::kPowerDown)));
}

QzSent SendQzPageRequest(int bank, int page) {
  QzCommandScope scope;
  if (!scope.ok) return QzSent::Refused;
  if (!UsbLink().Send2Usb(QzPageRequest(bank, page))) return QzSent::Failed;
  ClearUsbRecv();
  return QzSent::Sent;
}

QStringList QzPageValues(int bank, int page) {
  // The header must repeat the bank and page, so a reply for another page is not taken for this
  // one.
  return QzReplyValues(Header(qzcmd::kReadPage, bank, 4 * page, 0, 0, usb::kPageReports), usb::kPageBytes);
}

bool QzSentOrTold(QzSent sent, OperationStatus& status, const QString& title) {
  switch (sent) {
    case QzSent::Sent: return true;
    case QzSent::Refused: TellDeviceBusy(status); return false;
    case QzSent::Failed: status.Message(kQzNotSentText, title); return false;
  }
  return false;
}

}  // namespace qz
