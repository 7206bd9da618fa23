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

// Flags: callback message, icon and tip are valid.
inline constexpr quint32 NIF_MESSAGE = 1;
inline constexpr quint32 NIF_ICON = 2;
inline constexpr quint32 NIF_TIP = 4;
// Callback message of the icon's notifications, and the mouse message of a left-button release.
inline constexpr quint32 WM_MOUSEMOVE = 512;
inline constexpr quint32 WM_LBUTTONUP = 514;

struct NotifyIconData {
  quint32 cbSize = 88;
  QWidget* hWnd = nullptr;  // window the icon belongs to
  qint64 uID = 0;           // icon id: the key of the window's icon when it was added
  quint32 uFlags = 0;
  quint32 uCallbackMessage = 0;
  QIcon hIcon;
  QString szTip;            // at most 63 bytes in the system's code page
};

inline NotifyIconData TrayIcon;

}  // namespace qz
