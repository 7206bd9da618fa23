#include "gsm/ui/frmShowSmsContents.h"

#include "core/IniFile.h"
#include "core/Waits.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/SmsPopup.h"
#include "gsm/Sounds.h"
#include "platform/ui/Controls.h"
#include "platform/LeadingNumber.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace qz {

namespace {

constexpr int kWidthTw = 4035;
constexpr int kHeightTw = 2685;
constexpr unsigned kTextBackColor = 0x0080C0FF;  // &H0080C0FF

QPointer<frmShowSmsContents> g_popup;

// The offset survives the window: it is back at 0 after every complete showing.
SmsPopupMotion& Motion() {
  static SmsPopupMotion motion(kHeightTw);
  return motion;
}

QRect ScreenRect() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1280, 1024);
}

}  // namespace

frmShowSmsContents* frmShowSmsContents::Loaded() { return g_popup.data(); }

frmShowSmsContents::frmShowSmsContents()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("frmShowSmsContents"));
  setWindowTitle(QStringLiteral("收到的短信内容为"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(Tw(kWidthTw), Tw(kHeightTw));

  Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("新收到短信："), 180, 150);
  Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("0条"), 1500, 150, 1200, 0);
  // The count stands on the heading's line, as tall as the heading.
  Label2->resize(Label2->width(), Label1->height());
  for (QLabel* l : {Label1, Label2}) PaintText(l, 0x00FFFFFF);
  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  Text1->setFocusPolicy(Qt::NoFocus);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setPlainText(QStringLiteral("无内容"));
  Text1->setGeometry(Tw(180), Tw(540), Tw(kWidthTw - 360), Tw(kHeightTw - 720));
  // A text box paints its text area with the palette's base colour.
  QPalette textPalette = Text1->palette();
  textPalette.setColor(QPalette::Base, VbColor(kTextBackColor));
  Text1->setPalette(textPalette);

  Timer1 = new QTimer(this);
  Timer2 = new QTimer(this);
  TimerSong = new QTimer(this);
  for (QTimer* t : {Timer1, Timer2}) t->setInterval(kPopupStepMs);
  TimerSong->setInterval(kPopupSoundDelayMs);
  connect(Timer1, &QTimer::timeout, this, &frmShowSmsContents::Timer1_Timer);
  connect(Timer2, &QTimer::timeout, this, &frmShowSmsContents::Timer2_Timer);
  connect(TimerSong, &QTimer::timeout, this, &frmShowSmsContents::TimerSong_Timer);
}

void frmShowSmsContents::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(40, 110, 190));
  g.setColorAt(1, QColor(20, 60, 120));
  p.fillRect(rect(), g);
  p.setPen(QColor(150, 190, 235));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmShowSmsContents::PlaceAt(int offsetTw) {
  const QRect screen = ScreenRect();
  move(screen.right() + 1 - width() - Tw(kPopupRightGapTw), screen.bottom() + 1 - Tw(offsetTw));
}

void frmShowSmsContents::Timer1_Timer() {
  int at = 0;
  const bool done = Motion().Rise(&at);
  raise();
  PlaceAt(at);
  show();
  if (!done) return;
  Timer1->stop();
  {
    // The rest is no exchange: the desktop stays usable behind the pop-up. It is part of the
    // reception for the main window's entries: one asked now ends the rest, and its window opens
    // once the rest has returned, with the pop-up sinking, never standing frozen under it.
    const ReceptionRest rest;
    WaitSecs(kPopupRestSecs, UserInput::Let, rest.Ended());
  }
  if (g_popup == this) Timer2->start();
}

void frmShowSmsContents::Timer2_Timer() {
  int at = 0;
  const bool done = Motion().Sink(&at);
  raise();
  PlaceAt(at);
  show();
  if (!done) return;
  Timer2->stop();
  hide();
  PlaceAt(0);
  Motion().Reset();
  g_popup = nullptr;
  deleteLater();
}

void frmShowSmsContents::TimerSong_Timer() {
  TimerSong->stop();
  if (LeadingNumber(Setting(QStringLiteral("GsmComeSound"), 1)) == 1) PlayRandomSound();
}

void LoadSmsPopup(const QString& messages, int dataMessages) {
  if (g_popup) return;
  auto* w = new frmShowSmsContents();
  g_popup = w;
  const SmsPopupTexts texts = PopupTexts(messages, dataMessages);
  w->Text1->setPlainText(texts.text);
  w->Label2->setText(texts.count);
  w->PlaceAt(0);
  w->Timer1->start();
  w->TimerSong->start();
}

}  // namespace qz
