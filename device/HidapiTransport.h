#pragma once
// The real adapter through hidapi (hidraw backend).
//
// A reader thread looks for the adapter about every 250 ms, opens it when it appears, reads its
// input reports and hands each one to the user-interface thread with a queued call; a read error
// (the adapter was pulled out) closes it and reports it unplugged. Writes come from the
// user-interface thread: report ID 0, then the eight data bytes. When the HID system does not start
// (hid_init fails) the thread reports the transport failed and ends.
#include "device/HidTransport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct hid_device_;

namespace qz {

class HidapiTransport : public HidTransport {
  Q_OBJECT
 public:
  HidapiTransport();
  ~HidapiTransport() override;
  void Connect() override;
  void Disconnect() override;
  [[nodiscard]] bool WriteEx(HidDevice device, const HidOutputReport& report) override;
  // Look-ups for the adapter the reader thread has finished; a plug found by one is posted
  // before it counts.
  int Scans() const { return scans_; }

 private:
  void Run();
  void CloseDevice();

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> scans_{0};
  std::mutex stopMutex_;
  std::condition_variable stopped_;  // wakes the reader's pause at Disconnect()
  std::mutex mutex_;                 // guards device_ against closing while a write uses it
  hid_device_* device_ = nullptr;
};

}  // namespace qz
