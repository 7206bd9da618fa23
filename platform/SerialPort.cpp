/*
 * Drives a serial line through a non-blocking descriptor. Open locks the device and then has
 * ApplyLine configure it, and SetSettings uses ApplyLine again to change a port that is already
 * open. Write loops until the system has taken the bytes or a deadline passes, while reading takes
 * what has arrived without waiting for more. Failures are recorded through Fail as a kind and a
 * text.
 */
#include "platform/SerialPort.h"

#include "platform/GbkText.h"
#include "platform/SerialSpeed.h"
#include "platform/SerialTermios.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace qz {
namespace {

// A result of 0 means the rate has no constant here, for example 31250; ApplyLine then sets it by
// number.
speed_t StandardSpeed(int baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
  }
}

// One observer serves all ports. Being a local static, it is built on first use, whatever the
// start-up order of other globals.
SerialWriteObserver& WriteObserver() {
  static SerialWriteObserver observer;
  return observer;
}

// Unix98 pseudo-terminal devices (/dev/pts/N) have majors 136 to 143.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

QString Errno(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Compares device names with runs of digits taken as numbers.
bool NaturalLess(const QString& a, const QString& b) {
  // Walks both names together: "ttyUSB2" sorts before "ttyUSB10" because 2 is less than 10,
  // although '1' comes before '2' as a character.
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype i2 = i, j2 = j;
      while (i2 < a.size() && a[i2].isDigit()) ++i2;
      while (j2 < b.size() && b[j2].isDigit()) ++j2;
      const qulonglong x = a.mid(i, i2 - i).toULongLong(), y = b.mid(j, j2 - j).toULongLong();
      if (x != y) return x < y;
      i = i2;
      j = j2;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  // Reached when the names differ at most in leading zeros: "tty01" and "tty1" are then ordered as
  // plain text, so that two different names never compare as equal.
  return a < b;
}

}  // namespace

namespace serial {
termios RawLine(termios t, const LineSettings& line) {
  cfmakeraw(&t);
  t.c_iflag &= ~(IXOFF | IXANY | INPCK | IGNPAR);
  // CLOCAL ignores the modem control lines, so a device that raises no carrier still works; CREAD
  // turns the receiver on.
  t.c_cflag |= CLOCAL | CREAD;
  // The structure carries whatever the device was last set to, so the old size, parity, stop and
  // flow bits must go before the new ones are added.
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  switch (line.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
  }
  if (line.stopBits == 2) t.c_cflag |= CSTOPB;
  switch (line.parity) {
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    // CMSPAR fixes the parity bit: at 1 (mark) with PARODD, at 0 (space) without it.
    case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // With both at 0 a read returns at once, even when no byte has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return t;
}
}  // namespace serial

// Expects rate, parity, data bits and stop bits, as in "9600,N,8,1". Blanks around a field and a
// small parity letter are accepted; 1.5 stop bits are refused.
std::optional<LineSettings> ParseLineSettings(const QString& text) {
  const QStringList f = text.split(',');
  if (f.size() != 4) return std::nullopt;
  LineSettings s;
  bool ok = false;
  s.baud = f[0].trimmed().toInt(&ok);
  if (!ok || s.baud <= 0) return std::nullopt;
  const QString p = f[1].trimmed().toUpper();
  // The length test is needed because contains() is also true for an empty text and for a run such
  // as "NE".
  if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p)) return std::nullopt;
  s.parity = p[0].toLatin1();
  s.dataBits = f[2].trimmed().toInt(&ok);
  if (!ok || s.dataBits < 5 || s.dataBits > 8) return std::nullopt;
  const QString stop = f[3].trimmed();
  if (stop == QLatin1String("1"))
    s.stopBits = 1;
  else if (stop == QLatin1String("2"))
    s.stopBits = 2;
  else
    return std::nullopt;
  return s;
}

SerialPort::~SerialPort() { Close(); }

// Returns false so that a caller can record the error and leave in one statement.
bool SerialPort::Fail(SerialError e, const QString& text) {
  error_ = e;
  errorText_ = text;
  return false;
}

// Only records the name; whether the device exists shows in Open.
bool SerialPort::SetDevice(const QString& device) {
  if (IsOpen()) return Fail(SerialError::AlreadyOpen, QStringLiteral("端口已经打开：%1").arg(device_));
  device_ = device;
  error_ = SerialError::None;
  return true;
}

bool SerialPort::SetSettings(const QString& text) {
  const auto s = ParseLineSettings(text);
  if (!s) return Fail(SerialError::InvalidSettings, QStringLiteral("端口参数无效：%1").arg(text));
  const LineSettings old = line_;
  const QString oldText = settingsText_;
  // ApplyLine reads these members, so the new values go in first and the old ones are put back
  // when it fails.
  line_ = *s;
  settingsText_ = text;
  if (IsOpen() && !ApplyLine()) {
    line_ = old;
    settingsText_ = oldText;
    return false;
  }
  error_ = SerialError::None;
  return true;
}

bool SerialPort::ApplyLine() {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(SerialError::Io, QStringLiteral("端口读写失败：%1").arg(Errno(errno)));
  t = serial::RawLine(t, line_);
  const speed_t standard = StandardSpeed(line_.baud);
  if (standard) {
    cfsetispeed(&t, standard);
    cfsetospeed(&t, standard);
  }
  if (tcsetattr(fd_, TCSANOW, &t) != 0)
    return Fail(SerialError::InvalidSettings,
                QStringLiteral("端口参数无效：%1（%2）").arg(settingsText_, Errno(errno)));
  // Must come after tcsetattr: for such a rate, t still holds the speed read from the device, and
  // writing it later would undo this one.
  if (!standard && !serial::SetAnySpeed(fd_, line_.baud))
    return Fail(SerialError::InvalidSettings, QStringLiteral("端口不支持速率 %1：%2").arg(line_.baud).arg(device_));
  return true;
}

bool SerialPort::Open() {
  if (IsOpen()) return Fail(SerialError::AlreadyOpen, QStringLiteral("端口已经打开：%1").arg(device_));
  if (device_.isEmpty()) return Fail(SerialError::NoSuchPort, QStringLiteral("没有这个串口"));
  // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the device from becoming
  // the controlling terminal, and O_CLOEXEC keeps the descriptor out of programs started later.
  const int fd = ::open(QFile::encodeName(device_).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    // EBUSY is what an opener meets when another program has set the terminal's exclusive mode.
    if (e == EBUSY) return Fail(SerialError::PortInUse, QStringLiteral("串口已被占用：%1").arg(device_));
    if (e == EACCES || e == EPERM)
      return Fail(SerialError::PermissionDenied, QStringLiteral("没有权限打开串口：%1").arg(device_));
    return Fail(SerialError::NoSuchPort, QStringLiteral("没有这个串口：%1（%2）").arg(device_, Errno(e)));
  }
  // Turns away ordinary files and other devices before any terminal call is made on them.
  if (!isatty(fd)) {
    ::close(fd);
    return Fail(SerialError::NoSuchPort, QStringLiteral("不是串口：%1").arg(device_));
  }
  // Exclusive: a lock every cooperating opener respects, and the tty's own exclusive mode.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Fail(SerialError::PortInUse, QStringLiteral("串口已被占用：%1").arg(device_));
  }
  ioctl(fd, TIOCEXCL);
  fd_ = fd;
  // ApplyLine works on fd_, so it is set beforehand and a failure has to close the port again.
  if (!ApplyLine()) {
    const SerialError e = error_;
    const QString text = errorText_;
    Close();
    return Fail(e, text);
  }
  error_ = SerialError::None;
  return true;
}

void SerialPort::Close() {
  // Makes a second Close harmless; the destructor calls it too.
  if (fd_ < 0) return;
  // Exclusive mode belongs to the terminal, not to this descriptor, so it is lifted while the
  // descriptor is still valid.
  ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

bool SerialPort::Write(const QByteArray& bytes) {
  if (!IsOpen()) return Fail(SerialError::NotOpen, QStringLiteral("串口没有打开"));
  qsizetype done = 0;
  QElapsedTimer waited;
  // The time limit covers the whole call, not each wait, so a device that takes bytes very slowly
  // still runs into it.
  waited.start();
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return Fail(SerialError::Io, QStringLiteral("串口写入失败：%1").arg(Errno(errno)));
    const qint64 left = kWriteDrainMs - waited.elapsed();
    if (left <= 0) return Fail(SerialError::Io, QStringLiteral("串口写入超时：%1").arg(device_));
    pollfd p{fd_, POLLOUT, 0};
    // The result is not needed: after a wake-up, a timeout or a signal, the loop tries the write
    // again and the clock decides.
    poll(&p, 1, static_cast<int>(left));
  }
  // Reached only once all bytes were accepted, so a write that failed halfway is not reported.
  if (WriteObserver()) WriteObserver()(device_, bytes);
  return true;
}

// An empty function switches the reporting off.
void SetSerialWriteObserver(SerialWriteObserver observer) { WriteObserver() = std::move(observer); }

bool SerialPort::WriteText(const QString& text) { return Write(EncodeGbk(text)); }

// Gives 0 both for an empty queue and for a failure, which is recorded through Fail.
int SerialPort::BytesWaiting() {
  if (!IsOpen()) {
    Fail(SerialError::NotOpen, QStringLiteral("串口没有打开"));
    return 0;
  }
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) {
    Fail(SerialError::Io, QStringLiteral("串口读取失败：%1").arg(Errno(errno)));
    return 0;
  }
  return n;
}

QByteArray SerialPort::ReadAll() {
  QByteArray out;
  if (!IsOpen()) {
    Fail(SerialError::NotOpen, QStringLiteral("串口没有打开"));
    return out;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) Fail(SerialError::Io, QStringLiteral("串口读取失败：%1").arg(Errno(errno)));
    // No data and an error both end the loop; bytes read before an error are still returned.
    break;
  }
  return out;
}

QString SerialPort::ReadText() { return DecodeGbk(ReadAll()); }

void SerialPort::ClearInput() {
  if (IsOpen()) tcflush(fd_, TCIFLUSH);
}

void SerialPort::ClearOutput() {
  // A pseudo-terminal sends what is written at once, so it has no output waiting; its kernel
  // driver would instead throw away what the other end has received and not read yet.
  if (IsOpen() && !IsPseudoTerminal(fd_)) tcflush(fd_, TCOFLUSH);
}

void SortDeviceNames(QStringList& names) { std::sort(names.begin(), names.end(), NaturalLess); }

QStringList SystemSerialDevices() {
  QStringList names;
  // systemLocation is the full device path, the form Open needs.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) names << info.systemLocation();
  names.removeDuplicates();
  SortDeviceNames(names);
  return names;
}

}  // namespace qz
