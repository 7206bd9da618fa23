/*
 * Turns settings, signal quality and the time into texts, colours and a bar value for the main
 * window, keeping no state between calls.
 */
#include "shell/MainWindowModel.h"

#include "platform/LeadingNumber.h"

#include <algorithm>

namespace qz {

GsmLook GsmLookFor(const QString& useCheck, bool heldBack) {
  if (useCheck == QLatin1String("1")) return {heldBack ? kGsmPausedText : kGsmOnText, kRed};
  return {kGsmOffText, kBlue};
}

int SignalBarValue(const QString& quality, int max) {
  const double percent = LeadingNumber(quality);
  // With max 200, "54%" gives 200 * 54 / 100 = 108. The cast drops fractions, and the clamp holds
  // readings above 100% at max.
  return std::clamp(static_cast<int>(max * percent / 100), 0, max);
}

QString LastQueryText(const QDateTime& now) {
  return QStringLiteral("上次查询于 ") + now.toString(QStringLiteral("hh:mm:ss"));
}

ClockTexts ClockStripTexts(const QDateTime& now) {
  static const QString kWeekdays = QStringLiteral("一二三四五六日");
  const QDate d = now.date();
  const QTime t = now.time();
  const int weekday = d.dayOfWeek();  // Monday = 1
  ClockTexts c;
  // Sunday is 7 and reads index 6, the last character. The date must be valid, since dayOfWeek()
  // is 0 otherwise and the index would be -1.
  c.values = {QString::number(t.second()), QString::number(t.minute()),        QString::number(t.hour()),
              QString::number(d.day()),    QString(kWeekdays.at(weekday - 1)), QString::number(d.month()),
              QString::number(d.year())};
  c.weekend = weekday >= 6;
  return c;
}

QString ExitQuestionText() {
  return QStringLiteral(
      "关闭主程序将导致短信接收功能关闭。\n"
      "您可以将主窗口最小化，程序将仅以图标方式显示在桌面的“任务栏”内。\n"
      "\n"
      "按“是”将关闭程序，按“否”将使程序窗口最小化，按“取消”将取消本操作：");
}

QString ExcelQuestionText() {
  return QStringLiteral(
      "将选定的温度数据转换成“Ms-Excel”报表格式，\n"
      "\n"
      "需要这台计算机上安装有微软公司的“Microsoft Office Excel”办公软件。\n");
}

}  // namespace qz
