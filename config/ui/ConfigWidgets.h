#pragma once
// What the configuration windows share: labels that mirror a LabelState.
#include "device/UsbDownloadModel.h"

class QLabel;
class QWidget;

namespace qz {

// Text, colour (the default colour when none) and visibility.
void ApplyLabel(QLabel* label, const LabelState& state);
// The text colour of any widget; the default when none.
void ApplyTextColor(QWidget* w, const std::optional<QColor>& color);

// A plain-text label placed in twips, text at the top left.
QLabel* MakeTopLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h);

}  // namespace qz
