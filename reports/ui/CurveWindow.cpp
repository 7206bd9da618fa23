/*
 * Runs the curve window around one persistent picture held by CurvePictureBox. The constructor
 * builds the controls, sets the starting values and starts a short delay; the first drawing and
 * all later ones go through Redraw, which reads the controls, lets DrawCurvePic draw on the
 * picture's surface and keeps the day and sensor counts it returns. Scrolling and dragging only
 * change the picture's left edge, from which paintEvent works out the visible part. made_ ties the
 * output buttons and their handlers to the outcome of the last drawing. Controls are measured in
 * pixels and the picture in twips.
 */
#include "reports/ui/CurveWindow.h"

#include "device/DatasetFile.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "reports/CurveDrawing.h"
#include "reports/CurveOutput.h"
#include "reports/ui/CurvePrint.h"
#include "reports/ReportRules.h"
#include "reports/ui/ReportWidgets.h"
#include "core/Globals.h"
#include "core/ui/StatusWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace qz {
namespace {

// Design sizes (twips).
constexpr int kWindowWidth = 15500, kWindowHeight = 10700;
constexpr int kFrame3Width = 13575, kFrame3Height = 6975;
constexpr int kPictureTop = 500, kPictureHeight = kCurvePictureHeight;
constexpr int kScrollTop = 6960, kScrollHeight = 270;
constexpr int kFrameBootLeft = 240, kFrameBootTop = 7440, kFrameBootWidth = 15015, kFrameBootHeight = 3015;
// The viewport stands this much inside the window's width.
constexpr int kRightGap = 200;
// The window passes these to the drawing.
constexpr qint32 kLeftUnits = 20;
constexpr qint32 kTopY = 0;
constexpr int kFirstDrawingMs = 1000;

// Light blue (192, 192, 255): the window and its frames.
constexpr unsigned kBackColor = 0xFFC0C0;

// Pixels of the picture for twips, and back.
int PicPx(int twips) { return static_cast<int>(PictureSurface::ToPixel(twips)); }
// Mouse distances and widget widths come in pixels and pass through here before they are combined
// with picture lengths. The scale is the picture's own, apart from Tw, which places the controls.
int PicTw(int px) { return px * kPictureTwipsPerPixel; }

}  // namespace

void OpenCurveWindow(QWidget* parent) {
  frm温度曲线 w(parent);
  w.exec();
}

CurvePictureBox::CurvePictureBox(QWidget* parent) : QWidget(parent), surface_(kFrame3Width, kPictureHeight) {
  setObjectName(QStringLiteral("Picture1"));
  setToolTip(QStringLiteral("按住鼠标左右移动，可以拖动画面"));
  setCursor(Qt::OpenHandCursor);
  // Qt goes on clearing the background before paintEvent, which paints nothing beside the picture,
  // so an uncovered part of the viewport keeps no old pixels.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CurvePictureBox::SetPictureLeft(int twips) {
  left_ = twips;
  update();
}

void CurvePictureBox::SetPictureWidth(int twips) {
  surface_.SetWidth(twips);
  update();
}

void CurvePictureBox::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QImage& img = surface_.Image();
  // A left edge of -300 pixels makes the visible part start at picture column 300 and draws it at
  // 300 - 300 = 0; an edge of +50 starts at column 0 and draws at 50.
  const int leftPx = PicPx(left_);
  // Only the part of the picture inside the viewport is painted.
  const QRect visible = QRect(-leftPx, 0, width(), height()).intersected(img.rect());
  if (visible.isEmpty()) return;
  p.drawImage(QPoint(visible.x() + leftPx, 0), img.copy(visible).convertToFormat(QImage::Format_RGB32));
}

void CurvePictureBox::mousePressEvent(QMouseEvent* e) { emit Pressed(e->position().toPoint()); }

void CurvePictureBox::mouseReleaseEvent(QMouseEvent* e) { emit Released(e->position().toPoint(), e->button()); }

frm温度曲线::frm温度曲线(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frm温度曲线"));
  setWindowTitle(QStringLiteral("温度曲线"));
  PaintBackground(this, kBackColor);
  BuildControls();
  // FrameBoot may have grown in BuildControls, so the window must also hold that frame with its
  // left margin on both sides. By design this is 15015 + 480 = 15495 against 15500 twips, so a
  // growth of more than about 5 twips decides the width.
  resize(std::max(Tw(kWindowWidth), FrameBoot->width() + 2 * Tw(kFrameBootLeft)), Tw(kWindowHeight));

  // Load.
  deviceName_ = DeviceNameFromFile(CurMdbName);
  Lbl_Sn->setText(deviceName_);
  // Both combo boxes are editable, so these entries are only suggestions: Redraw reads the text
  // and not the chosen entry.
  for (int d = 2; d <= 180; ++d) Combo1->addItem(QString::number(d));
  Combo1->setEditText(QStringLiteral("31"));
  for (const char* s : {"200", "150", "100", "50", "20", "10"}) Combo2->addItem(QString::fromLatin1(s));
  Combo2->setEditText(QStringLiteral("200"));
  // addMonths keeps within the shorter month: a window opened on 31 March starts at the last day
  // of February. The time of day is kept aside because Redraw takes only the date from the picker.
  const QDateTime start = TheClock().Now().addMonths(-1);
  startTimeOfDay_ = start.time();
  DTPicker1->setDateTime(start);
  for (int i = 1; i <= 32; ++i) Check1[i - 1]->setText(QStringLiteral("传感器%1").arg(i));

  connect(Cmd_刷新, &QPushButton::clicked, this, &frm温度曲线::Redraw);
  // A choice in Combo1 redraws at once; a new scale, date or tick takes effect at the next Redraw,
  // such as a click on Cmd_刷新.
  connect(Combo1, &QComboBox::activated, this, &frm温度曲线::Redraw);
  connect(Timer1, &QTimer::timeout, this, &frm温度曲线::Timer1_Timer);
  connect(HScroll1, &QScrollBar::valueChanged, this, &frm温度曲线::HScroll1_Change);
  connect(Picture1, &CurvePictureBox::Pressed, this, &frm温度曲线::Picture1_MouseDown);
  connect(Picture1, &CurvePictureBox::Released, this, &frm温度曲线::Picture1_MouseUp);
  connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
  connect(CmdPrn, &QPushButton::clicked, this, &frm温度曲线::CmdPrn_Click);
  connect(cmdPrnHalf, &QPushButton::clicked, this, &frm温度曲线::cmdPrnHalf_Click);
  connect(cmd2Bmp, &QPushButton::clicked, this, &frm温度曲线::cmd2Bmp_Click);
  // Nothing to print or save before the first drawing.
  OfferOutputs(false);
  Timer1->start();
}

frm温度曲线::~frm温度曲线() { UnloadStationShow(); }

void frm温度曲线::BuildControls() {
  Frame3 = new QFrame(this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Frame3->setGeometry(Tw(0), Tw(0), Tw(kFrame3Width), Tw(kFrame3Height));
  PaintBackground(Frame3, kBackColor);
  Label3 = MakeLabel(Frame3, QStringLiteral("Label3"), QStringLiteral("温度曲线自动绘图区域："), 120, 180, 4000, 270);
  Picture1 = new CurvePictureBox(Frame3);
  // The height goes by the picture's scale and not by Tw, so the box is as tall as the drawing in
  // pixels.
  Picture1->setGeometry(0, Tw(kPictureTop), Tw(kFrame3Width), PicPx(kPictureHeight));
  // These two labels stay hidden and only hold the open and the closed hand, which the mouse
  // handlers copy to Picture1.
  Image1 = MakeLabel(Frame3, QStringLiteral("Image1"), {}, 0, 0, 480, 480);
  Image2 = MakeLabel(Frame3, QStringLiteral("Image2"), {}, 0, 0, 480, 480);
  Image1->setCursor(Qt::OpenHandCursor);
  Image2->setCursor(Qt::ClosedHandCursor);
  Image1->hide();
  Image2->hide();

  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setObjectName(QStringLiteral("HScroll1"));
  HScroll1->setGeometry(Tw(0), Tw(kScrollTop), Tw(kFrame3Width), Tw(kScrollHeight));
  HScroll1->setRange(0, 0);
  // The picture moves when the thumb is let go, not while it is dragged.
  HScroll1->setTracking(false);

  FrameBoot = new QFrame(this);
  FrameBoot->setObjectName(QStringLiteral("FrameBoot"));
  FrameBoot->setGeometry(Tw(kFrameBootLeft), Tw(kFrameBootTop), Tw(kFrameBootWidth), Tw(kFrameBootHeight));
  PaintBackground(FrameBoot, kBackColor);

  Frame1 = MakeFrame(FrameBoot, QStringLiteral("Frame1"), QStringLiteral("图形开始日期和图形持续天数(<=30)设置："), 120,
                     60, 4200, 2835, kBackColor);
  MakeLabel(Frame1, {}, QStringLiteral("图形开始日期："), 180, 480, 1400, 330);
  DTPicker1 = new QDateTimeEdit(Frame1);
  DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
  DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  DTPicker1->setCalendarPopup(true);
  DTPicker1->setGeometry(Tw(1600), Tw(450), Tw(2400), Tw(360));
  MakeLabel(Frame1, {}, QStringLiteral("显示天数："), 180, 1200, 1400, 330);
  MakeLabel(Frame1, {}, QStringLiteral("图形放大率："), 180, 1920, 1400, 330);
  Combo1 = new QComboBox(Frame1);
  Combo2 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Combo1->setGeometry(Tw(1600), Tw(1170), Tw(1400), Tw(360));
  Combo2->setGeometry(Tw(1600), Tw(1890), Tw(1400), Tw(360));
  for (QComboBox* c : {Combo1, Combo2}) {
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
  }

  MakeLabel(FrameBoot, {}, QStringLiteral("要显示曲线的传感器"), 4500, 120, 4000, 270);
  for (int i = 0; i < 32; ++i) {
    auto* c = new QCheckBox(FrameBoot);
    c->setObjectName(QStringLiteral("Check1_%1").arg(i));
    // Four columns of eight, filled downwards: i = 19 falls in column 2, row 3, at x = 4500 + 2400
    // = 6900 and y = 420 + 900 = 1320.
    c->setGeometry(Tw(4500 + 1200 * (i / 8)), Tw(420 + 300 * (i % 8)), Tw(1180), Tw(300));
    c->setChecked(i < 16);
    Check1[static_cast<size_t>(i)] = c;
  }

  MakeLabel(FrameBoot, {}, QStringLiteral("传感器个数："), 9420, 120, 1500, 270);
  Lab_Sensor[0] = MakeLabel(FrameBoot, QStringLiteral("Lab_Sensor_0"), {}, 10920, 120, 1300, 270);
  MakeLabel(FrameBoot, {}, QStringLiteral("使用的分辨率："), 9420, 420, 1500, 270);
  Lab_Sensor[1] = MakeLabel(FrameBoot, QStringLiteral("Lab_Sensor_1"), {}, 10920, 420, 1300, 270);
  MakeLabel(FrameBoot, {}, QStringLiteral("设备序列号："), 9420, 720, 1500, 270);
  Lbl_Sn = MakeLabel(FrameBoot, QStringLiteral("Lbl_Sn"), {}, 10920, 720, 1500, 270);
  QLabel* caption = nullptr;
  Text1 = MakeResultBox(FrameBoot, 9420, 1320, 2940, 1575, 1020, &caption);

  Cmd_刷新 = MakeButton(FrameBoot, QStringLiteral("Cmd_刷新"), QStringLiteral("刷  新"), 12480, 120, 1140, 450);
  cmdExit = MakeButton(FrameBoot, QStringLiteral("cmdExit"), QStringLiteral("退 出"), 13740, 120, 1140, 450);
  Frame2 = MakeFrame(FrameBoot, QStringLiteral("Frame2"), QStringLiteral("输出："), 12480, 660, 2400, 2235, kBackColor);
  CmdPrn = MakeButton(Frame2, QStringLiteral("CmdPrn"), QStringLiteral("原比例打印当前图形"), 120, 300, 2160, 540);
  cmdPrnHalf =
      MakeButton(Frame2, QStringLiteral("cmdPrnHalf"), QStringLiteral("半宽比例打印当前图形"), 120, 930, 2160, 540);
  cmd2Bmp = MakeButton(Frame2, QStringLiteral("cmd2Bmp"), QStringLiteral("输出到图形文件"), 120, 1560, 2160, 540);

  // The result box holds a quoted file name and each whole result on a line; the buttons right of
  // it and the frame move along as far as it grows.
  const int grown = WidenResultBox(Text1, {kNoDataText, kHasDataText});
  // grown is in pixels, so it is added without Tw. The frame has to widen by the same amount, or
  // the moved controls could be cut off at its right edge.
  for (QWidget* w : std::initializer_list<QWidget*>{Cmd_刷新, cmdExit, Frame2}) w->move(w->x() + grown, w->y());
  FrameBoot->resize(FrameBoot->width() + grown, FrameBoot->height());

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kFirstDrawingMs);
}

int frm温度曲线::FrameWidth() const { return PicTw(Frame3->width()); }

// Timer1 repeats by itself, so it is stopped before the drawing: even a slow one cannot bring on a
// second.
void frm温度曲线::Timer1_Timer() {
  // The first drawing, once.
  Timer1->stop();
  Redraw();
}

void frm温度曲线::Redraw() {
  // 1. Sensor count from the file name; only its boxes can be changed.
  const int fromName = std::clamp(ChannelCountFromFile(CurMdbName), 0, 255);
  for (QCheckBox* c : Check1) c->setEnabled(false);
  // The count is held to 255 so that it fits the quint8 handed to the drawing, where 256 would
  // turn into 0; there are only 32 boxes, hence the second limit here.
  for (int i = 0; i < std::min(fromName, 32); ++i) Check1[static_cast<size_t>(i)]->setEnabled(true);
  Lab_Sensor[0]->setText(QString::number(fromName));
  Lab_Sensor[1]->setText(QStringLiteral("0.1℃"));
  Lbl_Sn->setText(deviceName_);

  // 2. Scale and day count as typed or chosen.
  qint16 hourWidth = TypedHourWidth(Combo2->currentText());
  qint16 days = TypedDayCount(Combo1->currentText());

  // 3. The ticked sensors.
  QString flags;
  // One character per box, sensor 1 first and disabled boxes included: the starting ticks give 16
  // ones and 16 zeros whatever the sensor count.
  for (QCheckBox* c : Check1) flags += c->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
  CurveSensorFlags = flags;
  CurMdbPath = DataFolder() + CurMdbName;

  // 4. The start, a value of the window's own.
  QDateTime start(DTPicker1->date(), startTimeOfDay_);

  // 5. Draw.
  const CurveSheet sheet = DrawCurvePic({.source = {CurMdbName, flags},
                                         .devNo = deviceName_,
                                         .leftUnits = kLeftUnits,
                                         .topY = kTopY,
                                         .days = days,
                                         .hourW = hourWidth,
                                         .startDate = start,
                                         .chCount = static_cast<quint8>(fromName),
                                         .withLegend = true,
                                         .status = [this](const QString& s) { ShowResultText(Text1, s); }},
                                        Picture1->Surface());
  // These are the sheet's counts, not the typed ones. They have to be stored before the scroll
  // range is set: a lower maximum can pull the bar's value down, and Qt then runs HScroll1_Change,
  // which reads dayCount_.
  dayCount_ = sheet.days;
  sensorCount_ = sheet.chCount;
  OfferOutputs(!sheet.unreadable);
  Picture1->update();

  // 6. Back to the left end; the scroll range follows the day count, its value stays.
  Picture1->SetPictureLeft(LeftAfterRedraw(FrameWidth(), Picture1->PictureWidth()));
  HScroll1->setMinimum(0);
  // The bar counts from 0: 31 days give the range 0 to 30, and no days give 0 to 0.
  HScroll1->setMaximum(std::max(dayCount_ - 1, 0));
}

void frm温度曲线::HScroll1_Change() {
  // The step is worked out afresh from the current picture width and day count, so a redraw or
  // resize leaves no stale step behind.
  const int step = ScrollStep(Picture1->PictureWidth(), dayCount_);
  Picture1->SetPictureLeft(LeftAfterScroll(step, HScroll1->value(), FrameWidth(), Picture1->PictureWidth()));
}

void frm温度曲线::Picture1_MouseDown(QPoint pos) {
  pressPos_ = pos;
  Picture1->setCursor(Image2->cursor());
}

// The picture does not follow the pointer: the whole distance since the press goes to
// LeftAfterDrag on release, in twips. Buttons other than the left one pan nothing.
void frm温度曲线::Picture1_MouseUp(QPoint pos, Qt::MouseButton button) {
  if (button != Qt::LeftButton) return;
  Picture1->setCursor(Image1->cursor());
  const int dx = PicTw(pos.x() - pressPos_.x());
  Picture1->SetPictureLeft(
      LeftAfterDrag(Picture1->PictureLeft(), dx, PicTw(Frame3->x()), FrameWidth(), Picture1->PictureWidth()));
}

void frm温度曲线::CmdPrn_Click() { Print(false); }
void frm温度曲线::cmdPrnHalf_Click() { Print(true); }

void frm温度曲线::OfferOutputs(bool made) {
  made_ = made;
  for (QPushButton* b : {CmdPrn, cmdPrnHalf, cmd2Bmp}) b->setEnabled(made);
}

void frm温度曲线::Print(bool halfWidth) {
  // The handlers are public and can run while their buttons are disabled, so made_ is checked here
  // as well.
  if (!made_) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!Ui().PrintDialog(printer, QStringLiteral("图形打印："))) return;
  PrintCurveStrips(Picture1->Picture(), printer, halfWidth);
}

void frm温度曲线::cmd2Bmp_Click() {
  if (made_) SaveCurveBmp(Picture1->Picture());
}

void frm温度曲线::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const int inner = std::max(width() - Tw(kRightGap), 1);
  // Frame3 has to be resized before SetPictureWidth below, because FrameWidth measures it.
  Frame3->resize(inner, Frame3->height());
  HScroll1->resize(inner, HScroll1->height());
  Picture1->resize(inner, Picture1->height());
  // The picture takes the new width too, cut (or widened with white) until the next drawing.
  Picture1->SetPictureWidth(FrameWidth());
  // FrameBoot keeps its size and its distance from the top and is only centred; in a window
  // narrower than the frame its left edge falls below zero.
  FrameBoot->move((width() - FrameBoot->width()) / 2, FrameBoot->y());
}

}  // namespace qz
