#pragma once
// Small builders for the report windows' controls, placed in twips as the design gives them.
#include <QString>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qz {

// Fills the widget's background with an &H00BBGGRR colour.
void PaintBackground(QWidget* w, unsigned bgr);
// Sets the widget's text colour.
void PaintText(QWidget* w, unsigned bgr);

// A plain-text label; with w = 0 it takes the size of its text.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w = 0, int h = 0,
                  bool bordered = false);
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h);
QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h,
                     unsigned bgr);
// The labels both report windows show in their first frame: the device name and the dates of the
// first and last record (Lbl_Sn, Label1(0), Label1(1)) with their captions (Label2(0) to (2)).
void MakeDatasetLabels(QWidget* frame, QLabel* label2[], QLabel** lblSn, QLabel* label1[]);
// The locked, multi-line result box "操作结果：" (yellow, green text) at x, y, and its green caption
// "操作信息：" (Label2(3)) at x, captionY.
QPlainTextEdit* MakeResultBox(QWidget* parent, int x, int y, int w, int h, int captionY, QLabel** caption);
// Shows a result in that box under its caption line.
void ShowResult(QPlainTextEdit* box, const QString& text);

}  // namespace qz
