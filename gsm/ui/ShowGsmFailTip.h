#pragma once
// Shows the modem-failure balloon beside the main window's GSM panel and returns when it has
// closed (after 60 s, or earlier when the user clicks it). A port that could not be opened for
// lack of permission is told with the serial layer's own words instead of the modem's silence.
#include "gsm/GsmFailTip.h"

#include <QString>

namespace qz {

void ShowGsmFailTip(const QString& text = kGsmFailTipText);

}  // namespace qz
