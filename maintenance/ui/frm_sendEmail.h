#pragma once
// The e-mail dialog "发送邮件：": recipient, subject and note typed by the user, the dataset selected
// in the main list as the attachment. "确定" sends and closes the dialog; any failure shows
// "收件人地址错误" (with a second line saying what went wrong when it was not the address) and leaves
// it open. The message and its sending are in
// maintenance/DatasetMail.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qz {

class frm_sendEmail : public QDialog {
 public:
  explicit frm_sendEmail(QWidget* parent = nullptr);

  QLabel* Label1[4];
  QLineEdit* Text1[2];
  QPlainTextEdit* Text2;
  QLabel* Label2;
  QPushButton* cmd_确定;
  QPushButton* cmd_取消;

  // Checks the recipient and sends; `tag` is not used.
  void sendemail(const QString& tag);
  void cmd_确定_Click();
  void cmd_取消_Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Label2 shows the attachment's path with its file name whole.
  void ShowAttachment();
  QString attachment_;  // the selected dataset's path, fixed when the dialog loads ("" without one)
  bool centred_ = false;
};

// Shows the e-mail dialog modally for the dataset in CurMdbName.
void OpenSendEmail(QWidget* parent);

}  // namespace qz
