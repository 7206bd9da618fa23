/*
 * Builds the log-in dialog and turns its buttons into a result. OK asks PressLoginOk about the
 * password, then sets the flag and ends the dialog; a wrong password leaves it open for another
 * try. Cancelling, also through reject, clears the flag, so `OK` and the dialog's result code
 * agree. The user name is filled in but plays no part in the check.
 */
#include "shell/ui/frmLogin.h"

#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "shell/LoginRules.h"

namespace qz {

// Start-up places the dialog with this size before it is shown, when its real frame is not yet
// known.
QSize frmLogin::DesignSize() { return {Tw(3750), Tw(1680)}; }

frmLogin::frmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("登录"));
  setModal(true);
  // Client area of the designed 3750 x 1680 window (less its border and caption).
  setFixedSize(Tw(3660), Tw(1260));

  lblLabels_0 = new QLabel(QStringLiteral("用户名(&U):"), this);
  lblLabels_0->setObjectName(QStringLiteral("lblLabels_0"));
  lblLabels_0->setGeometry(Tw(105), Tw(150), Tw(1080), Tw(270));
  lblLabels_1 = new QLabel(QStringLiteral("密码(&P):"), this);
  lblLabels_1->setObjectName(QStringLiteral("lblLabels_1"));
  lblLabels_1->setGeometry(Tw(105), Tw(540), Tw(1080), Tw(270));

  txtUserName = new QLineEdit(this);
  txtUserName->setObjectName(QStringLiteral("txtUserName"));
  txtUserName->setGeometry(Tw(1290), Tw(135), Tw(2325), Tw(345));
  txtUserName->setText(LoggedOnUserName());
  // The buddy makes Alt+U, from the "&U" in the label, move the focus to this box.
  lblLabels_0->setBuddy(txtUserName);

  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setGeometry(Tw(1290), Tw(525), Tw(2325), Tw(345));
  txtPassword->setEchoMode(QLineEdit::Password);
  // These hints ask an input method to hide the text, not to store it and not to offer
  // predictions.
  txtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  lblLabels_1->setBuddy(txtPassword);

  cmdOK = new QPushButton(QStringLiteral("确定"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(Tw(495), Tw(900), Tw(1140), Tw(330));
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("取消"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setGeometry(Tw(2100), Tw(900), Tw(1140), Tw(330));
  // Without this, Cancel would become the default button when it gets the focus, and Enter would
  // cancel.
  cmdCancel->setAutoDefault(false);

  connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
  txtPassword->setFocus();
}

void frmLogin::cmdOK_Click() {
  if (PressLoginOk(txtPassword->text())) {
    OK = true;
    done(QDialog::Accepted);
    return;
  }
  Ui().Message(QStringLiteral("密码错误，再试一次！"), QStringLiteral("登录"), Buttons::Ok);
  txtPassword->setFocus();
  // The rejected text is selected, so the next key typed replaces it.
  txtPassword->selectAll();
}

void frmLogin::cmdCancel_Click() {
  OK = false;
  done(QDialog::Rejected);
}

// QDialog::reject is not called: done() in cmdCancel_Click already closes the dialog with
// Rejected.
void frmLogin::reject() { cmdCancel_Click(); }

}  // namespace qz
