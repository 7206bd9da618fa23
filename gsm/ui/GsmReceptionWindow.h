#pragma once
// What the reception engine shows, on the desktop: its tray icon during a pass, the modem-failure
// balloon, the new-message pop-up, and the main window's list refresh with "有新数据。".
#include "gsm/FrmGsmReceiving.h"

namespace qz {

class GsmReceptionWindow : public GsmReceptionNotices {
 public:
  ~GsmReceptionWindow() override;
  void PlaceInTray() override;
  void RemoveFromTray() override;
  void ModemFailed(const QString& why) override;
  void ShowPopup(const QString& messages, int dataMessages) override;
  void TimedPassDone(bool newData) override;
};

// Makes the engine report to the desktop.
void InstallGsmReceptionWindow();

}  // namespace qz
