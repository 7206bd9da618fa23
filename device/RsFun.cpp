/*
 * Builds command frames for the logger on the serial link, sends them through the send-and-receive
 * form and checks the answers. The setters join their values with "|", RsFrame turns that text
 * into bytes, and RsSendCmd holds the serial lease during the exchange and leaves the answer's
 * data in the global RsAnswer. A command is refused before sending when the lease is denied or a
 * value is no byte.
 */
#include "device/RsFun.h"

#include "core/DeviceOwner.h"
#include "core/Globals.h"
#include "device/rec_send_frm.h"
#include "platform/Clock.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace qz {
namespace {

constexpr int kMinFrame = 10;
constexpr int kMaxExpected = 32767;
constexpr int kExtraWaitMs = 1000;
constexpr int kCommandAnswer = 4;
const QByteArray kAnswerHeader("\xEF\xEE\xED", 3);

// The numeric value of a parameter text (its leading number, rounded) when it is a byte.
[[nodiscard]] std::optional<uint8_t> ByteValue(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return 0;  // no number at all reads as 0
  // Rounding comes before the range check, so 255.4 is accepted as 255 and 255.6 is refused.
  const double v = std::nearbyint(m.captured(1).toDouble());
  if (v < 0 || v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

QString Join(std::initializer_list<int> values) {
  QStringList parts;
  for (int v : values) parts << QString::number(v);
  return parts.join(QLatin1Char('|'));
}

// "b1;b2;..." for `count` bytes from `start`; a byte beyond the received ones repeats the text of
// the one before it (or is empty when it is the first).
QString AnswerText(const QByteArray& bytes, qsizetype start, int count) {
  QString out, previous;
  for (int i = 0; i < count; ++i) {
    const qsizetype at = start + i;
    if (at < bytes.size()) previous = QString::number(static_cast<uint8_t>(bytes[at]));
    out += previous + QLatin1Char(';');
  }
  return out;
}

// RsAnswer is tested after RsSendCmd succeeded, because a failed call does not replace the text of
// an earlier answer.
[[nodiscard]] bool SendCommand(int cmd, const QString& params) {
  return RsSendCmd(cmd, kCommandAnswer, params, false) && !RsAnswer.isEmpty();
}

}  // namespace

std::optional<QByteArray> RsFrame(int cmd, const QString& params) {
  if (cmd < 0 || cmd > 255) return std::nullopt;
  QByteArray frame(kMinFrame, '\0');
  frame[0] = static_cast<char>(0xF0);
  frame[1] = static_cast<char>(0xF1);
  frame[2] = static_cast<char>(0xF2);
  frame[3] = static_cast<char>(cmd);
  const QStringList parts = params.contains(QLatin1Char('|')) ? params.split(QLatin1Char('|')) : QStringList{params};
  // Short frames stay zero-padded to ten bytes. The seven clock values need 4 + 7 = 11, and the
  // loop below fills each added byte.
  if (4 + parts.size() > kMinFrame) frame.resize(4 + parts.size());
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const auto v = ByteValue(parts[i]);
    if (!v) return std::nullopt;
    frame[4 + i] = static_cast<char>(*v);
  }
  return frame;
}

bool RsSendCmd(int cmd, int rcv, const QString& params, bool noCheck) {
  const DeviceLease lease(SharedDevice::SerialLink);
  if (!lease) return false;

  const int expected = std::min(rcv, kMaxExpected);
  const auto frame = RsFrame(cmd, params);
  if (!frame) return false;
  QByteArray answer;
  RecSendFrm().Send_Rec(static_cast<int>(frame->size()), *frame, QStringLiteral("send..."), expected, answer,
                        QStringLiteral("receiving"));
  UnloadRecSendFrm();
  // Without a check RsAnswer keeps its former text.
  if (noCheck || expected == 0) return true;

  // This is the index of the last byte, one less than the length. An exact answer such as EF EE ED
  // 01 for 4 expected bytes gives 3, so the complete test is what spares it the extra wait.
  const qsizetype n = answer.isEmpty() ? 0 : answer.size() - 1;
  const qsizetype header = answer.indexOf(kAnswerHeader);
  const bool complete = header >= 0 && answer.size() >= header + std::max(expected, 3);
  if (n < expected && !complete) {
    // A short answer: one more second for the logger (the answer is not read again).
    TheClock().SleepMs(kExtraWaitMs);
    if (n < 1) return false;
  }
  // Bytes that arrived without the answer header count as a failure, however many there are.
  if (header < 0) return false;
  // The header's three bytes are part of the expected length, so 4 expected bytes leave one data
  // value, as in "1;".
  RsAnswer = AnswerText(answer, header + 3, expected - 3);
  return true;
}

bool RsSetQzClock(uint8_t yy, uint8_t mm, uint8_t ww, uint8_t dd, uint8_t hh, uint8_t nn, uint8_t ss) {
  return SendCommand(71, Join({yy, mm, ww, dd, hh, nn, ss}));
}

bool RsSetQzStart(uint8_t yy, uint8_t mm, uint8_t dd, uint8_t hh, uint8_t code, uint8_t fat) {
  // The six arguments follow the order of parameter bytes 4 to 9, from the start year to the FAT
  // pointer.
  return SendCommand(61, Join({0, 4, 5, yy, mm, dd, hh, code, fat}));
}

bool RsSendForcedData() { return RsSendForcedData(SensorCount); }

bool RsSendForcedData(int channels) {
  const QDateTime now = TheClock().Now();
  // Address and count are derived from the channel count, not read from the logger. For 15
  // channels 172800 / 40 gives 4320, sent as address bytes 2, 163, 0 and count bytes 16, 224; a
  // channel count not listed here sends zeros for both.
  const int b = channels == 15 ? 172800 : (channels == 16 || channels == 17) ? 65160 : 0;
  const int count = b / 40;
  // After the first three numbers come ten values in the order of QzLastRecordBlock: time, 24-bit
  // address, 16-bit count, high bytes first.
  return SendCommand(61, Join({1, 0, 9, now.date().year() % 100, now.date().month(), now.date().day(),
                               now.time().hour(), now.time().minute(), (b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF,
                               (count >> 8) & 0xFF, count & 0xFF}));
}

}  // namespace qz
