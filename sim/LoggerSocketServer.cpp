/*
 * Bytes from the connected client are gathered into whole reports and handed to the model, and the
 * actions it returns are queued with absolute due times. Flush carries out what is due and sets
 * the timer for the front of the queue, so the queue has to stay in time order. Unplug and plug
 * travel in that same queue, which keeps the end of the connection in step with the replies around
 * it.
 */
#include "sim/LoggerSocketServer.h"

#include "device/UsbTiming.h"
#include "platform/Clock.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>

namespace qz::sim {

LoggerSocketServer::LoggerSocketServer(LoggerModel& model, QString path)
    : model_(model), path_(std::move(path)), server_(new QLocalServer(this)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &LoggerSocketServer::Flush);
  connect(server_, &QLocalServer::newConnection, this, &LoggerSocketServer::Accept);
}

LoggerSocketServer::~LoggerSocketServer() {
  server_->close();
  QLocalServer::removeServer(path_);
}

bool LoggerSocketServer::Listen() {
  QLocalServer::removeServer(path_);
  if (!server_->listen(path_)) {
    error_ = server_->errorString();
    return false;
  }
  return true;
}

void LoggerSocketServer::Accept() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    if (client_) {
      s->abort();
      s->deleteLater();
      continue;
    }
    client_ = s;
    // Part of a report left by the client before must not be joined to this one's bytes.
    pending_.clear();
    connect(s, &QLocalSocket::readyRead, this, &LoggerSocketServer::Read);
    connect(s, &QLocalSocket::disconnected, this, &LoggerSocketServer::Dropped);
  }
}

void LoggerSocketServer::Dropped() {
  if (client_) client_->deleteLater();
  client_ = nullptr;
  queue_.clear();
  timer_.stop();
}

void LoggerSocketServer::Read() {
  if (!client_) return;
  pending_.append(client_->readAll());
  while (pending_.size() >= usb::kReportSize) {
    Report in{};
    for (int k = 0; k < usb::kReportSize; ++k) in[static_cast<size_t>(k)] = static_cast<uint8_t>(pending_[k]);
    pending_.remove(0, usb::kReportSize);
    const qint64 now = TheClock().ElapsedMs();
    for (const Action& a : model_.Receive(in)) {
      // No action is due before the one queued ahead of it: with the last at 150, a reply computed
      // for 100 also gets 150. Flush can then stop at the first entry not yet due.
      const qint64 at = std::max(now + a.atMs, queue_.empty() ? 0 : queue_.back().atMs);
      queue_.push_back({a, at});
    }
    if (onReceived) onReceived(model_.Log().back());
  }
  Flush();
}

// Sends everything due; the timer wakes it for the rest.
void LoggerSocketServer::Flush() {
  while (!queue_.empty() && queue_.front().atMs <= TheClock().ElapsedMs()) {
    const Action a = queue_.front().action;
    queue_.pop_front();
    switch (a.kind) {
      case Action::Send:
        if (client_) {
          client_->write(reinterpret_cast<const char*>(a.report.data()), usb::kReportSize);
          client_->flush();
        }
        break;
      case Action::Unplug: Pull(); break;
      case Action::Plug:
        if (!server_->isListening()) static_cast<void>(Listen());  // a failure is kept in ErrorText()
        break;
    }
  }
  if (!queue_.empty())
    timer_.start(static_cast<int>(std::max<qint64>(0, queue_.front().atMs - TheClock().ElapsedMs())));
}

// The adapter pulled out: the connection ends and nobody can connect until it is plugged again.
void LoggerSocketServer::Pull() {
  std::deque<Due> rest;
  for (const Due& d : queue_) {
    // The return of the adapter outlives the unplug; replies still waiting are lost.
    if (d.action.kind == Action::Plug) rest.push_back(d);
  }
  server_->close();
  if (client_) {
    QLocalSocket* s = client_;
    client_ = nullptr;
    // Cut off first, so that the abort does not call Dropped, which empties the queue and stops
    // the timer.
    s->disconnect(this);
    s->abort();
    s->deleteLater();
  }
  queue_ = std::move(rest);
}

}  // namespace qz::sim
