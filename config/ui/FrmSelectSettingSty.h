#pragma once
// The configuration-method chooser "请选择QZ内参数设置的方式：": the configuration dialog over the
// USB adapter (preselected) or the keypad help. "下一步" opens the chosen window modally and closes
// the chooser when that window has closed. An option's text turns light yellow under the mouse
// and black again when the mouse moves over the window's background. It opens centred on the
// screen.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace qz {

class FrmSelectSettingSty : public QDialog {
  Q_OBJECT
 public:
  explicit FrmSelectSettingSty(QWidget* parent = nullptr);

  QLabel* Label1_0;
  QRadioButton* Option1[2];
  QPushButton* Cmd_Next;

  void Cmd_Next_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Highlight(QRadioButton* option);
  bool centred_ = false;
};

// The main window's entry: shows the chooser modally.
void OpenSettingChooser(QWidget* parent);

}  // namespace qz
