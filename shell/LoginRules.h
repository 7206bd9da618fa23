#pragma once
// The log-in's rules, apart from its window.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace qz {

// One press of the log-in's OK button. Sets ServiceMode on every press (true only when the
// password is the access word, letter case ignored) and returns whether the log-in is accepted:
// an empty password or the access word.
[[nodiscard]] bool PressLoginOk(const QString& password);

// Where the log-in dialog goes: inside the splash's lower-right corner, its right edge 200 twips
// left of the splash's right edge and its bottom edge 400 twips above the splash's bottom edge.
QPoint LoginDialogPosition(const QRect& splashFrame, const QSize& dialogFrame);

// The name of the user who is logged on; empty when none can be read.
QString LoggedOnUserName();

}  // namespace qz
