/*
 * Cuts, paints and runs a single balloon window. MyTip() creates the balloon when g_tip is empty,
 * a modal Show() waits in an event loop of its own, and the timer, a click, a close event and the
 * close mark all end in Unload(). That method empties g_tip and emits unloaded, which ends the
 * modal wait; the object itself is deleted later, so a new balloon can exist while the old one
 * still awaits deletion.
 */
#include "core/ui/FrmMyTip.h"

#include "core/DeviceOwner.h"
#include "platform/Twips.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace qz {
namespace {

constexpr int kDefaultIntervalMs = 10000;

QPointer<FrmMyTip> g_tip;
bool g_modalShowing = false;

// The circle is inset by 1.5 so that its outline, 1.2 wide, is not clipped at the pixmap's edge.
// The cross leaves 32 % of the size free on each side: at size 50 it runs from 16 to 34.
QPixmap CloseMark(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(1.5, 1.5, size - 3, size - 3);
  p.setPen(QPen(QColor(150, 40, 30), 1.2));
  p.setBrush(QColor(214, 72, 54));
  p.drawEllipse(r);
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
  const double m = size * 0.32;
  p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
  p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
  return pm;
}

}  // namespace

// The window mask and paintEvent() both take the outline from here, so the cut edge and the drawn
// edge stay together.
QPolygon FrmMyTip::RegionPoints() {
  static const int xy[20][2] = {{11, 24},   {176, 24}, {182, 29}, {182, 31}, {186, 33}, {187, 35}, {187, 131},
                                {186, 134}, {66, 134}, {14, 160}, {27, 144}, {5, 156},  {7, 151},  {20, 135},
                                {14, 135},  {13, 130}, {5, 124},  {5, 29},   {6, 26},   {11, 24}};
  QPolygon poly;
  for (const auto& p : xy) poly << QPoint(p[0], p[1]);
  return poly;
}

QPoint FrmMyTip::ClientOrigin() { return {3, 22}; }

FrmMyTip::FrmMyTip() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FrmMyTip"));
  setFixedSize(Tw(2775), Tw(2085));
  const QPoint o = ClientOrigin();

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setFrameShape(QFrame::NoFrame);
  QPalette tp = Text1->palette();
  tp.setColor(QPalette::Base, VbColor(0x00FFFF));
  tp.setColor(QPalette::Text, VbColor(0xFF0000));
  Text1->setPalette(tp);
  Text1->viewport()->setCursor(Qt::SizeAllCursor);
  Text1->setGeometry(o.x() + Tw(120), o.y() + Tw(360), Tw(2415), Tw(1095));

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(o.x() + Tw(2250), o.y() + Tw(50), Tw(315), Tw(315));
  Image1->setPixmap(CloseMark(Tw(315)));
  // Without tracking, a move is reported only while a button is held; the event filter has to see
  // a bare move too.
  Image1->setMouseTracking(true);
  Image1->installEventFilter(this);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kDefaultIntervalMs);
  connect(Timer1, &QTimer::timeout, this, &FrmMyTip::Timer1_Timer);

  // Cut the window to the balloon: the caption area above the region is never seen, nor what of
  // the pointer lies beyond the window's own rectangle.
  setMask(QRegion(RegionPoints(), Qt::WindingFill).intersected(rect()));
}

void FrmMyTip::Show(bool modal) {
  if (!modal || g_modalShowing) {
    show();
    raise();
    return;
  }
  // Qt ignores a change of modality on a visible window, so the balloon is hidden here and shown
  // again below.
  if (isVisible()) hide();
  setWindowModality(Qt::ApplicationModal);
  g_modalShowing = true;
  QEventLoop loop;
  connect(this, &FrmMyTip::unloaded, &loop, &QEventLoop::quit);
  show();
  raise();
  activateWindow();
  // If the balloon unloaded before this point, its signal has already passed, and a quit() before
  // exec() has no effect: the loop would then wait for good.
  if (!unloaded_) {
    const EventPumpScope pumping;
    loop.exec();
  }
  g_modalShowing = false;
}

void FrmMyTip::Timer1_Timer() { Unload(); }

void FrmMyTip::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Each show starts the count again, with the interval last set on the timer.
  Timer1->start();
}

void FrmMyTip::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Unload();
}

void FrmMyTip::mouseDoubleClickEvent(QMouseEvent*) { Unload(); }

void FrmMyTip::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  Unload();
}

bool FrmMyTip::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image1) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::Enter: Unload(); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void FrmMyTip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(255, 255, 225));
  // The gradient spans the balloon's body, from y 24 to y 134; the tail, which reaches down to y
  // 160, keeps the last colour.
  QLinearGradient g(0, 24, 0, 134);
  g.setColorAt(0, QColor(255, 255, 238));
  g.setColorAt(1, QColor(250, 240, 190));
  p.setBrush(g);
  p.setPen(QPen(QColor(120, 110, 80), 1.2));
  p.drawPolygon(RegionPoints(), Qt::WindingFill);
}

void FrmMyTip::Unload() {
  if (unloaded_) return;
  // Set before the other steps, so a second trigger, such as a close event after the timer, finds
  // the work done and emits no second signal.
  unloaded_ = true;
  Timer1->stop();
  hide();
  if (g_tip == this) g_tip = nullptr;
  emit unloaded();
  deleteLater();
}

FrmMyTip* MyTip() {
  if (!g_tip) g_tip = new FrmMyTip();
  return g_tip;
}

bool MyTipLoaded() { return !g_tip.isNull(); }

void UnloadMyTip() {
  if (g_tip) g_tip->Unload();
}

}  // namespace qz
