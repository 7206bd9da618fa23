#pragma once
// Builders for the controls both report windows share, placed in twips.
#include "platform/ui/Controls.h"

#include <QString>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qz {

// The labels both report windows show in their first frame: the device name and the dates of the
// first and last record (Lbl_Sn, Label1(0), Label1(1)) with their captions (Label2(0) to (2)).
void MakeDatasetLabels(QWidget* frame, QLabel* label2[], QLabel** lblSn, QLabel* label1[]);
// The locked, multi-line result box "操作结果：" (yellow, green text) at x, y, and its green caption
// "操作信息：" (Label2(3)) at x, captionY.
QPlainTextEdit* MakeResultBox(QWidget* parent, int x, int y, int w, int h, int captionY, QLabel** caption);
// Shows a result in that box under its caption line.
void ShowResult(QPlainTextEdit* box, const QString& text);

}  // namespace qz
