#pragma once
// Marks a model busy for as long as one step (or a whole sequence of them) runs: its other buttons
// do nothing meanwhile. A step that talks to a device also holds that device's lease
// (core/DeviceOwner.h) for its length, so no other exchange (a reception pass) starts in its waits;
// when the lease is refused the step's commands are refused in turn and say what they say today.
#include "core/DeviceOwner.h"

#include <optional>

namespace qz {

class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  BusyScope(bool& busy, SharedDevice device) : busy_(busy), lease_(std::in_place, device) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
  std::optional<DeviceLease> lease_;
};

}  // namespace qz
