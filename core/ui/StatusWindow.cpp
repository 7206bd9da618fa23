#include "core/ui/StatusWindow.h"

#include "platform/Twips.h"
#include "platform/ui/Controls.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace qz {
namespace {
QPointer<Frm_Station_Show> g_window;

QRect ScreenRect() {
  if (auto* s = QGuiApplication::primaryScreen()) return s->geometry();
  return QRect(0, 0, 1024, 768);
}

void StyleLabel(QLabel* l) {
  l->setTextFormat(Qt::PlainText);
  l->setFrameShape(QFrame::Box);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, QColor(0, 0, 255));
  p.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(p);
}
}  // namespace

Frm_Station_Show::Frm_Station_Show()
    : QWidget(nullptr, Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Frm_Station_Show"));
  setWindowTitle(QStringLiteral("操作状态显示："));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(Tw(6150), Tw(720));
  QFont f(QStringLiteral("Noto Sans CJK SC"));
  f.setPointSizeF(10.5);
  f.setBold(true);
  setFont(f);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  StyleLabel(Label1);
  Label1->setGeometry(0, 0, Tw(6090), Tw(300));

  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  StyleLabel(Label2);
  // Down to the window's bottom edge (the designed 300 twips are lower than the line's text).
  Label2->setGeometry(0, Tw(360), Tw(6090), Tw(720 - 360));
  Label2->hide();

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(0, Tw(360), Tw(6135), Tw(375));
  ProgressBar1->setValue(0);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &Frm_Station_Show::Timer1_Timer);

  // At load the first line covers the whole window. Its text stands at the top, so the second
  // line, placed over the lower half, never hides it.
  Label1->setGeometry(0, 0, width(), height());
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->lower();
}

void Frm_Station_Show::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Label1->setGeometry(0, 0, width(), height());
}

void Frm_Station_Show::closeEvent(QCloseEvent* e) {
  // Closing the window unloads it, as the operation's own unload does.
  e->accept();
  if (g_window == this) UnloadStationShow();
}

void Frm_Station_Show::BringToFront() {
  if (!isVisible()) show();
  raise();
}

void Frm_Station_Show::MoveAboveCentre() {
  // In whole twips, halved with the remainder dropped.
  const QRect s = ScreenRect();
  const int sw = PxToTw(s.width()), sh = PxToTw(s.height());
  const int ww = PxToTw(frameGeometry().width()), wh = PxToTw(frameGeometry().height());
  move(s.x() + Tw((sw - ww) / 2), s.y() + Tw((sh - wh) / 2 - wh));
}

void Frm_Station_Show::Timer1_Timer() {
  BringToFront();
  MoveAboveCentre();
}

void Frm_Station_Show::showEvent(QShowEvent* e) {
  // Shown by an operation before the first tick, it appears in the middle of the screen.
  QWidget::showEvent(e);
  CentreOnScreen(this);
}

bool Frm_Station_Show::event(QEvent* e) {
  const bool r = QWidget::event(e);
  if (e->type() == QEvent::WindowActivate) {
    raise();
    CentreOnScreen(this);
  }
  return r;
}

Frm_Station_Show* StationShow() {
  if (!g_window) g_window = new Frm_Station_Show();
  return g_window;
}

bool StationShowLoaded() { return !g_window.isNull(); }

void UnloadStationShow() {
  if (!g_window) return;
  Frm_Station_Show* w = g_window;
  g_window = nullptr;
  w->Timer1->stop();
  w->hide();
  // Deleted once control is back in the event loop: the caller may be one of its own handlers.
  w->deleteLater();
}

void ShowBusy() {
  Frm_Station_Show* w = StationShow();
  w->Timer1->start();
  w->ProgressBar1->hide();
  w->Label1->setText(QStringLiteral("请稍等，正在通讯....."));
  w->Label1->show();
}

}  // namespace qz
