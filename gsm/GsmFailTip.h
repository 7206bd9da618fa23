#pragma once
// The balloon that tells the user the GSM modem did not answer: its text, how long it stays, and
// where it sits beside the main window's GSM panel. Shown by ShowGsmFailTip (gsm/ui).
#include <QPoint>
#include <QString>

namespace qz {

inline const QString kGsmFailTipText = QStringLiteral("\r\n在在与Gsm-Modem通讯时失败！");
inline constexpr int kGsmFailTipMs = 60000;

// Screen place of the balloon in twips: left = the main window's left + its GSM panel Frame1's
// left + the receive indicator Image6's left + 300, top = the main window's top + Frame1's top
// (the window in screen twips, the controls inside their containers).
QPoint GsmFailTipPlace(QPoint mainWindowTw, QPoint frame1Tw, int image6LeftTw);

}  // namespace qz
