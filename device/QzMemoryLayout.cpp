/*
 * Puts the last-record block and the timed record into the logger's byte order, and takes the
 * block back out of it.
 */
#include "device/QzMemoryLayout.h"

namespace qz {

// Each field keeps its low eight bits, so 256 would be stored as 0.
std::array<uint8_t, 10> QzLastRecordBlock::Bytes() const {
  return {static_cast<uint8_t>(Last_Yy),    static_cast<uint8_t>(Last_Mm),    static_cast<uint8_t>(Last_Dd),
          static_cast<uint8_t>(Last_Hh),    static_cast<uint8_t>(Last_Nn),    static_cast<uint8_t>(Last_add_1),
          static_cast<uint8_t>(Last_add_2), static_cast<uint8_t>(Last_add_3), static_cast<uint8_t>(Last_Num_1),
          static_cast<uint8_t>(Last_Num_2)};
}

// Values are taken over unchecked; 1, 2, 3 at indexes 5 to 7 make Address() 66051.
QzLastRecordBlock QzLastRecordBlock::FromBytes(const std::array<int, 10>& b) {
  return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]};
}

// The length is six bytes plus two per channel, as QzRecordBytes computes it.
std::vector<uint8_t> QzDataRecord::Bytes() const {
  std::vector<uint8_t> out{static_cast<uint8_t>(marker), static_cast<uint8_t>(yy), static_cast<uint8_t>(mm),
                           static_cast<uint8_t>(dd),     static_cast<uint8_t>(hh), static_cast<uint8_t>(mi)};
  for (const auto& [integer, fraction] : channels) {
    out.push_back(static_cast<uint8_t>(integer));
    out.push_back(static_cast<uint8_t>(fraction));
  }
  return out;
}

}  // namespace qz
