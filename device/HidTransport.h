#pragma once
// The way to the USB data adapter, behind one interface.
//
// A transport watches for HID devices and reports, on the user-interface thread and only while it
// pumps events, that a device was plugged or unplugged, that the device set changed, and every
// input report of a device whose read notification is on. Three transports exist: hidapi over
// hidraw (the real adapter), a Unix stream socket (QZ_HID_SOCKET, served by the logger simulator
// program) and an in-process one for unit tests.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace qz {

struct HidDevice {
  int vendorId = 0;
  int productId = 0;
  friend bool operator==(const HidDevice&, const HidDevice&) = default;
};

// Report ID 0 and eight data bytes.
using HidOutputReport = std::array<unsigned char, 9>;

class HidTransport : public QObject {
  Q_OBJECT
 public:
  ~HidTransport() override = default;

  // Starts the notifications. An adapter already attached is reported as plugged (and a change
  // follows), as if it had been plugged in just now.
  virtual void Connect() = 0;
  // Stops the notifications; harmless when not connected.
  virtual void Disconnect() = 0;
  // Sends one output report to the device with that pair; false when it could not be written
  // (no such device, unplugged, write error).
  [[nodiscard]] virtual bool WriteEx(HidDevice device, const HidOutputReport& report) = 0;

  // From now on every input report of `device` is announced; nothing when it is not attached.
  void SetReadNotify(HidDevice device);

 signals:
  void Plugged(qz::HidDevice device);
  void Unplugged(qz::HidDevice device);
  void Changed();
  // Eight data bytes (byte 0 is data; there is no report ID on reads).
  void InputReport(qz::HidDevice device, const QByteArray& report);
  // The transport cannot watch for devices at all (the HID system did not start); `reason` is the
  // system's words, possibly empty. No device will ever be reported.
  void Failed(const QString& reason);

 protected:
  // For the implementations, from any thread: queue the notification for the user-interface
  // thread. Plugging and unplugging are followed by a change.
  void PostPlugged(HidDevice device);
  void PostUnplugged(HidDevice device);
  void PostReport(HidDevice device, QByteArray report);
  void PostFailed(const QString& reason);

  // Delivers at once (callers already run on the user-interface thread, inside event pumping).
  void DeliverPlugged(HidDevice device);
  void DeliverUnplugged(HidDevice device);
  void DeliverReport(HidDevice device, QByteArray report);

 private:
  bool attached_ = false;
  HidDevice attachedDevice_;
  bool readNotify_ = false;
};

// The transport the program uses when nothing else was installed: the socket transport when the
// environment variable QZ_HID_SOCKET names a socket, else hidapi.
std::unique_ptr<HidTransport> MakeDefaultHidTransport();

}  // namespace qz
