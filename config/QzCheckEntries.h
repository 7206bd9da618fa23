#pragma once
// What the check window compares the logger with: the configuration dialog's entries as shown.
#include <QString>

namespace qz {

struct QzCheckEntries {
  QString year, month, day, hour;  // StDate(0) to (3)
  QString interval;                // ComB_TimeDist
  QString centre, target;          // TextCSCA, TextTargetCode
  int checkGsm = 0;                // CheckGSM
  QString devStyle;                // Lab_show_QZ_DevStyle
};

}  // namespace qz
