/*
 * Builds the pop-up's texts and steps its offset; the caller moves the window.
 */
#include "gsm/SmsPopup.h"

namespace qz {

SmsPopupTexts PopupTexts(const QString& messages, int dataMessages) {
  return {messages.isEmpty() ? QStringLiteral("无内容") : messages,
          QString::number(dataMessages) + QStringLiteral("条")};
}

bool SmsPopupMotion::Rise(int* placeAt) {
  *placeAt = offset_;
  offset_ += kPopupStepTw;
  // At height 1000 the eighth call ends the rise, having placed the window at 1400 with the offset
  // at 1600.
  return offset_ >= height_ + 600;
}

bool SmsPopupMotion::Sink(int* placeAt) {
  offset_ -= kPopupStepTw;
  *placeAt = offset_;
  return offset_ <= 0;
}

}  // namespace qz
