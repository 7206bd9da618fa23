/*
 * Answers one request per connection from a table of fixed bodies, then closes the connection.
 * Accepting and answering run as signal handlers, so a test has to run an event loop while it
 * waits for a reply.
 */
#include "tests/update/TestHttpServer.h"

#include <QTcpSocket>

namespace qz::testing {

TestHttpServer::TestHttpServer() {
  // Port 0 lets the system pick a free port, so test programs running side by side do not collide;
  // Port() reports the choice.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::Accept);
}

QString TestHttpServer::Root() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }

void TestHttpServer::Accept() {
  while (QTcpSocket* s = server_.nextPendingConnection()) {
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    // Shared with the handler because a request may arrive in several pieces, with readyRead
    // emitted more than once.
    auto request = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::readyRead, this, [this, s, request] {
      if (request->contains("\r\n\r\n")) return;  // answered already
      *request += s->readAll();
      if (!request->contains("\r\n\r\n")) return;
      // "GET /NewVer.txt HTTP/1.1" splits into three parts; the second is the path.
      const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
      const QString path = first.size() >= 2 ? QString::fromLatin1(first[1]) : QString();
      requests << path;
      if (silent_) return;
      QByteArray answer;
      if (bodies_.contains(path)) {
        const QByteArray& body = bodies_[path];
        answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      } else {
        answer =
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 22\r\nConnection: close\r\n\r\n"
            "<html>not found</html>";
      }
      s->write(answer);
      s->disconnectFromHost();
    });
  }
}

}  // namespace qz::testing
