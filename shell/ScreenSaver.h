#pragma once
// The screen-saver switch: the main window switches the screen saver off while it runs and on
// again when it closes. Nothing is written to the user's desktop settings.
//
// The desktop implementation asks org.freedesktop.ScreenSaver on the session bus to inhibit the
// screen saver (Inhibit/UnInhibit); when there is no session bus or no such service, both switches
// do nothing. Tests install a recording switch with SetScreenSaver().
#include <QString>

namespace qz {

class ScreenSaverSwitch {
 public:
  virtual ~ScreenSaverSwitch() = default;
  virtual void SwitchOff() = 0;
  virtual void SwitchOn() = 0;
};

// The switch in force.
ScreenSaverSwitch& ScreenSaver();
// Installs `s` (not owned); nullptr restores the desktop implementation.
void SetScreenSaver(ScreenSaverSwitch* s);

}  // namespace qz
