/*
 * Works out the balloon's place from the main window and two of its widgets, calculating in twips
 * and moving in pixels.
 */
#include "gsm/ui/ShowGsmFailTip.h"

#include "core/ui/FrmMyTip.h"
#include "core/MainWindowPort.h"
#include "gsm/GsmFailTip.h"
#include "platform/Twips.h"

#include <QWidget>

namespace qz {

void ShowGsmFailTip(const QString& text) {
  FrmMyTip* tip = MyTip();
  tip->Text1->setPlainText(text);
  // Stays at 0, 0 without a main window; a missing Frame1 or Image6 counts as 0 in the
  // calculation.
  QPoint place;
  if (MainWindowPort* main = TheMainWindow()) {
    const QWidget* w = main->Window();
    const QWidget* frame = w->findChild<QWidget*>(QStringLiteral("Frame1"));
    const QWidget* indicator = w->findChild<QWidget*>(QStringLiteral("Image6"));
    const QPoint window(PxToTw(w->frameGeometry().x()), PxToTw(w->frameGeometry().y()));
    place = GsmFailTipPlace(window, frame ? QPoint(PxToTw(frame->x()), PxToTw(frame->y())) : QPoint(),
                            indicator ? PxToTw(indicator->x()) : 0);
  }
  tip->move(Tw(place.x()), Tw(place.y()));
  tip->Timer1->setInterval(kGsmFailTipMs);
  tip->Show(true);
}

}  // namespace qz
