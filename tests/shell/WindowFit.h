#pragma once
// Checks over a shown window: every label, button, check box, group box title and list column has
// the room its text needs (measured with the control's font, word wrap included), and no two
// visible controls of one container overlap unless the window places them so on purpose.
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace qz::testing {

// Two controls of a window allowed to overlap, by object name ("*" stands for any control), and why.
// With `clearOfDrawing`, `second` must cover nothing that `first` draws (a control sitting in the
// blanks of a caption covers none of its characters); with `layer`, `first` is a see-through layer
// over the window whose own controls must not overlap `second`.
struct AllowedOverlap {
  QString window;
  QString first;
  QString second;
  QString reason;
  bool clearOfDrawing = false;
  bool layer = false;
};

// One line per control whose text has too little room: "<window>/<control>: ...".
QStringList TextRoomFaults(QWidget* window);
// One line per line of the read-only text box that is wider than the box or ends elsewhere than at
// a line break of its text (a line broken by the box's own wrapping).
QStringList SoftWrapFaults(QWidget* box);
// One line per pair of overlapping visible controls of one container, except the allowed ones.
QStringList OverlapFaults(QWidget* window, const std::vector<AllowedOverlap>& allowed);

}  // namespace qz::testing
