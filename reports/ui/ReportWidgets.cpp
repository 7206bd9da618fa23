/*
 * Builds the labels and the result box and fits them to text measured in the font in use. Results
 * are cut into phrases: WidenResultBox makes room for the widest one, and ShowResultText later
 * breaks lines only between them. Both measure through Phrases and LineRoom, which keeps widening
 * and breaking in agreement. Places are given in twips, while measured widths and returned growth
 * are pixels.
 */
#include "reports/ui/ReportWidgets.h"

#include "platform/Twips.h"

#include <QLabel>
#include <QPainter>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace qz {
namespace {
constexpr unsigned kResultBack = 0xC0FFFF;
constexpr unsigned kResultText = 0x008000;
const QString kResultCaption = QStringLiteral("操作结果：\n");
// The widest phrase a result names: a dataset's file name in quotes, its serial and time digits
// written with the font's widest digit.
QString WidestQuotedFileName(const QFontMetrics& fm) {
  // Only a strictly wider digit replaces the current one, so a font with equal digits keeps 0. If
  // 8 were widest and SD the widest source, the result would be “SN_88888888_SD888888888888.mdb”.
  QChar digit = u'0';
  for (char16_t d = u'1'; d <= u'9'; ++d)
    if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(digit)) digit = QChar(d);
  QString source = QStringLiteral("SD");
  for (const QString& s : {QStringLiteral("SM"), QStringLiteral("XJ")})
    if (fm.horizontalAdvance(s) > fm.horizontalAdvance(source)) source = s;
  return QStringLiteral("“SN_") + QString(8, digit) + u'_' + source + QString(12, digit) + QStringLiteral(".mdb”");
}

// A caption whose run of blanks holds another control: the text after the run is drawn from a
// given place on, so the control covers none of it.
class GapCaption : public QLabel {
 public:
  explicit GapCaption(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
  void SetAfterLeft(int x) { afterLeft_ = x; }
  // MakeGapCaption and FitGap size the label by this, so it has to count the shifted text; one
  // pixel is spare.
  QSize sizeHint() const override {
    return {AfterLeft() + fontMetrics().horizontalAdvance(After()) + 1, QLabel::sizeHint().height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // Centres the line and turns its top into a baseline: height 20, font height 14 and ascent 11
    // give 3 + 11 = 14.
    const int base = (height() - fontMetrics().height()) / 2 + fontMetrics().ascent();
    p.drawText(0, base, Before());
    p.drawText(AfterLeft(), base, After());
  }

 private:
  qsizetype GapStart() const { return text().indexOf(QLatin1Char(' ')); }
  // The first character after the first run of blanks, or -1 without one. For "ab   c" the run
  // starts at 2 and ends at 5.
  qsizetype GapEnd() const {
    qsizetype i = GapStart();
    while (i >= 0 && i < text().size() && text()[i] == QLatin1Char(' ')) ++i;
    return i;
  }
  QString Before() const { return GapStart() < 0 ? text() : text().left(GapStart()); }
  QString After() const { return GapStart() < 0 ? QString() : text().mid(GapEnd()); }
  // Never left of where the text would stand by itself. Without blanks GapEnd is -1, and left(-1)
  // would return the whole text, so it is raised to 0.
  int AfterLeft() const {
    return std::max(afterLeft_, fontMetrics().horizontalAdvance(text().left(std::max<qsizetype>(GapEnd(), 0))));
  }
  int afterLeft_ = 0;
};

// The phrases of one line: each ends after a closing mark or before an opening quote.
QStringList Phrases(const QString& line) {
  static const QString kClosing = QStringLiteral("：，。！；”、");
  QStringList out;
  QString current;
  for (const QChar c : line) {
    if (c == u'“' && !current.isEmpty()) {
      out << current;
      current.clear();
    }
    current += c;
    if (kClosing.contains(c)) {
      out << current;
      current.clear();
    }
  }
  if (!current.isEmpty()) out << current;
  return out;
}

// The width a line of the box may take: inside its frame and margins, and left of the vertical
// scroll bar that a long result may need.
int LineRoom(const QPlainTextEdit* box) {
  const int margin = static_cast<int>(std::ceil(box->document()->documentMargin()));
  return box->width() - 2 * box->frameWidth() - 2 * margin - box->verticalScrollBar()->sizeHint().width();
}

// `text` with line breaks between phrases wherever a line would be wider than `width` pixels.
QString BreakBetweenPhrases(const QString& text, const QFontMetrics& fm, int width) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& phrase : Phrases(paragraph)) {
      // With width 100 and phrases of 60, 30 and 50, the first two share a line of about 90 and
      // the third starts a new one. A phrase too wide by itself still gets its line, with no empty
      // line before it.
      if (!line.isEmpty() && fm.horizontalAdvance(line + phrase) > width) {
        lines << line;
        line.clear();
      }
      line += phrase;
    }
    // Added even when empty, which keeps the blank lines of the text.
    lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}
}  // namespace

// Fills label2[0] to label2[2] and both entries of label1, so the arrays must have room for them.
// The sample texts stand until the caller sets real values.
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

QLabel* MakeGapCaption(QWidget* parent, const QString& name, const QString& text, int x, int y) {
  auto* l = new GapCaption(parent);
  l->setObjectName(name);
  l->setText(text);
  l->move(Tw(x), Tw(y));
  l->resize(l->sizeHint());
  return l;
}

void FitGap(QLabel* caption, const QWidget* box) {
  // A label not made by MakeGapCaption, or a null one, is left as it is.
  auto* gap = dynamic_cast<GapCaption*>(caption);
  if (!gap) return;
  const QFontMetrics fm(caption->font());
  // Box and caption must share a parent, as the place is turned into the caption's own
  // coordinates: box at 270, 65 wide, blank 4, caption at 220 give 270 + 65 + 4 - 220 = 119.
  gap->SetAfterLeft(box->x() + box->width() + fm.horizontalAdvance(QLatin1Char(' ')) - caption->x());
  caption->resize(caption->sizeHint());
}

// Each sample is set for a moment so that the label's own size hint, margins included, is
// measured. It never narrows: a label 88 wide with samples of 80 and 105 becomes 105 and returns
// 17.
int WidenFor(QLabel* label, const QStringList& samples) {
  const QString before = label->text();
  int need = label->width();
  for (const QString& t : samples) {
    label->setText(t);
    need = std::max(need, label->sizeHint().width());
  }
  label->setText(before);
  const int grown = need - label->width();
  label->resize(need, label->height());
  return grown;
}

QPlainTextEdit* MakeResultBox(QWidget* parent, int x, int y, int w, int h, int captionY, QLabel** caption) {
  *caption = MakeLabel(parent, QStringLiteral("Label2_3"), QStringLiteral("操作信息："), x, captionY);
  PaintText(*caption, kResultText);
  // The caption ends where the box begins.
  if ((*caption)->y() + (*caption)->height() > Tw(y)) (*caption)->resize((*caption)->width(), Tw(y) - (*caption)->y());
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QStringLiteral("Text1"));
  box->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  box->setReadOnly(true);
  // Lines are broken by ShowResultText, so the box must not wrap them a second time.
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, VbColor(kResultBack));
  p.setColor(QPalette::Text, VbColor(kResultText));
  box->setPalette(p);
  box->setPlainText(kResultCaption);
  return box;
}

void ShowResult(QPlainTextEdit* box, const QString& text) { ShowResultText(box, kResultCaption + text); }

// Breaks for the box's present width; a later resize does not break the shown text again, so widen
// the box first.
void ShowResultText(QPlainTextEdit* box, const QString& text) {
  box->setPlainText(BreakBetweenPhrases(text, QFontMetrics(box->font()), LineRoom(box)));
}

int WidenResultBox(QPlainTextEdit* box, const QStringList& texts) {
  const QFontMetrics fm(box->font());
  int widest = fm.horizontalAdvance(WidestQuotedFileName(fm));
  for (const QString& t : texts)
    for (const QString& line : t.split(QLatin1Char('\n')))
      for (const QString& phrase : Phrases(line)) widest = std::max(widest, fm.horizontalAdvance(phrase));
  // What LineRoom takes off does not depend on the width, so adding the shortfall is enough: room
  // 150 and widest phrase 190 give 40.
  const int grown = std::max(0, widest - LineRoom(box));
  box->resize(box->width() + grown, box->height());
  return grown;
}

}  // namespace qz
