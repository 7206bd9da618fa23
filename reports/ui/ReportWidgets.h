#pragma once
// Builders for the controls both report windows share, placed in twips.
#include "platform/ui/Controls.h"

#include <QString>
#include <QStringList>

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
// A plain caption with a run of blanks that holds another control (see FitGap).
QLabel* MakeGapCaption(QWidget* parent, const QString& name, const QString& text, int x, int y);
// Draws the text after the blanks of such a caption a blank's width right of `box`, which stands
// in the run, so that the box covers none of the caption's characters.
void FitGap(QLabel* caption, const QWidget* box);
// Widens `label` until it shows each of `samples` whole; returns how much wider it got.
int WidenFor(QLabel* label, const QStringList& samples);
// Shows a result in that box under its caption line.
void ShowResult(QPlainTextEdit* box, const QString& text);
// Shows `text` in a result box. The box never breaks a line itself: a line too wide for it is
// broken between phrases (after "：，。！；”、" and before "“"), so a quoted file name stays whole.
void ShowResultText(QPlainTextEdit* box, const QString& text);
// Widens the box by as many pixels as it lacks to hold the widest phrase of `texts` (and any quoted
// dataset file name) on one line; returns how much wider it got (0 when it was wide enough).
int WidenResultBox(QPlainTextEdit* box, const QStringList& texts);

}  // namespace qz
