// The e-mail: checks, the MIME message read back with GMime, and the hand-over to a recording
// sendmail or, without one, to xdg-email.
#include <gmime/gmime.h>

#include "shell/maintenance/DatasetMail.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/ScriptedUi.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace qz::testing {
namespace {

const QDateTime kDate(QDate(2009, 3, 15), QTime(14, 25, 7));

// A message read back: the first recipient, subject, text and attachments.
struct ParsedMail {
  bool ok = false;
  QString toName, toAddress, subject, text;
  int recipients = 0;
  QStringList attachmentNames;
  QList<QByteArray> attachments;
};

ParsedMail Parse(const QByteArray& bytes) {
  ParsedMail out;
  g_mime_init();
  GMimeStream* stream =
      g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* m = g_mime_parser_construct_message(parser, nullptr);
  g_object_unref(parser);
  g_object_unref(stream);
  if (!m) return out;
  InternetAddressList* to = g_mime_message_get_to(m);
  out.recipients = internet_address_list_length(to);
  if (out.recipients > 0) {
    InternetAddress* a = internet_address_list_get_address(to, 0);
    out.toName = QString::fromUtf8(internet_address_get_name(a));
    if (INTERNET_ADDRESS_IS_MAILBOX(a))
      out.toAddress = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
  }
  out.subject = QString::fromUtf8(g_mime_message_get_subject(m));
  GMimeObject* top = g_mime_message_get_mime_part(m);
  if (GMIME_IS_MULTIPART(top)) {
    GMimeMultipart* mp = GMIME_MULTIPART(top);
    for (int i = 0; i < g_mime_multipart_get_count(mp); ++i) {
      GMimeObject* part = g_mime_multipart_get_part(mp, i);
      if (GMIME_IS_TEXT_PART(part) && !g_mime_part_is_attachment(GMIME_PART(part))) {
        char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        out.text = QString::fromUtf8(t);
        g_free(t);
      } else if (GMIME_IS_PART(part)) {
        out.attachmentNames << QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(part)));
        GMimeStream* data = g_mime_stream_mem_new();
        g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), data);
        GByteArray* ba = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(data));
        out.attachments << QByteArray(reinterpret_cast<const char*>(ba->data), static_cast<qsizetype>(ba->len));
        g_object_unref(data);
      }
    }
  }
  out.ok = true;
  g_object_unref(m);
  return out;
}

class MailTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    Put("SN_12345678_SD200903151408.mdb");
    request = {QStringLiteral("abc@example.com"), kMailDefaultSubject, kMailDefaultNote,
               Dat() + "SN_12345678_SD200903151408.mdb"};
    savedPath = qgetenv("PATH");
  }
  void TearDown() override { qputenv("PATH", savedPath); }

  // A sendmail on PATH that records its arguments and the message, and exits with `exitCode`.
  void RecordingSendmail(int exitCode) {
    const QString script = QStringLiteral(
                               "#!/bin/sh\n"
                               "printf '%s\\n' \"$@\" > '%1/args'\n"
                               "cat > '%1/message'\n"
                               "exit %2\n")
                               .arg(bin.path())
                               .arg(exitCode);
    WriteBytes(bin.path() + "/sendmail", script.toUtf8());
    QFile::setPermissions(bin.path() + "/sendmail", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (bin.path() + ":" + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
  }

  MailRequest request;
  QTemporaryDir bin;
  QByteArray savedPath;
};

TEST(MailHeaderTest, LineBreaksAndControlCharactersAreRefused) {
  const struct {
    const char16_t* value;
    bool safe;
  } cases[] = {
      {u"abc@example.com", true},       {u"测温数据 张三 <a@b.cn>", true}, {u"", true},
      {u"a@b\r\nBcc: x@y", false},      {u"a@b\nBcc: x@y", false},        {u"a@b\rx", false},
      {u"a\tb@c", false},               {u"a\x01@b", false},              {u"a\x7f@b", false},
      {u"a\x85@b", false},              {u"a\u2028@b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeHeaderValue(QString::fromUtf16(c.value)), c.safe) << QString::fromUtf16(c.value).toStdString();
}

TEST_F(MailTest, ChecksBeforeSending) {
  const struct {
    const char* recipient;
    const char* subject;
    bool attachment;
    MailCheck expected;
  } cases[] = {
      {"abc@example.com", "测温数据", true, MailCheck::Ok},
      {"any text @ all", "测温数据", true, MailCheck::Ok},
      {"abc", "测温数据", true, MailCheck::BadRecipient},
      {"", "测温数据", true, MailCheck::BadRecipient},
      {"a@b\r\nBcc: x@y", "测温数据", true, MailCheck::UnsafeHeader},
      {"abc@example.com", "测温\n数据", true, MailCheck::UnsafeHeader},
      {"abc@example.com", "测温数据", false, MailCheck::NoAttachment},
  };
  for (const auto& c : cases) {
    MailRequest r = request;
    r.recipient = QString::fromUtf8(c.recipient);
    r.subject = QString::fromUtf8(c.subject);
    if (!c.attachment) r.attachmentPath = Dat() + "SN_gone.mdb";
    EXPECT_EQ(CheckMail(r), c.expected) << c.recipient << " / " << c.subject;
  }
}

TEST_F(MailTest, MessageCarriesRecipientSubjectNoteAndTheDataset) {
  const ParsedMail m = Parse(BuildMailMessage(request, kDate));
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.recipients, 1);
  EXPECT_EQ(m.toName, "测温数据接收者:abc@example.com");
  EXPECT_EQ(m.toAddress, "abc@example.com");
  EXPECT_EQ(m.subject, "测温数据");
  EXPECT_EQ(m.text, "测温数据在本邮件中以附件的方式发给您。\n");
  EXPECT_EQ(m.attachmentNames, QStringList{"SN_12345678_SD200903151408.mdb"});
  ASSERT_EQ(m.attachments.size(), 1);
  EXPECT_EQ(m.attachments[0], BytesOf("SN_12345678_SD200903151408.mdb"));
}

TEST_F(MailTest, SendmailGetsTheMessageAndOnlyItsOwnOptions) {
  RecordingSendmail(0);
  request.recipient = "-oQ/tmp/x@example.com";  // read from the message, never as an option
  request.subject = "第3号浇筑 温度";
  ASSERT_TRUE(SendMail(request));
  EXPECT_EQ(ReadBytes(bin.path() + "/args"), "-t\n-i\n");
  const ParsedMail m = Parse(ReadBytes(bin.path() + "/message"));
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.toName, "测温数据接收者:-oQ/tmp/x@example.com");
  EXPECT_EQ(m.toAddress, "-oQ/tmp/x@example.com");
  EXPECT_EQ(m.subject, "第3号浇筑 温度");
  ASSERT_EQ(m.attachments.size(), 1);
  EXPECT_EQ(m.attachments[0], BytesOf("SN_12345678_SD200903151408.mdb"));
}

TEST_F(MailTest, RefusedOrFailedSendsReportFailure) {
  RecordingSendmail(75);
  EXPECT_FALSE(SendMail(request));  // sendmail refused
  EXPECT_TRUE(QFile::remove(bin.path() + "/message"));

  RecordingSendmail(0);
  MailRequest bad = request;
  bad.recipient = "abc";
  EXPECT_FALSE(SendMail(bad));
  bad = request;
  bad.recipient = "a@b\r\nBcc: victim@example.com";
  EXPECT_FALSE(SendMail(bad));
  bad = request;
  bad.attachmentPath.clear();
  EXPECT_FALSE(SendMail(bad));
  EXPECT_FALSE(QFileInfo::exists(bin.path() + "/message"));  // none of them reached sendmail
}

TEST_F(MailTest, WithoutSendmailTheDesktopMailProgramGetsTheAttachment) {
  if (!QStandardPaths::findExecutable("sendmail", {"/usr/sbin", "/usr/lib"}).isEmpty())
    GTEST_SKIP() << "this system has a sendmail outside PATH";
  qputenv("PATH", bin.path().toLocal8Bit());
  ScriptedUi ui;
  request.recipient = "-x abc@example.com";
  ASSERT_TRUE(SendMail(request));
  const UiCall& call = ui.Last(UiCall::Start);
  EXPECT_EQ(call.text, "xdg-email");
  EXPECT_EQ(call.args, (QStringList{"--utf8", "--subject", "测温数据", "--body", "测温数据在本邮件中以附件的方式发给您。\r\n",
                                    "--attach", Dat() + "SN_12345678_SD200903151408.mdb",
                                    "mailto:-x%20abc@example.com"}));
  ui.shellSucceeds = false;
  EXPECT_FALSE(SendMail(request));
}

}  // namespace
}  // namespace qz::testing
