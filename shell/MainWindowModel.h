#pragma once
// The main window's texts and rules that need no widgets: the GSM panel's states, the signal bar,
// the clock strip, and the texts of its questions.
#include <QDateTime>
#include <QString>

#include <array>

namespace qz {

// The settings key of SMS reception ("1" = on) and its default.
inline const QString kGsmUseCheck = QStringLiteral("GsmUseCheck");
inline const QString kGsmUseCheckDefault = QStringLiteral("0");

// Colours (&H00BBGGRR).
inline constexpr unsigned kRed = 0x0000FF;
inline constexpr unsigned kBlue = 0xFF0000;
inline constexpr unsigned kOrange = 0x0080FF;
inline constexpr unsigned kDarkBlue = 0x800000;

// The GSM panel's state texts.
inline const QString kGsmOnText = QStringLiteral("◆短信接收功能启用中");
inline const QString kGsmOffText = QStringLiteral("◇短信接收功能关闭中");
inline const QString kGsmPausedText = QStringLiteral("◆短信接收功能启用中<暂停>");
inline const QString kGsmSettingText = QStringLiteral("◆短信接收功能<正在设置中>");

struct GsmLook {
  QString text;
  unsigned color;
};
// The panel for a stored "GsmUseCheck" value: "1" on (red), anything else off (blue). Reception on
// whose due pass is held back (`heldBack`) shows as paused (red).
GsmLook GsmLookFor(const QString& useCheck, bool heldBack = false);

// Value of a signal bar with maximum `max` for a quality text such as "54%" (0 for "不明" or "").
int SignalBarValue(const QString& quality, int max);

// "上次查询于 hh:nn:ss".
QString LastQueryText(const QDateTime& now);

// The clock strip: texts of Txt_date(0..6) (second, minute, hour, day, weekday, month, year) and
// whether the weekday is a Saturday or Sunday (shown red).
struct ClockTexts {
  std::array<QString, 7> values;
  bool weekend = false;
};
ClockTexts ClockStripTexts(const QDateTime& now);

// The tray icon's tip.
inline const QString kTrayTip = QStringLiteral("短信接收功能启用中。\n<Quorvane-QZ系列数据处理软件>");

// The shut-down question asked while reception is on.
inline const QString kExitTitle = QStringLiteral("短信接收功能正在启用中");
QString ExitQuestionText();
inline const QString kExitBusyText = QStringLiteral("请稍等，正在安全退出程序.....");

// The confirmation before an Excel export.
inline const QString kExcelTitle = QStringLiteral("请确认：");
QString ExcelQuestionText();

// Status text while the list is rebuilt.
inline const QString kRefreshingText = QStringLiteral("正在刷新列表，请稍等……");

// Tip texts.
inline const QString kTipReceiving = QStringLiteral("闪烁时表示正在接收短信");
inline const QString kTipRefused = QStringLiteral("正在接收短信，请稍后再进行。");

}  // namespace qz
