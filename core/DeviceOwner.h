#pragma once
// The one owner of the devices the program shares: who may talk to which device, and when.
//
// Every device wait pumps events, so a timer, a network reply or a click can run a handler inside
// an exchange that is still waiting. An exchange therefore takes the device it needs as a
// DeviceLease for its length and gives it back however it ends (scope exit). A lease is refused
// while any lease is held by an exchange that is waiting below the asker, that is when the asker
// runs inside a handler pumped by another exchange's wait. Inside the holder's own steps (no event
// handled in between) the same or another device may be taken again: a configuration step holds
// the USB link and each of its commands takes it once more; a timed reception pass holds the
// modem's port and its forwarding sends messages on it.
//
// The serial command link and the modem use one serial port ("GSM_Port": the logger's serial cable
// is plugged where the modem was), so holding one of them holds the other.
//
// The reception pass is the one exchange that starts on its own (a timer): it does not start while
// anything is held (DeviceInUse()), also a fetch from the web site, nor inside pumped events
// (InsideEventPump()) (gsm/FrmGsmReceiving.h, PassMayStart). The loops of modal dialogs do not mark
// themselves as pumps: a pass runs under a window that uses no device, the device windows pause
// reception while they are open, and a step of a window that takes a device or changes datasets
// waits for a running pass to end (RunOutsideReception) rather than being refused inside it.
//
// Which exchange takes what:
//   UsbLink     every USB command, a configuration, check or service step, the USB download;
//   SerialLink  the special function and each of its commands;
//   ModemPort   a reception pass (with its forwarding), sending a message, the GSM settings
//               dialog's detections, test message and each of its port probes;
//   WebFetch    a fetch from the web site (the online update).

namespace qz {

enum class SharedDevice { UsbLink, SerialLink, ModemPort, WebFetch };

class DeviceLease {
 public:
  explicit DeviceLease(SharedDevice device);
  ~DeviceLease();
  DeviceLease(const DeviceLease&) = delete;
  DeviceLease& operator=(const DeviceLease&) = delete;

  // False when the lease was refused: the caller does not touch the device, and a step tells the
  // device as busy (core/BusyScope.h runs steps this way).
  bool Held() const { return held_; }
  explicit operator bool() const { return held_; }

 private:
  SharedDevice device_;
  bool held_ = false;
};

// Whether `device` (or a device on the same wire) is held by a running exchange.
bool DeviceInUse(SharedDevice device);
// Whether any device is held.
bool DeviceInUse();

// Whether the code runs inside pumped events (a wait of some step, or a marked loop).
bool InsideEventPump();
// How many marked pumps the code runs inside (0: none).
int EventPumpDepth();

// Marks the handling of pumped events (the waits, and every event loop an exchange may run
// inside): a lease asked for within it is asked from inside whatever exchange is waiting below.
class EventPumpScope {
 public:
  EventPumpScope();
  ~EventPumpScope();
  EventPumpScope(const EventPumpScope&) = delete;
  EventPumpScope& operator=(const EventPumpScope&) = delete;
};

}  // namespace qz
