#pragma once
// Test double of the ui-services: answers every dialog from a script and records every call.
#include "platform/UiServices.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace qz::testing {

struct UiCall {
  enum Kind { Message, Input, Open, Save, Print, OpenDoc, Start, Beep } kind;
  QString text;   // message text, prompt, dialog title, document or program
  QString title;  // message title, start folder or proposed path
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  QStringList args;                 // program arguments, or the file filter
  bool askBeforeOverwrite = false;  // save dialogs
  bool masked = false;              // input boxes that mask what is typed
  int defaultButton = 0;            // message boxes: the button Enter presses (0-based)
};

class ScriptedUi : public UiServices {
 public:
  ScriptedUi() { SetUi(this); }
  ~ScriptedUi() override { SetUi(nullptr); }

  // Answers, taken in order; when a queue is empty the default answer is used.
  std::deque<Answer> answers;                 // message boxes (default: Ok/Yes, the first button)
  std::deque<std::optional<QString>> inputs;  // input boxes (default: cancelled)
  std::deque<QString> files;                  // open/save dialogs (default: cancelled)
  std::deque<bool> prints;                    // print dialogs (default: cancelled)
  bool shellSucceeds = true;
  // Called inside each message box, e.g. to check what the window shows at that moment.
  std::function<void(const MessageBoxRequest&)> onMessage;

  std::vector<UiCall> calls;

  // Messages shown so far, in order.
  QStringList Messages() const;
  // The same, each as "title|text".
  QStringList TitledMessages() const;
  // The last call of a kind; fails the test when there is none.
  const UiCall& Last(UiCall::Kind k) const;
  int Count(UiCall::Kind k) const;

  Answer MessageBox(const MessageBoxRequest& r) override;
  std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def) override;
  // Recorded as an input box with `masked`; answered from `inputs` like one.
  std::optional<QString> PasswordBox(const QString& prompt, const QString& title, const QString& def) override;
  QString OpenFileName(const QString& title, const QString& start, const QString& filter) override;
  QString SaveFileName(const QString& title, const QString& proposed, const QString& filter,
                       bool askBeforeOverwrite) override;
  bool PrintDialog(QPrinter& printer, const QString& title) override;
  bool OpenDocument(const QString& target) override;
  bool StartProgram(const QString& program, const QStringList& args, const QString& folder) override;
  void Beep() override;
};

}  // namespace qz::testing
