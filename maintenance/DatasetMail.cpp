// GMime (through glib) must come before any Qt header: glib's headers use names that Qt defines as
// macros.
#include <gmime/gmime.h>

#include "maintenance/DatasetMail.h"

#include "platform/Clock.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <mutex>

namespace qz {
namespace {

// How long sendmail may take to accept the message.
constexpr int kSendmailLimitMs = 60000;

// Must run before any GMime object is made. call_once keeps it to one initialisation per process,
// even with several threads.
void InitGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// Gives up one reference, not necessarily the object: a part added to a multipart is also
// referenced by it, so each GPtr here may release its own share in any order.
template <class T>
struct GUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Hands the message to sendmail; "" when it took it, else what went wrong.
[[nodiscard]] QString SendWithSendmail(const QString& program, const QByteArray& message) {
  QProcess p;
  p.setProgram(program);
  // With -i a line holding a single dot is ordinary text; otherwise it would end the message
  // early.
  p.setArguments({QStringLiteral("-t"), QStringLiteral("-i")});
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QIODevice::ReadWrite);
  if (!p.waitForStarted()) return QStringLiteral("邮件程序%1不能启动，邮件没有发出。").arg(program);
  p.write(message);
  // sendmail reads up to the end of its input. Left open, the channel would keep it waiting until
  // the time limit below.
  p.closeWriteChannel();
  if (!p.waitForFinished(kSendmailLimitMs)) {
    // After the kill, the second wait collects the ended process before `p` is destroyed.
    p.kill();
    p.waitForFinished();
    return QStringLiteral("邮件程序%1没有在规定时间内接收邮件，邮件没有发出。").arg(program);
  }
  // Tested before the exit code, which means nothing after a crash.
  if (p.exitStatus() != QProcess::NormalExit) return QStringLiteral("邮件程序%1意外中止，邮件没有发出。").arg(program);
  if (p.exitCode() != 0)
    return QStringLiteral("邮件程序%1拒绝了这封邮件（退出代码%2），邮件没有发出。").arg(program).arg(p.exitCode());
  return {};
}

[[nodiscard]] bool SendWithDesktopMail(const MailRequest& r) {
  // Encoding all reserved characters but "@" keeps the address a single recipient: "a?b@c" becomes
  // "a%3Fb@c", so the "?" cannot begin a list of mailto fields.
  const QString to = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(r.recipient, "@"));
  return Ui().StartProgram(QStringLiteral("xdg-email"),
                           {QStringLiteral("--utf8"), QStringLiteral("--subject"), r.subject, QStringLiteral("--body"),
                            r.note, QStringLiteral("--attach"), QFileInfo(r.attachmentPath).absoluteFilePath(), to});
}

}  // namespace

// Goes by Unicode category, so besides CR and LF it turns down tabs, U+2028 and U+2029. An empty
// value passes. A line break matters because it could start another header line.
bool IsSafeHeaderValue(const QString& value) {
  for (const QChar c : value) {
    switch (c.category()) {
      case QChar::Other_Control:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph: return false;
      default: break;
    }
  }
  return true;
}

// The first failing check decides the result, so an address without "@" is reported as
// BadRecipient even when the attachment is missing too. A folder does not count as an attachment.
MailCheck CheckMail(const MailRequest& r) {
  if (!r.recipient.contains(u'@')) return MailCheck::BadRecipient;
  if (!IsSafeHeaderValue(r.recipient) || !IsSafeHeaderValue(r.subject)) return MailCheck::UnsafeHeader;
  if (r.attachmentPath.isEmpty() || !QFileInfo(r.attachmentPath).isFile()) return MailCheck::NoAttachment;
  return MailCheck::Ok;
}

// Reads the whole file first, then assembles text and attachment under one multipart/mixed and
// writes it to memory. An empty result always means failure, since even an empty file yields
// headers and a body.
QByteArray BuildMailMessage(const MailRequest& r, const QDateTime& date) {
  QFile file(r.attachmentPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  // readAll returns what it got before an error, so without this test a truncated dataset would go
  // out as if complete.
  if (file.error() != QFileDevice::NoError) return {};
  InitGMime();

  GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO,
                             (kMailRecipientPrefix + r.recipient).toUtf8().constData(),
                             r.recipient.toUtf8().constData());
  g_mime_message_set_subject(message.get(), r.subject.toUtf8().constData(), "utf-8");
  // GLib returns null for a time it cannot represent; the date is then not set here.
  if (GDateTime* d = g_date_time_new_from_unix_local(date.toSecsSinceEpoch())) {
    g_mime_message_set_date(message.get(), d);
    g_date_time_unref(d);
  }

  GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));

  GPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
  QString note = r.note;
  note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  g_mime_text_part_set_text(text.get(), note.toUtf8().constData());
  // The choice depends on the content, so the text must be set first. The 7-bit limit makes
  // Chinese text travel encoded.
  g_mime_part_set_content_encoding(GMIME_PART(text.get()),
                                   g_mime_part_get_best_content_encoding(GMIME_PART(text.get()),
                                                                         GMIME_ENCODING_CONSTRAINT_7BIT));
  g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));

  GPtr<GMimePart> attachment(g_mime_part_new_with_type("application", "octet-stream"));
  g_mime_object_set_disposition(GMIME_OBJECT(attachment.get()), GMIME_DISPOSITION_ATTACHMENT);
  g_mime_part_set_filename(attachment.get(), QFileInfo(r.attachmentPath).fileName().toUtf8().constData());
  GPtr<GMimeStream> bytes(g_mime_stream_mem_new_with_buffer(data.constData(), static_cast<size_t>(data.size())));
  GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(bytes.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(attachment.get(), content.get());
  // Base64 turns every 3 bytes into 4 characters, so the dataset arrives byte for byte whatever it
  // holds.
  g_mime_part_set_content_encoding(attachment.get(), GMIME_CONTENT_ENCODING_BASE64);
  g_mime_multipart_add(mixed.get(), GMIME_OBJECT(attachment.get()));

  g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));

  GPtr<GMimeStream> out(g_mime_stream_mem_new());
  if (g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, out.get()) < 0) return {};
  // The array belongs to `out`, so the return below copies it before the stream is released.
  GByteArray* written = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
  return QByteArray(reinterpret_cast<const char*>(written->data), static_cast<qsizetype>(written->len));
}

QString FindSendmail() {
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
  if (!onPath.isEmpty()) return onPath;
  // These folders are often absent from an ordinary user's PATH.
  return QStandardPaths::findExecutable(QStringLiteral("sendmail"),
                                        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
}

namespace {

// Checks and sends; false with `why` empty for a recipient without "@" (the window's message says
// exactly that), false with `why` for every other failure.
bool Send(const MailRequest& r, QString& why) {
  switch (CheckMail(r)) {
    case MailCheck::Ok: break;
    case MailCheck::BadRecipient: return false;
    case MailCheck::UnsafeHeader: why = QStringLiteral("收件人或标题中有换行或控制字符，邮件没有发出。"); return false;
    case MailCheck::NoAttachment:
      why = r.attachmentPath.isEmpty() ? QStringLiteral("没有选定要发送的数据，邮件没有发出。")
                                       : QStringLiteral("附件%1不存在，邮件没有发出。").arg(r.attachmentPath);
      return false;
  }
  const QString sendmail = FindSendmail();
  if (sendmail.isEmpty()) {
    // xdg-email takes the separate fields and the file's path, so no MIME message is built on this
    // way.
    if (SendWithDesktopMail(r)) return true;
    why = QStringLiteral("本机没有可用的邮件程序（sendmail或xdg-email），邮件没有发出。");
    return false;
  }
  const QByteArray message = BuildMailMessage(r, TheClock().Now());
  if (message.isEmpty()) {
    why = QStringLiteral("不能读取附件%1，邮件没有发出。").arg(r.attachmentPath);
    return false;
  }
  // The text doubles as the result: empty means that sendmail exited with 0.
  why = SendWithSendmail(sendmail, message);
  return why.isEmpty();
}

}  // namespace

bool SendMail(const MailRequest& r, QString* failure) {
  QString why;
  const bool sent = Send(r, why);
  // Written on success too, which clears any older text in the caller's string.
  if (failure) *failure = why;
  return sent;
}

// An empty `failure`, as for a recipient without "@", gives the fixed text alone, with no blank
// line after it.
QString MailFailedText(const QString& failure) {
  return failure.isEmpty() ? kMailErrorText : kMailErrorText + QStringLiteral("\r\n") + failure;
}

}  // namespace qz
