#pragma once
// The tip balloon: a small balloon-shaped window with a short text, placed by its caller beside a
// control. It closes itself when its timer fires (10 s unless the caller sets another interval),
// when the user clicks its surface or its close mark, or when the mouse moves over the close mark.
// Closing unloads it, so the next use loads a fresh balloon with the 10 s interval.
//
// One balloon for the whole program, reached through MyTip(). Callers: load it (MyTip()), set
// Text1, move it, optionally set Timer1's interval, then Show(modal). A modal showing waits until
// the balloon closes; a second modal showing while one waits shows nothing new and returns at once.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPolygon>
#include <QTimer>
#include <QWidget>

namespace qz {

class FrmMyTip : public QWidget {
  Q_OBJECT
 public:
  FrmMyTip();

  QPlainTextEdit* Text1;
  QLabel* Image1;
  QTimer* Timer1;

  void Show(bool modal);
  // The timer's step: closes the balloon.
  void Timer1_Timer();
  // Hides and unloads the balloon (deleted once control returns to the event loop).
  void Unload();

  // The balloon's outline, in pixels from the window's upper-left corner (20 points).
  static QPolygon RegionPoints();
  // Where the balloon's client area begins inside the window (below a caption and border that
  // the region cuts away); the controls' places are counted from here.
  static QPoint ClientOrigin();

 signals:
  void unloaded();

 protected:
  void showEvent(QShowEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool unloaded_ = false;
};

// The balloon, loaded (not shown) when it is not.
FrmMyTip* MyTip();
bool MyTipLoaded();
// Hides and unloads the balloon when it is loaded.
void UnloadMyTip();

}  // namespace qz
