#pragma once
// Controls of the device windows, placed in twips.
#include "platform/ui/Controls.h"

#include <QString>

class QLabel;
class QWidget;

namespace qz {

// A plain-text label, text at the top left.
QLabel* MakeDeviceLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h);

}  // namespace qz
