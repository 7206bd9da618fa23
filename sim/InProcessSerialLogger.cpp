/*
 * Cuts the byte stream from a pseudo-terminal into logger command frames, passes each to the model
 * and schedules its answer. Input may arrive in pieces, so an unfinished frame waits in pending_
 * for the next call.
 */
#include "sim/InProcessSerialLogger.h"

#include "core/IniFile.h"
#include "sim/InProcessWires.h"

namespace qz::sim {

std::vector<TimedBytes> LoggerSerialWire::OnInput(const QByteArray& bytes, qint64 nowMs) {
  std::vector<TimedBytes> out;
  pending_ += bytes;
  for (;;) {
    // A frame begins with F0 F1 F2; anything before that is line noise.
    const qsizetype start = pending_.indexOf(QByteArray("\xF0\xF1\xF2", 3));
    if (start < 0) {
      // The last two bytes may be the F0 F1 of a mark whose F2 has yet to arrive.
      pending_ = pending_.right(2);
      break;
    }
    pending_.remove(0, start);
    const int length = LoggerModel::SerialFrameLength(pending_);
    if (length == 0 || pending_.size() < length) break;
    const QByteArray frame = pending_.left(length);
    pending_.remove(0, length);
    QByteArray answer = model_.ReceiveSerialFrame(frame);
    // The model has already applied and logged the frame; only the reply is replaced, and an empty
    // one means silence.
    if (answer_) answer = *answer_;
    if (!answer.isEmpty()) out.push_back({nowMs + delayMs_, answer});
  }
  return out;
}

InProcessSerialLogger::InProcessSerialLogger(LoggerModel* model) : wire_(model ? *model : own_) { AttachWire(&wire_); }

InProcessSerialLogger::~InProcessSerialLogger() { DetachWire(&wire_); }

bool InProcessSerialLogger::UseAsPort(int n) {
  return SaveSetting(QStringLiteral("COM%1").arg(n), wire_.DeviceName()) && SaveSetting(QStringLiteral("GSM_Port"), n);
}

}  // namespace qz::sim
