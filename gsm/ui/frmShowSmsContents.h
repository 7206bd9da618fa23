#pragma once
// The new-message pop-up: a borderless window that rises from below the screen's bottom-right
// corner with the messages of the last handled listing, rests five seconds and sinks again,
// without ever taking the focus. The arrival sound starts 100 ms after it appears. An entry of the
// main window asked during the rest ends it (ReceptionRest) and runs once it has returned.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace qz {

class frmShowSmsContents : public QWidget {
  Q_OBJECT

 public:
  // The one pop-up while it is on screen; nullptr otherwise.
  static frmShowSmsContents* Loaded();

  QLabel* Label1;
  QLabel* Label2;
  QPlainTextEdit* Text1;
  QTimer* Timer1;
  QTimer* Timer2;
  QTimer* TimerSong;

  // The timers' handlers: one rising step, one sinking step, the arrival sound.
  void Timer1_Timer();
  void Timer2_Timer();
  void TimerSong_Timer();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend void LoadSmsPopup(const QString& messages, int dataMessages);
  frmShowSmsContents();
  void PlaceAt(int offsetTw);
};

// Loads the pop-up with the messages of the last handled listing and the count of data messages
// among them; nothing happens while one is on screen.
void LoadSmsPopup(const QString& messages, int dataMessages);

}  // namespace qz
