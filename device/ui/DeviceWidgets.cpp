/*
 * Creates the device windows' labels through MakeLabel, then pins the text to the top left.
 */
#include "device/ui/DeviceWidgets.h"

#include <QLabel>

namespace qz {

QLabel* MakeDeviceLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h) {
  QLabel* l = MakeLabel(parent, name, text, x, y, w, h);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

}  // namespace qz
