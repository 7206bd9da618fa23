// The history message, the web-page entries and the About box.
#include "update/AboutInfo.h"
#include "update/WebLinks.h"
#include "update/ui/frmAbout.h"
#include "tests/update/UpdateFixture.h"

#include "core/IniFile.h"
#include "platform/GbkText.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace qz::testing {
namespace {

// The notice must come without any fetch when the site is offline, hence the check that the
// request log is empty.
TEST_F(UpdateTest, HistoryOffline) {
  const Notice n = HistoryMessage(Site(false));
  EXPECT_EQ(n.text, "必须先连接到互联网,才能查看。");
  EXPECT_EQ(n.title, "提示：");
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdateTest, HistoryShowsTheFileTrimmedAndCut) {
  // The outer blanks are trimmed and the CR LF becomes one newline. The mark is appended even to a
  // text this short, so it does not show that something was cut.
  server.Serve(kBase + "/NewVer.txt", EncodeGbk("  1.2.14\r\n1.2.14 新的曲线窗口  "));
  Notice n = HistoryMessage(Site());
  EXPECT_EQ(n.text, "1.2.14\n1.2.14 新的曲线窗口......(略)");
  EXPECT_EQ(n.title, server.Root() + "网站提供的历史版本：");

  // A long file (GBK on the server): exactly 400 characters, then the mark.
  QString longText = QStringLiteral("1.2.14 ");
  while (longText.size() < 700) longText += QStringLiteral("改进");
  // The text is 701 characters long: 7 for the version and its blank, then 347 pairs. The cut
  // counts characters of the decoded text, not the GBK bytes, which are two for each Chinese
  // character.
  server.Serve(kBase + "/NewVer.txt", EncodeGbk(longText));
  n = HistoryMessage(Site());
  EXPECT_EQ(n.text, longText.left(400) + "......(略)");
  // The mark adds 9 characters: six dots, two brackets and one Chinese character.
  EXPECT_EQ(n.text.size(), 400 + 9);
}

// Tags in the served file must reach the notice unchanged, neither stripped nor escaped.
TEST_F(UpdateTest, HistoryKeepsMarkupAsText) {
  server.Serve(kBase + "/NewVer.txt", "<b>1.2.14</b><img src=x>");
  EXPECT_EQ(HistoryMessage(Site()).text, "<b>1.2.14</b><img src=x>......(略)");
}

TEST_F(UpdateTest, HistoryWithoutTheFileShowsTheMarkAlone) {
  // First only the history file is gone, then the address file as well. Both leave an empty text,
  // and the notice is the mark without an error.
  server.Remove(kBase + "/NewVer.txt");
  EXPECT_EQ(HistoryMessage(Site()).text, "......(略)");
  server.Remove("/svr2ip.txt");
  EXPECT_EQ(HistoryMessage(Site()).text, "......(略)");
}

TEST_F(UpdateTest, WebEntriesOnlineAndOffline) {
  const QString root = server.Root();
  const struct {
    WebEntry entry;
    bool online;
    QString opened;   // "" when nothing is opened
    QString message;  // "" when none is shown
  } cases[] = {
      {WebEntry::Home, true, root, ""},
      {WebEntry::Home, false, root, ""},
      {WebEntry::SmsCentre, true, root + "/gsm_center", ""},
      {WebEntry::SmsCentre, false, "", "必须先连接到互联网,才能查看。"},
      {WebEntry::HelpTopics, true, root + "/qz_sms/", ""},
      {WebEntry::HelpTopics, false, "", "必须先连接到互联网,才能查看。"},
      {WebEntry::Assistance, true, root + "/netmeeting", ""},
      {WebEntry::Assistance, false, "", "必须先连接到互联网,才能使用。"},
  };
  // Home opens its page even offline; the other entries then open nothing and return a notice. The
  // calls are cleared for each row, or a page opened by an earlier row would be counted in this
  // one.
  for (const auto& c : cases) {
    ui.calls.clear();
    const std::optional<Notice> n = OpenWebEntry(c.entry, Site(c.online));
    const int n_ = static_cast<int>(c.entry);
    // Last() fails the test when there is no such call, so a row that expects nothing opened has
    // to use the count.
    if (c.opened.isEmpty()) {
      EXPECT_EQ(ui.Count(UiCall::OpenDoc), 0) << n_;
    } else {
      EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, c.opened) << n_;
    }
    EXPECT_EQ(n ? n->text : QString(), c.message) << n_;
    if (n) {
      EXPECT_EQ(n->title, "提示：");
    }
  }
  EXPECT_TRUE(server.requests.isEmpty());  // the check never contacts the site
}

TEST_F(UpdateTest, AboutBoxTexts) {
  // Stored before the box is built, because the description is expected to show this address.
  EXPECT_TRUE(SaveSetting("WebRoot", "http://www.example.com"));
  frmAbout about(nullptr, ProgramVersion{1, 2, 13});
  EXPECT_EQ(about.windowTitle(), "关于Calvorin ");
  EXPECT_EQ(about.objectName(), "frmAbout");
  // A missing label is reported by name and read as empty text, so the checks after it still run
  // instead of following a null pointer.
  auto label = [&](const char* name) {
    QLabel* l = about.findChild<QLabel*>(name);
    EXPECT_TRUE(l) << name;
    return l ? l->text() : QString();
  };
  EXPECT_EQ(label("Label1_0"), "版本类别：QZ08-USB/QZ16-USB/QZ32-USB 【 1-2-13】");
  EXPECT_EQ(label("lblTitle"), "Calvorin");
  EXPECT_TRUE(label("lblDescription_1").contains("http://www.example.com"));
  for (const char* name : {"Label2_0", "Label2_1", "lblVersion_0", "lblVersion_1", "lblDescription_0", "lblDisclaimer"})
    EXPECT_FALSE(label(name).isEmpty()) << name;
  EXPECT_EQ(about.findChild<QPushButton*>("cmdOK")->text(), "确定");
  EXPECT_TRUE(about.findChild<QPushButton*>("cmdOK")->isDefault());
  EXPECT_EQ(about.findChild<QPushButton*>("cmdSysInfo")->text(), "系统信息 (&S)...");
  EXPECT_EQ(about.findChild<QLabel*>("lblDisclaimer")->textFormat(), Qt::PlainText);
}

// Runs `body` with PATH set to `path` only.
template <class F>
void WithPath(const QString& path, F body) {
  // PATH belongs to the whole process, so it is put back after the body; later tests would
  // otherwise search the temporary folder.
  const QByteArray saved = qgetenv("PATH");
  qputenv("PATH", path.toLocal8Bit());
  body();
  qputenv("PATH", saved);
}

TEST_F(UpdateTest, SystemInformationTool) {
  QTemporaryDir bin;
  frmAbout about(nullptr, ProgramVersion{1, 2, 13});
  // The folder is still empty, so no tool can be found through PATH and the click must end in the
  // message.
  WithPath(bin.path(), [&] { about.findChild<QPushButton*>("cmdSysInfo")->click(); });
  EXPECT_EQ(ui.Count(UiCall::Start), 0);
  ASSERT_EQ(ui.Messages(), QStringList{"此时系统信息不可用"});
  EXPECT_EQ(ui.Last(UiCall::Message).title, "");  // the program's own title

  // An executable script of this name is enough to be found. It is never run, since the scripted
  // ui only records the start.
  QFile tool(bin.filePath("hardinfo"));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write("#!/bin/sh\n");
  tool.close();
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ui.calls.clear();
  WithPath(bin.path(), [&] { about.StartSysInfo(); });
  EXPECT_EQ(ui.Last(UiCall::Start).text, bin.filePath("hardinfo"));
  EXPECT_TRUE(ui.Last(UiCall::Start).args.isEmpty());
  EXPECT_EQ(ui.Count(UiCall::Message), 0);

  ui.calls.clear();
  // StartProgram now records the call and returns false; the user gets the same message as when
  // the tool is not found.
  ui.shellSucceeds = false;  // found but it does not start
  WithPath(bin.path(), [&] { about.StartSysInfo(); });
  EXPECT_EQ(ui.Messages(), QStringList{"此时系统信息不可用"});
}

}  // namespace
}  // namespace qz::testing
