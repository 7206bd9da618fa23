/*
 * Builds named labels and buttons for a parent widget, which owns and deletes them; positions and
 * sizes go through Tw.
 */
#include "device/DeviceWidgets.h"

#include "platform/Twips.h"

#include <QLabel>
#include <QPushButton>

namespace qz {

QLabel* MakeDeviceLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  // Without this, QLabel would guess the format and could render text with tags as rich text.
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return l;
}

QPushButton* MakeDeviceButton(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return b;
}

}  // namespace qz
