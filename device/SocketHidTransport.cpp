/*
 * Carries the adapter's reports over a Unix stream socket. Connect() starts one reader thread,
 * which makes the connection, cuts the incoming bytes into reports and posts the plug, unplug and
 * report events. WriteEx sends from its caller's thread, so the two share the descriptor through
 * fd_ under mutex_. Disconnect() stops and joins the reader before it closes the wake pipe and the
 * socket.
 */
#include "device/SocketHidTransport.h"

#include "device/UsbTiming.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qz {
namespace {
const HidDevice kAdapter{usb::kVendorId, usb::kProductId};
}

SocketHidTransport::SocketHidTransport(QString path) : path_(std::move(path)) {}

SocketHidTransport::~SocketHidTransport() { SocketHidTransport::Disconnect(); }

void SocketHidTransport::Connect() {
  if (thread_.joinable()) return;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void SocketHidTransport::Disconnect() {
  if (!thread_.joinable()) return;
  // The flag is set before the byte is written, so the reader that wakes from poll already finds
  // it set.
  stop_ = true;
  const char c = 1;
  (void)!::write(wake_[1], &c, 1);
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
  wake_[0] = wake_[1] = -1;
  CloseSocket();
}

int SocketHidTransport::TryConnect() const {
  const QByteArray path = path_.toLocal8Bit();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path that fills sun_path leaves no room for the closing zero, which the zeroed addr
  // supplies.
  if (path.size() >= static_cast<qsizetype>(sizeof addr.sun_path)) return -1;
  std::memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void SocketHidTransport::CloseSocket() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SocketHidTransport::WaitReadable(int fd, int ms, bool* readable) {
  pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
  const int n = ::poll(fds, fd >= 0 ? 2 : 1, ms);
  if (stop_) return false;
  *readable = n > 0 && fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
  return true;
}

void SocketHidTransport::Run() {
  int fd = -1;
  QByteArray pending;
  bool readable = false;
  while (!stop_) {
    if (fd < 0) {
      fd = TryConnect();
      if (fd < 0) {
        // Without a descriptor this is the pause between two attempts; poll then watches only the
        // wake pipe, so Disconnect() still cuts it short.
        if (!WaitReadable(-1, usb::kDevicePollMs, &readable)) break;
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fd_ = fd;
      }
      // Half a report from the last connection must not be joined to the first bytes of this one.
      pending.clear();
      PostPlugged(kAdapter);
    }
    if (!WaitReadable(fd, usb::kDevicePollMs, &readable)) break;
    if (!readable) continue;
    char buffer[512];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      CloseSocket();
      fd = -1;
      PostUnplugged(kAdapter);
      continue;
    }
    pending.append(buffer, n);
    // The stream keeps no report borders: 20 bytes received give two reports, and the last 4 wait
    // for more.
    while (pending.size() >= usb::kReportSize) {
      PostReport(kAdapter, pending.left(usb::kReportSize));
      pending.remove(0, usb::kReportSize);
    }
  }
}

bool SocketHidTransport::WriteEx(HidDevice device, const HidOutputReport& report) {
  if (!(device == kAdapter)) return false;
  // Held for the whole loop, so the reader cannot close the descriptor between two partial sends.
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return false;
  // The socket carries the eight data bytes only; the report ID stays behind.
  const unsigned char* p = report.data() + 1;
  size_t left = usb::kReportSize;
  while (left > 0) {
    const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace qz
