// The start-up guide, driven offscreen through its window with the ui-services recording.
#include "launchers/guide/Form1.h"
#include "platform/Twips.h"
#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace qz::guide {
namespace {

using qz::testing::ScriptedUi;
using qz::testing::UiCall;

void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button = Qt::NoButton) {
  const QPointF at(2, 2);
  // The buttons argument is the state after the event: on a release the button is no longer held,
  // so it must be NoButton, while a press reports it as down.
  QMouseEvent e(type, at, w->mapToGlobal(at), button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  // sendEvent delivers synchronously, so the handlers have run when Send returns and the event can
  // live on the stack.
  QCoreApplication::sendEvent(w, &e);
}
// No button is down, which makes this a hover. Qt drops such a move for a widget without mouse
// tracking, so the hover tests also depend on tracking being switched on.
void MoveOver(QWidget* w) { Send(w, QEvent::MouseMove); }
void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
  Send(w, QEvent::MouseButtonPress, b);
  Send(w, QEvent::MouseButtonRelease, b);
}

QColor Colour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

// ui is declared before form, so it exists before the window is built and outlives it. closed
// counts the Closed signals, which lets a test tell one close from none or two.
struct GuideWindow : ::testing::Test {
  ScriptedUi ui;
  Form1 form{QStringLiteral("/media/cdrom")};
  int closed = 0;
  void SetUp() override {
    QObject::connect(&form, &Form1::Closed, [this] { ++closed; });
    form.show();
  }
  // Gives null when no QLabel child has this object name, and the callers use the result directly,
  // so the names must match those set in the form.
  QLabel* Find(const char* name) { return form.findChild<QLabel*>(QString::fromLatin1(name)); }
  void ExpectLook(int i, const QColor& c, bool underlined) {
    SCOPED_TRACE(form.Label1(i)->objectName().toStdString());
    EXPECT_EQ(Colour(form.Label1(i)), c);
    EXPECT_EQ(form.Label1(i)->font().underline(), underlined);
  }
};

TEST_F(GuideWindow, EntriesSitInThePictureBoxInTheirFont) {
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(form.Picture1()->geometry(), QRect(Tw(5040), Tw(4440), Tw(4575), Tw(2175)));
  const char* texts[] = {"将软件安装到计算机上", "查看使用说明书", "退出本界面"};
  // The order of texts is the index order of the entries, and texts needs at least kEntryCount
  // items.
  for (int i = 0; i < kEntryCount; ++i) {
    QLabel* l = form.Label1(i);
    EXPECT_EQ(l->parentWidget(), form.Picture1());
    EXPECT_EQ(l->text(), QString::fromUtf8(texts[i]));
    EXPECT_EQ(l->font().families().value(0), "宋体");
    EXPECT_EQ(l->font().pointSize(), 12);
    ExpectLook(i, kEntryBlue, false);
  }
  // Label 3 shares the picture box with the entries but is a star, so the parent widget alone does
  // not tell the two kinds apart.
  EXPECT_EQ(form.Label1(3)->parentWidget(), form.Picture1());
  EXPECT_EQ(Colour(form.Label1(3)), kStarOrange);
  EXPECT_EQ(Colour(Find("Lbl_1")), QColor(0xFF, 0, 0));
}

TEST_F(GuideWindow, HoverRedUntilTheBackgroundRestoresOnlyTheEntries) {
  MoveOver(form.Label1(0));
  ExpectLook(0, kHoverRed, true);
  MoveOver(form.Label1(4));        // a star on the window
  MoveOver(form.Label1(3));        // a star in the picture box
  ExpectLook(0, kHoverRed, true);  // nothing restores a label but the background
  ExpectLook(4, kHoverRed, true);

  MoveOver(&form);
  ExpectLook(0, kEntryBlue, false);
  ExpectLook(3, kHoverRed, true);  // touched stars stay red and underlined
  ExpectLook(4, kHoverRed, true);
  // Label 5 was never hovered, so it shows that restoring leaves an untouched star alone too.
  ExpectLook(5, kStarOrange, false);

  // Moving straight from one entry to the next leaves both red, because no background lies between
  // the two moves.
  MoveOver(form.Label1(1));
  MoveOver(form.Label1(2));
  // Qt passes an ignored mouse event on to the parent widget, so a hover here could otherwise
  // reach the background's handler and turn the entries blue again.
  MoveOver(Find("Lbl_5"));  // labels without handlers restore nothing
  MoveOver(Find("Label2_1"));
  ExpectLook(1, kHoverRed, true);
  ExpectLook(2, kHoverRed, true);
  // The picture box counts as background just as the window does.
  MoveOver(form.Picture1());
  for (int i = 0; i < kEntryCount; ++i) ExpectLook(i, kEntryBlue, false);
  ExpectLook(3, kHoverRed, true);
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(GuideWindow, InstallStartsTheInstallerBesideItAndAFailureIsIgnored) {
  // The call, the visible window and the missing message must be the same whether the start
  // succeeds or fails.
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    ui.calls.clear();
    ui.shellSucceeds = present;
    Click(form.Label1(kInstall));
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, UiCall::Start);
    EXPECT_EQ(ui.calls[0].text, "/media/cdrom/setup.exe");
    EXPECT_TRUE(ui.calls[0].args.isEmpty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(closed, 0);
  }
}

TEST_F(GuideWindow, ManualOpensTheFolderThenTheManualFolder) {
  // One click gives two calls in a fixed order, first the program folder, then the manual's folder
  // inside it.
  Click(form.Label1(kManual), Qt::RightButton);  // any button
  ASSERT_EQ(ui.calls.size(), 2u);
  EXPECT_EQ(ui.calls[0].kind, UiCall::OpenDoc);
  EXPECT_EQ(ui.calls[0].text, "/media/cdrom/");
  EXPECT_EQ(ui.calls[1].kind, UiCall::OpenDoc);
  EXPECT_EQ(ui.calls[1].text, "/media/cdrom/说明书/");
  EXPECT_TRUE(form.isVisible());
}

TEST_F(GuideWindow, StarsDoNothingAndLeaveEndsAtOnceWithoutAQuestion) {
  for (int i = 3; i < kLabel1Count; ++i) Click(form.Label1(i));
  // Checked before the click on kLeave, so that the hidden window afterwards can only come from
  // that click.
  EXPECT_TRUE(form.isVisible());
  Click(form.Label1(kLeave));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(ui.calls.empty());
}

// The folder is taken with a trailing "/" unless it has one, as the root has.
TEST(StartupGuide, ActionsUseTheGuidesFolder) {
  struct Case {
    const char* programFolder;
    const char* installer;
    const char* folder;
    const char* manual;
  } cases[] = {
      {"/", "/setup.exe", "/", "/说明书/"},
      {"/media/cdrom/", "/media/cdrom/setup.exe", "/media/cdrom/", "/media/cdrom/说明书/"},
      {"/media/光盘 1", "/media/光盘 1/setup.exe", "/media/光盘 1/", "/media/光盘 1/说明书/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programFolder);
    ScriptedUi ui;
    StartupGuide guide(QString::fromUtf8(c.programFolder));
    // Without a window the return value carries the decision: false keeps the guide open, true
    // tells the caller to close it.
    EXPECT_FALSE(guide.MouseReleased(kInstall));
    EXPECT_FALSE(guide.MouseReleased(kManual));
    EXPECT_TRUE(guide.MouseReleased(kLeave));
    // Install adds one call, manual two and leave none, which makes three. For "/" the installer
    // is "/setup.exe", not "//setup.exe".
    ASSERT_EQ(ui.calls.size(), 3u);
    EXPECT_EQ(ui.calls[0].text, QString::fromUtf8(c.installer));
    EXPECT_EQ(ui.calls[1].text, QString::fromUtf8(c.folder));
    EXPECT_EQ(ui.calls[2].text, QString::fromUtf8(c.manual));
  }
}

}  // namespace
}  // namespace qz::guide
