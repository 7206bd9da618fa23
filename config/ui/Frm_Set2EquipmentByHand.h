#pragma once
// The keypad help "如何通过ＱＺ设备上的按键，来进行设备参数的设置：": the shipped rich-text file
// "QZ-SD按键说明.rtf" of the program folder in a read-only box, and "退 出". A missing or
// unreadable file leaves the box empty, without a message.
#include <QDialog>

class QPushButton;
class QTextEdit;

namespace qz {

class Frm_Set2EquipmentByHand : public QDialog {
  Q_OBJECT
 public:
  explicit Frm_Set2EquipmentByHand(QWidget* parent = nullptr);

  QTextEdit* RichTextBox1;
  QPushButton* Cmd_Exit;

 protected:
  void showEvent(QShowEvent* e) override;
};

inline const QString kKeypadHelpFile = QStringLiteral("QZ-SD按键说明.rtf");

// Shows the keypad help modally.
void OpenKeypadHelp(QWidget* parent);

}  // namespace qz
