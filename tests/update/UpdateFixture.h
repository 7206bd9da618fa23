#pragma once
// A program folder, scripted dialogs, a manual clock and a local update server serving
// "svr2ip.txt" (naming 127.0.0.1) and "NewVer.txt"; runs are made against it.
#include "platform/Clock.h"
#include "update/OnlineUpdate.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/update/SignedProgram.h"
#include "tests/update/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QFile>

namespace qz::testing {

// Records the log and answers the closing question from a script (default: agree).
class RecordingNotice : public UpdateNotice {
 public:
  void AddLine(const QString& line) override { lines << line; }
  bool AgreeToClose() override {
    ++asked;
    return agree;
  }
  QStringList lines;
  bool agree = true;
  int asked = 0;
};

inline const QString kBase = QStringLiteral("/updateOnline/QZ_m8Usb");

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Serve("/svr2ip.txt", "SVR2IP=127.0.0.1\r\n");
    server.Serve(kBase + "/NewVer.txt", "1.2.14\r\n1.2.14 新的曲线窗口\r\n1.2.13 首个版本\r\n");
  }

  UpdateRun Run(bool online = true) {
    UpdateRun r;
    r.site = Site(online);
    r.running = {1, 2, 13};
    r.programFolder = app.Path();
    r.certificate = Kit().makersCert;
    r.endProgram = [this] { ++ended; };
    return r;
  }

  OnlineSite Site(bool online = true) {
    OnlineSite s;
    s.webRoot = server.Root();
    s.isOnline = [online] { return online; };
    s.updatePort = server.Port();
    s.text.stallMs = s.text.totalMs = 5000;
    s.program.stallMs = s.program.totalMs = 5000;
    return s;
  }

  QByteArray Stored(const QString& name) {
    QFile f(app.File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  TempAppFolder app{false};
  ScriptedUi ui;
  ManualClock clock;
  ScopedClock useClock{&clock};
  TestHttpServer server;
  RecordingNotice notice;
  int ended = 0;
};

}  // namespace qz::testing
