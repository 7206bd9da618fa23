#include "gsm/SmsPopup.h"

namespace qz {

SmsPopupTexts PopupTexts() {
  if (NewSmsText.isEmpty()) NewSmsText = QStringLiteral("无内容");
  return {NewSmsText, QString::number(NewSmsCount) + QStringLiteral("条")};
}

bool SmsPopupMotion::Rise(int* placeAt) {
  *placeAt = offset_;
  offset_ += kPopupStepTw;
  return offset_ >= height_ + 600;
}

bool SmsPopupMotion::Sink(int* placeAt) {
  offset_ -= kPopupStepTw;
  *placeAt = offset_;
  return offset_ <= 0;
}

}  // namespace qz
