#include "core/DeviceOwner.h"

#include <array>
#include <cstddef>

namespace qz {
namespace {

constexpr int kDevices = 4;

struct Holder {
  int count = 0;  // leases held on the device (the first one and the holder's own nested ones)
  int depth = 0;  // event-pump depth of the first one
};

std::array<Holder, kDevices>& Holders() {
  static std::array<Holder, kDevices> holders;
  return holders;
}

int& PumpDepth() {
  static int depth = 0;
  return depth;
}

int Index(SharedDevice d) { return static_cast<int>(d); }

// The serial command link and the modem share one port.
bool SameWire(SharedDevice a, SharedDevice b) {
  const auto wire = [](SharedDevice d) { return d == SharedDevice::ModemPort ? SharedDevice::SerialLink : d; };
  return wire(a) == wire(b);
}

}  // namespace

DeviceLease::DeviceLease(SharedDevice device) : device_(device) {
  auto& holders = Holders();
  for (const Holder& h : holders) {
    // Held by an exchange that is waiting below this one: a second taker.
    if (h.count > 0 && h.depth != PumpDepth()) return;
  }
  Holder& mine = holders[static_cast<std::size_t>(Index(device))];
  if (mine.count == 0) mine.depth = PumpDepth();
  ++mine.count;
  held_ = true;
}

DeviceLease::~DeviceLease() {
  if (held_) --Holders()[static_cast<std::size_t>(Index(device_))].count;
}

bool DeviceInUse(SharedDevice device) {
  for (int k = 0; k < kDevices; ++k) {
    if (Holders()[static_cast<std::size_t>(k)].count > 0 && SameWire(static_cast<SharedDevice>(k), device)) return true;
  }
  return false;
}

bool DeviceInUse() {
  for (const Holder& h : Holders()) {
    if (h.count > 0) return true;
  }
  return false;
}

bool InsideEventPump() { return PumpDepth() > 0; }
int EventPumpDepth() { return PumpDepth(); }

EventPumpScope::EventPumpScope() { ++PumpDepth(); }
EventPumpScope::~EventPumpScope() { --PumpDepth(); }

}  // namespace qz
