/*
 * Keeps the two pointers through which Ui() picks an implementation: one set by SetUi() wins,
 * otherwise the default, which starts as the console object defined here. Neither pointer owns its
 * target, so an installed object must outlive its use.
 */
#include "platform/UiServices.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstdio>

namespace qz {
namespace {

// Without windows: the text of a message goes to the error output and the box answers as if it
// were closed; every dialog is cancelled.
class ConsoleUiServices : public UiServices {
 public:
  Answer MessageBox(const MessageBoxRequest& r) override {
    std::fprintf(stderr, "%s\n",
                 (r.title.isEmpty() ? r.text : r.title + QStringLiteral(" ") + r.text).toLocal8Bit().constData());
    // AbortRetryIgnore also lands in the default branch, so its callers can receive Cancel
    // although the box has no such button.
    switch (r.buttons) {
      case Buttons::Ok: return Answer::Ok;
      case Buttons::YesNo: return Answer::No;
      default: return Answer::Cancel;
    }
  }
  std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
  QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(const QString&, const QString&, const QString&, bool) override { return {}; }
  bool PrintDialog(QPrinter&, const QString&) override { return false; }
  bool OpenDocument(const QString& target) override {
    const QUrl url = QFileInfo::exists(target) || target.startsWith('/') ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
  }
  bool StartProgram(const QString& program, const QStringList& args, const QString& folder) override {
    // True means only that the process started; it runs on independently and its exit code is not
    // seen.
    return QProcess::startDetached(program, args, folder);
  }
};

ConsoleUiServices g_console;
UiServices* g_default = &g_console;
UiServices* g_ui = nullptr;

}  // namespace

UiServices& Ui() { return g_ui ? *g_ui : *g_default; }
void SetUi(UiServices* s) { g_ui = s; }
// Null is replaced here, so Ui() can dereference g_default unchecked.
void SetDefaultUi(UiServices* s) { g_default = s ? s : &g_console; }

}  // namespace qz
