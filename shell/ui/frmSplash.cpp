/*
 * Builds a fixed-size, frameless window whose text lives in child labels and whose background is
 * drawn afresh on each paint. The constructor places the labels and centres the window. paintEvent
 * then lays down gradient, grid, curves, top band and border in that order, so each layer lies
 * over the earlier ones, and the labels, being child widgets, appear on top.
 */
#include "shell/ui/frmSplash.h"

#include "platform/ui/Controls.h"
#include "platform/Twips.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVersionNumber>

#include <cmath>

namespace qz {
namespace {

QLabel* WhiteLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h,
                   double points) {
  QLabel* l = MakeLabel(parent, name, text, x, y, w, h);
  // Clicks on the text go to the window beneath, as if the label were not there.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(p);
  QFont f = l->font();
  f.setPointSizeF(points);
  l->setFont(f);
  return l;
}

}  // namespace

QString frmSplash::VersionText() {
  const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
  return QStringLiteral("版本： %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmSplash"));
  setFixedSize(Tw(10665), Tw(7095));

  lblVersion = WhiteLabel(this, QStringLiteral("lblVersion"), VersionText(), 7680, 360, 2700, 330, 10.5);
  lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  const QString features[] = {
      QStringLiteral("支持ＱＺ-ＳＤ系列(QZ8/16/24/32-SD)现场定时测温记录仪；"),
      QStringLiteral("支持ＳＤ卡数据转存方式和通过USB数据线读取方式；"),
      QStringLiteral("支持ＧＳＭ短信数据收发器；"),
  };
  for (int i = 0; i < 3; ++i) {
    // The rows start at 3480, 4020 and 4560, which leaves the edition line at 5280 clear below
    // them.
    const int y = 3480 + i * 540;
    WhiteLabel(this, QStringLiteral("lblStar_%1").arg(i), QStringLiteral("★"), 720, y, 360, 360, 12);
    WhiteLabel(this, QStringLiteral("lblFeature_%1").arg(i), features[i], 1080, y, 8800, 360, 12);
  }
  WhiteLabel(this, QStringLiteral("lblEdition"), QStringLiteral("(USB免驱动版)"), 7200, 5280, 2700, 360, 12);

  CentreOnScreen(this);
}

void frmSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  // Deep blue sky fading to the grey of concrete.
  QLinearGradient bg(r.topLeft(), r.bottomLeft());
  bg.setColorAt(0.0, QColor(12, 46, 104));
  bg.setColorAt(0.62, QColor(28, 88, 160));
  bg.setColorAt(1.0, QColor(86, 96, 110));
  p.fillRect(r, bg);

  // A faint chart grid with three temperature curves rising and settling, as in mass concrete.
  p.setPen(QPen(QColor(255, 255, 255, 28), 1));
  for (int x = 0; x < width(); x += Tw(600)) p.drawLine(x, Tw(1200), x, height());
  for (int y = Tw(1200); y < height(); y += Tw(600)) p.drawLine(0, y, width(), y);
  const QColor curveColours[] = {QColor(255, 190, 60, 150), QColor(255, 110, 80, 130), QColor(120, 220, 255, 130)};
  for (int c = 0; c < 3; ++c) {
    QPainterPath path;
    // Peaks are 0.55, 0.47 and 0.39 of the window height, so the three curves stay apart.
    const double peak = 0.55 - 0.08 * c;
    for (int x = 0; x <= width(); x += 4) {
      // t runs from 0 to 6 across the window. t * exp(1 - t) reaches its maximum of 1 at t = 1, a
      // sixth of the way across, and has fallen to about 0.04 at the right edge.
      const double t = static_cast<double>(x) / width() * 6.0;
      const double rise = t * std::exp(1.0 - t) * peak;
      // y grows downwards, so the rise is subtracted from a base line at 0.92 of the height; the
      // first curve tops out near 0.37. The sine adds a ripple of 3 pixels, shifted by c so that
      // the curves do not wobble in step.
      const double y = height() * (0.92 - rise) + 3.0 * std::sin(t * 9.0 + c);
      if (x == 0)
        path.moveTo(x, y);
      else
        path.lineTo(x, y);
    }
    p.setPen(QPen(curveColours[c], 2.5));
    p.drawPath(path);
  }

  // A light band behind the title area and the fixed dialog border.
  QLinearGradient band(0, 0, 0, Tw(1100));
  band.setColorAt(0, QColor(255, 255, 255, 40));
  band.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(QRectF(0, 0, width(), Tw(1100)), band);
  p.setPen(QPen(QColor(200, 210, 225), 2));
  p.setBrush(Qt::NoBrush);
  // The inset of 1 keeps the whole width of the 2-wide pen inside the window.
  p.drawRect(r.adjusted(1, 1, -1, -1));
}

}  // namespace qz
