// The path launcher with the ui-services recording what it hands to the desktop.
#include "launchers/pathrun/PathLauncher.h"
#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qz::pathrun {
namespace {

using qz::testing::ScriptedUi;
using qz::testing::UiCall;

// The launcher changes the current directory of the whole process, so the caller and the launcher
// get separate temporary folders and each test can tell which one is current. savedCurrent is read
// when the fixture is built, before SetUp moves away from it.
struct PathLauncher : ::testing::Test {
  ScriptedUi ui;
  QTemporaryDir launcherDir, callerDir;
  QString savedCurrent = QDir::currentPath();
  QString folder;  // the launcher's folder with its trailing "/"

  void SetUp() override {
    ASSERT_TRUE(launcherDir.isValid() && callerDir.isValid());
    folder = launcherDir.path() + "/";
    ASSERT_TRUE(QDir::setCurrent(callerDir.path()));  // the caller is elsewhere
  }
  // Runs before the temporary folders are deleted with the fixture's members, so the process is
  // not left in a removed directory that the next test would inherit.
  void TearDown() override { QDir::setCurrent(savedCurrent); }
  // Resolves symbolic links, since a temporary path may lead through one and then differ as text
  // from currentPath(). It gives an empty string for a path that does not exist.
  static QString Canonical(const QString& p) { return QFileInfo(p).canonicalFilePath(); }
};

TEST_F(PathLauncher, EmptyCommandLineOnlyShowsItsMessage) {
  // No argument at all and a single empty argument must both count as an empty line.
  for (const QStringList& args : {QStringList{}, QStringList{""}}) {
    ui.calls.clear();
    EXPECT_EQ(RunPathLauncher(args, launcherDir.path()), 0);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, UiCall::Message);
    EXPECT_EQ(ui.calls[0].text, "请输入参数!");
    EXPECT_EQ(ui.calls[0].title, "提示!");
    EXPECT_EQ(ui.calls[0].buttons, Buttons::Ok);
    // The empty line is answered before any change of folder, so the caller's directory is still
    // current.
    EXPECT_EQ(Canonical(QDir::currentPath()), Canonical(callerDir.path()));
  }
}

TEST_F(PathLauncher, OpensTheWholeLineFromItsOwnFolder) {
  struct Case {
    QStringList args;
    QString opened;  // "@" stands for the launcher's folder
  } cases[] = {
      {{"readme.txt"}, "@readme.txt"},
      {{"docs/说明书.pdf"}, "@docs/说明书.pdf"},
      {{"/srv/field data/readme.txt"}, "/srv/field data/readme.txt"},
      {{"field", "notes.txt"}, "@field notes.txt"},  // unquoted blanks: joined by single blanks
      {{"field notes.txt"}, "@field notes.txt"},
      {{"a.txt; rm -rf ~ &"}, "@a.txt; rm -rf ~ &"},  // shell characters are part of the name
      {{"$(touch", "x)", "`id`|cat"}, "@$(touch x) `id`|cat"},
      {{"--help"}, "@--help"},  // never an option of the opener
      {{"https://example.org/qz?a=1&b=2"}, "https://example.org/qz?a=1&b=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join('|').toStdString());
    ui.calls.clear();
    // The previous round left the launcher's folder current; without this reset the directory
    // check below would hold even if the launcher changed nothing.
    QDir::setCurrent(callerDir.path());
    EXPECT_EQ(RunPathLauncher(c.args, launcherDir.path()), 0);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, UiCall::OpenDoc);
    // replace() edits in place, hence the copy of the const value. Entries without "@", such as
    // the absolute path and the web address, are expected back unchanged.
    EXPECT_EQ(ui.calls[0].text, QString(c.opened).replace("@", folder));
    EXPECT_EQ(Canonical(QDir::currentPath()), Canonical(launcherDir.path()));
  }
}

TEST_F(PathLauncher, AFileInItsFolderWinsOverALookalikeUrl) {
  // Read as a URL, this name would have the scheme "note"; the existing file is what decides for
  // the path.
  QFile f(folder + "note:1.txt");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The folder is passed with its trailing "/" here, and the expected path still has just one.
  EXPECT_EQ(RunPathLauncher({"note:1.txt"}, folder), 0);
  EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, folder + "note:1.txt");
}

TEST_F(PathLauncher, FolderThatCannotBeMadeCurrentIsReportedAndTheOpenStillFollows) {
  // The folder is never created, so it cannot become current, yet the path to open is still built
  // from it.
  const QString missing = launcherDir.path() + "/gone";
  EXPECT_EQ(RunPathLauncher({"readme.txt"}, missing), 0);
  ASSERT_EQ(ui.calls.size(), 2u);
  EXPECT_EQ(ui.calls[0].kind, UiCall::Message);
  EXPECT_EQ(ui.calls[0].text, "设置路径发生错误!");
  EXPECT_EQ(ui.calls[0].title, "错误!");
  EXPECT_EQ(ui.calls[1].kind, UiCall::OpenDoc);
  EXPECT_EQ(ui.calls[1].text, missing + "/readme.txt");
}

TEST_F(PathLauncher, NothingIsReportedWhenTheDesktopCannotOpenIt) {
  ui.shellSucceeds = false;
  // The exit code stays 0 even though the open fails.
  EXPECT_EQ(RunPathLauncher({"no such file.xyz"}, launcherDir.path()), 0);
  EXPECT_EQ(ui.Count(UiCall::OpenDoc), 1);
  EXPECT_EQ(ui.Count(UiCall::Message), 0);
}

}  // namespace
}  // namespace qz::pathrun
