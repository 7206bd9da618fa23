#pragma once
// The log-in dialog "登录": user name (shown only) and a masked password box.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qz {

class frmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit frmLogin(QWidget* parent = nullptr);

  // True when the dialog was closed by an accepted password, false when it was cancelled.
  bool OK = false;

  QLabel* lblLabels_0;
  QLabel* lblLabels_1;
  QLineEdit* txtUserName;
  QLineEdit* txtPassword;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

  // Outer size of the dialog as designed (the placement inside the splash uses it).
  static QSize DesignSize();

  void cmdOK_Click();
  void cmdCancel_Click();

 protected:
  // Esc and the window manager's close both cancel.
  void reject() override;
};

}  // namespace qz
