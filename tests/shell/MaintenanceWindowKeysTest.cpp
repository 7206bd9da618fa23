// The restore and e-mail windows driven as a user does, offscreen: mouse clicks on the restore
// list's lines and check boxes, Return and Tab in the e-mail dialog's boxes.
#include "platform/Twips.h"
#include "maintenance/ui/Frm_dataBak.h"
#include "maintenance/ui/frm_sendEmail.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/maintenance/RecordingSendmail.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <string>

namespace qz::testing {
namespace {

using MaintenanceWindowKeysTest = MainWindowTest;

// Shows the restore window with its first backup folder chosen.
void ShowFirstBackupFolder(Frm_dataBak& w) {
  w.show();
  QApplication::processEvents();
  w.Combo1->setCurrentIndex(0);
  w.Combo1_Click();
}

// A left click (move, press, release) at `at` in the list's viewport.
void Click(QListWidget* list, QPoint at) {
  for (const QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(t, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &e);
  }
}

// The middle of line `row`'s text, away from its check box.
QPoint LineText(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  return QPoint(r.left() + r.width() / 2, r.center().y());
}

// The middle of line `row`'s check box.
QPoint CheckBox(QListWidget* list, int row) {
  QStyleOptionViewItem opt;
  opt.initFrom(list);
  opt.rect = list->visualItemRect(list->item(row));
  opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  opt.text = list->item(row)->text();
  return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list).center();
}

// Ticking a line by its check box makes it the current line: the information and the pointer
// both describe it, whatever was current before.
TEST_F(MaintenanceWindowKeysTest, TickingALineMakesItTheOneDescribed) {
  const QString folder = app.DataFolder() + "bak_090315142507/";
  for (int i = 1; i <= 4; ++i) WriteBytes(folder + QStringLiteral("SN_0000000%1_SD200903151408.mdb").arg(i), "x");
  const struct {
    int clicked;  // the line clicked on its text first, -1 for none
    int ticked;
  } cases[] = {{-1, 1}, {0, 3}, {3, 3}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "clicked " << c.clicked << ", ticked " << c.ticked);
    Frm_dataBak w;
    ShowFirstBackupFolder(w);
    QListWidget* list = w.List1;
    ASSERT_EQ(list->count(), 4);
    if (c.clicked >= 0) {
      Click(list, LineText(list, c.clicked));
      ASSERT_EQ(list->currentRow(), c.clicked);
      EXPECT_FALSE(w.Cmd_Restore->isEnabled());
    }
    Click(list, CheckBox(list, c.ticked));
    ASSERT_EQ(list->item(c.ticked)->checkState(), Qt::Checked);
    EXPECT_EQ(list->currentRow(), c.ticked);
    EXPECT_EQ(w.LabInfo[0]->text(), QStringLiteral("SN_0000000%1").arg(c.ticked + 1));
    EXPECT_EQ(w.LabInfo[1]->text(), "2009年03月15日14时00分");
    EXPECT_FALSE(w.LabInfo[2]->text().isEmpty());
    EXPECT_TRUE(w.PointerShown());
    const QRect line = list->visualItemRect(list->item(c.ticked));
    EXPECT_GE(w.Line1->Y1(), 1080 + PxToTw(line.top()));
    EXPECT_LE(w.Line1->Y1(), 1080 + PxToTw(line.bottom() + 1));
    EXPECT_TRUE(w.Cmd_Restore->isEnabled());
  }
}

// A line made current by the keys, with the mouse resting over another line: the pointer goes to
// the current line, not to the mouse.
TEST_F(MaintenanceWindowKeysTest, ThePointerFollowsTheCurrentLineChosenByKeys) {
  const QString folder = app.DataFolder() + "bak_090315142507/";
  for (int i = 1; i <= 4; ++i) WriteBytes(folder + QStringLiteral("SN_0000000%1_SD200903151408.mdb").arg(i), "x");
  Frm_dataBak w;
  ShowFirstBackupFolder(w);
  QListWidget* list = w.List1;
  Click(list, LineText(list, 3));
  list->setFocus();
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(list, &up);
  QApplication::sendEvent(list, &up);
  ASSERT_EQ(list->currentRow(), 1);
  EXPECT_EQ(w.LabInfo[0]->text(), "SN_00000002");
  const QRect line = list->visualItemRect(list->item(1));
  EXPECT_EQ(w.Line1->Y1(), 1080 + PxToTw(line.center().y()));
}

// Return in the recipient or subject box presses the default button "确定"; in the note it starts
// a new line.
TEST_F(MaintenanceWindowKeysTest, ReturnInTheEmailDialogSendsOnlyFromItsButton) {
  const QString dataset = QStringLiteral("SN_12345678_SD200903151408.mdb");
  WriteBytes(app.DataFolder() + dataset, "dataset");
  CurMdbName = dataset;
  // The dialog has no default button: Return in a box sends nothing, Return on a button presses it.
  const struct {
    const char* focus;
    const char* recipient;
    bool sent;
    bool refused;
    bool closed;
  } cases[] = {{"Text1_0", "site@example.com", false, false, false},
               {"Text1_1", "site@example.com", false, false, false},
               {"Text2", "site@example.com", false, false, false},
               {"cmd_确定", "site@example.com", true, false, true},
               {"cmd_确定", "site.example.com", false, true, false},
               {"cmd_取消", "site@example.com", false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.focus << " " << c.recipient);
    RecordingSendmail sendmail;
    ui.calls.clear();
    frm_sendEmail w;
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(w.cmd_确定->isDefault());
    EXPECT_FALSE(w.cmd_取消->isDefault());
    w.Text1[0]->setText(c.recipient);
    auto* target = w.findChild<QWidget*>(QString::fromUtf8(c.focus));
    ASSERT_TRUE(target);
    target->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QString note = w.Text2->toPlainText();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    EXPECT_EQ(sendmail.Called(), c.sent);
    EXPECT_EQ(w.isVisible(), !c.closed);
    EXPECT_EQ(ui.Count(UiCall::Message), c.refused ? 1 : 0);
    if (c.refused) {
      EXPECT_EQ(ui.Last(UiCall::Message).text, "收件人地址错误");
    }
    // Return in the note is a new line of the note.
    if (std::string(c.focus) == "Text2") {
      EXPECT_EQ(w.Text2->toPlainText().size(), note.size() + 1);
    }
  }
}

// Tab in the note moves on to "确定" and Shift+Tab back to the subject, as in every other box of
// the dialog; neither types into the note.
TEST_F(MaintenanceWindowKeysTest, TabInTheEmailNoteMovesTheFocus) {
  CurMdbName = QStringLiteral("SN_12345678_SD200903151408.mdb");
  WriteBytes(app.DataFolder() + CurMdbName, "dataset");
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* next;
  } cases[] = {{Qt::Key_Tab, Qt::NoModifier, "cmd_确定"},
               {Qt::Key_Backtab, Qt::ShiftModifier, "Text1_1"},
               {Qt::Key_Tab, Qt::ShiftModifier, "Text1_1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " " << c.modifiers);
    frm_sendEmail w;
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    w.Text2->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.Text2);
    const QString note = w.Text2->toPlainText();
    // As the keyboard sends it: a key with its tab character.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QStringLiteral("\t"));
    QApplication::sendEvent(w.Text2, &press);
    EXPECT_EQ(QApplication::focusWidget(), w.findChild<QWidget*>(QString::fromUtf8(c.next)));
    EXPECT_EQ(w.Text2->toPlainText(), note);
  }
}

}  // namespace
}  // namespace qz::testing
