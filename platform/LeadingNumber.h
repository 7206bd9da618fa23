#pragma once
// The number at the start of a text, read the way the database's val() reads it: the program's
// settings, device replies and stored texts often carry a number followed by a unit or by nothing
// readable ("15分钟", " 12ab").
#include <QString>

namespace qz {

// Leading blanks skipped, an optional sign, digits with an optional fraction and exponent; blanks
// inside the number are ignored; 0 when nothing reads.
double LeadingNumber(const QString& text);

// The whole part of the leading number of a short field whose value is known to be small (a
// decoded device byte).
inline int LeadingInt(const QString& text) { return static_cast<int>(LeadingNumber(text)); }

// A port number read from a settings text: the numeric value of its leading number, rounded to a
// whole number (halves to even); 0 when it lies outside `low` to `high`.
[[nodiscard]] int SettingPortNumber(const QString& text, int low, int high);

}  // namespace qz
