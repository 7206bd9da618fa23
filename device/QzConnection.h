#pragma once
// The logger connection operations shared by the USB download, configuration, check and service
// windows: the decoding of the settings for display, the memory status and the decoding of the
// last-record block, and the clock read with its verdict. Each returns the texts (and colours)
// its labels show; the window that called it puts them in place. Each holds the USB link for its
// length; refused it (asked inside another exchange's waits) it sends nothing, shows nothing and
// says `refused`. No widgets here; while they talk
// to the logger the operations tell what they do through the caller's OperationStatus.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace qz {

class OperationStatus;

// A label's new text, and its new colour when it changes.
struct ShownText {
  QString text;
  std::optional<QColor> color;
  friend bool operator==(const ShownText&, const ShownText&) = default;
};
QColor QzRed();   // &H000000FF
QColor QzBlue();  // &H00FF0000

// The settings block decoded for display.
struct QzSettingsTexts {
  QString start;         // "9-12-1,8:00"
  QString interval;      // "10分钟", or "通讯错误" for an unknown code
  ShownText resolution;  // "0.1℃", blue
  ShownText fatPointer;  // "30 [自动]" in blue, or "241有误." in red
};
// From the settings read's values (the link's QzInfoBytes); all texts empty when the read failed.
QzSettingsTexts DecodeQzSettings(const QStringList& infoBytes);

// The last-record block decoded (More_Info).
struct QzLastRecordInfo {
  QString timeText;  // "2009-12-01,08:30:00", or "尚未自动记录过"
  qint64 address = 0;
  int count = 0;
  QString storageText;  // the three lines for the storage label
};
// Nothing when the block text holds no "," or fewer than ten values.
[[nodiscard]] std::optional<QzLastRecordInfo> More_Info(const QString& blockText);

// The memory status (Get储存空间).
struct [[nodiscard]] QzMemoryStatus {
  ShownText storage;  // "没有数据。 ", "通讯失败,请重试！", or More_Info's text in blue
  QString blockText;  // the block read (the storage label's tag); empty when none was stored
  std::optional<QzLastRecordInfo> lastRecord;  // for the memory download
  bool refused = false;                        // the USB link was refused: nothing read or shown
};
// Reads the block at 256 + the pointer of `fatPointerText` when that text holds "自动".
QzMemoryStatus Get储存空间(const QString& fatPointerText, OperationStatus& status);

struct [[nodiscard]] QzInfo {
  QzSettingsTexts settings;
  QzMemoryStatus memory;
  bool refused = false;  // the USB link was refused: nothing read or shown
};
// The settings decoding from the link's QzInfoBytes, ending with the memory status.
QzInfo GetQzInfo(OperationStatus& status);

// The computer's clock as "9-12-1 8:5:30周2" (year mod 100, Monday = 1, no leading zeros).
QString Pc_clock();
QString QzClockText(const QDateTime& t);

// Minute boundaries between two times, seconds ignored (positive when `later` is later).
qint64 MinuteBoundaries(const QDateTime& earlier, const QDateTime& later);
// The clock verdict: more than five minute boundaries apart.
inline constexpr int kClockToleranceMinutes = 5;

struct [[nodiscard]] QzClockRead {
  bool ok = false;                       // read and compared
  std::optional<ShownText> deviceClock;  // set when seven values arrived
  std::optional<QString> pcClock;        // set with it
  bool refused = false;                  // the USB link was refused: nothing sent
};
// Command 70 and the comparison with the computer's clock: the device text gets " 误差过大" and
// red beyond five minute boundaries, else blue; a time that is no valid date gives no verdict and
// ok false.
QzClockRead SeeQzClock(OperationStatus& status);

}  // namespace qz
