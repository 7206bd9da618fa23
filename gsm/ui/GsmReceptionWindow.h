#pragma once
// What the reception engine shows, on the desktop: its tray icon during a pass, the modem-failure
// balloon, the new-message pop-up, the main window's list refresh with "有新数据。", and the status
// window while a pass ends for an entry of the main window.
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
  void EndingPass(bool ending) override;
};

// Makes the engine report to the desktop.
void InstallGsmReceptionWindow();

}  // namespace qz
