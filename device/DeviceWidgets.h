#pragma once
// Controls of the device windows, placed in twips as the design gives them.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace qz {

// A plain-text label, text at the top left.
QLabel* MakeDeviceLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h);
QPushButton* MakeDeviceButton(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h);

}  // namespace qz
