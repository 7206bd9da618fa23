#pragma once
// Every message box, input box, file dialog, print dialog and shell action of the program goes
// through this interface. Programs with windows install the Qt implementation (platform/ui/
// QtUiServices.h); tests install ScriptedUi (tests/support), which answers from a script and
// records every call. Without either, a console fallback is in force: message texts go to the
// error output, every dialog is cancelled, documents and programs still open.
#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

namespace qz {

// Buttons and icons of a message box, in the combinations the program's boxes use.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxRequest {
  QString text;
  QString title;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  int defaultButton = 0;  // 0-based index of the default button
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  virtual Answer MessageBox(const MessageBoxRequest& request) = 0;
  // std::nullopt when cancelled.
  [[nodiscard]] virtual std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                                        const QString& defaultText) = 0;
  // An input box whose text is masked while it is typed (passwords); std::nullopt when cancelled.
  // The answer is never recorded or shown by an implementation.
  [[nodiscard]] virtual std::optional<QString> PasswordBox(const QString& prompt, const QString& title,
                                                           const QString& defaultText) {
    return InputBox(prompt, title, defaultText);
  }
  // Empty when cancelled. `filter` is in Qt's form ("文本文件 (*.txt *.TXT)").
  virtual QString OpenFileName(const QString& title, const QString& startFolder, const QString& filter) = 0;
  // The dialog asks before an existing file is chosen only with `askBeforeOverwrite`; windows
  // that ask their own question leave it off.
  virtual QString SaveFileName(const QString& title, const QString& proposedPath, const QString& filter,
                               bool askBeforeOverwrite = false) = 0;
  // Lets the user choose and set up a printer; false when cancelled.
  [[nodiscard]] virtual bool PrintDialog(QPrinter& printer, const QString& title = {}) = 0;
  // Opens a document, folder or URL with the desktop's default program; false when it failed.
  [[nodiscard]] virtual bool OpenDocument(const QString& pathOrUrl) = 0;
  // Starts a program with an argument list (never a shell string); false when it did not start.
  [[nodiscard]] virtual bool StartProgram(const QString& program, const QStringList& args,
                                          const QString& workingFolder = {}) = 0;
  // The desktop's standard beep (a refused key, the start of a modem pass).
  virtual void Beep() {}

  // Shorthand for the common message box.
  Answer Message(const QString& text, const QString& title = {}, Buttons b = Buttons::Ok, Icon i = Icon::None,
                 int defaultButton = 0) {
    return MessageBox({text, title, b, i, defaultButton});
  }
};

// The services in force.
UiServices& Ui();
// Installs `s` (not owned); nullptr restores the default.
void SetUi(UiServices* s);
// The default that SetUi(nullptr) restores (not owned); nullptr restores the console fallback.
void SetDefaultUi(UiServices* s);

}  // namespace qz
