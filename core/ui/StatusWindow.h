#pragma once
// The shared operation-status window "操作状态显示：".
//
// Long operations call ShowBusy(), write their progress into Label1 (and Label2), and unload the
// window when done. The window shows itself at its first one-second timer tick, on top of the
// window order but without taking the focus, one window height above the screen's centre. Shown
// or activated otherwise, it stands in the middle of the screen until the next tick.
//
// Handlers that run inside a wait may unload the window, so never hold a pointer to it across a
// wait: reach it through StationShow() each time, which loads it again when needed.
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

namespace qz {

class Frm_Station_Show : public QWidget {
  Q_OBJECT
 public:
  Frm_Station_Show();

  QLabel* Label1;
  QLabel* Label2;
  QProgressBar* ProgressBar1;
  QTimer* Timer1;
  QString Tag;

  // The timer's step: bring to the front without activating, then place one height above centre.
  void Timer1_Timer();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BringToFront();
  void MoveAboveCentre();
};

// The window, loaded (not shown) when it is not.
Frm_Station_Show* StationShow();
// Whether the window is loaded now.
bool StationShowLoaded();
// Hides and unloads the window; the next StationShow() loads a fresh one.
void UnloadStationShow();
// Prepares the window for a new operation: timer on, progress bar hidden, the first line reads
// "请稍等，正在通讯.....".
void ShowBusy();

}  // namespace qz
