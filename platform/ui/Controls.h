#pragma once
// Builders for controls placed and sized in twips, with the control names of the windows as
// object names. Label texts are always plain text.
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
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
QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h);
// A frame filled with an &H00BBGGRR colour.
QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h,
                     unsigned bgr);
// A drop-down list whose box takes no typed entries into the list (editable: the text may be typed).
QComboBox* MakeCombo(QWidget* parent, const QString& name, int x, int y, int w, int h, bool editable = true);

// Widens each column of the list to at least what its heading and its values need; the user may
// still resize it.
void WidenColumnsToContents(QTreeWidget* list);

// What a window is centred over: its screen's free area (without panels), its whole screen, or
// its owner's frame (a window without an owner then stays where it is).
enum class CentreOver { FreeArea, WholeScreen, Owner };
// What is centred: the window with its frame; its inside, the frame lying around it; or a box of
// the inside's size whose corner the frame then takes (the same place as the first two as long as
// the window system has not reported the frame).
enum class CentreBox { Frame, Inside, InsideSizeAtFrame };

// Moves the window, frame included, to the middle of its screen's free area, or as chosen.
void CentreOnScreen(QWidget* w, CentreOver over = CentreOver::FreeArea, CentreBox box = CentreBox::Frame);

}  // namespace qz
