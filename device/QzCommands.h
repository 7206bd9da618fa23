#pragma once
// The logger's USB command set over the link (Frm_usb): frames, the send-and-poll protocol with
// each reader's poll limit, and every command the program sends. No widgets.
//
// A frame travels as the text of its byte values ("240,241,10,0,0,0,0,1"). A reader clears the
// receive buffer, sends its request and polls UsbRecvCount() between waits; the link appends the
// arriving reports meanwhile. A reply is found by its own header on a report boundary, and exactly
// the number of values the command returns is taken after it, so a late report of an earlier
// reply never shifts the values. A request that could not be written ends the command at once.
// The link is one of the shared devices (core/DeviceOwner.h): a command started inside the waits
// of a running exchange is refused.
#include "core/DeviceOwner.h"
#include "device/UsbTiming.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace qz {
class OperationStatus;
}

namespace qz {

namespace qzcmd {
inline constexpr int kVersion = 10;
inline constexpr int kReadSettings = 60;
inline constexpr int kWriteMem = 61;
inline constexpr int kReadMem = 62;
inline constexpr int kErase = 63;
inline constexpr int kReadClock = 70;
inline constexpr int kSetClock = 71;
inline constexpr int kReadPage = 24;
inline constexpr int kRestart = 87;
inline constexpr int kPowerDown = 88;
inline constexpr int kRequestMark1 = 240, kRequestMark2 = 241;
inline constexpr int kReplyMark1 = 239, kReplyMark2 = 238;
}  // namespace qzcmd

// "240,241," + command + the five parameters.
QString QzRequest(int command, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
// The request of page `page` (0-63) of bank `bank`: 240,241,24,bank,4 × page,0,0,129.
QString QzPageRequest(int bank, int page);

// What became of a command's request: sent; refused its lease (asked inside another exchange's
// waits: nothing sent, nothing waited for); or not taken by the adapter.
enum class [[nodiscard]] QzSent{Sent, Refused, Failed};

// What a window's step tells of a command the adapter did not take.
inline const QString kQzNotSentText = QStringLiteral("命令没有发送到设备，请检查USB适配线的连接，然后重新联机。");

// The one telling of a command that did not go out, for the steps that go on only after a sent
// command: true when `sent`; else false, told through `status`: a refused lease as the device
// being busy (TellDeviceBusy), a send the adapter did not take as kQzNotSentText titled `title`.
[[nodiscard]] bool QzSentOrTold(QzSent sent, OperationStatus& status, const QString& title = {});

// The USB link's lease for one command (or a whole download, step or sequence) for its lifetime;
// `ok` is false when it was refused, and the caller then does nothing. The commands below hold
// one each.
class QzCommandScope {
 public:
  QzCommandScope();
  QzCommandScope(const QzCommandScope&) = delete;
  QzCommandScope& operator=(const QzCommandScope&) = delete;

 private:
  DeviceLease lease_;

 public:
  const bool ok;
};

// Clears the receive buffer, sends `request` and polls by `limits`. With `clearAfterSend` the
// buffer is cleared just after sending instead (nothing is pumped in between). Unless Sent, nothing
// is polled.
QzSent QzExchange(const QString& request, const usb::ReaderLimits& limits, bool clearAfterSend = false);
// The values in the receive buffer after the first report that begins with `header`, at most
// `count` of them; empty when no such report arrived.
QStringList QzReplyValues(const std::vector<int>& header, int count);
// The received values as numbers, each followed by "," (the form the readers return).
QString QzValuesText(const QStringList& values);

// Command 10. The version text: the header's five values, each followed by ".", without the last
// two characters; empty when no reply came.
QString GetQzVer();
// A logger is accepted when its version text holds exactly four ".".
bool QzVersionAccepted(const QString& version);

// Command 60: the settings read. Fills the link's QzInfoBytes and QzSn and returns the reply after
// its header ("d,d,...,"). With fewer values than the program uses (bytes 0 to 67) the read
// failed: both are emptied and the result is empty.
QString GetQzSn();

// Command 62: eight parameter-memory bytes at hi × 256 + lo as "d,d,d,d,d,d,d,d,", or what
// arrived of them (empty when nothing).
QString ReadQzMem(int hi, int lo, const usb::ReaderLimits& limits = usb::kMemRead);

// Command 62 at 0, 60: channel count (byte 60 as text) and capacity ("131072" when byte 61 is 2,
// else "65536"). False, with both empty, when the logger did not answer.
[[nodiscard]] bool ReadQzTongDaoRongLiang(QString& QzTongDaoShu, QString& RongLiang);

// Command 61: the request at hi, lo, WaitMs(gapMs) when positive, then one data report of the
// eight values. The caller makes its own wait afterwards. Failed when a report was not sent.
QzSent WriteQzMem(int hi, int lo, const std::array<int, 8>& data, int gapMs = 0);

// Command 63: clears the buffer, sends, with a `status` its first line reads "正在清空QZ设备......",
// then WaitMs(2000). No wait when not sent.
QzSent ClsQzData(OperationStatus* status);
// Command 71, WaitSecs(1), the data report of the computer's clock "yy,m,w,d,h,n,s,00"
// (Monday = 1), WaitSecs(1). Failed when a report was not sent (the step stops there).
QzSent SetQzClock();
// The clock data report for `t`.
QString QzClockReport(const QDateTime& t);
// Command 87 with p (0 from the service window, 1 before a damaged page is asked for again).
QzSent QzRestart(int p);
QzSent QzResetup();
// Command 88: powers the logger down.
QzSent QzPowerDown();

// The page read: sends the request of `page` of `bank`, then clears the buffer. Its caller polls
// (usb::kPageRead, the page limits) and takes the page with QzPageValues; it holds one
// QzCommandScope for the whole download, and sends the restart before a damaged page again with
// Send2Usb(QzRequest(qzcmd::kRestart, 0, 0, 0, 0, 1)).
QzSent SendQzPageRequest(int bank, int page);
// The page's values after its echoed header, at most 1024.
QStringList QzPageValues(int bank, int page);

}  // namespace qz
