#pragma once
// The transfer-method chooser "请选择QZ内数据上传到PC的方式：": the SD-card import (the main way,
// preselected) or the USB download (the backup way). "下一步" opens the chosen window modally and
// closes the chooser when that window has closed; the close box opens neither.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace qz {

class FrmSelectSty2Pc : public QDialog {
  Q_OBJECT
 public:
  explicit FrmSelectSty2Pc(QWidget* parent = nullptr);

  QLabel* Label1;
  QRadioButton* Option1[2];
  QPushButton* Cmd_Next;

  void Cmd_Next_Click();
};

}  // namespace qz
