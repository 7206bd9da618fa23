#pragma once
// The logger simulator's serial face: command frames over a pseudo-terminal, applied to a
// LoggerModel (the same model a USB face may serve at the same time).
//
//   ManualClock clock;  ScopedClock use(&clock);     // first the clock
//   sim::InProcessSerialLogger logger;               // then the logger on its serial cable
//   logger.UseAsPort(5);                             // "COM5" names it; "GSM_Port" = 5
//   RsSetQzClock(25, 1, 5, 31, 14, 5, 9);            // the program's serial link
//   logger.Model().SerialLog();                      // every frame received, with its time
//   logger.Model().LoggerTime();                     // the clock it was set to
//
// SetAnswer() replaces the model's answers with fixed bytes (answers the link must cope with);
// SetAnswerDelayMs() sets how long after a frame the answer starts.
#include "sim/LoggerModel.h"
#include "sim/PtyWire.h"

#include <optional>

namespace qz::sim {

// After a whole frame the logger answers this much later.
inline constexpr int kSerialAnswerDelayMs = 30;

class LoggerSerialWire : public PtyWire {
 public:
  explicit LoggerSerialWire(LoggerModel& model) : model_(model) {}
  LoggerModel& Model() { return model_; }
  void SetAnswer(std::optional<QByteArray> bytes) { answer_ = std::move(bytes); }
  void SetAnswerDelayMs(int ms) { delayMs_ = ms; }

 protected:
  std::vector<TimedBytes> OnInput(const QByteArray& bytes, qint64 nowMs) override;

 private:
  LoggerModel& model_;
  QByteArray pending_;
  std::optional<QByteArray> answer_;
  int delayMs_ = kSerialAnswerDelayMs;
};

class InProcessSerialLogger {
 public:
  // Serves `model` (not owned), or a model of its own.
  explicit InProcessSerialLogger(LoggerModel* model = nullptr);
  ~InProcessSerialLogger();
  InProcessSerialLogger(const InProcessSerialLogger&) = delete;
  InProcessSerialLogger& operator=(const InProcessSerialLogger&) = delete;

  bool ok() const { return wire_.ok(); }
  LoggerModel& Model() { return wire_.Model(); }
  LoggerSerialWire& Wire() { return wire_; }
  QString DeviceName() const { return wire_.DeviceName(); }
  // Stores "COM<n>" = DeviceName() and "GSM_Port" = n: the serial link's port. False when the
  // settings file could not be written.
  [[nodiscard]] bool UseAsPort(int n);

 private:
  LoggerModel own_;
  LoggerSerialWire wire_;
};

}  // namespace qz::sim
