/*
 * Copies a LabelState onto a Qt label and sets text colours through the widget's own palette.
 */
#include "config/ui/ConfigWidgets.h"

#include "platform/ui/Controls.h"

#include <QLabel>

namespace qz {

void ApplyTextColor(QWidget* w, const std::optional<QColor>& color) {
  QPalette p = w->palette();
  // Both roles are set because labels draw with WindowText and entry fields with Text; no colour
  // restores the default palette's.
  p.setColor(QPalette::WindowText, color ? *color : QPalette().color(QPalette::WindowText));
  p.setColor(QPalette::Text, color ? *color : QPalette().color(QPalette::Text));
  w->setPalette(p);
}

void ApplyLabel(QLabel* label, const LabelState& state) {
  label->setText(state.text);
  ApplyTextColor(label, state.color);
  label->setVisible(state.visible);
}

QLabel* MakeTopLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h) {
  QLabel* l = MakeLabel(parent, name, text, x, y, w, h);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

}  // namespace qz
