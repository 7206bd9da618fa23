/*
 * Decides whether a log-in is accepted, places its dialog and finds the user's name; PressLoginOk
 * also leaves its verdict in the global ServiceMode.
 */
#include "shell/LoginRules.h"

#include "platform/Twips.h"
#include "core/AccessWord.h"
#include "core/Globals.h"

#include <pwd.h>
#include <unistd.h>

namespace qz {

bool PressLoginOk(const QString& password) {
  ServiceMode = MatchesIgnoringCase(Secret::AccessWord, password);
  return password.isEmpty() || ServiceMode;
}

QPoint LoginDialogPosition(const QRect& splash, const QSize& dialog) {
  return {splash.left() + splash.width() - dialog.width() - Tw(200),
          splash.top() + splash.height() - dialog.height() - Tw(400)};
}

QString LoggedOnUserName() {
  // getpwuid returns null for a user id without an entry; USER then serves instead.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

}  // namespace qz
