#pragma once
// A serial port the way the program's serial users need it (the logger's serial link, the GSM
// modem): choose the device, set the line from a settings text such as "9600,n,8,1", open,
// write, count and read the waiting bytes, empty the buffers, close.
//
// Every open puts the line in raw mode (no echo, no line editing, no character translation, no
// flow control; NUL bytes arrive as they are) and holds the device exclusively: a second opener,
// in this program or another, is refused. Reads never wait: the users poll BytesWaiting() and
// read everything at once. Speeds without a standard termios constant (14400) are set with
// termios2 where the device supports it; a pseudo-terminal accepts any speed and ignores it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qz {

enum class SerialError {
  None,
  NoSuchPort,        // no device, or not a serial device
  PortInUse,         // held by another program (or another port object)
  PermissionDenied,  // the user may not open the device
  AlreadyOpen,       // open (or a device change) asked of a port that is open
  InvalidSettings,   // a settings text that does not parse, or a line the device refuses
  NotOpen,           // an operation that needs the port open
  Io,                // a read or write failed, or output did not drain in time
};

struct LineSettings {
  int baud = 9600;
  char parity = 'N';  // N, E, O, M (mark), S (space)
  int dataBits = 8;   // 5 to 8
  int stopBits = 1;   // 1 or 2
  bool operator==(const LineSettings&) const = default;
};

// "14400,N,8,1" -> the line; std::nullopt for a text that is not of that form.
[[nodiscard]] std::optional<LineSettings> ParseLineSettings(const QString& text);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // The device file ("/dev/ttyUSB0"). Refused with AlreadyOpen while the port is open.
  [[nodiscard]] bool SetDevice(const QString& device);
  QString Device() const { return device_; }

  // The line settings; applied at once when the port is open. Default "9600,n,8,1".
  [[nodiscard]] bool SetSettings(const QString& text);
  QString Settings() const { return settingsText_; }

  [[nodiscard]] bool Open();
  // Closes the port when it is open (nothing happens otherwise).
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Writes every byte (waiting up to kWriteDrainMs for room); false on failure.
  [[nodiscard]] bool Write(const QByteArray& bytes);
  [[nodiscard]] bool WriteByte(quint8 byte) { return Write(QByteArray(1, static_cast<char>(byte))); }
  // Text in the system's code page (GBK).
  [[nodiscard]] bool WriteText(const QString& text);

  // Bytes received and not yet read; 0 when closed.
  int BytesWaiting();
  // Everything received so far, raw (NUL bytes kept); the buffer is empty afterwards.
  QByteArray ReadAll();
  // The same, decoded from GBK.
  QString ReadText();

  void ClearInput();
  // Discards output not yet sent (nothing on a pseudo-terminal, which sends at once).
  void ClearOutput();

  SerialError LastError() const { return error_; }
  QString ErrorText() const { return errorText_; }

  static constexpr int kWriteDrainMs = 2000;

 private:
  bool Fail(SerialError e, const QString& text);
  [[nodiscard]] bool ApplyLine();
  int fd_ = -1;
  QString device_;
  QString settingsText_ = QStringLiteral("9600,n,8,1");
  LineSettings line_;
  SerialError error_ = SerialError::None;
  QString errorText_;
};

// Test seam: called after every successful write with the port's device and the bytes written.
// Simulators on pseudo-terminals in the same process use it to know what is on the wire before
// they read it from their end. Empty (nothing called) unless a simulator installs one.
using SerialWriteObserver = std::function<void(const QString& device, const QByteArray& bytes)>;
void SetSerialWriteObserver(SerialWriteObserver observer);

// The system's serial devices ("/dev/ttyS0", "/dev/ttyUSB0", ...) sorted by name, numbers inside
// names compared as numbers (ttyS2 before ttyS10).
QStringList SystemSerialDevices();
// The order used above, for any list of device names.
void SortDeviceNames(QStringList& names);

}  // namespace qz
