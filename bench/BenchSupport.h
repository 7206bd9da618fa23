#pragma once
// What the benchmarks share: ui-services that answer every dialog with its first button (Yes to
// a question) and show nothing (in force while the object lives), and a throw-away program
// folder holding the template.
#include "device/DatasetFile.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace qz::bench {

class SilentUi : public UiServices {
 public:
  SilentUi() { SetUi(this); }
  ~SilentUi() override { SetUi(nullptr); }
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

// Makes `dir` the program folder and copies the built template into it; false (with a message)
// when the template is missing. Needs QZ_BUILD_DIR.
inline bool UseProgramFolder(const QTemporaryDir& dir) {
  SetAppPath(dir.path());
  if (QFile::copy(QStringLiteral(QZ_BUILD_DIR "/砼温QZ_记录2K.mdb"), TemplatePath())) return true;
  std::fprintf(stderr, "template missing in %s\n", QZ_BUILD_DIR);
  return false;
}

}  // namespace qz::bench
