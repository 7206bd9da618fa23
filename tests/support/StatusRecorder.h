#pragma once
// An OperationStatus that notes every step of the status display: "busy", "keep busy",
// "first:<text>", "second:<text>", "hide second", "end". Messages go through Ui() as usual.
#include "core/OperationStatus.h"

#include <QStringList>

namespace qz::testing {

class StatusRecorder : public OperationStatus {
 public:
  void Busy() override { calls << QStringLiteral("busy"); }
  void KeepBusy() override { calls << QStringLiteral("keep busy"); }
  void First(const QString& text) override { calls << QStringLiteral("first:") + text; }
  void Second(const QString& text) override { calls << QStringLiteral("second:") + text; }
  void HideSecond() override { calls << QStringLiteral("hide second"); }
  void End() override { calls << QStringLiteral("end"); }

  // The steps noted since the last call.
  QStringList Take() {
    QStringList out = calls;
    calls.clear();
    return out;
  }

  QStringList calls;
};

}  // namespace qz::testing
