#pragma once
// What the reception engine shows, on the desktop: its tray icon during a pass, the modem-failure
// balloon, the new-message pop-up, the main window's list refresh with "有新数据。", the status
// window while a pass ends for a step that waits for it, and the GSM panel's paused state while a
// due pass is held back.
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
  void PassHeldBack(bool held) override;
};

// Makes the engine report to the desktop.
void InstallGsmReceptionWindow();

}  // namespace qz
