#pragma once
// The logger simulator inside a test: a LoggerModel behind an in-process transport.
//
// Constructing one installs its transport for the USB link's next load (UseHidTransport); the
// destructor unloads the link and removes it. Replies are delivered on the program's clock, so a
// test installs a ManualClock and every wait of the command layer advances it without real time.
//
//   ManualClock clock; ScopedClock use(&clock);
//   sim::InProcessLogger logger;                 // adapter plugged, logger answering
//   logger.Model().LoadRecords(16, 2, sim::LoggerModel::SampleRecords(16, 100, start, 10));
//   UsbLink();  PumpEvents();                    // "已连接"
//   GetQzVer();                                  // "1.0.3.2."
//   logger.Model().Log();                        // every report received, with its time
#include "device/InProcessHidTransport.h"
#include "sim/LoggerModel.h"

namespace qz::sim {

class InProcessLogger {
 public:
  // `plugged`: the adapter is attached from the start.
  explicit InProcessLogger(bool plugged = true);
  ~InProcessLogger();
  InProcessLogger(const InProcessLogger&) = delete;
  InProcessLogger& operator=(const InProcessLogger&) = delete;

  LoggerModel& Model() { return model_; }
  InProcessHidTransport& Transport() { return transport_; }

  // The adapter plugged in or pulled out now. With Failure::OtherDevice set, Plug() attaches a
  // device with another vendor and product ID instead.
  void Plug();
  void Unplug();
  // Another HID device plugged in or pulled out now.
  void PlugOther(HidDevice device);
  void UnplugOther(HidDevice device);

  // The vendor/product pair used for Failure::OtherDevice.
  static constexpr HidDevice kOtherDevice{0x046D, 0xC52B};

 private:
  [[nodiscard]] bool Receive(HidDevice device, const QByteArray& report);

  LoggerModel model_;
  InProcessHidTransport transport_;
};

}  // namespace qz::sim
