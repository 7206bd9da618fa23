#pragma once
// The program's one notification-area record.
//
// The main window fills it when it adds its own icon (minimised with SMS reception on); the
// reception engine fills it for its icon during a pass. Whoever adds an icon remembers the window
// and icon id it used and removes exactly that icon later, whatever the record holds by then.
#include <QIcon>
#include <QString>

class QWidget;

namespace qz {

struct NotifyIconData {
  QWidget* hWnd = nullptr;  // window the icon belongs to
  qint64 uID = 0;           // icon id: the key of the window's icon when it was added
  QIcon hIcon;
  QString szTip;  // at most 63 bytes in the system's code page
};

inline NotifyIconData TrayIcon;

}  // namespace qz
