/*
 * Builds the guide's window from a table of labels and keeps their colours in step with the
 * StartupGuide it owns. Mouse events arrive by two routes: mouseMoveEvent for the window's own
 * background, eventFilter for the picture box and the labels. A move first changes the guide's
 * state, then ShowLooks copies that state onto the `Label1` labels. A release over the leave entry
 * closes the window, and closeEvent passes this on as Closed.
 */
#include "launchers/guide/Form1.h"

#include "launchers/guide/GuidePictures.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace qz::guide {
namespace {

constexpr int kClientWidth = 9720, kClientHeight = 6825;  // twips
// The box ends at 5040 + 4575 = 9615 across and 4440 + 2175 = 6615 down, inside the 9720 by 6825
// client area.
constexpr int kPictureLeft = 5040, kPictureTop = 4440, kPictureWidth = 4575, kPictureHeight = 2175;

const QColor kWhite{0xFF, 0xFF, 0xFF};
const QColor kLightBlue{0xC0, 0xC0, 0xFF};
const QColor kRed{0xFF, 0x00, 0x00};

// The entries are in 宋体 12 pt; the other labels use the same face at the sizes below.
QFont SongFont(int points, bool bold = false) {
  QFont f;
  // In order of preference: the Noto faces stand in where 宋体 is found under neither of its names.
  f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                 QStringLiteral("Noto Sans CJK SC")});
  f.setPointSize(points);
  f.setBold(bold);
  f.setUnderline(false);
  return f;
}

struct LabelSpec {
  const char* name;
  int label1Index;  // index in `Label1`, or -1 for labels without handlers
  QString text;
  QColor colour;  // for `Label1` the guide's own looks take over
  bool inPicture;
  int left, top;  // twips, in the window or in `Picture1`
  int points;
  bool bold = false;
};

// Each `Label1` index from 0 to 6 must appear exactly once here, because ShowLooks uses all seven
// pointers without a null test.
const LabelSpec kLabels[] = {
    {"Lbl_0", -1, "新版本整合了--", kWhite, false, 120, 360, 12, true},
    {"Label1_6", 6, "★", kStarOrange, false, 600, 720, 9},
    {"Lbl_5", -1, "支持ＱＺ０１～ＱＺ３２系列现场定时测温记录仪；", kLightBlue, false, 840, 720, 9},
    {"Label1_5", 5, "★", kStarOrange, false, 600, 960, 9},
    {"Lbl_4", -1, "支持SD(TF)卡进行数据转存，支持ＵＳＢ数据适配线进行通讯；", kLightBlue, false, 840, 960, 9},
    {"Label1_4", 4, "★", kStarOrange, false, 600, 1200, 9},
    {"Lbl_3", -1, "支持ＧＳＭ短信数据收发器；", kLightBlue, false, 840, 1200, 9},
    {"Label2_0", -1, "★", kEntryBlue, true, 240, 240, 12},
    {"Label1_0", 0, "将软件安装到计算机上", kEntryBlue, true, 600, 240, 12},
    {"Label2_1", -1, "☆ ", kEntryBlue, true, 240, 720, 12},
    {"Label1_1", 1, "查看使用说明书", kEntryBlue, true, 600, 720, 12},
    {"Label1_3", 3, "★", kStarOrange, true, 240, 1200, 9},
    {"Lbl_1", -1, "使用免驱动的USB适配线；", kRed, true, 600, 1200, 9},
    {"Label2_2", -1, "☆ ", kEntryBlue, true, 240, 1680, 12},
    {"Label1_2", 2, "退出本界面", kEntryBlue, true, 600, 1680, 12},
};

// Small lines stand 240 twips apart: a label takes its text's size, but no more height than that.
void FitRow(QLabel* l) {
  l->adjustSize();
  // Only the height is capped, so the text is never cut at its right end.
  if (l->font().pointSize() <= 9) l->resize(l->width(), std::min(l->height(), Tw(240)));
}

void SetTextColour(QLabel* l, const QColor& c) {
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, c);
  l->setPalette(pal);
}

// The picture box that holds the entries.
class EntryPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    PaintEntryPanel(p, size());
  }
};

}  // namespace

Form1::Form1(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      guide_(programFolder) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  // Without tracking Qt reports moves only while a button is held. The setting is not inherited,
  // so the picture box and each label get it too.
  setMouseTracking(true);
  resize(Tw(kClientWidth), Tw(kClientHeight));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->geometry()));

  picture1_ = new EntryPanel(this);
  picture1_->setObjectName(QStringLiteral("Picture1"));
  picture1_->setGeometry(Tw(kPictureLeft), Tw(kPictureTop), Tw(kPictureWidth), Tw(kPictureHeight));
  picture1_->setMouseTracking(true);
  picture1_->installEventFilter(this);

  for (const LabelSpec& s : kLabels) {
    // The parent owns the label and is also the origin for its `left` and `top`.
    auto* l = new QLabel(s.inPicture ? picture1_ : this);
    l->setObjectName(QString::fromLatin1(s.name));
    l->setTextFormat(Qt::PlainText);
    l->setText(s.text);
    l->setFont(SongFont(s.points, s.bold));
    SetTextColour(l, s.colour);
    l->move(Tw(s.left), Tw(s.top));
    FitRow(l);
    l->setMouseTracking(true);
    l->installEventFilter(this);
    // Only `Label1` members get the property; eventFilter tells them from the plain labels by its
    // presence.
    if (s.label1Index >= 0) {
      l->setProperty("label1Index", s.label1Index);
      label1_[static_cast<size_t>(s.label1Index)] = l;
    }
  }
  // Must follow the loop: ShowLooks needs label1_ filled completely.
  ShowLooks();
}

void Form1::ShowLooks() {
  for (int i = 0; i < kLabel1Count; ++i) {
    QLabel* l = Label1(i);
    const LabelLook& look = guide_.Look(i);
    SetTextColour(l, look.colour);
    QFont f = l->font();
    f.setUnderline(look.underlined);
    l->setFont(f);
    // The new font may change the text's size, so the label is fitted again.
    FitRow(l);
  }
}

void Form1::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintBackground(p, size());
}

void Form1::mouseMoveEvent(QMouseEvent*) {
  guide_.MouseOverBackground();
  ShowLooks();
}

bool Form1::eventFilter(QObject* watched, QEvent* e) {
  const bool move = e->type() == QEvent::MouseMove;
  const bool press = e->type() == QEvent::MouseButtonPress;
  const bool release = e->type() == QEvent::MouseButtonRelease;
  // Everything but moves, presses and releases, such as paint events, takes its normal course.
  if (!move && !press && !release) return QWidget::eventFilter(watched, e);

  if (watched == picture1_) {
    if (move) {
      guide_.MouseOverBackground();
      ShowLooks();
    }
    // The box still gets the event. A move it ignores goes on to mouseMoveEvent, where the same
    // reset runs again and changes nothing.
    return false;
  }
  // Labels: those of `Label1` handle the mouse; the others swallow it, so that moving over them
  // restores nothing.
  const QVariant index = watched->property("label1Index");
  if (!index.isValid()) return true;
  if (move) {
    guide_.MouseOverLabel(index.toInt());
    ShowLooks();
  } else if (release && guide_.MouseReleased(index.toInt())) {
    // Leads to closeEvent, so this entry and the title bar's button end the guide the same way.
    close();
  }
  return true;
}

void Form1::closeEvent(QCloseEvent* e) {
  e->accept();
  emit Closed();
}

}  // namespace qz::guide
