/*
 * Builds the About box in one pass of the constructor: fixed positions first, then the remaining
 * texts, then a widening step for lines that don't fit. The order matters, because the widening
 * measures the finished texts and moves controls that must already exist. The system-information
 * button calls StartSysInfo, which leaves the box open whether or not the tool starts.
 */
#include "update/ui/frmAbout.h"

#include "platform/ui/Controls.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "update/AboutInfo.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>

namespace qz {
namespace {

// The program's picture: the main window's icon when there is one, else the same round mark.
QPixmap ProgramPicture(QWidget* parent, int size) {
  if (parent && !parent->windowIcon().isNull()) return parent->windowIcon().pixmap(size, size);
  QPixmap pm(size, size);
  // A new pixmap holds undefined pixels, so the corners outside the disc must be cleared first.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 102, 204));
  p.drawEllipse(QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88));
  p.setBrush(Qt::white);
  // Both circles share the centre: at size 100 the disc spans 6 to 94 and the white middle 34 to
  // 66.
  p.drawEllipse(QRectF(size * 0.34, size * 0.34, size * 0.32, size * 0.32));
  return pm;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent, const ProgramVersion& version)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmAbout"));
  setFixedSize(Tw(6780), Tw(4470));

  picIcon = MakeLabel(this, QStringLiteral("picIcon"), QString(), 240, 240, 540, 540);
  picIcon->setPixmap(ProgramPicture(parent, Tw(540)));

  lblTitle = MakeLabel(this, QStringLiteral("lblTitle"), kAppTitle, 1050, 240, 5400, 480);
  QFont big = lblTitle->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  lblTitle->setFont(big);

  const AboutTexts texts = MakersAboutTexts(TheOnlineSite().webRoot);
  // Rows are 270 apart and 255 high, so the pairs start at 780 and 1050, 1380 and 1650, 2280 and
  // 2550; Label1_0 at 1980 fits between the last two pairs.
  for (int i = 0; i < 2; ++i) {
    lblVersion_[i] = MakeLabel(this, QStringLiteral("lblVersion_%1").arg(i), QString(), 1050, 780 + 270 * i, 5520, 255);
    lblDescription_[i] = MakeLabel(this, QStringLiteral("lblDescription_%1").arg(i), texts.description[i], 1050,
                                   1380 + 270 * i, 5520, 255);
    Label2_[i] =
        MakeLabel(this, QStringLiteral("Label2_%1").arg(i), texts.trademark[i], 1050, 2280 + 270 * i, 5520, 255);
  }
  Label1_0 = MakeLabel(this, QStringLiteral("Label1_0"), QString(), 1050, 1980, 5520, 255);

  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(Tw(120), Tw(2880), Tw(6420), Tw(30));

  lblDisclaimer = MakeLabel(this, QStringLiteral("lblDisclaimer"), texts.disclaimer, 240, 3000, 4680, 1020);
  lblDisclaimer->setWordWrap(true);
  lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("确定"), 5160, 3060, 1380, 375);
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  cmdSysInfo =
      MakeButton(this, QStringLiteral("cmdSysInfo"), QStringLiteral("系统信息 (&S)..."), 5160, 3540, 1380, 375);
  // With auto-default off, Enter still presses cmdOK while this button has the focus.
  cmdSysInfo->setAutoDefault(false);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);  // the Esc key closes the same way
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

  // Load.
  setWindowTitle(AboutCaption());
  // These labels were created empty; they need their texts before the measuring below, since
  // sizeHint follows the text.
  lblVersion_[0]->setText(texts.notice[0]);
  lblVersion_[1]->setText(texts.notice[1]);
  Label1_0->setText(AboutVersionLine(version));

  // A line wider than its place widens the box by as much; the separator and buttons move along.
  const std::initializer_list<QLabel*> lines = {
      lblVersion_[0], lblVersion_[1], lblDescription_[0], lblDescription_[1], Label2_[0], Label2_[1], Label1_0};
  int grow = 0;
  // Lines that fit give zero or less and leave the starting 0 alone; overruns of 12 and 30 pixels
  // give 30, applied to every line alike. The title and the word-wrapped disclaimer are not
  // measured.
  for (const QLabel* l : lines) grow = std::max(grow, l->sizeHint().width() - l->width());
  if (grow > 0) {
    for (QLabel* l : lines) l->resize(l->width() + grow, l->height());
    line->resize(line->width() + grow, line->height());
    for (QWidget* w : {cmdOK, cmdSysInfo}) w->move(w->x() + grow, w->y());
    // The size was fixed earlier, so widening the box means fixing it anew.
    setFixedSize(width() + grow, height());
  }
}

void frmAbout::StartSysInfo() {
  if (!StartSystemInfoTool()) Ui().Message(kNoSystemInfo);
}

}  // namespace qz
