#pragma once
// What the other parts of the program do with the one main window.
//
// The reception engine refreshes its dataset list, shows its "有新数据。" label and has its GSM panel
// tell a held-back pass, the USB link writes the adapter state into the first panel of its status
// bar, and tips are placed beside its controls (found by object name on Window()). The main window
// registers itself while it exists; TheMainWindow() is null before it is created and after it is
// gone, so callers check it.
#include <QString>

class QWidget;

namespace qz {

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;
  // Rebuilds the dataset list.
  virtual void ListMdb() = 0;
  // Shows the label that announces new data (a click on it refreshes the list and hides it).
  virtual void ShowNewDataLabel() = 0;
  // The text of the status bar's first panel (the USB adapter state).
  virtual void SetUsbStateText(const QString& text) = 0;
  // Whether a due reception pass is held back (the GSM panel shows reception paused meanwhile).
  virtual void ShowPassHeldBack(bool held) = 0;
  // The window itself.
  virtual QWidget* Window() = 0;
};

MainWindowPort* TheMainWindow();
// Registers the main window (nullptr when it goes away).
void SetTheMainWindow(MainWindowPort* w);

}  // namespace qz
