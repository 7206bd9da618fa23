/*
 * Sums nested offsets, all in twips, into one screen position.
 */
#include "gsm/GsmFailTip.h"

namespace qz {

QPoint GsmFailTipPlace(QPoint mainWindowTw, QPoint frame1Tw, int image6LeftTw) {
  return {mainWindowTw.x() + frame1Tw.x() + image6LeftTw + 300, mainWindowTw.y() + frame1Tw.y()};
}

}  // namespace qz
