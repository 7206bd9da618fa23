#pragma once
// A transport whose far end lives in the same process: the logger simulator in unit tests.
//
// The far end plugs and unplugs devices and sends input reports, each at a time on the program's
// clock (platform/Clock.h). They are delivered in order, only while the user-interface thread
// pumps events, and only once the clock has reached their time; so a test on a manual clock sees
// a paced reply arrive during the waits of the command that asked for it. Output reports go to the
// far end's handler at once.
#include "device/HidTransport.h"

#include <deque>
#include <functional>
#include <vector>

namespace qz {

class InProcessHidTransport : public HidTransport {
  Q_OBJECT
 public:
  // The far end's receiver of output reports (eight data bytes); its answer is WriteEx's result.
  using Receiver = std::function<bool(HidDevice, const QByteArray&)>;

  InProcessHidTransport();
  ~InProcessHidTransport() override;

  // The host side.
  void Connect() override;
  void Disconnect() override;
  [[nodiscard]] bool WriteEx(HidDevice device, const HidOutputReport& report) override;

  // The far end. `atMs` is a time of TheClock().ElapsedMs(); an event is never delivered before
  // one queued earlier.
  void SetReceiver(Receiver r) { receiver_ = std::move(r); }
  void Plug(HidDevice device, qint64 atMs);
  void Unplug(HidDevice device, qint64 atMs);
  void Send(HidDevice device, QByteArray report, qint64 atMs);
  // Drops every event not delivered yet.
  void DropPending();
  // Devices attached on the far end's side (after the events queued so far).
  bool Present(HidDevice device) const;

 private:
  struct Event {
    enum Kind { PlugIn, PullOut, Report } kind;
    HidDevice device;
    QByteArray report;
    qint64 atMs;
  };
  void Enqueue(Event e);
  void Deliver();
  void ScheduleDelivery();

  Receiver receiver_;
  bool connected_ = false;
  std::vector<HidDevice> present_;  // as queued by the far end
  std::vector<HidDevice> live_;     // as delivered (writes reach only these)
  std::deque<Event> queue_;
  bool deliveryPosted_ = false;
};

}  // namespace qz
