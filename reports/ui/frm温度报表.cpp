#include "reports/ui/frm温度报表.h"

#include "platform/FileErrors.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "platform/ui/Controls.h"
#include "reports/ui/ReportWidgets.h"
#include "reports/ui/TextReportPrint.h"
#include "reports/ReportOutput.h"
#include "reports/TextReport.h"
#include "core/Globals.h"
#include "core/ui/StatusWindow.h"
#include "core/Waits.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace qz {
namespace {

constexpr unsigned kWindowColor = 0xC0E0FF;
constexpr unsigned kBarColor = 0xFFC0C0;
constexpr unsigned kMarkerColor = 0xFF0000;
// Room kept right of the rightmost button.
constexpr int kRightMarginTw = 120;

// The texts each box of the dataset panel has to show whole.
const QStringList kTimeSamples = {QStringLiteral("yyyy年mm月dd日"), QStringLiteral("0000-00-00 00:00:00  ")};
const QStringList kSerialSamples = {QStringLiteral("设备序列号显示"), QStringLiteral("SN_00000000")};

void Shift(QWidget* w, int dx) { w->move(w->x() + dx, w->y()); }

// The screen area a window of `parent` goes on.
QRect ScreenArea(const QWidget* w) {
  if (const QScreen* s = w->screen()) return s->availableGeometry();
  if (const QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
  return QRect(0, 0, 1024, 768);
}

// A column bar: a place on the text area's viewport, painted by the viewport beneath the text (see
// eventFilter), so that the text stays whole where a bar crosses it. Clicks go through to the text.
QWidget* MakeBar(QWidget* viewport, int index) {
  auto* bar = new QWidget(viewport);
  bar->setObjectName(QStringLiteral("Picture1_%1").arg(index));
  bar->setAttribute(Qt::WA_TransparentForMouseEvents);
  bar->setAttribute(Qt::WA_NoSystemBackground);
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

  Picture1 << MakeBar(Txt_Dats->viewport(), 0);

  Picture2 = new QWidget(this);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setGeometry(Tw(6600), Tw(4680), Tw(5775), std::max(1, Tw(15)));

  // The heading strip shows the part of the heading above the text's visible width.
  headingStrip_ = new QWidget(this);
  headingStrip_->setObjectName(QStringLiteral("HeadingStrip"));
  headingStrip_->hide();
  Image4 = new QLabel(headingStrip_);
  Image4->setObjectName(QStringLiteral("Image4"));
  Image3 = new QLabel(headingStrip_);
  Image3->setObjectName(QStringLiteral("Image3"));
  for (QLabel* image : {Image4, Image3}) {
    image->setTextFormat(Qt::PlainText);
    image->setFont(Txt_Dats->font());
    image->hide();
  }
  Image4->setText(TextReportHeadingStripLeft());
  Image3->setText(TextReportHeadingStripRight());
  // Their texts and font stay as they are: each takes its text's size once.
  Image4->adjustSize();
  Image3->adjustSize();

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
  Cmd2txt =
      MakeButton(Frame2, QStringLiteral("Cmd2txt"), QStringLiteral("输出当前报表到文本文件"), 120, 600, 2535, 495);

  // Nothing to print or save before the first refresh has made a report.
  OfferOutputs(false);

  FitDatasetPanel();
  setFixedSize(std::min(width(), std::max(ScreenArea(this).width(), ControlsRight())), height());
  CentreOnScreen(this, CentreOver::FreeArea, CentreBox::Inside);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] {
    Timer1->stop();
    Refresh();
  });

  // Bars and heading follow the text when it scrolls across.
  connect(Txt_Dats->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceBarsAndHeading(); });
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

void frm温度报表::FitDatasetPanel() {
  // The serial and date boxes take the width their longest value needs; what stands right of
  // them in the frame moves along.
  int grown = WidenFor(Lbl_Sn, kSerialSamples);
  for (QLabel* l : Label1) grown = std::max(grown, WidenFor(l, kTimeSamples));
  const int boxWidth = std::max({Lbl_Sn->width(), Label1[0]->width(), Label1[1]->width()});
  for (QLabel* l : {Lbl_Sn, Label1[0], Label1[1]}) l->resize(boxWidth, l->height());
  for (QWidget* w : std::initializer_list<QWidget*>{Cmd_刷新, Label2[3], Text1}) Shift(w, grown);

  for (QWidget* w : {Lab_Sensor[0], Lab_Sensor[1]})
    WidenFor(static_cast<QLabel*>(w), {QStringLiteral("00"), kResolutionText});

  // The result box holds a quoted file name and each whole result on a line.
  // When nothing stands below it, it reaches down to the frame's lower margin, so that a result
  // broken over three lines shows whole under the caption line.
  if (Text1->x() >= Lab_Sensor[1]->x() + Lab_Sensor[1]->width())
    Text1->resize(Text1->width(), Frame1->height() - Tw(60) - Text1->y());
  const int resultGrown = WidenResultBox(Text1, {QStringLiteral("操作结果："), kNoDataText, kHasDataText,
                                                 TextReportNotWrittenText(FileErrorText(ENOSPC))});

  // The frame grows by as much; the output frame and the buttons move along.
  const int frameGrown = grown + resultGrown;
  Frame1->resize(Frame1->width() + frameGrown, Frame1->height());
  for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Cmd2Printer, cmdExit}) Shift(w, frameGrown);
}

int frm温度报表::ControlsRight() const {
  int right = 0;
  for (const QWidget* w : std::initializer_list<const QWidget*>{Frame1, Frame2, Cmd2Printer, cmdExit})
    right = std::max(right, w->x() + w->width());
  return right + Tw(kRightMarginTw);
}

void frm温度报表::GetMdbInfo() {
  deviceName_ = ReportDeviceName(CurMdbName);
  Lbl_Sn->setText(deviceName_);
  heading_ = TextReportHeading(0);
}

TextReportResult frm温度报表::GetData(const QString& path) {
  ShowBusy();
  StationShow()->Label1->setText(QStringLiteral("请稍等，正在转化数据成ＴＸＴ格式....."));
  PumpEvents();
  WaitMs(10);

  const ReportDataset dataset = BeginReportDataset(CurMdbName);
  UseReportDataset(dataset);
  Lab_Sensor[0]->setText(dataset.countText);
  Lab_Sensor[1]->setText(kResolutionText);
  heading_ = TextReportHeading(dataset.channels);

  const TextReportResult result = WriteTextReport(path, dataset);
  UnloadStationShow();
  if (!result.written)
    Ui().Message(NotWrittenText(path, FileErrorText(result.writeError)), QStringLiteral("错误发生："), Buttons::Ok,
                 Icon::Critical);
  if (!result.failure.isEmpty()) {
    ShowResult(Text1, result.failure);
  } else if (!result.written) {
    ShowResult(Text1, TextReportNotWrittenText(FileErrorText(result.writeError)));
  } else if (!result.hasData) {
    ShowResult(Text1, kNoDataText);
  } else {
    ShowResult(Text1, kHasDataText);
    PumpEvents();
    Label1[0]->setText(result.firstTime + QStringLiteral("  "));
    Label1[1]->setText(result.lastTime + QStringLiteral("  "));
  }
  return result;
}

void frm温度报表::SetColumnBars(int channels) {
  QWidget* viewport = Txt_Dats->viewport();
  Picture1[0]->setGeometry(Picture1[0]->x(), 0, Picture1[0]->width(), viewport->height());
  for (int k = 1; k <= kMaxChannels; ++k) {
    if (Picture1.size() <= k) {
      QWidget* bar = MakeBar(viewport, k);
      bar->hide();
      Picture1 << bar;
    }
    Picture1[k]->setGeometry(Picture1[k]->x(), 0, Picture1[k]->width(), viewport->height());
    Picture1[k]->raise();
  }
  const QFontMetricsF fm(Picture1[0]->font());
  barX_ = TextReportBarPositions([&](const QString& s) { return fm.horizontalAdvance(s); });
  for (int k = 0; k <= channels; ++k) Picture1[k]->show();
  PlaceBarsAndHeading();
}

void frm温度报表::PlaceBarsAndHeading() {
  // Places on the viewport are those of the text: after the document margin, less the scrolled part.
  QWidget* viewport = Txt_Dats->viewport();
  const int textLeft =
      static_cast<int>(Txt_Dats->document()->documentMargin()) - Txt_Dats->horizontalScrollBar()->value();
  for (int k = 0; k < Picture1.size() && k < barX_.size(); ++k)
    Picture1[k]->setGeometry(textLeft + barX_[k], 0, Picture1[k]->width(), viewport->height());
  viewport->update();

  // The strip lies under the viewport, as wide as it; the heading in it starts where the text does.
  const QPoint viewportAt = viewport->mapTo(this, QPoint(0, 0));
  headingStrip_->setGeometry(viewportAt.x(), Txt_Dats->y() + Txt_Dats->height(), viewport->width(),
                             Image4->sizeHint().height());
  Image4->move(textLeft, 0);
  Image3->move(Image4->x() + Image4->width(), 0);
}

void frm温度报表::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  OfferOutputs(false);
  const QString work = AppPath() + kTextReportWorkFile;
  const TextReportResult result = GetData(work);
  // Only what this refresh wrote is shown: an earlier report left in a working file that could
  // not be written is not this one's.
  QString text;
  const bool read = result.written && ReadGbkFile(work, &text);
  if (result.Made() && !read) ShowResult(Text1, TextReportNotReadText());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Txt_Dats->setPlainText(text);

  const int channels = ReportChannelCount(CurMdbName);
  heading_ = TextReportHeading(channels);
  const QFontMetrics fm(Txt_Dats->font());
  const int chrome = 2 * Txt_Dats->frameWidth() + 2 * static_cast<int>(Txt_Dats->document()->documentMargin()) +
                     Txt_Dats->verticalScrollBar()->sizeHint().width();
  const int textWidth = fm.horizontalAdvance(heading_ + QStringLiteral("12345678")) + chrome;
  // The window is as wide as the report's text, but at least as wide as its buttons need and at
  // most as wide as the screen; the text area takes the whole width.
  const int frameExtra = isVisible() ? frameGeometry().width() - QDialog::width() : 0;
  const int width = std::max(ControlsRight(), std::min(textWidth, ScreenArea(this).width() - frameExtra));
  Txt_Dats->setGeometry(0, Txt_Dats->y(), width, Txt_Dats->height());
  SetColumnBars(channels);
  setFixedSize(width, height());
  CentreOnScreen(this, CentreOver::FreeArea, CentreBox::Inside);

  Picture2->setGeometry(Txt_Dats->x(), Picture2->y(), Txt_Dats->width(), std::max(1, Tw(20)));
  PaintBackground(Picture2, kMarkerColor);

  // The heading strip under the text area, lined up with the text's columns.
  PlaceBarsAndHeading();
  Image4->show();
  Image3->show();
  headingStrip_->show();
  OfferOutputs(result.Made() && read);
  refreshing_ = false;
}

void frm温度报表::OfferOutputs(bool made) {
  made_ = made;
  Cmd2Printer->setEnabled(made);
  Cmd2txt->setEnabled(made);
}

void frm温度报表::Print() {
  if (!made_) return;
  PainterPageSink sink;
  PrintTextReport(Txt_Dats->toPlainText(), Lab_Sensor[0]->text(), deviceName_, sink);
}

void frm温度报表::SaveAsTxt() {
  if (!made_) return;
  SaveTextReport(Lbl_Sn->text(), Txt_Dats->toPlainText());
}

bool frm温度报表::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Txt_Dats->viewport() && event->type() == QEvent::Paint) {
    // The bars go beneath the text, which the text area paints next.
    QPainter p(Txt_Dats->viewport());
    for (const QWidget* bar : Picture1)
      if (!bar->isHidden()) p.fillRect(bar->geometry(), VbColor(kBarColor));
  }
  if (watched == Txt_Dats->viewport() && event->type() == QEvent::Resize && !barX_.isEmpty()) PlaceBarsAndHeading();
  if (watched == Txt_Dats->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* me = static_cast<QMouseEvent*>(event);
    const int y = Txt_Dats->viewport()->mapTo(Txt_Dats, me->position().toPoint()).y();
    Picture2->move(Picture2->x(), y + Tw(300));
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qz
