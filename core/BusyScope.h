#pragma once
// Marks a model busy for as long as one step (or a whole sequence of them) runs: its other buttons
// do nothing meanwhile, and the window refuses to close.
//
// A step that talks to a device runs only with that device's lease held (core/DeviceOwner.h), so
// no other exchange starts in its waits: RunWithDevice and RunBusyStep take the lease, run the
// step and give both back however it ends (a step that throws included). When the lease is
// refused (the step was asked inside another exchange's waits) the step does not run at all: it
// sends nothing, waits for nothing and retries nothing, and the caller gets StepRun::Refused,
// which it must look at. RunBusyStepTelling tells that refusal through TellDeviceBusy, the one
// telling of a refusal (its text and title) that every window's message uses.
#include "core/DeviceOwner.h"
#include "core/OperationStatus.h"

#include <QString>

#include <utility>

namespace qz {

class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

// Whether a step ran with its device, or was refused it (and did not run).
enum class [[nodiscard]] StepRun{Ran, Refused};

// What a step refused its device tells the user.
inline const QString kDeviceBusyText = QStringLiteral("设备正在通讯中，请稍后再读取数据。");
inline const QString kDeviceBusyTitle = QStringLiteral("提示：");

// Runs `step` with `device`'s lease held; Refused, without running it, when the lease is refused.
template <class Step>
StepRun RunWithDevice(SharedDevice device, Step&& step) {
  const DeviceLease lease(device);
  if (!lease) return StepRun::Refused;
  std::forward<Step>(step)();
  return StepRun::Ran;
}

// RunWithDevice with the model marked busy meanwhile.
template <class Step>
StepRun RunBusyStep(bool& busy, SharedDevice device, Step&& step) {
  const BusyScope scope(busy);
  return RunWithDevice(device, std::forward<Step>(step));
}

// Tells a refused device as busy: a message titled "提示：" through `status`.
inline void TellDeviceBusy(OperationStatus& status) { status.Message(kDeviceBusyText, kDeviceBusyTitle); }

// RunBusyStep; a refusal is told through `status` once the model is no longer busy.
template <class Step>
StepRun RunBusyStepTelling(bool& busy, SharedDevice device, OperationStatus& status, Step&& step) {
  const StepRun run = RunBusyStep(busy, device, std::forward<Step>(step));
  if (run == StepRun::Refused) TellDeviceBusy(status);
  return run;
}

}  // namespace qz
