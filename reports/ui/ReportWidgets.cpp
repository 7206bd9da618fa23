#include "reports/ui/ReportWidgets.h"

#include "platform/Twips.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace qz {
namespace {
constexpr unsigned kResultBack = 0xC0FFFF;
constexpr unsigned kResultText = 0x008000;
const QString kResultCaption = QStringLiteral("操作结果：\n");
}  // namespace

void MakeDatasetLabels(QWidget* frame, QLabel* label2[], QLabel** lblSn, QLabel* label1[]) {
  label2[2] = MakeLabel(frame, QStringLiteral("Label2_2"), QStringLiteral("设备序列号："), 480, 360);
  *lblSn = MakeLabel(frame, QStringLiteral("Lbl_Sn"), QStringLiteral("设备序列号显示"), 1560, 360, 1320, 240, true);
  label2[0] = MakeLabel(frame, QStringLiteral("Label2_0"), QStringLiteral("数据开始日期："), 240, 720);
  label1[0] =
      MakeLabel(frame, QStringLiteral("Label1_0"), QStringLiteral("yyyy年mm月dd日"), 1560, 720, 1320, 255, true);
  label1[0]->setToolTip(QStringLiteral("点击可以设定【数据开始日期】"));
  label2[1] = MakeLabel(frame, QStringLiteral("Label2_1"), QStringLiteral("数据结束日期："), 240, 1080);
  label1[1] =
      MakeLabel(frame, QStringLiteral("Label1_1"), QStringLiteral("yyyy年mm月dd日"), 1560, 1080, 1320, 240, true);
  label1[1]->setToolTip(QStringLiteral("点击可以设定【数据结束日期】"));
}

QPlainTextEdit* MakeResultBox(QWidget* parent, int x, int y, int w, int h, int captionY, QLabel** caption) {
  *caption = MakeLabel(parent, QStringLiteral("Label2_3"), QStringLiteral("操作信息："), x, captionY);
  PaintText(*caption, kResultText);
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QStringLiteral("Text1"));
  box->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  box->setReadOnly(true);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, VbColor(kResultBack));
  p.setColor(QPalette::Text, VbColor(kResultText));
  box->setPalette(p);
  box->setPlainText(kResultCaption);
  return box;
}

void ShowResult(QPlainTextEdit* box, const QString& text) { box->setPlainText(kResultCaption + text); }

}  // namespace qz
