/*
 * Stands in for the dialogs and the shell: a dialog call is recorded in `calls` first, then
 * answered from the front of its queue, or by a fixed default when that queue is empty. Open and
 * save dialogs share one queue, as do plain and password input boxes, so their answers must be
 * queued in the order the dialogs appear. Starting a program and opening a document both answer
 * with `shellSucceeds`.
 */
#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace qz::testing {

QStringList ScriptedUi::Messages() const {
  QStringList out;
  for (const auto& c : calls)
    if (c.kind == UiCall::Message) out << c.text;
  return out;
}

QStringList ScriptedUi::TitledMessages() const {
  QStringList out;
  for (const auto& c : calls)
    if (c.kind == UiCall::Message) out << c.title + "|" + c.text;
  return out;
}

// Searches from the newest call back. The result refers into `calls`, so recording another call or
// clearing the list can invalidate it; with no match the test is marked failed but runs on, and
// the static blank record keeps the reference valid.
const UiCall& ScriptedUi::Last(UiCall::Kind k) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->kind == k) return *it;
  ADD_FAILURE() << "no ui call of kind " << k;
  static UiCall none{UiCall::Message, {}, {}, Buttons::Ok, Icon::None, {}};
  return none;
}

int ScriptedUi::Count(UiCall::Kind k) const {
  int n = 0;
  for (const auto& c : calls) n += c.kind == k;
  return n;
}

Answer ScriptedUi::MessageBox(const MessageBoxRequest& r) {
  calls.push_back({UiCall::Message, r.text, r.title, r.buttons, r.icon, {}, false, false, r.defaultButton});
  // Runs after the recording and before an answer is chosen, so the callback can inspect this call
  // and still queue its answer.
  if (onMessage) onMessage(r);
  if (!answers.empty()) {
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  switch (r.buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Ok;
  }
}

std::optional<QString> ScriptedUi::InputBox(const QString& prompt, const QString& title, const QString& def) {
  // The proposed text is kept in `args`. A queued nullopt cancels just as an empty queue does.
  calls.push_back({UiCall::Input, prompt, title, Buttons::Ok, Icon::None, {def}});
  if (inputs.empty()) return std::nullopt;
  auto a = inputs.front();
  inputs.pop_front();
  return a;
}

std::optional<QString> ScriptedUi::PasswordBox(const QString& prompt, const QString& title, const QString& def) {
  std::optional<QString> a = InputBox(prompt, title, def);
  // InputBox has just appended its record, so the last call is this one.
  calls.back().masked = true;
  return a;
}

QString ScriptedUi::OpenFileName(const QString& title, const QString& start, const QString& filter) {
  calls.push_back({UiCall::Open, title, start, Buttons::Ok, Icon::None, {filter}});
  if (files.empty()) return {};
  QString f = files.front();
  files.pop_front();
  return f;
}

QString ScriptedUi::SaveFileName(const QString& title, const QString& proposed, const QString& filter,
                                 bool askBeforeOverwrite) {
  calls.push_back({UiCall::Save, title, proposed, Buttons::Ok, Icon::None, {filter}, askBeforeOverwrite});
  if (files.empty()) return {};
  QString f = files.front();
  files.pop_front();
  return f;
}

bool ScriptedUi::PrintDialog(QPrinter& printer, const QString& title) {
  calls.push_back({UiCall::Print, title, {}, Buttons::Ok, Icon::None, {}});
  if (prints.empty()) return false;
  const bool ok = prints.front();
  prints.pop_front();
  return ok;
}

bool ScriptedUi::OpenDocument(const QString& target) {
  calls.push_back({UiCall::OpenDoc, target, {}, Buttons::Ok, Icon::None, {}});
  return shellSucceeds;
}

bool ScriptedUi::StartProgram(const QString& program, const QStringList& args, const QString& folder) {
  calls.push_back({UiCall::Start, program, folder, Buttons::Ok, Icon::None, args});
  return shellSucceeds;
}

void ScriptedUi::Beep() { calls.push_back({UiCall::Beep, {}, {}, Buttons::Ok, Icon::None, {}}); }

}  // namespace qz::testing
