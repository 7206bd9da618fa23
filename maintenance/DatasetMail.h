#pragma once
// Sending a dataset by e-mail, without widgets: the checks, the MIME message (built with GMime)
// and its hand-over to the system's mail program.
//
// The message goes to `sendmail -t -i` (the recipients are read from the message, so nothing the
// user typed becomes an argument); where there is no sendmail, the desktop's mail program is
// started through xdg-email with the dataset attached and the recipient as a mailto address.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qz {

inline const QString kMailDefaultSubject = QStringLiteral("测温数据");
inline const QString kMailDefaultNote = QStringLiteral("测温数据在本邮件中以附件的方式发给您。\r\n");
inline const QString kMailNoAttachment = QStringLiteral("没有附件");
inline const QString kMailRecipientPrefix = QStringLiteral("测温数据接收者:");
// Shown for a recipient without "@" and for every failure of the send.
inline const QString kMailErrorText = QStringLiteral("收件人地址错误");

struct MailRequest {
  QString recipient;  // the address as typed
  QString subject;
  QString note;            // the body text
  QString attachmentPath;  // the dataset file
};

// Whether a header value holds no line break and no control character.
bool IsSafeHeaderValue(const QString& value);

enum class MailCheck { Ok, BadRecipient, UnsafeHeader, NoAttachment };
// The checks before a send: the recipient holds an "@", recipient and subject are safe header
// values, and the attachment is an existing file.
MailCheck CheckMail(const MailRequest& request);

// The message: To with the display name kMailRecipientPrefix + recipient, the subject, the note
// as text and the dataset file as its only attachment. Empty when the attachment cannot be read.
QByteArray BuildMailMessage(const MailRequest& request, const QDateTime& date);

// The system's sendmail program ("" when there is none): PATH first, then /usr/sbin and /usr/lib.
QString FindSendmail();

// Checks and sends the request; false on any failure. The window then shows kMailErrorText; for
// every failure but a recipient without "@", `failure` receives a line saying what really happened
// (no mail program, the mail program refused the message, no attachment, ...).
[[nodiscard]] bool SendMail(const MailRequest& request, QString* failure = nullptr);
// The window's message for a failed send: kMailErrorText, and the failure's line under it.
QString MailFailedText(const QString& failure);

}  // namespace qz
