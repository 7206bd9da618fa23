/*
 * Builds child widgets from twip coordinates, recolours them through their palettes, and sizes
 * columns and places windows. The builders convert place and size with Tw(), so 1500 twips become
 * 100 pixels at 96 dpi, and the parent widget owns the result.
 */
#include "platform/ui/Controls.h"

#include "platform/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>

namespace qz {

void PaintBackground(QWidget* w, unsigned bgr) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, VbColor(bgr));
  w->setPalette(p);
}

void PaintText(QWidget* w, unsigned bgr) {
  QPalette p = w->palette();
  // Different widgets draw their text with different palette roles, so both are set.
  p.setColor(QPalette::WindowText, VbColor(bgr));
  p.setColor(QPalette::Text, VbColor(bgr));
  w->setPalette(p);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h,
                  bool bordered) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  // Set before the text, so that characters such as "<b>" are shown and not read as markup.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  if (bordered) l->setFrameShape(QFrame::Box);
  if (w > 0) {
    l->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  } else {
    // Here h is ignored as well, since adjustSize() takes both dimensions from the text.
    l->move(Tw(x), Tw(y));
    l->adjustSize();
  }
  return l;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return b;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h) {
  auto* f = new QGroupBox(text, parent);
  f->setObjectName(name);
  f->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return f;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h,
                     unsigned bgr) {
  auto* f = MakeFrame(parent, name, text, x, y, w, h);
  PaintBackground(f, bgr);
  return f;
}

QComboBox* MakeCombo(QWidget* parent, const QString& name, int x, int y, int w, int h, bool editable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(editable);
  // Without this, pressing Enter in an editable box would add the typed text to the list.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return c;
}

void WidenColumnsToContents(QTreeWidget* list) {
  for (int i = 0; i < list->columnCount(); ++i) {
    // The cast is needed because QTreeView redeclares sizeHintForColumn() as protected, while the
    // base class has it public. Taking the maximum means a column is never narrowed.
    list->setColumnWidth(i, std::max({list->columnWidth(i),
                                      static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(i),
                                      list->header()->sectionSizeHint(i)}));
  }
}

// InsideSizeAtFrame measures without the frame and also leaves `frame` at zero, so the outer
// corner lands where the inside's corner would have gone.
void CentreOnScreen(QWidget* w, CentreOver over, CentreBox box) {
  const QSize size = box == CentreBox::Frame ? w->frameGeometry().size() : w->size();
  // move() places the frame, which lies this far outside the inside.
  const QPoint frame = box == CentreBox::Inside ? w->geometry().topLeft() - w->frameGeometry().topLeft() : QPoint();
  if (over == CentreOver::Owner) {
    // Half the window's size, rounded down, back from the middle of the owner's frame.
    if (const QWidget* owner = w->parentWidget())
      w->move(owner->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2) - frame);
    return;
  }
  QScreen* s = w->screen();
  if (!s) return;
  const QRect area = over == CentreOver::WholeScreen ? s->geometry() : s->availableGeometry();
  // Both centres round the same way: a 400 pixel window in a 1920 pixel area at 0 gives 959 - 199
  // = 760.
  w->move(area.center() - QRect(QPoint(), size).center() - frame);
}

}  // namespace qz
