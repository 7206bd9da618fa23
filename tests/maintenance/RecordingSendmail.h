#pragma once
// A sendmail on PATH (in force while the object lives) that records its arguments and the message
// it reads, and exits with a chosen code.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace qz::testing {

class RecordingSendmail {
 public:
  explicit RecordingSendmail(int exitCode = 0) : savedPath_(qgetenv("PATH")) {
    SetExitCode(exitCode);
    qputenv("PATH", (bin_.path() + ":").toLocal8Bit() + savedPath_);
  }
  ~RecordingSendmail() { qputenv("PATH", savedPath_); }

  void SetExitCode(int exitCode) {
    const QString script = QStringLiteral(
                               "#!/bin/sh\n"
                               "printf '%s\\n' \"$@\" > '%1/args'\n"
                               "cat > '%1/message'\n"
                               "exit %2\n")
                               .arg(bin_.path())
                               .arg(exitCode);
    QFile f(bin_.path() + "/sendmail");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(script.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Makes PATH hold no sendmail at all (only this empty-of-sendmail folder).
  void Remove() {
    QFile::remove(bin_.path() + "/sendmail");
    qputenv("PATH", bin_.path().toLocal8Bit());
  }
  bool Called() const { return QFile::exists(bin_.path() + "/message"); }
  void Forget() {
    QFile::remove(bin_.path() + "/message");
    QFile::remove(bin_.path() + "/args");
  }
  QByteArray Args() const { return Read("args"); }
  QByteArray Message() const { return Read("message"); }

 private:
  QByteArray Read(const QString& name) const {
    QFile f(bin_.path() + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir bin_;
  QByteArray savedPath_;
};

}  // namespace qz::testing
