#include "reports/ui/frm温度报表.h"

#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "reports/ui/ReportWidgets.h"
#include "reports/ui/TextReportPrint.h"
#include "reports/TextReport.h"
#include "core/Globals.h"
#include "core/ui/StatusWindow.h"
#include "core/Waits.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace qz {
namespace {

constexpr unsigned kWindowColor = 0xC0E0FF;
constexpr unsigned kBarColor = 0xFFC0C0;
constexpr unsigned kMarkerColor = 0xFF0000;
// The right edge of the buttons: the window is never made narrower, so every button stays reachable.
constexpr int kButtonsRightTw = 12495 + 120;

QWidget* MakeBar(QWidget* parent, int index) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("Picture1_%1").arg(index));
  PaintBackground(bar, kBarColor);
  bar->setGeometry(Tw(13560), 0, std::max(1, Tw(15)), Tw(6615));
  bar->setFont(TextReportFont(QFont().pointSize()));
  return bar;
}

}  // namespace

frm温度报表::frm温度报表(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frm温度报表"));
  setWindowTitle(QStringLiteral("温度报表"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  PaintBackground(this, kWindowColor);
  setFixedSize(Tw(19200), Tw(8715));

  Txt_Dats = new QPlainTextEdit(this);
  Txt_Dats->setObjectName(QStringLiteral("Txt_Dats"));
  Txt_Dats->setGeometry(0, Tw(120), Tw(12495), Tw(5895));
  Txt_Dats->setLineWrapMode(QPlainTextEdit::NoWrap);
  Txt_Dats->setFont(TextReportFont(QFont().pointSize()));
  Txt_Dats->viewport()->installEventFilter(this);

  Picture1 << MakeBar(this, 0);

  Picture2 = new QWidget(this);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setGeometry(Tw(6600), Tw(4680), Tw(5775), std::max(1, Tw(15)));

  Image4 = new QLabel(this);
  Image4->setObjectName(QStringLiteral("Image4"));
  Image3 = new QLabel(this);
  Image3->setObjectName(QStringLiteral("Image3"));
  for (QLabel* image : {Image4, Image3}) {
    image->setTextFormat(Qt::PlainText);
    image->setFont(Txt_Dats->font());
    image->hide();
  }
  Image4->setText(TextReportHeadingStripLeft());
  Image3->setText(TextReportHeadingStripRight());

  Cmd2Printer = MakeButton(this, QStringLiteral("Cmd2Printer"), QStringLiteral("打  印"), 9840, 8040, 2535, 495);
  cmdExit = MakeButton(this, QStringLiteral("cmdExit"), QStringLiteral("退 出"), 11160, 6840, 1335, 855);

  Frame1 = MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("图形开始日期和图形持续天数设置："), 480, 6480,
                     5895, 1935, kWindowColor);
  Cmd_刷新 = MakeButton(Frame1, QStringLiteral("Cmd_刷新"), QStringLiteral("刷 新"), 3000, 240, 855, 495);
  Text1 = MakeResultBox(Frame1, 4080, 600, 1695, 735, 240, &Label2[3]);
  MakeDatasetLabels(Frame1, Label2, &Lbl_Sn, Label1);
  Label2[4] = MakeLabel(Frame1, QStringLiteral("Label2_4"), QStringLiteral("传感器个数："), 240, 1440);
  Lab_Sensor[0] = MakeLabel(Frame1, QStringLiteral("Lab_Sensor_0"), QString(), 1440, 1440, 720, 240, true);
  Label2[5] = MakeLabel(Frame1, QStringLiteral("Label2_5"), QStringLiteral("使用的分辨率："), 2280, 1440);
  Lab_Sensor[1] = MakeLabel(Frame1, QStringLiteral("Lab_Sensor_1"), QString(), 3600, 1440, 720, 240, true);

  Frame2 = MakeFrame(this, QStringLiteral("Frame2"), QStringLiteral("输出："), 6840, 6600, 2895, 1575, kWindowColor);
  Cmd2txt = MakeButton(Frame2, QStringLiteral("Cmd2txt"), QStringLiteral("输出当前报表到文本文件"), 120, 600, 2535, 495);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] {
    Timer1->stop();
    Refresh();
  });

  connect(Cmd_刷新, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(Cmd2Printer, &QPushButton::clicked, this, [this] { Print(); });
  connect(Cmd2txt, &QPushButton::clicked, this, [this] { SaveAsTxt(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
  connect(this, &QDialog::finished, this, [] {
    if (StationShowLoaded()) UnloadStationShow();
  });

  GetMdbInfo();
  Timer1->start();
}

void frm温度报表::GetMdbInfo() {
  deviceName_ = ReportDeviceName(CurMdbName);
  Lbl_Sn->setText(deviceName_);
  heading_ = TextReportHeading(0);
}

void frm温度报表::GetData(const QString& path) {
  ShowBusy();
  StationShow()->Label1->setText(QStringLiteral("请稍等，正在转化数据成ＴＸＴ格式....."));
  PumpEvents();
  WaitMs(10);

  const ReportDataset dataset = BeginReportDataset(CurMdbName);
  Lab_Sensor[0]->setText(dataset.countText);
  Lab_Sensor[1]->setText(kResolutionText);
  heading_ = TextReportHeading(dataset.channels);

  const TextReportResult result = WriteTextReport(path, dataset);
  UnloadStationShow();
  if (!result.written)
    Ui().Message(QStringLiteral("无法写入文件：") + path, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
  if (!result.hasData) {
    ShowResult(Text1, kNoDataText);
    return;
  }
  ShowResult(Text1, kHasDataText);
  PumpEvents();
  Label1[0]->setText(result.firstTime + QStringLiteral("  "));
  Label1[1]->setText(result.lastTime + QStringLiteral("  "));
}

void frm温度报表::SetColumnBars(int channels) {
  const int top = Txt_Dats->y(), height = Txt_Dats->height();
  Picture1[0]->setGeometry(Picture1[0]->x(), top, Picture1[0]->width(), height);
  for (int k = 1; k <= kMaxChannels; ++k) {
    if (Picture1.size() <= k) {
      QWidget* bar = MakeBar(this, k);
      bar->hide();
      Picture1 << bar;
    }
    Picture1[k]->setGeometry(Picture1[k]->x(), top, Picture1[k]->width(), height);
    Picture1[k]->raise();
  }
  const QFontMetricsF fm(Picture1[0]->font());
  const QVector<int> x = TextReportBarPositions([&](const QString& s) { return fm.horizontalAdvance(s); });
  // The bars stand over the text, which starts inside the area's frame and margin.
  const int textLeft = Txt_Dats->x() + Txt_Dats->frameWidth() +
                       static_cast<int>(Txt_Dats->document()->documentMargin());
  for (int k = 0; k <= channels; ++k) {
    Picture1[k]->move(textLeft + x[k], top);
    Picture1[k]->show();
  }
}

void frm温度报表::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  const QString work = AppPath() + kTextReportWorkFile;
  GetData(work);
  QString text;
  ReadGbkFile(work, &text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Txt_Dats->setPlainText(text);

  const int channels = ReportChannelCount(CurMdbName);
  heading_ = TextReportHeading(channels);
  const QFontMetrics fm(Txt_Dats->font());
  const int chrome = 2 * Txt_Dats->frameWidth() + 2 * static_cast<int>(Txt_Dats->document()->documentMargin()) +
                     Txt_Dats->verticalScrollBar()->sizeHint().width();
  const int width = fm.horizontalAdvance(heading_ + QStringLiteral("12345678")) + chrome;
  Txt_Dats->setGeometry(0, Txt_Dats->y(), width, Txt_Dats->height());
  SetColumnBars(channels);
  setFixedSize(std::max(width, Tw(kButtonsRightTw)), height());

  Picture2->setGeometry(Txt_Dats->x(), Picture2->y(), Txt_Dats->width(), std::max(1, Tw(20)));
  PaintBackground(Picture2, kMarkerColor);

  const int below = Txt_Dats->y() + Txt_Dats->height();
  Image4->adjustSize();
  Image3->adjustSize();
  Image4->move(Txt_Dats->x(), below);
  Image3->move(Image4->x() + Image4->width(), below);
  Image4->show();
  Image3->show();
  refreshing_ = false;
}

void frm温度报表::Print() {
  if (refreshing_) return;
  PainterPageSink sink;
  PrintTextReport(Txt_Dats->toPlainText(), Lab_Sensor[0]->text(), deviceName_, sink);
}

void frm温度报表::SaveAsTxt() {
  if (refreshing_) return;
  SaveTextReport(Lbl_Sn->text(), Txt_Dats->toPlainText());
}

bool frm温度报表::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Txt_Dats->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* me = static_cast<QMouseEvent*>(event);
    const int y = Txt_Dats->viewport()->mapTo(Txt_Dats, me->position().toPoint()).y();
    Picture2->move(Picture2->x(), y + Tw(300));
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qz
