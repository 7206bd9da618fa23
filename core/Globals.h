#pragma once
// Program-wide values shared by the windows and modules.
#include <QString>

namespace qz {

// True when the last confirmed log-in password was the access word.
inline bool ServiceMode = false;

// File name (no folder) of the dataset selected in the main list; full path of the dataset being opened.
inline QString CurMdbName;
inline QString CurMdbPath;

// Channel count of the dataset that a report opened last.
inline int SensorCount = 0;

// GSM reception state shared by the main window and the reception engine: a reception pass runs;
// the GSM settings dialog is open; the modem's signal quality as text (a percentage ending in "%",
// "不明", or empty), shown by the main window's GSM panel.
inline bool IsGsmReceiving = false;
inline bool IsGsmSetting = false;
// Reception paused while a device window opened from the main window is open: the reception timer
// skips its ticks as with "GsmUseCheck" 0. Held only in memory, so however the program ends (a
// kill, a power cut) the user's setting in the settings file is what the next start finds.
inline bool IsGsmPaused = false;
inline QString GsmSignalQuality;
// Port number of the GSM modem, copied from "GSM_Port" by the SMS sending routine.
inline int GsmComPort = 0;

// One character per sensor check box of the curve window: "1" ticked, "0" not.
inline QString CurveSensorFlags;

// The program's command line after its name: the arguments joined by single blanks.
QString CommandLine();
void SetCommandLine(const QString& line);

}  // namespace qz
