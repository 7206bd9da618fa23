#include "platform/LeadingNumber.h"

#include <QByteArray>

#include <cmath>

namespace qz {

double LeadingNumber(const QString& text) {
  QByteArray s;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto blank = [&](qsizetype k) {
    const QChar c = text.at(k);
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  };
  while (i < n && blank(i)) ++i;
  if (i < n && (text.at(i) == '+' || text.at(i) == '-')) s += text.at(i++).toLatin1();
  bool digits = false, dot = false, exp = false;
  for (; i < n; ++i) {
    const QChar c = text.at(i);
    // Blanks between digits are dropped, so "1 2ab" gives 12.
    if (blank(i)) continue;
    if (c >= '0' && c <= '9') {
      s += c.toLatin1();
      digits = true;
    } else if (c == '.' && !dot && !exp) {
      s += '.';
      dot = true;
    } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digits && !exp) {
      // An exponent counts only when digits follow (with an optional sign).
      qsizetype j = i + 1;
      if (j < n && (text.at(j) == '+' || text.at(j) == '-')) ++j;
      if (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
        s += 'e';
        exp = true;
        if (text.at(i + 1) == '+' || text.at(i + 1) == '-') s += text.at(++i).toLatin1();
      } else {
        break;
      }
    } else {
      break;
    }
  }
  if (!digits) return 0;
  bool ok = false;
  const double v = s.toDouble(&ok);
  // An overflowing value such as "1e999" counts as unreadable.
  return ok && std::isfinite(v) ? v : 0;
}

int SettingPortNumber(const QString& text, int low, int high) {
  // The range is tested on the double, before the cast to int.
  const double v = std::nearbyint(LeadingNumber(text));
  if (!std::isfinite(v) || v < low || v > high) return 0;
  return static_cast<int>(v);
}

}  // namespace qz
