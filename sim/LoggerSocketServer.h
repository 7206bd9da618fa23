#pragma once
// The logger simulator behind a Unix stream socket, as QZ_HID_SOCKET expects it: the program is
// the client; each report is eight raw bytes in each direction. While a client is connected the
// adapter counts as plugged; closing the connection unplugs it. One client at a time.
//
// Replies go out at their paced times on the program's clock (one Qt timer for the queue). An
// unplug in the middle of a page closes the connection and stops listening until the adapter
// comes back.
#include "sim/LoggerModel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace qz::sim {

class LoggerSocketServer : public QObject {
  Q_OBJECT
 public:
  LoggerSocketServer(LoggerModel& model, QString path);
  ~LoggerSocketServer() override;
  // Listens at the path (an old socket file there is removed first); false when it cannot.
  [[nodiscard]] bool Listen();
  QString ErrorText() const { return error_; }
  // Called with every report received (for the program's log).
  std::function<void(const ReceivedReport&)> onReceived;

 private:
  void Accept();
  void Read();
  void Flush();
  void Pull();
  void Dropped();

  LoggerModel& model_;
  QString path_;
  QString error_;
  QLocalServer* server_;
  QPointer<QLocalSocket> client_;
  QByteArray pending_;
  struct Due {
    Action action;
    qint64 atMs;
  };
  std::deque<Due> queue_;
  QTimer timer_;
};

}  // namespace qz::sim
