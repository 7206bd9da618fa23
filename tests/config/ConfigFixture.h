#pragma once
// The configuration tests' setting: a simulated logger on the in-process adapter and a manual
// clock (UsbFixture), a throw-away program folder with the shipped log database, scripted dialogs
// and a status recorder.
#include "core/OperationStatus.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "device/QzCommands.h"
#include "tests/device/UsbFixture.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QStringList>

namespace qz::testing {

// Every line of the status as "busy", "first:<text>", "end"; messages go to the ui.
class RecordingStatus : public OperationStatus {
 public:
  void Busy() override { calls << QStringLiteral("busy"); }
  void First(const QString& text) override { calls << "first:" + text; }
  void End() override { calls << QStringLiteral("end"); }
  QStringList calls;
};

class ConfigFixture : public UsbFixture {
 protected:
  ConfigFixture() {
    UsbLink().QzSn.clear();
    UsbLink().QzInfoBytes.clear();
    SensorCount = 0;
    ServiceMode = false;
  }
  ~ConfigFixture() override { SensorCount = 0; }

  // The reports received since the last call.
  QStringList Take() {
    QStringList r = Received();
    Model().ClearLog();
    return r;
  }
  QString Stored(const QString& key) { return PeekIniString(kIniSection, key, IniFileName()); }

  TempAppFolder app;
  ScriptedUi ui;
  RecordingStatus status;
};

}  // namespace qz::testing
