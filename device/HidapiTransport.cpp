/*
 * Runs a reader thread that finds, opens and reads the adapter and posts what it sees to the
 * transport's own thread. The open handle is shared with WriteEx through device_ under mutex_.
 * Disconnect has to stop and join the reader before it closes the handle, because the reader uses
 * it without that lock.
 */
#include "device/HidapiTransport.h"

#include "device/UsbTiming.h"

#include <hidapi.h>

#include <chrono>

namespace qz {
namespace {
const HidDevice kAdapter{usb::kVendorId, usb::kProductId};

// The path of the attached adapter, or empty.
std::string FindAdapter() {
  std::string path;
  hid_device_info* list =
      hid_enumerate(static_cast<unsigned short>(usb::kVendorId), static_cast<unsigned short>(usb::kProductId));
  // Copied here because freeing the list also frees the path.
  if (list && list->path) path = list->path;
  hid_free_enumeration(list);
  return path;
}
}  // namespace

HidapiTransport::HidapiTransport() = default;

HidapiTransport::~HidapiTransport() { HidapiTransport::Disconnect(); }

void HidapiTransport::Connect() {
  // A thread that ended because hid_init failed is still joinable, so a new start needs Disconnect
  // first.
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void HidapiTransport::Disconnect() {
  if (!thread_.joinable()) return;
  {
    // Setting the flag under the lock keeps it from changing between the reader's check and its
    // sleep, which would lose the wake-up.
    std::lock_guard<std::mutex> lock(stopMutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
  CloseDevice();
}

void HidapiTransport::CloseDevice() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (device_) hid_close(device_);
  device_ = nullptr;
}

void HidapiTransport::Run() {
  if (hid_init() != 0) {
    const wchar_t* why = hid_error(nullptr);
    PostFailed(why ? QString::fromWCharArray(why) : QString());
    return;
  }
  hid_device* open = nullptr;
  while (!stop_) {
    if (!open) {
      const std::string path = FindAdapter();
      if (!path.empty()) open = hid_open_path(path.c_str());
      if (open) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Published before the plug is posted, so a handler of Plugged can already write.
          device_ = open;
        }
        PostPlugged(kAdapter);
        ++scans_;
      } else {
        ++scans_;
        std::unique_lock<std::mutex> lock(stopMutex_);
        stopped_.wait_for(lock, std::chrono::milliseconds(usb::kDevicePollMs), [this] { return stop_.load(); });
      }
      continue;
    }
    unsigned char buffer[64] = {};
    // Reads without mutex_, so writes need not wait for the timeout. Zero means nothing came, and
    // the loop checks stop_ again.
    const int n = hid_read_timeout(open, buffer, sizeof buffer, usb::kDevicePollMs);
    if (n < 0) {
      CloseDevice();
      open = nullptr;
      PostUnplugged(kAdapter);
    } else if (n > 0) {
      PostReport(kAdapter, QByteArray(reinterpret_cast<const char*>(buffer), usb::kReportSize));
    }
  }
}

bool HidapiTransport::WriteEx(HidDevice device, const HidOutputReport& report) {
  if (!(device == kAdapter)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!device_) return false;
  return hid_write(device_, report.data(), report.size()) >= 0;
}

}  // namespace qz
