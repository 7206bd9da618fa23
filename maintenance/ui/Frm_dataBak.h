#pragma once
// The restore window "数据备份及恢复": the backup folders of the data folder by their moment, the
// database files of the chosen one with a check box each, three lines about the file under the
// cursor with a pointer drawn to them, and the restore of the ticked files.
//
// What the folders, files and lines hold and the restore itself are in
// maintenance/DatasetRestore; this window holds the widgets and their wiring. The restore replaces
// datasets: asked while a reception pass runs under the window, it runs once the pass has ended
// (gsm/ui/StepOutsideReception.h), and the window stays open for it.
#include "core/ui/StepDialog.h"

#include <QPoint>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qz {

// A straight line drawn over its parent (which it covers), like a line control of a form;
// it takes no mouse input. Ends in twips of the parent.
class LineControl : public QWidget {
 public:
  LineControl(QWidget* parent, const QString& name, unsigned bgr, int widthPx);
  void SetEnds(int x1, int y1, int x2, int y2);
  int X1() const { return a_.x(); }
  int Y1() const { return a_.y(); }
  int X2() const { return b_.x(); }
  int Y2() const { return b_.y(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPoint a_, b_;  // twips
  QColor color_;
  int width_;
};

class Frm_dataBak : public StepDialog {
 public:
  explicit Frm_dataBak(QWidget* parent = nullptr);

  // The full paths of the listed backup folders, each followed by "|", in the combo box's order.
  QString BakDirList;

  QGroupBox* Frame1;
  QLabel* Label1;
  QComboBox* Combo1;
  QListWidget* List1;
  QPushButton* Cmd_Restore;
  QGroupBox* Frame2;
  QLabel* Label3[3];
  QLabel* LabInfo[3];
  LineControl* Line1;
  LineControl* Line2[3];
  QPushButton* Cmd_Exit;

  // Fills Combo1 and BakDirList from the data folder.
  void Get_Bak_Dir();
  // Fills List1 with the database files of the folder chosen in Combo1.
  void Get_Files_FromDir();

  void Combo1_Click();
  void List1_Click();
  // The pointer's height over List1 (twips from its top), as the mouse last moved there.
  void List1_MouseMove(int yTwips);
  void List1_Scroll();
  void Cmd_Restore_Click();
  void Cmd_Exit_Click();

  bool PointerShown() const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowPointer(bool show);
  // The pointer's height over List1 (twips from its top) for the current line.
  int PointerHeight(const QListWidgetItem* current) const;
  void ClearInfo();
  bool centred_ = false;
};

// Shows the restore window modally.
void OpenRestoreWindow(QWidget* parent);

}  // namespace qz
