/*
 * Builds a fixed-size window with a read-only text box and two buttons, and leaves the user's
 * choice in a property of a label it is given. Whoever opens it fills Text1 and reads that
 * property after the window closes. Closing by the title bar or Esc runs neither click handler, so
 * the property then keeps its earlier value.
 */
#include "device/ui/Frm_SdFileInfo.h"

#include "platform/Twips.h"
#include "platform/ui/Controls.h"

namespace qz {

Frm_SdFileInfo::Frm_SdFileInfo(QWidget* owner, QLabel* answerHolder)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      answerHolder_(answerHolder) {
  setObjectName(QStringLiteral("Frm_SdFileInfo"));
  setWindowTitle(QStringLiteral("您指定的文件中对设备的描述信息："));
  setFixedSize(Tw(7200), Tw(4680));

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette p = Text1->palette();
  p.setColor(QPalette::Base, Qt::black);
  p.setColor(QPalette::Text, VbColor(0xFFC080));
  Text1->setPalette(p);
  // The width leaves equal side margins (7200 - 120 - 6960 = 120), and the bottom edge at 3840
  // stays above the buttons at 4020.
  Text1->setGeometry(Tw(120), Tw(120), Tw(6960), Tw(3720));

  Cmd_ok = new QPushButton(QStringLiteral("确认复制"), this);
  Cmd_ok->setObjectName(QStringLiteral("Cmd_ok"));
  Cmd_ok->setGeometry(Tw(1560), Tw(4020), Tw(1815), Tw(480));
  connect(Cmd_ok, &QPushButton::clicked, this, &Frm_SdFileInfo::Cmd_ok_Click);

  Cmd_cancle = new QPushButton(QStringLiteral("取消复制"), this);
  Cmd_cancle->setObjectName(QStringLiteral("Cmd_cancle"));
  Cmd_cancle->setGeometry(Tw(3840), Tw(4020), Tw(1815), Tw(480));
  connect(Cmd_cancle, &QPushButton::clicked, this, &Frm_SdFileInfo::Cmd_cancle_Click);
}

void Frm_SdFileInfo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this, CentreOver::Owner);
}

// close() ends a QDialog as rejected even here, so only the property tells the two buttons apart.
// It is set first, ready when a modal caller resumes.
void Frm_SdFileInfo::Cmd_ok_Click() {
  if (answerHolder_) answerHolder_->setProperty("Tag", QStringLiteral("ok"));
  close();
}

// Overwrites an "ok" left by an earlier use of the same label.
void Frm_SdFileInfo::Cmd_cancle_Click() {
  if (answerHolder_) answerHolder_->setProperty("Tag", QString());
  close();
}

}  // namespace qz
