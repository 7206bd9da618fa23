/*
 * Simulates the device connection with a queue of timed events. The far end's calls fill the
 * queue, and Deliver takes out those that are due and emits their signals through the base class.
 * present_ follows the far end at once, while live_ follows delivery. Plug events change live_
 * even while disconnected, so a later Connect can announce those devices.
 */
#include "device/InProcessHidTransport.h"

#include "platform/Clock.h"

#include <QMetaObject>

#include <algorithm>

namespace qz {
namespace {
void Remove(std::vector<HidDevice>& list, HidDevice d) {
  list.erase(std::remove(list.begin(), list.end(), d), list.end());
}
bool Contains(const std::vector<HidDevice>& list, HidDevice d) {
  return std::find(list.begin(), list.end(), d) != list.end();
}
}  // namespace

InProcessHidTransport::InProcessHidTransport() = default;
InProcessHidTransport::~InProcessHidTransport() = default;

void InProcessHidTransport::Connect() {
  if (connected_) return;
  connected_ = true;
  // Devices already attached count as plugged in now.
  for (const HidDevice& d : live_) PostPlugged(d);
  ScheduleDelivery();
}

// The queue and live_ are kept; reports delivered while disconnected are discarded.
void InProcessHidTransport::Disconnect() { connected_ = false; }

bool InProcessHidTransport::WriteEx(HidDevice device, const HidOutputReport& report) {
  if (!Contains(live_, device) || !receiver_) return false;
  // The + 1 skips the report ID.
  return receiver_(device, QByteArray(reinterpret_cast<const char*>(report.data()) + 1, 8));
}

void InProcessHidTransport::Plug(HidDevice device, qint64 atMs) {
  if (!Contains(present_, device)) present_.push_back(device);
  Enqueue({Event::PlugIn, device, {}, atMs});
}

void InProcessHidTransport::Unplug(HidDevice device, qint64 atMs) {
  Remove(present_, device);
  Enqueue({Event::PullOut, device, {}, atMs});
}

void InProcessHidTransport::Send(HidDevice device, QByteArray report, qint64 atMs) {
  Enqueue({Event::Report, device, std::move(report), atMs});
}

void InProcessHidTransport::DropPending() {
  queue_.clear();
  // The dropped plugs and unplugs will not happen, so the far end's view returns to the delivered
  // one.
  present_ = live_;
}

bool InProcessHidTransport::Present(HidDevice device) const { return Contains(present_, device); }

void InProcessHidTransport::Enqueue(Event e) {
  // An event cannot overtake an earlier one: queued behind one for 100, an event for 60 is moved
  // to 100.
  if (!queue_.empty()) e.atMs = std::max(e.atMs, queue_.back().atMs);
  queue_.push_back(std::move(e));
  ScheduleDelivery();
}

void InProcessHidTransport::ScheduleDelivery() {
  if (deliveryPosted_ || queue_.empty()) return;
  deliveryPosted_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Deliver(); }, Qt::QueuedConnection);
}

// Runs inside event pumping. Events not due yet wait for a later pump.
void InProcessHidTransport::Deliver() {
  deliveryPosted_ = false;
  while (!queue_.empty() && queue_.front().atMs <= TheClock().ElapsedMs()) {
    // Taken off the queue before its signal is emitted, since a handler may pump events and
    // re-enter this function.
    Event e = std::move(queue_.front());
    queue_.pop_front();
    switch (e.kind) {
      case Event::PlugIn:
        if (!Contains(live_, e.device)) live_.push_back(e.device);
        if (connected_) DeliverPlugged(e.device);
        break;
      case Event::PullOut:
        Remove(live_, e.device);
        if (connected_) DeliverUnplugged(e.device);
        break;
      case Event::Report:
        if (connected_ && Contains(live_, e.device)) DeliverReport(e.device, e.report);
        break;
    }
  }
  // Posts another run while events remain, so a later pump compares their times with the clock
  // again.
  ScheduleDelivery();
}

}  // namespace qz
