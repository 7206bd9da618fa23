/*
 * Turns the reception engine's notices into tray icon, balloon, pop-up and status window, and
 * passes some on to the main window, if there is one. The tray icon is kept in g_tray, outside the
 * object, so at most one exists at a time.
 */
#include "gsm/ui/GsmReceptionWindow.h"

#include "core/MainWindowPort.h"
#include "core/TrayIcon.h"
#include "core/ui/StatusWindow.h"
#include "gsm/ui/ShowGsmFailTip.h"
#include "gsm/ui/frmShowSmsContents.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>

namespace qz {

namespace {

const QString kReceivingTip = QStringLiteral("短信接收中...");
const QString kEndingPassText = QStringLiteral("请稍等，正在结束本次短信接收.....");
QPointer<QSystemTrayIcon> g_tray;

}  // namespace

// The class is named because a destructor does not dispatch to overrides in derived classes.
GsmReceptionWindow::~GsmReceptionWindow() { GsmReceptionWindow::RemoveFromTray(); }

void GsmReceptionWindow::PlaceInTray() {
  TrayIcon.hIcon = QApplication::windowIcon();
  TrayIcon.szTip = kReceivingTip;
  // A second call keeps the icon already shown; without a system tray only the TrayIcon fields are
  // filled.
  if (g_tray || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  g_tray = new QSystemTrayIcon(TrayIcon.hIcon);
  g_tray->setObjectName(QStringLiteral("GsmReceivingTrayIcon"));
  g_tray->setToolTip(kReceivingTip);
  g_tray->show();
}

void GsmReceptionWindow::RemoveFromTray() {
  if (!g_tray) return;
  g_tray->hide();
  // The QPointer turns null by itself, so the next pass can make a new icon.
  delete g_tray.data();
}

void GsmReceptionWindow::ModemFailed(const QString& why) {
  if (why.isEmpty())
    ShowGsmFailTip();
  else
    ShowGsmFailTip(QStringLiteral("\r\n") + why);
}

void GsmReceptionWindow::ShowPopup(const QString& messages, int dataMessages) { LoadSmsPopup(messages, dataMessages); }

void GsmReceptionWindow::TimedPassDone(bool newData) {
  if (MainWindowPort* main = TheMainWindow()) {
    main->ListMdb();
    if (newData) main->ShowNewDataLabel();
  }
}

void GsmReceptionWindow::EndingPass(bool ending) {
  if (!ending) {
    UnloadStationShow();
    return;
  }
  ShowBusy();
  StationShow()->Label1->setText(kEndingPassText);
}

void GsmReceptionWindow::PassHeldBack(bool held) {
  if (MainWindowPort* main = TheMainWindow()) main->ShowPassHeldBack(held);
}

void InstallGsmReceptionWindow() {
  // Static, so the pointer handed over stays valid after this function returns.
  static GsmReceptionWindow window;
  SetGsmReceptionNotices(&window);
}

}  // namespace qz
