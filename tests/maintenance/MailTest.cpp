// The e-mail: checks, the MIME message read back with GMime, and the hand-over to a recording
// sendmail or, without one, to xdg-email.
#include "tests/maintenance/ParsedMail.h"

#include "maintenance/DatasetMail.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/maintenance/RecordingSendmail.h"
#include "tests/support/ScriptedUi.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <QTemporaryDir>

namespace qz::testing {
namespace {

// Follows a mail request from its checks through the built MIME message to the program that sends
// it. The fixture prepares one valid request and the tests spoil or change single fields of it.
// RecordingSendmail stands in for the real program and keeps its arguments and message, while
// ScriptedUi records the start of the desktop mail program used when there is no sendmail. Bad
// requests have to be stopped before either program is reached.
const QDateTime kDate(QDate(2009, 3, 15), QTime(14, 25, 7));

class MailTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    Put("SN_12345678_SD200903151408.mdb");
    // The fields are filled by position: recipient, subject, note and attachment path.
    request = {QStringLiteral("abc@example.com"), kMailDefaultSubject, kMailDefaultNote,
               Dat() + "SN_12345678_SD200903151408.mdb"};
  }

  MailRequest request;
};

// A line break in a header value would end that header and let the rest, such as "Bcc: x@y", count
// as another one. An empty value passes here, because a missing recipient is caught by the check
// for "@".
TEST(MailHeaderTest, LineBreaksAndControlCharactersAreRefused) {
  const struct {
    const char16_t* value;
    bool safe;
  } cases[] = {
      {u"abc@example.com", true},
      {u"测温数据 张三 <a@b.cn>", true},
      {u"", true},
      {u"a@b\r\nBcc: x@y", false},
      {u"a@b\nBcc: x@y", false},
      {u"a@b\rx", false},
      {u"a\tb@c", false},
      {u"a\x01@b", false},
      {u"a\x7f@b", false},
      {u"a\x85@b", false},
      {u"a\u2028@b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSafeHeaderValue(QString::fromUtf16(c.value)), c.safe) << QString::fromUtf16(c.value).toStdString();
}

// A recipient needs no more than an "@", so "any text @ all" passes. The one with a line break
// does contain an "@" and is therefore reported as UnsafeHeader, not as BadRecipient.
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
  // The display name repeats the address after a label, while the address itself must come out
  // without it.
  EXPECT_EQ(m.toName, "测温数据接收者:abc@example.com");
  EXPECT_EQ(m.toAddress, "abc@example.com");
  EXPECT_EQ(m.subject, "测温数据");
  EXPECT_EQ(m.text, "测温数据在本邮件中以附件的方式发给您。\n");
  EXPECT_EQ(m.attachmentNames, QStringList{"SN_12345678_SD200903151408.mdb"});
  ASSERT_EQ(m.attachments.size(), 1);
  // The file contains a NUL and bytes above 127, so an attachment treated as text would not come
  // back the same.
  EXPECT_EQ(m.attachments[0], BytesOf("SN_12345678_SD200903151408.mdb"));
}

TEST_F(MailTest, SendmailGetsTheMessageAndOnlyItsOwnOptions) {
  RecordingSendmail sendmail;
  request.recipient = "-oQ/tmp/x@example.com";  // read from the message, never as an option
  // Chinese characters and a space have to survive the encoding of the header and its decoding.
  request.subject = "第3号浇筑 温度";
  ASSERT_TRUE(SendMail(request));
  // With -t sendmail takes the recipients from the message, and with -i a line holding a single
  // dot does not end it. The recipient is thus never on the command line.
  EXPECT_EQ(sendmail.Args(), "-t\n-i\n");
  const ParsedMail m = Parse(sendmail.Message());
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.toName, "测温数据接收者:-oQ/tmp/x@example.com");
  EXPECT_EQ(m.toAddress, "-oQ/tmp/x@example.com");
  EXPECT_EQ(m.subject, "第3号浇筑 温度");
  ASSERT_EQ(m.attachments.size(), 1);
  EXPECT_EQ(m.attachments[0], BytesOf("SN_12345678_SD200903151408.mdb"));
}

TEST_F(MailTest, RefusedOrFailedSendsReportFailure) {
  RecordingSendmail sendmail(75);
  EXPECT_FALSE(SendMail(request));  // sendmail refused
  EXPECT_TRUE(sendmail.Called());
  // Clears the recorded call, so that the last check of this test speaks only of the requests
  // below.
  sendmail.Forget();

  // Sendmail would now accept anything, so the failures below can only come from the checks before
  // it.
  sendmail.SetExitCode(0);
  MailRequest bad = request;
  bad.recipient = "abc";
  EXPECT_FALSE(SendMail(bad));
  // Starts again from the valid request, so that each attempt has a single fault.
  bad = request;
  bad.recipient = "a@b\r\nBcc: victim@example.com";
  EXPECT_FALSE(SendMail(bad));
  bad = request;
  bad.attachmentPath.clear();
  EXPECT_FALSE(SendMail(bad));
  EXPECT_FALSE(sendmail.Called());  // none of them reached sendmail
}

TEST_F(MailTest, WithoutSendmailTheDesktopMailProgramGetsTheAttachment) {
  // SendMail also finds a sendmail in these folders, and removing the recording one would then not
  // lead to the desktop program.
  if (!QStandardPaths::findExecutable("sendmail", {"/usr/sbin", "/usr/lib"}).isEmpty())
    GTEST_SKIP() << "this system has a sendmail outside PATH";
  RecordingSendmail sendmail;
  sendmail.Remove();
  ScriptedUi ui;
  // The leading "-x " would look like an option if it were passed bare; behind "mailto:", with its
  // space as %20, it stays part of the address.
  request.recipient = "-x abc@example.com";
  ASSERT_TRUE(SendMail(request));
  const UiCall& call = ui.Last(UiCall::Start);
  EXPECT_EQ(call.text, "xdg-email");
  EXPECT_EQ(call.args,
            (QStringList{"--utf8", "--subject", "测温数据", "--body", "测温数据在本邮件中以附件的方式发给您。\r\n",
                         "--attach", Dat() + "SN_12345678_SD200903151408.mdb", "mailto:-x%20abc@example.com"}));
  // No mail program at all: said so, not taken for a wrong address.
  ui.shellSucceeds = false;
  QString failure;
  EXPECT_FALSE(SendMail(request, &failure));
  EXPECT_EQ(failure, "本机没有可用的邮件程序（sendmail或xdg-email），邮件没有发出。");
  // The address line comes first in any case, and the actual cause follows on a line of its own.
  EXPECT_EQ(MailFailedText(failure), "收件人地址错误\r\n本机没有可用的邮件程序（sendmail或xdg-email），邮件没有发出。");
}

// Every failure but a recipient without "@" gets a line of its own under "收件人地址错误".
TEST_F(MailTest, EveryFailureButTheAddressSaysWhatHappened) {
  RecordingSendmail sendmail;
  // The path is looked up while the recording sendmail is in place, because the refusal message
  // names the program.
  const QString program = FindSendmail();
  const struct {
    const char* what;
    // A null function leaves the valid request as it is; the loop tests for it before calling.
    std::function<void(MailRequest&)> change;
    int exitCode;
    QString failure;
  } cases[] = {
      {"sent", nullptr, 0, ""},
      {"no @", [](MailRequest& r) { r.recipient = "abc"; }, 0, ""},
      {"line break in the subject", [](MailRequest& r) { r.subject = "a\nb"; }, 0,
       "收件人或标题中有换行或控制字符，邮件没有发出。"},
      {"no dataset selected", [](MailRequest& r) { r.attachmentPath.clear(); }, 0,
       "没有选定要发送的数据，邮件没有发出。"},
      {"dataset gone", [&](MailRequest& r) { r.attachmentPath = Dat() + "SN_gone.mdb"; }, 0,
       "附件" + Dat() + "SN_gone.mdb不存在，邮件没有发出。"},
      {"sendmail refuses", nullptr, 75, "邮件程序" + program + "拒绝了这封邮件（退出代码75），邮件没有发出。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sendmail.SetExitCode(c.exitCode);
    MailRequest r = request;
    if (c.change) c.change(r);
    // A starting value that no case expects shows that SendMail sets the text itself, also to
    // empty after a success or a recipient without "@".
    QString failure = "untouched";
    // Only the "sent" row may succeed. The "no @" row has an empty failure text too, so the text
    // alone does not tell success from a wrong address.
    EXPECT_EQ(SendMail(r, &failure), std::string(c.what) == "sent");
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(MailFailedText(failure), c.failure.isEmpty() ? "收件人地址错误" : "收件人地址错误\r\n" + c.failure);
  }
}

}  // namespace
}  // namespace qz::testing
