/*
 * Carries reports between the program's USB link and a LoggerModel. A report that arrives through
 * the transport goes to Receive, which feeds it to the model and schedules the resulting sends,
 * unplugs and plugs on the transport. Constructor and destructor both unload the link before they
 * change the transport, so that no loaded link keeps using the former one.
 */
#include "sim/InProcessLogger.h"

#include "device/Frm_usb.h"
#include "device/UsbTiming.h"
#include "platform/Clock.h"

namespace qz::sim {
namespace {
const HidDevice kAdapter{usb::kVendorId, usb::kProductId};
}

InProcessLogger::InProcessLogger(bool plugged) {
  transport_.SetReceiver([this](HidDevice d, const QByteArray& r) { return Receive(d, r); });
  UnloadUsbLink();
  UseHidTransport(&transport_);
  if (plugged) Plug();
}

InProcessLogger::~InProcessLogger() {
  UnloadUsbLink();
  UseHidTransport(nullptr);
}

void InProcessLogger::Plug() {
  // The failure is looked at only at this moment, so it must be set before plugging. Unplug()
  // names kAdapter; the substitute device is removed with UnplugOther(kOtherDevice).
  const HidDevice d = model_.CurrentFailure() == Failure::OtherDevice ? kOtherDevice : kAdapter;
  transport_.Plug(d, TheClock().ElapsedMs());
}

void InProcessLogger::Unplug() { transport_.Unplug(kAdapter, TheClock().ElapsedMs()); }

void InProcessLogger::PlugOther(HidDevice device) { transport_.Plug(device, TheClock().ElapsedMs()); }

void InProcessLogger::UnplugOther(HidDevice device) { transport_.Unplug(device, TheClock().ElapsedMs()); }

bool InProcessLogger::Receive(HidDevice device, const QByteArray& report) {
  if (!(device == kAdapter) || report.size() != usb::kReportSize) return false;
  Report in{};
  for (int k = 0; k < usb::kReportSize; ++k) in[static_cast<size_t>(k)] = static_cast<uint8_t>(report[k]);
  // One reading of the clock serves the whole reply, so the offsets in atMs share the same origin.
  const qint64 now = TheClock().ElapsedMs();
  for (const Action& a : model_.Receive(in)) {
    switch (a.kind) {
      case Action::Send:
        transport_.Send(kAdapter, QByteArray(reinterpret_cast<const char*>(a.report.data()), usb::kReportSize),
                        now + a.atMs);
        break;
      case Action::Unplug: transport_.Unplug(kAdapter, now + a.atMs); break;
      case Action::Plug: transport_.Plug(kAdapter, now + a.atMs); break;
    }
  }
  return true;
}

}  // namespace qz::sim
