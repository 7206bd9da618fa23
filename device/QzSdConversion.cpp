/*
 * Rewrites a memory image as the SD-card text and converts bytes to and from comma-separated
 * decimal text. ConvertQzMemory first lets QzReadoutRefusal judge the facts, then writes the
 * header lines and one line for each record that lies wholly in the image. The functions keep no
 * state, so the result depends on the arguments alone.
 */
#include "device/QzSdConversion.h"

#include "device/DatasetFile.h"
#include "platform/LeadingNumber.h"

#include <cmath>

namespace qz {
namespace {
QString Two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }
}  // namespace

// Zero stands for an unknown capacity, which QzReadoutRefusal turns into its own message.
qint64 QzReadoutFacts::CapacityBytes() const {
  const double v = LeadingNumber(capacity);
  return v > 0 ? static_cast<qint64>(std::nearbyint(v)) : 0;
}

QString QzReadoutRefusal(const QzReadoutFacts& f) {
  if (f.channels < 1 || f.channels > kMaxChannels) {
    return QStringLiteral("设备的通道数为%1，不在1到%2之间").arg(f.channels).arg(kMaxChannels);
  }
  if (f.serial.isEmpty()) return QStringLiteral("没有得到设备的序列号");
  if (!IsSafeSerial(f.serial)) return QStringLiteral("设备的序列号“%1”不能用作文件名").arg(f.serial);
  if (f.CapacityBytes() <= 0) return QStringLiteral("没有得到设备的容量");
  // A memory filled to the last byte passes, and so does a count of 0. The product is 64-bit, so a
  // large count cannot wrap round and slip under the capacity.
  if (f.records < 0 || f.Bytes() > f.CapacityBytes()) {
    return QStringLiteral("记录次数%1超出了设备的容量（%2字节）").arg(f.records).arg(f.CapacityBytes());
  }
  return {};
}

QStringList QzSdHeaderLines(const QzReadoutFacts& f, const QDateTime& readoutStart) {
  const qint64 a = f.RecordBytes();
  const qint64 b = f.Bytes();
  const qint64 capacity = f.CapacityBytes();
  // With 15 channels a record takes 36 bytes, so 131072 bytes hold 3640 records. After 1000
  // records 27% is used, and at 10 minutes the 2640 left give 26400 minutes: 18 days and 8 hours.
  const qint64 most = capacity / a;
  const qint64 used =
      capacity > 0 ? static_cast<qint64>(std::floor(static_cast<double>(b) * 100 / static_cast<double>(capacity))) : 0;
  // The remaining recording time in minutes: the interval's leading number × the records left.
  const double m = LeadingNumber(f.interval) * static_cast<double>(most - f.records);
  const qint64 mWhole = static_cast<qint64>(std::nearbyint(m));
  const qint64 days = static_cast<qint64>(std::floor(m / 1440));
  const qint64 hours = static_cast<qint64>(std::floor(static_cast<double>(mWhole % 1440) / 60));
  QString start = f.start;
  QString last = f.lastRecordTime.mid(2);
  return {
      QStringLiteral("★〖设备类型〗: Quorvane(R) - 现场定时测温记录仪QZ-SD系列"),
      QStringLiteral("☆〖AD通道数〗：%1").arg(f.channels),
      QStringLiteral("☆〖设备能力〗：容量:%1,每次:%2,最多:%3次")
          .arg(f.capacity, QString::number(a), QString::number(most)),
      QStringLiteral("☆〖序列编号〗：") + f.serial,
      QStringLiteral("☆〖固件版本〗：") + f.version,
      QStringLiteral("☆〖记录开始〗：") + start.replace(QLatin1Char(','), QLatin1Char(' ')) + QStringLiteral(":00"),
      QStringLiteral("☆〖定时间隔〗：") + f.interval,
      QStringLiteral("☆〖最近记录〗：") + last.replace(QLatin1Char(','), QLatin1Char(' ')),
      QStringLiteral("☆〖记录次数〗：%1次，占用空间：%2%").arg(f.records).arg(used),
      QStringLiteral("☆〖剩余空间〗：%1天%2小时").arg(days).arg(hours),
      QStringLiteral("☆〖转存开始〗：") + readoutStart.toString(QStringLiteral("yy-MM-dd hh:mm:ss")),
      QStringLiteral("☆〖格式解析〗：#序#[年-月-日,时:分]第1路温度值|第2路|....第i路|....|第%1路温度值|")
          .arg(f.channels),
      QString(),
  };
}

QString QzChannelValue(int integerByte, int fractionByte) {
  // The marker value 230 itself still counts as a temperature. The fraction byte is written
  // without padding, so 80 and 5 give 25.5, while 231 and 75 give E7.
  if (integerByte > qzmem::kFaultAbove) return QLatin1Char('E') + QString::number(fractionByte).left(1);
  return QString::number(integerByte - qzmem::kDegreesOffset) + QLatin1Char('.') + QString::number(fractionByte);
}

// The caller guarantees 6 + 2 × channels readable bytes at r; nothing here checks the length.
QString QzRecordLine(int index, const unsigned char* r, int channels) {
  QString line;
  line.reserve(32 + 8 * channels);
  line += QLatin1Char('#') + QString::number(index) + QStringLiteral("#[20") + Two(r[1]) + QLatin1Char('-') +
          Two(r[2]) + QLatin1Char('-') + Two(r[3]) + QLatin1Char(',') + Two(r[4]) + QLatin1Char(':') + Two(r[5]) +
          QLatin1Char(']');
  for (int k = 0; k < channels; ++k) {
    line += QzChannelValue(r[6 + 2 * k], r[7 + 2 * k]);
    line += QLatin1Char('|');
  }
  return line;
}

QzSdText ConvertQzMemory(const QByteArray& memory, const QzReadoutFacts& facts, const QDateTime& readoutStart) {
  QzSdText out;
  if (!QzReadoutRefusal(facts).isEmpty()) return out;
  out.lines = QzSdHeaderLines(facts, readoutStart);
  const int a = facts.RecordBytes();
  // The division drops a partial record at the end: 100 bytes at 36 per record give two lines, and
  // with three records expected complete stays false.
  const qint64 available = memory.size() / a;
  const int count = static_cast<int>(std::min<qint64>(facts.records, available));
  out.lines.reserve(out.lines.size() + count);
  const auto* bytes = reinterpret_cast<const unsigned char*>(memory.constData());
  for (int i = 0; i < count; ++i) out.lines << QzRecordLine(i, bytes + static_cast<qint64>(i) * a, facts.channels);
  out.converted = count;
  out.complete = count == facts.records;
  return out;
}

QByteArray QzValuesFileText(const QByteArray& bytes) {
  QByteArray text;
  text.reserve(bytes.size() * 4);
  char digits[4];
  for (char c : bytes) {
    // Plain char may be signed, so the cast is needed to write byte 230 as 230 and not as a
    // negative number.
    unsigned v = static_cast<unsigned char>(c);
    int n = 0;
    // Digits come out lowest first and are appended in reverse; the loop runs at least once so
    // that 0 is written as "0".
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    while (n > 0) text.append(digits[--n]);
    text.append(',');
  }
  return text;
}

QByteArray QzBytesFromValuesText(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size() / 3);
  // -1 means no digit since the last comma, which tells an empty field from a real 0; an empty
  // field ends the reading.
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      // Checking after each digit keeps the value from overflowing. In "230,300,5" reading stops
      // inside 300 and the result is the single byte 230.
      if (value > 255) return out;
    } else if (c == ',' && value >= 0) {
      out.append(static_cast<char>(value));
      value = -1;
    } else {
      return out;
    }
  }
  // The last value counts even without its closing comma.
  if (value >= 0) out.append(static_cast<char>(value));
  return out;
}

}  // namespace qz
