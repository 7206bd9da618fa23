#include "tests/shell/WindowFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qz::testing {
namespace {

QString NameOf(const QWidget* w) {
  const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  return w->window()->objectName() + QLatin1Char('/') + name;
}

bool Shown(const QWidget* w) { return w->isVisibleTo(w->window()) && w->width() > 0 && w->height() > 0; }

// What a button or label shows: "&&" stands for "&", a single "&" marks the access key.
QString Shown(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// The ink of `text` laid out in `room` with `flags` lies inside `room`: the advance widths must fit
// across, and the glyphs (not the font's line gap) must fit from top to bottom.
QString TextFits(const QFontMetrics& fm, const QString& text, const QRect& room, int flags) {
  const QRect need = fm.boundingRect(QRect(room.x(), room.y(), room.width(), 100000), flags, text);
  if (need.width() > room.width())
    return QStringLiteral("needs %1 px across, has %2").arg(need.width()).arg(room.width());
  const QRect placed = QStyle::alignedRect(Qt::LeftToRight, static_cast<Qt::Alignment>(flags), need.size(), room);
  // Blank lines at the end take room but show nothing.
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  const QString inked = text.left(end);
  const QRect ink = fm.tightBoundingRect(inked);
  const QRect inkedNeed = fm.boundingRect(QRect(room.x(), room.y(), room.width(), 100000), flags, inked);
  const int lines = std::max(1, qRound(double(inkedNeed.height()) / std::max(1, fm.lineSpacing())));
  const int inkTop = placed.top() + fm.ascent() + std::min(ink.top(), -fm.capHeight());
  const int inkBottom = placed.top() + (lines - 1) * fm.lineSpacing() + fm.ascent() + ink.bottom();
  if (inkTop < room.top() || inkBottom > room.bottom())
    return QStringLiteral("needs %1 px from top to bottom, has %2").arg(inkBottom - inkTop + 1).arg(room.height());
  return {};
}

void CheckLabel(QLabel* l, QStringList& out) {
  if (l->text().isEmpty()) return;
  // A caption's "(&X)" marks its access key only on a label with a buddy; without one the "&" shows.
  static const QRegularExpression kAccessKey(QStringLiteral("\\(&[^&]\\)"));
  if (!l->buddy() && l->textFormat() != Qt::RichText && kAccessKey.match(l->text()).hasMatch())
    out << NameOf(l) + QStringLiteral(" \"") + l->text() + QStringLiteral("\": shows its \"&\" (no buddy)");
  if (l->metaObject() != &QLabel::staticMetaObject) {  // draws its own text
    if (l->sizeHint().width() > l->width())
      out << NameOf(l) + QStringLiteral(": needs %1 px, has %2").arg(l->sizeHint().width()).arg(l->width());
    return;
  }
  const int m = l->margin();
  const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
  int flags = static_cast<int>(QStyle::visualAlignment(l->layoutDirection(), l->alignment())) | Qt::TextExpandTabs;
  if (l->wordWrap()) flags |= Qt::TextWordWrap;
  const QString why = TextFits(l->fontMetrics(), l->text(), room, flags);
  if (!why.isEmpty()) out << NameOf(l) + QStringLiteral(" \"") + l->text() + QStringLiteral("\": ") + why;
}

void CheckButton(QAbstractButton* b, QStringList& out) {
  if (b->text().isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<QCheckBox*>(b)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<QRadioButton*>(b)) contents = QStyle::SE_RadioButtonContents;
  if (contents == QStyle::SE_PushButtonContents) {
    if (auto* p = qobject_cast<QPushButton*>(b); p && p->isFlat()) opt.features |= QStyleOptionButton::Flat;
  }
  QRect room = b->style()->subElementRect(contents, &opt, b);
  if (contents == QStyle::SE_PushButtonContents) {
    const int pad = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2;
    room.adjust(pad, 0, -pad, 0);
  }
  room = room.intersected(b->rect());
  const QString why = TextFits(b->fontMetrics(), Shown(b->text()), room, Qt::AlignCenter | Qt::TextShowMnemonic);
  if (!why.isEmpty()) out << NameOf(b) + QStringLiteral(" \"") + b->text() + QStringLiteral("\": ") + why;
}

void CheckGroupBox(QGroupBox* g, QStringList& out) {
  if (g->title().isEmpty()) return;
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.midLineWidth = 0;
  opt.textAlignment = g->alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
  opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  const int need = g->fontMetrics().horizontalAdvance(Shown(g->title()));
  if (label.x() + need > g->width())
    out << NameOf(g) + QStringLiteral(" \"") + g->title() +
               QStringLiteral("\": title ends at %1 px, the frame at %2").arg(label.x() + need).arg(g->width());
}

void CheckView(QAbstractItemView* v, QStringList& out) {
  if (!v->model()) return;
  QHeaderView* header = nullptr;
  std::function<int(int)> width = [](int) { return 0; };
  std::function<bool(int)> hidden = [](int) { return false; };
  if (auto* t = qobject_cast<QTreeView*>(v)) {
    header = t->header();
    width = [t](int c) { return t->columnWidth(c); };
    hidden = [t](int c) { return t->isColumnHidden(c); };
  } else if (auto* t = qobject_cast<QTableView*>(v)) {
    header = t->horizontalHeader();
    width = [t](int c) { return t->columnWidth(c); };
    hidden = [t](int c) { return t->isColumnHidden(c); };
  } else if (auto* l = qobject_cast<QListView*>(v)) {
    // A list shows each line whole and scrolls across unless its scroll bar is off.
    if (l->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !l->isWrapping()) {
      if (l->sizeHintForColumn(0) > l->viewport()->width() && l->horizontalScrollBar()->maximum() == 0)
        out << NameOf(v) + QStringLiteral(": lines wider than the list and no way to scroll");
      return;
    }
    if (l->sizeHintForColumn(0) > l->viewport()->width())
      out << NameOf(v) + QStringLiteral(": lines need %1 px, the list has %2")
                             .arg(l->sizeHintForColumn(0))
                             .arg(l->viewport()->width());
    return;
  } else {
    return;
  }
  for (int c = 0; c < v->model()->columnCount(v->rootIndex()); ++c) {
    if (hidden(c)) continue;
    int need = v->sizeHintForColumn(c);
    if (header && !header->isHidden()) need = std::max(need, header->sectionSizeHint(c));
    if (need > width(c))
      out << NameOf(v) + QStringLiteral(": column %1 \"%2\" needs %3 px, has %4")
                             .arg(c)
                             .arg(v->model()->headerData(c, Qt::Horizontal).toString())
                             .arg(need)
                             .arg(width(c));
  }
}

// Containers whose own children are controls placed by the window (not a control's insides).
bool IsContainer(const QWidget* w) {
  if (w->isWindow()) return true;
  const QMetaObject* m = w->metaObject();
  return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || qobject_cast<const QGroupBox*>(w);
}

void CheckTexts(QWidget* w, QStringList& out) {
  if (!w->isWindow() && !Shown(w)) return;
  if (auto* l = qobject_cast<QLabel*>(w)) CheckLabel(l, out);
  if (auto* b = qobject_cast<QAbstractButton*>(w);
      b && (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)))
    CheckButton(b, out);
  if (auto* g = qobject_cast<QGroupBox*>(w)) CheckGroupBox(g, out);
  if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
    CheckView(v, out);
    return;
  }
  if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return;
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    // Every page in turn.
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      CheckTexts(tabs->widget(i), out);
    }
    tabs->setCurrentIndex(current);
    return;
  }
  for (QObject* o : w->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (c && !c->isWindow()) CheckTexts(c, out);
  }
}

// Where `box` covers something `caption` draws (in the caption's pixels), or -1 when it covers
// nothing: the caption drawn alone shows nothing but its background where the box stands.
int CoveredInk(QWidget* caption, const QWidget* box) {
  const QRect under = box->geometry().translated(-caption->pos()).intersected(caption->rect());
  if (under.isEmpty()) return -1;
  const QImage drawn = caption->grab().toImage();
  const qreal ratio = drawn.devicePixelRatio();
  const QRgb background = drawn.pixel(static_cast<int>(under.x() * ratio), static_cast<int>(under.y() * ratio));
  for (int x = static_cast<int>(under.left() * ratio); x < static_cast<int>((under.right() + 1) * ratio); ++x) {
    for (int y = static_cast<int>(under.top() * ratio); y < static_cast<int>((under.bottom() + 1) * ratio); ++y) {
      if (drawn.pixel(x, y) != background) return static_cast<int>(x / ratio);
    }
  }
  return -1;
}

// Whether a visible control of the layer overlaps `other` (a sibling of the layer).
bool LayerOverlaps(const QWidget* layer, const QWidget* other) {
  for (const QObject* o : layer->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (!c || c->isWindow() || !Shown(c)) continue;
    if (QRect(c->mapTo(layer->parentWidget(), QPoint(0, 0)), c->size()).intersects(other->geometry())) return true;
  }
  return false;
}

bool Allowed(const std::vector<AllowedOverlap>& allowed, const QString& window, QWidget* a, QWidget* b) {
  auto matches = [](const QString& pattern, QWidget* w) {
    return pattern == QStringLiteral("*") || pattern == w->objectName();
  };
  for (const AllowedOverlap& e : allowed) {
    if (e.window != window) continue;
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      if (matches(e.first, x) && matches(e.second, y) && (!e.clearOfDrawing || CoveredInk(x, y) < 0) &&
          (!e.layer || !LayerOverlaps(x, y)))
        return true;
    }
  }
  return false;
}

void CheckOverlaps(QWidget* w, const std::vector<AllowedOverlap>& allowed, QStringList& out) {
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      CheckOverlaps(tabs->widget(i), allowed, out);
    }
    tabs->setCurrentIndex(current);
    return;
  }
  if (auto* main = qobject_cast<QMainWindow*>(w)) {
    if (main->centralWidget()) CheckOverlaps(main->centralWidget(), allowed, out);
    return;
  }
  if (!IsContainer(w)) return;
  QList<QWidget*> controls;
  for (QObject* o : w->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (c && !c->isWindow() && Shown(c)) controls << c;
  }
  const QString window = w->window()->objectName();
  for (int i = 0; i < controls.size(); ++i) {
    for (int j = i + 1; j < controls.size(); ++j) {
      const QRect both = controls[i]->geometry().intersected(controls[j]->geometry());
      if (both.isEmpty() || Allowed(allowed, window, controls[i], controls[j])) continue;
      QString why = QStringLiteral(" overlap by %1 x %2 px").arg(both.width()).arg(both.height());
      for (auto [caption, box] : {std::pair{controls[i], controls[j]}, std::pair{controls[j], controls[i]}}) {
        if (qobject_cast<QLabel*>(caption) && CoveredInk(caption, box) >= 0)
          why += QStringLiteral(", ") + box->objectName() +
                 QStringLiteral(" covering the text of %1 from x %2 on")
                     .arg(caption->objectName())
                     .arg(CoveredInk(caption, box));
      }
      out << NameOf(controls[i]) + QStringLiteral(" and ") + controls[j]->objectName() + why;
    }
  }
  for (QWidget* c : controls) CheckOverlaps(c, allowed, out);
}

}  // namespace

QStringList SoftWrapFaults(QWidget* widget) {
  QStringList out;
  auto* box = qobject_cast<QPlainTextEdit*>(widget);
  if (!box) return {NameOf(widget) + QStringLiteral(": not a text box")};
  const int room = box->viewport()->width() - 2 * static_cast<int>(std::ceil(box->document()->documentMargin()));
  const QFontMetrics fm(box->font());
  for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
    const QString text = b.text();
    if (fm.horizontalAdvance(text) > room)
      out << NameOf(box) + QStringLiteral(": \"") + text +
                 QStringLiteral("\" needs %1 px, has %2").arg(fm.horizontalAdvance(text)).arg(room);
    if (b.layout() && b.layout()->lineCount() > 1)
      out << NameOf(box) + QStringLiteral(": \"") + text + QStringLiteral("\" is broken by the box");
  }
  return out;
}

QStringList TextRoomFaults(QWidget* window) {
  QStringList out;
  CheckTexts(window, out);
  return out;
}

QStringList OverlapFaults(QWidget* window, const std::vector<AllowedOverlap>& allowed) {
  QStringList out;
  CheckOverlaps(window, allowed, out);
  return out;
}

}  // namespace qz::testing
