#pragma once
// The service tests' setting: a simulated logger on the in-process adapter and a manual clock
// (UsbFixture), a throw-away program folder, scripted dialogs and a recorder of status lines.
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/OperationStatus.h"
#include "device/QzCommands.h"
#include "tests/device/UsbFixture.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QStringList>

namespace qz::testing {

// Every step of a status as "busy", "first:<text>", "color:<#rrggbb>", "end"; messages go to the ui.
class StatusLines : public OperationStatus {
 public:
  void Busy() override { lines << QStringLiteral("busy"); }
  void First(const QString& text) override { lines << "first:" + text; }
  void FirstColor(const QColor& color) override { lines << "color:" + color.name(); }
  void End() override { lines << QStringLiteral("end"); }
  QStringList lines;
};

class ServiceFixture : public UsbFixture {
 protected:
  ServiceFixture() { clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 20, 0))); }

  // The reports received since the last call.
  QStringList Take() {
    QStringList r = Received();
    Model().ClearLog();
    return r;
  }
  // Times (ms after the first) of the reports received since the last ClearLog.
  std::vector<qint64> Times() const {
    std::vector<qint64> out;
    const auto& log = const_cast<sim::InProcessLogger&>(logger).Model().Log();
    for (const auto& r : log) out.push_back(r.elapsedMs - log.front().elapsedMs);
    return out;
  }

  TempAppFolder app;
  ScriptedUi ui;
  StatusLines status;
};

}  // namespace qz::testing
