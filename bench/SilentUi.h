#pragma once
// The benchmarks' ui-services: every dialog answered with its first button (Yes to a question),
// nothing shown.
#include "platform/UiServices.h"

namespace qz::bench {

class SilentUi : public UiServices {
 public:
  Answer MessageBox(const MessageBoxRequest& r) override {
    return r.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
  }
  std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
  QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(const QString&, const QString&, const QString&, bool) override { return {}; }
  bool PrintDialog(QPrinter&, const QString&) override { return false; }
  bool OpenDocument(const QString&) override { return false; }
  bool StartProgram(const QString&, const QStringList&, const QString&) override { return false; }
};

}  // namespace qz::bench
