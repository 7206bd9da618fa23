#pragma once
// How a long operation without windows tells what it is doing: the lines of a status display and
// its messages. The window that runs the operation passes the status window's adapter
// (core/ui/StatusWindowProgress.h) or its own; tests pass a recorder or nothing.
//
// Every step does nothing by default, and Message asks through Ui(), so an implementation
// overrides only what it shows.
#include "platform/UiServices.h"

#include <QColor>
#include <QString>

namespace qz {

class OperationStatus {
 public:
  virtual ~OperationStatus() = default;
  // Prepares the display for a new operation; its first line reads "请稍等，正在通讯.....".
  virtual void Busy() {}
  // Busy(), unless the display is already prepared for a running operation.
  virtual void KeepBusy() {}
  // Busy(), then the first line.
  virtual void Begin(const QString& first) {
    Busy();
    First(first);
  }
  virtual void First(const QString& text) {}
  // The first line's text colour from now on (the display's own colour until it closes).
  virtual void FirstColor(const QColor& color) {}
  // The second line, made visible.
  virtual void Second(const QString& text) {}
  virtual void HideSecond() {}
  // The operation is over: the display closes.
  virtual void End() {}
  // A message to the user, with the answer.
  virtual Answer Message(const MessageBoxRequest& request) { return Ui().MessageBox(request); }

  Answer Message(const QString& text, const QString& title = {}, Buttons b = Buttons::Ok, Icon i = Icon::None,
                 int defaultButton = 0) {
    return Message(MessageBoxRequest{text, title, b, i, defaultButton});
  }
};

// A status that shows no lines (messages still go through Ui()).
OperationStatus& NoStatus();

}  // namespace qz
