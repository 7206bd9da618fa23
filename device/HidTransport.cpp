/*
 * Turns device events into signals, remembering one attached device and whether its input reports
 * are wanted. The Post functions queue the delivery to this object's thread, so an implementation
 * may call them from a reader thread. A report passes only after a plug and a later SetReadNotify
 * for that device.
 */
#include "device/HidTransport.h"

#include "device/HidapiTransport.h"
#include "device/SocketHidTransport.h"

#include <QMetaObject>

namespace qz {

void HidTransport::SetReadNotify(HidDevice device) {
  if (attached_ && device == attachedDevice_) readNotify_ = true;
}

void HidTransport::DeliverPlugged(HidDevice device) {
  attached_ = true;
  attachedDevice_ = device;
  // Reset before the signals go out, because a handler of Changed may call SetReadNotify and that
  // setting must last.
  readNotify_ = false;
  emit Plugged(device);
  emit Changed();
}

void HidTransport::DeliverUnplugged(HidDevice device) {
  // Unplugging some other device leaves the remembered one attached, but is still announced.
  if (attached_ && device == attachedDevice_) {
    attached_ = false;
    readNotify_ = false;
  }
  emit Unplugged(device);
  emit Changed();
}

void HidTransport::DeliverReport(HidDevice device, QByteArray report) {
  if (!readNotify_ || !(device == attachedDevice_)) return;
  // Pads or cuts to eight bytes: 1,2,3 arrives as 1,2,3,0,0,0,0,0.
  report.resize(8, '\0');
  emit InputReport(device, report);
}

void HidTransport::PostPlugged(HidDevice device) {
  QMetaObject::invokeMethod(
      this, [this, device] { DeliverPlugged(device); }, Qt::QueuedConnection);
}

void HidTransport::PostUnplugged(HidDevice device) {
  QMetaObject::invokeMethod(
      this, [this, device] { DeliverUnplugged(device); }, Qt::QueuedConnection);
}

void HidTransport::PostReport(HidDevice device, QByteArray report) {
  QMetaObject::invokeMethod(
      this, [this, device, r = std::move(report)] { DeliverReport(device, r); }, Qt::QueuedConnection);
}

void HidTransport::PostFailed(const QString& reason) {
  QMetaObject::invokeMethod(
      this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
}

std::unique_ptr<HidTransport> MakeDefaultHidTransport() {
  const QString socket = qEnvironmentVariable("QZ_HID_SOCKET");
  if (!socket.isEmpty()) return std::make_unique<SocketHidTransport>(socket);
  return std::make_unique<HidapiTransport>();
}

}  // namespace qz
