#pragma once
// The logger's memories: the parameter memory (QzSettingsBlock), the last-record block at
// 256 + FAT pointer (QzLastRecordBlock) and the timed records of the data memory (QzDataRecord).
// Plain data and decoders; the command layer and the logger simulator share them.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qz {

// Byte addresses of the parameter memory (512 bytes).
namespace qzmem {
inline constexpr int kParamBytes = 512;
inline constexpr int kSerial = 0;      // 0-3: four values 0 to 99
inline constexpr int kStartYear = 4;   // 4-7: start of timed recording, year mod 100,
inline constexpr int kStartMonth = 5;  //   month,
inline constexpr int kStartDay = 6;    //   day,
inline constexpr int kStartHour = 7;   //   hour (the minute is always 00)
inline constexpr int kInterval = 8;    // interval code 1..6 (7 continuous)
inline constexpr int kFatPointer = 9;  // p: the last-record block lies at 256 + p
inline constexpr int kSmsSending = 10;
inline constexpr int kSmsCentre = 11;  // 11-29
inline constexpr int kTargetDigits = 30;
inline constexpr int kTargetNumber = 31;  // 31-49
inline constexpr int kChannels = 60;      // 1 to 32
inline constexpr int kChips = 61;         // 2: 131072 bytes of data memory, else 65536
inline constexpr int kLastRecordBase = 256;
inline constexpr int kMaxFatPointer = 240;
inline constexpr int kLastRecordBytes = 10;
// The bytes of the settings block the program uses (0 to 67).
inline constexpr int kSettingsBytesUsed = 68;
// Data memory.
inline constexpr int kBankBytes = 65536;
inline constexpr int kRecordMarker = 230;
inline constexpr int kFaultAbove = 230;    // an integer byte above this marks a sensor fault
inline constexpr int kDegreesOffset = 55;  // integer byte = whole degrees + 55
}  // namespace qzmem

// Bytes of data memory for a chip count.
inline int QzMemoryBytes(int chips) { return chips == 2 ? 2 * qzmem::kBankBytes : qzmem::kBankBytes; }
// The capacity text of the channel-count and capacity read: "131072" for two chips, else "65536".
inline QString QzCapacityText(int chips) { return QString::number(QzMemoryBytes(chips)); }
// Size of one record of a logger with `channels` channels: 6 + 2N.
inline int QzRecordBytes(int channels) { return 6 + 2 * channels; }

// The ten bytes at 256 + p: the logger's account of its last timed record.
struct QzLastRecordBlock {
  int Last_Yy = 0, Last_Mm = 0, Last_Dd = 0, Last_Hh = 0, Last_Nn = 0;
  int Last_add_1 = 0, Last_add_2 = 0, Last_add_3 = 0;  // 24-bit address, high byte first
  int Last_Num_1 = 0, Last_Num_2 = 0;                  // 16-bit count, high byte first

  qint64 Address() const { return Last_add_1 * 65536LL + Last_add_2 * 256 + Last_add_3; }
  int Count() const { return Last_Num_1 * 256 + Last_Num_2; }
  bool TimeIsZero() const { return Last_Yy == 0 && Last_Mm == 0 && Last_Dd == 0 && Last_Hh == 0 && Last_Nn == 0; }
  std::array<uint8_t, 10> Bytes() const;
  static QzLastRecordBlock FromBytes(const std::array<int, 10>& b);
};

// One timed record: marker, year mod 100, month, day, hour, minute, then per channel an integer
// byte (whole degrees + 55, above 230 a sensor fault) and a fraction byte.
struct QzDataRecord {
  int marker = qzmem::kRecordMarker;
  int yy = 0, mm = 0, dd = 0, hh = 0, mi = 0;
  std::vector<std::pair<int, int>> channels;  // (integer byte, fraction byte)

  std::vector<uint8_t> Bytes() const;
};

}  // namespace qz
