#pragma once
// The key filter of the phone-number boxes (the GSM settings dialog, the configuration dialog's
// SMS-centre and target boxes).
#include <QString>

namespace qz {

// The key to keep, or 0 to drop it: `keyAscii` passes when its upper-case form occurs in the
// upper-case form of `allowed` (or it is backspace, 8, and `allowBackspace` holds); a dropped key
// sounds the desktop's beep (Ui().Beep()). Letters pass in either case when `allowed` holds them,
// and come back as typed.
//
// A window calls it from its key-press handling with the typed character's code
// (QKeyEvent::text()'s first character, 8 for backspace) and swallows the key when 0 comes back.
int FilterKeyAscii(int keyAscii, const QString& allowed, bool allowBackspace);

}  // namespace qz
