#pragma once
// The adapter seen through a Unix stream socket (QZ_HID_SOCKET=<path>), as the logger simulator
// program serves it.
//
// The transport is the client. A reader thread connects, and tries again about every 250 ms while
// it cannot; being connected means the adapter is plugged, the end of the stream means it was
// unplugged. Each report is exactly eight raw bytes in each direction, with no report ID or
// framing. Reports reach the user-interface thread through queued calls.
#include "device/HidTransport.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace qz {

class SocketHidTransport : public HidTransport {
  Q_OBJECT
 public:
  explicit SocketHidTransport(QString path);
  ~SocketHidTransport() override;
  void Connect() override;
  void Disconnect() override;
  [[nodiscard]] bool WriteEx(HidDevice device, const HidOutputReport& report) override;

 private:
  void Run();
  int TryConnect() const;
  void CloseSocket();
  // Waits up to `ms` for `fd` to be readable or for Disconnect(); false when told to stop.
  [[nodiscard]] bool WaitReadable(int fd, int ms, bool* readable);

  QString path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};  // a pipe that wakes the reader at Disconnect()
  std::mutex mutex_;        // guards fd_ against closing while a write uses it
  int fd_ = -1;
};

}  // namespace qz
