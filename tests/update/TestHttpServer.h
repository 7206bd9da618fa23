#pragma once
// A small HTTP server on 127.0.0.1 for the update tests: serves fixed bodies by path, answers 404
// for anything else, records every requested path, and can stay silent.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

namespace qz::testing {

class TestHttpServer : public QObject {
 public:
  TestHttpServer();

  quint16 Port() const { return server_.serverPort(); }
  // "http://127.0.0.1:<port>": the web root of the tests.
  QString Root() const;

  void Serve(const QString& path, const QByteArray& body) { bodies_[path] = body; }
  void Remove(const QString& path) { bodies_.remove(path); }
  // Accept connections but never answer.
  void SetSilent(bool silent) { silent_ = silent; }

  QStringList requests;  // paths, in order

 private:
  void Accept();

  QTcpServer server_;
  QHash<QString, QByteArray> bodies_;
  bool silent_ = false;
};

}  // namespace qz::testing
