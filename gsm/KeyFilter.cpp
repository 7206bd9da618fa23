/*
 * Screens one typed character against a case-insensitive list.
 */
#include "gsm/KeyFilter.h"

#include "platform/UiServices.h"

namespace qz {

int FilterKeyAscii(int keyAscii, const QString& allowed, bool allowBackspace) {
  QString list = allowed.toUpper();
  if (allowBackspace) list += QChar(8);
  // The range check precedes the cast, which would otherwise cut 0x10031 down to 0x0031, the digit
  // 1.
  if (keyAscii > 0 && keyAscii <= 0xFFFF && list.contains(QChar(static_cast<char16_t>(keyAscii)).toUpper()))
    return keyAscii;
  Ui().Beep();
  return 0;
}

}  // namespace qz
