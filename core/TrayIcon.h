#pragma once
// The program's one notification-area record.
//
// The main window fills it when it adds its own icon (minimised with SMS reception on); the
// reception engine fills it for its icon during a pass. Whoever adds an icon keeps that icon and
// removes exactly it later, whatever the record holds by then.
#include <QIcon>
#include <QString>

namespace qz {

struct NotifyIconData {
  QIcon hIcon;
  QString szTip;  // at most 63 bytes in the system's code page
};

inline NotifyIconData TrayIcon;

}  // namespace qz
