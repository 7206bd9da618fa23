#pragma once
// The USB link to the logger's data adapter: the hidden link object `Frm_usb`, the adapter state,
// the receive buffer and `Send2Usb`, the one way out to the adapter.
//
// `Frm_usb` comes into being at its first reference (UsbLink()) and then connects its transport;
// it stays until the program ends. Notifications reach it only while the user-interface thread
// pumps events, so its receive buffer changes only inside the waits, never in the middle of a
// command's own statements.
#include "device/HidTransport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qz {

// The link's receive buffer, seen from outside: the number of bytes received from the adapter
// since the last reset (8 per input report), and the same bytes as decimal text, each followed by
// ",". Both are empty while the link is not loaded. The commands reset the buffer before each
// request (ClearUsbRecv); nothing else clears it.
int UsbRecvCount();
QString UsbRecvText();
void ClearUsbRecv();

// The adapter state of the main window's first status panel, for anyone else who shows it (the
// link writes the panel itself through the main window's port). Exists whether or not the link
// is loaded.
class UsbStatusNotice : public QObject {
  Q_OBJECT
 public:
  // "USB数据通讯器已连接", "USB数据通讯器已断开", "USB数据通讯器无法使用：<reason>" when the
  // transport failed, or empty before the link saw the adapter.
  QString Text() const { return text_; }
  void SetText(const QString& text);
 signals:
  void TextChanged(const QString& text);

 private:
  QString text_;
};
UsbStatusNotice& UsbStatus();

class Frm_usb : public QObject {
  Q_OBJECT
 public:
  // Takes the transport (owned when `owned`) and connects it (HidConnect).
  Frm_usb(HidTransport* transport, bool owned);
  ~Frm_usb() override;

  // "未连接" until the adapter's first plugged or unplugged event, then "已连接" / "已断开".
  QString Label_Connect() const { return labelConnect_; }
  // The label beside the state.
  static QString Label1() { return QStringLiteral("USB通讯器连接状态："); }

  // Sends one output report built from eight comma-separated decimal values (each the leading
  // number of its field, blanks skipped, rounded; fields after the eighth ignored). Fewer than
  // eight fields, a value outside 0..255 or a failed write: nothing is sent (or it did not go
  // out) and the answer is false.
  [[nodiscard]] bool Send2Usb(const QString& text);

  // Stops the notifications (the transport's Disconnect); harmless when repeated.
  void HidDisconnect();

  // The notification handlers.
  void OnPlugged(HidDevice device);
  void OnUnplugged(HidDevice device);
  void OnChanged();
  void OnRead(HidDevice device, const QByteArray& report);
  // The transport cannot work: logged and shown in the state, as no adapter will ever appear.
  void OnFailed(const QString& reason);

  HidTransport& Transport() { return *transport_; }

  // The receive buffer: the raw bytes of the input reports since the last reset.
  const QByteArray& RecvBytes() const { return recv_; }
  void ClearRecv() { recv_.clear(); }

  // The connection state of the logger on this link, from its last settings read (command 60):
  // element k = parameter-memory byte k as decimal text, and the serial number as four two-digit
  // groups. Both are emptied by a settings read that fails, and start empty with the link.
  QStringList QzInfoBytes;
  QString QzSn;

 signals:
  void Label_ConnectChanged(const QString& caption);

 private:
  void SetState(const QString& caption, const QString& statusText);

  HidTransport* transport_;
  bool owned_;
  bool connected_ = false;
  QString labelConnect_ = QStringLiteral("未连接");
  QByteArray recv_;
};

// The one link object, loaded and connected at the first call.
Frm_usb& UsbLink();
bool UsbLinkLoaded();
// The program's exit: stops the link's notifications; does nothing when it was never loaded.
void HidDisconnect();
// Unloads the link object (disconnecting it); the next UsbLink() loads a new one.
void UnloadUsbLink();
// The transport the next load takes (not owned; for tests); nullptr: the program's own choice
// (MakeDefaultHidTransport).
void UseHidTransport(HidTransport* transport);

// The output report that Send2Usb builds from `text`; false when it must not be sent.
[[nodiscard]] bool BuildOutputReport(const QString& text, HidOutputReport* report);

}  // namespace qz
