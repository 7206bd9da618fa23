#include "maintenance/ui/frm_sendEmail.h"

#include "core/Globals.h"
#include "device/DatasetFile.h"
#include "platform/ui/Controls.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "maintenance/DatasetMail.h"

#include <QFontMetrics>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qz {

frm_sendEmail::frm_sendEmail(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frm_sendEmail"));
  setWindowTitle(QStringLiteral("发送邮件："));
  setFixedSize(Tw(6750), Tw(4275));

  const char* const captions[4] = {"收件人：", "标  题：", "附  言：", "附  件："};
  const int tops[4] = {240, 720, 1200, 3000};
  for (int i = 0; i < 4; ++i)
    Label1[i] = MakeLabel(this, QStringLiteral("Label1_%1").arg(i), QString::fromUtf8(captions[i]), 240, tops[i] + 45,
                          960, 255);

  for (int i = 0; i < 2; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    Text1[i]->setGeometry(Tw(1200), Tw(tops[i]), Tw(5280), Tw(345));
  }
  Text1[1]->setText(kMailDefaultSubject);

  Text2 = new QPlainTextEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab goes on to the next control ("确定"), Shift+Tab back; it never types a tab into the note.
  Text2->setTabChangesFocus(true);
  Text2->setGeometry(Tw(1200), Tw(tops[2]), Tw(5280), Tw(1680));
  QString note = kMailDefaultNote;
  note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text2->setPlainText(note);

  Label2 = MakeLabel(this, QStringLiteral("Label2"), kMailNoAttachment, 1200, tops[3], 5280, 375, true);

  cmd_确定 = MakeButton(this, QStringLiteral("cmd_确定"), QStringLiteral("确定"), 3720, 3600, 1215, 435);
  connect(cmd_确定, &QPushButton::clicked, this, [this] { cmd_确定_Click(); });
  cmd_取消 = MakeButton(this, QStringLiteral("cmd_取消"), QStringLiteral("取消"), 5160, 3600, 1215, 435);
  connect(cmd_取消, &QPushButton::clicked, this, [this] { cmd_取消_Click(); });
  // No default button: Return acts only on the button that holds the focus (keyPressEvent).
  for (QPushButton* b : {cmd_确定, cmd_取消}) b->setAutoDefault(false);

  // The attachment is the dataset selected when the dialog opens.
  if (!CurMdbName.isEmpty()) {
    attachment_ = DataFolder() + CurMdbName;
    ShowAttachment();
  }
}

void frm_sendEmail::ShowAttachment() {
  // The path on one line when it fits; else its folder and its file name on two lines, the
  // folder losing its beginning when even it is too wide. The file name always shows whole.
  const QFontMetrics fm(Label2->font());
  const int room = Label2->contentsRect().width();
  Label2->setToolTip(attachment_);
  if (fm.horizontalAdvance(attachment_) <= room) {
    Label2->setText(attachment_);
    return;
  }
  const qsizetype cut = attachment_.lastIndexOf(u'/') + 1;
  const QString folder = fm.elidedText(attachment_.left(cut), Qt::ElideLeft, room);
  Label2->setText(folder + u'\n' + attachment_.mid(cut));
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Two lines with a little room under the second for its descenders (the file name's "_").
  const int twoLines = 2 * fm.lineSpacing() + 2 * Label2->frameWidth() + 4;
  Label2->resize(std::max(Label2->width(), fm.horizontalAdvance(attachment_.mid(cut)) + 2 * Label2->frameWidth()),
                 std::max(Label2->height(), twoLines));
}

void frm_sendEmail::sendemail(const QString&) {
  const MailRequest request{Text1[0]->text(), Text1[1]->text(), Text2->toPlainText(), attachment_};
  QString failure;
  if (!request.recipient.contains(u'@') || !SendMail(request, &failure)) {
    Ui().Message(MailFailedText(failure));
    return;
  }
  accept();
}

void frm_sendEmail::cmd_确定_Click() { sendemail(property("Tag").toString()); }

void frm_sendEmail::cmd_取消_Click() { reject(); }

void frm_sendEmail::keyPressEvent(QKeyEvent* e) {
  // Return in a box sends nothing; on a button it presses that button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isEnabled() && button->window() == this) button->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void frm_sendEmail::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (centred_) return;
  centred_ = true;
  CentreOnScreen(this);
}

void OpenSendEmail(QWidget* parent) {
  frm_sendEmail w(parent);
  w.exec();
}

}  // namespace qz
