// The GSM settings dialog's window offscreen: its controls, the number boxes, saving versus the
// close box, and the dialog's state while a probe runs.
#include "gsm/ui/Frm_GSM.h"

#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ui/FrmMyTip.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "sim/InProcessModem.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/UnwritableSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qz {
namespace {

using testing::ScriptedUi;
using testing::UiCall;

// Fixture for the dialog run offscreen, with a temporary application folder, a manual clock and
// scripted message boxes and beeps. Tests act on the real widgets and then compare the widgets,
// the dialog's model and the stored settings, which can differ until "确定" is pressed.
class FrmGsmTest : public ::testing::Test {
 protected:
  // Both values are global and outlive a test. The visibility of Check_ifDele depends on them, so
  // a leftover from another test would change what ControlsAndCaptions sees.
  void SetUp() override {
    ServiceMode = false;
    SetCommandLine(QString());
  }
  // Builds the dialog on sources that cannot see the host: the port list is empty and the driver
  // folders lie in an empty temporary folder, so the driver label reads "尚未安装" on any machine.
  // Activating the window and processing events settles the initial focus before a test looks at
  // it. Stored settings have to be written before this call, because loading reads them.
  std::unique_ptr<Frm_GSM> Open() {
    GsmSettingsModel::Sources sources{[] { return QStringList(); },
                                      {drivers.path() + "/bus", drivers.path() + "/modules"}};
    auto d = std::make_unique<Frm_GSM>(nullptr, sources);
    d->show();
    d->activateWindow();
    QApplication::processEvents();
    return d;
  }
  // Reads the settings file and not the model, so a test can tell a value that is merely shown
  // from one that was saved.
  static QString Stored(const QString& key) { return PeekIniString(kIniSection, key, IniFileName()); }
  // Sends each character as a key press that carries only its text, with key code 0, directly to
  // the widget. The boxes must therefore judge the text of the event; shortcuts and the window's
  // focus play no part.
  static void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
    }
  }

  // The order of the members matters: useClock takes the address of clock, so clock has to be
  // constructed before it and destroyed after it.
  testing::TempAppFolder app{false};
  QTemporaryDir drivers;
  ManualClock clock;
  ScopedClock useClock{&clock};
  ScriptedUi ui;
};

TEST_F(FrmGsmTest, ControlsAndCaptions) {
  auto d = Open();
  EXPECT_EQ(d->windowTitle(), "接收短信-通讯参数配置:");
  EXPECT_EQ(d->objectName(), "Frm_GSM");
  const struct {
    const char* name;
    const char* text;
  } buttons[] = {{"cmd_date_time", "调整PC日期时间"},
                 {"CmdTestForGsmOn", "自动检查GSM-MODEM"},
                 {"CmdSendTestSmS", "发测试短信"},
                 {"CmdDefault", "恢复默认值"},
                 {"CmdExit", "确定"}};
  for (const auto& b : buttons) {
    auto* w = d->findChild<QPushButton*>(b.name);
    ASSERT_TRUE(w) << b.name;
    EXPECT_EQ(w->text(), b.text);
  }
  const struct {
    const char* name;
    const char* title;
  } frames[] = {{"Frame2", "1、通讯参数设定:"},
                {"Frame1", "2、测试："},
                {"Frame3", "3、本计算机上短信接收设置："},
                {"FrameMore", "当收到短信时："},
                {"Frame4", "4、短信转发设置："}};
  for (const auto& f : frames) {
    auto* w = d->findChild<QGroupBox*>(f.name);
    ASSERT_TRUE(w) << f.name;
    EXPECT_EQ(w->title(), f.title);
  }
  const struct {
    const char* name;
    const char* text;
    // Visibility is part of the table because Check_ifDele exists with its caption but stays
    // hidden outside service mode.
    bool visible;
  } checks[] = {{"Check1_0", "声音提示", true},
                {"Check1_1", "即时显示内容", true},
                {"Check1_2", "启用短信转发功能", true},
                {"GsmUseCheck", "启用本机短信接收功能", true},
                {"Check_ifDele", "读取后保留TC35i模块内的短信", false}};
  for (const auto& c : checks) {
    auto* w = d->findChild<QCheckBox*>(c.name);
    ASSERT_TRUE(w) << c.name;
    EXPECT_EQ(w->text(), c.text);
    EXPECT_EQ(w->isVisible(), c.visible) << c.name;
  }
  // The labels are compared by text and not by object name, so this checks that a caption is
  // present somewhere, not where it sits.
  QStringList labels;
  for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
  for (const char* caption :
       {"通讯端口(&C):", "发送参数(&S):", "接收参数(&S):", "发送测试短信到：", "<-提示", "短信接收的自动巡检时间间隔：",
        "短信转发到：", "<-正在侦测...", "◇USB数据适配线驱动程序 -> 尚未安装"})
    EXPECT_TRUE(labels.contains(caption)) << caption;
  // The run of blanks after "每" has no fixed length here, since it only leaves room for the
  // interval box; the test of that gap measures it. Exactly one label may match.
  EXPECT_TRUE(labels.filter(QRegularExpression("^短信转发行为：每 +一次。$")).size() == 1);
  for (QComboBox* c : {d->send_bps, d->rcv_bps}) {
    EXPECT_EQ(c->currentText(), "9600,n,8,1");
    EXPECT_FALSE(c->isEnabled());
  }
  EXPECT_EQ(d->Combo_Timedist->currentText(), "15分钟");
  EXPECT_EQ(d->Combo_Timedist->count(), 10);
  EXPECT_EQ(d->Combo_FwGsm->currentText(), "1");
  EXPECT_EQ(d->Combo_FwGsm->count(), 12);
  // With no port listed the box still shows "0", the default that loading stores for GSM_Port.
  EXPECT_EQ(d->Com_x->currentText(), "0");
  EXPECT_EQ(d->Txt_MibolCode->toolTip(), "提示：建议输入您自己的手机号码");
  EXPECT_FALSE(d->Text1->isVisible());
  // FrameMore follows the reception check box, which is off by default.
  EXPECT_FALSE(d->FrameMore->isEnabled());
  // The automatic detection is armed for 500 ms after loading.
  EXPECT_TRUE(d->Timer1->isActive());
  EXPECT_EQ(d->Timer1->interval(), 500);
}

// The "&" of a caption marks its access key (underlined) and never shows: the caption reads and
// takes the room of its text without it, and the key belongs to the box beside it.
TEST_F(FrmGsmTest, CaptionsShowTheirAccessKeyWithoutTheAmpersand) {
  auto d = Open();
  const struct {
    const char* label;
    const char* shown;
    QWidget* box;
  } captions[] = {{"Label1", "通讯端口(C):", d->Com_x},
                  {"Label2", "发送参数(S):", d->send_bps},
                  {"Label4", "接收参数(S):", d->rcv_bps}};
  for (const auto& c : captions) {
    SCOPED_TRACE(c.label);
    auto* caption = d->findChild<QLabel*>(c.label);
    ASSERT_TRUE(caption);
    // The buddy is what makes Qt treat "&" as an access key and pass the focus on; a label without
    // one has nothing to hand the key to.
    EXPECT_EQ(caption->buddy(), c.box);
    // The reference label has the same parent, so it inherits the same font. If the ampersand were
    // drawn, the caption would be wider than this text. It lives on the stack and is destroyed
    // before the dialog, which takes it off its parent again.
    QLabel plain(QString::fromUtf8(c.shown), caption->parentWidget());
    plain.setTextFormat(Qt::PlainText);
    EXPECT_EQ(caption->sizeHint().width(), plain.sizeHint().width());
  }
}

TEST_F(FrmGsmTest, OpeningLeavesStoredNumbersAlone) {
  EXPECT_TRUE(SaveSetting("FwGsmCode", "13800001111"));
  EXPECT_TRUE(SaveSetting("TestPhoneCode", "13912345678"));
  auto d = Open();
  // The first focus must land on a button. If it landed on a number box, merely opening the dialog
  // would wipe the stored number.
  EXPECT_TRUE(qobject_cast<QPushButton*>(d->focusWidget())) << d->focusWidget();
  EXPECT_EQ(d->FwGsmCode->text(), "13800001111");
  EXPECT_EQ(d->Txt_MibolCode->text(), "13912345678");

  // Entering a box empties it.
  d->FwGsmCode->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(d->FwGsmCode->text(), "");
  // The model is emptied along with the widget, so pressing "确定" now would save an empty number.
  EXPECT_EQ(d->Model().FwGsmCode, "");
}

// The focus leaving with the window and coming back keeps a typed number; moving to the box
// from elsewhere in the dialog empties it, also when that happens while the dialog is inactive
// (the test number refused behind a message box).
TEST_F(FrmGsmTest, ANumberBoxIsEmptiedOnlyWhenTheFocusMovesToIt) {
  ASSERT_TRUE(SaveSetting("FwGsmCode", "13800001111"));
  auto d = Open();
  // A second top-level window, needed to take the activation away from the dialog without moving
  // the focus inside it.
  QWidget other;
  // The two checks prove that the activation really changed hands; otherwise the test would pass
  // without testing anything. A failing ASSERT in here leaves only the lambda, not the test.
  const auto leaveAndComeBack = [&] {
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_NE(QApplication::activeWindow(), d.get());
    d->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), d.get());
  };
  d->FwGsmCode->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(d->FwGsmCode->text(), "");
  Type(d->FwGsmCode, "139");
  leaveAndComeBack();
  EXPECT_EQ(QApplication::focusWidget(), d->FwGsmCode);
  EXPECT_EQ(d->FwGsmCode->text(), "139");
  EXPECT_EQ(d->Model().FwGsmCode, "139");

  // Tab to the next control and back: entered again, emptied.
  d->Check1[2]->setFocus(Qt::TabFocusReason);
  d->FwGsmCode->setFocus(Qt::BacktabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(d->FwGsmCode->text(), "");

  // The focus put on the test number while the dialog is inactive empties it on coming back.
  Type(d->FwGsmCode, "12");
  // Set without focusing the box, so there is a text whose disappearance can be seen after the
  // dialog is active again.
  d->Txt_MibolCode->setText("138");
  d->CmdSendTestSmS->setFocus(Qt::MouseFocusReason);
  other.activateWindow();
  QApplication::processEvents();
  // Called while the other window is active, so the box becomes the dialog's focus widget without
  // receiving the focus yet. The emptying has to wait for the activation below and must not be
  // taken for a mere return of the window.
  d->Model().focusTestNumber();
  d->activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), d->Txt_MibolCode);
  EXPECT_EQ(d->Txt_MibolCode->text(), "");
  // This box was left before the window changed and was not entered again, so its "12" stays.
  EXPECT_EQ(d->FwGsmCode->text(), "12");
}

// Return: no default button, so in a box it saves nothing and closes nothing (a number box
// refuses it with a beep, as any key but digits and backspace); on a button it presses that one.
TEST_F(FrmGsmTest, ReturnPressesOnlyTheFocusedButton) {
  const struct {
    const char* focus;
    // Beeps for one key press. Return and the keypad's Enter are both sent, so a number box is
    // expected to beep 1 * 2 = 2 times.
    int beeps;
    bool savedAndClosed;
  } cases[] = {{"Txt_MibolCode", 1, false},  {"FwGsmCode", 1, false},   {"Com_x", 0, false},
               {"Combo_Timedist", 0, false}, {"Combo_FwGsm", 0, false}, {"Check1_2", 0, false},
               {"CmdDefault", 0, false},     {"CmdExit", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    // Three different values tell the outcomes apart: "10分钟" is stored, "30分钟" is only typed and
    // "15分钟" is what "恢复默认值" sets. Storing it again in every round makes the cases independent of
    // their order.
    ASSERT_TRUE(SaveSetting("GsmReceiveTimedist", "10分钟"));
    auto d = Open();
    d->Combo_Timedist->setEditText("30分钟");
    d->CmdExit->setFocus(Qt::TabFocusReason);  // once the focus of a button, never a default
    auto* target = d->findChild<QWidget*>(c.focus);
    ASSERT_TRUE(target);
    target->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ui.calls.clear();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      // On "确定" the first Return already closes the dialog, so no Enter may be sent to a hidden
      // window.
      if (!d->isVisible()) break;
      QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier,
                      QStringLiteral("\r"));
      // Sent to the widget that really holds the focus, so the event travels up to the dialog as a
      // real key would if the widget ignores it.
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    EXPECT_EQ(d->isVisible(), !c.savedAndClosed);
    EXPECT_EQ(Stored("GsmReceiveTimedist"), c.savedAndClosed ? "30分钟" : "10分钟");
    EXPECT_EQ(ui.Count(UiCall::Beep), c.beeps * 2);
    const bool defaulted = std::string(c.focus) == "CmdDefault";
    EXPECT_EQ(d->Combo_Timedist->currentText(), defaulted ? "15分钟" : "30分钟");
    for (QPushButton* b : d->findChildren<QPushButton*>())
      EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
  }
}

// The forwarding interval box lies in the blanks of its label, clear of "每" and "一次。".
TEST_F(FrmGsmTest, TheForwardingIntervalSitsInTheGapOfItsLabel) {
  auto d = Open();
  auto* label = d->findChild<QLabel*>("Label8");
  ASSERT_TRUE(label);
  const QString text = label->text();
  // Measured with the label's own font, because the gap consists of blanks and its position
  // depends on the font's widths.
  const QFontMetrics fm(label->font());
  const int textLeft = label->x() + label->contentsRect().left();
  // The + 1 takes "每" itself into the measured part, which gives its right edge; the next line
  // stops before "一次。" and gives its left edge.
  const int everyEnds = textLeft + fm.horizontalAdvance(text.left(text.indexOf("每") + 1));
  const int onceStarts = textLeft + fm.horizontalAdvance(text.left(text.indexOf("一次。")));
  const QRect box = d->Combo_FwGsm->geometry();
  EXPECT_GT(box.left(), everyEnds);
  EXPECT_LT(box.right(), onceStarts);
  // If the text were wider than the label, it would be clipped and the measured positions would
  // mean nothing.
  EXPECT_LE(fm.horizontalAdvance(text), label->contentsRect().width());
  EXPECT_EQ(box.width(), Tw(1800));
  // Together with the next line: the box spans the label's vertical centre, so it lies on the line
  // of text and not above or below it.
  EXPECT_GT(box.bottom(), label->geometry().center().y());
  EXPECT_LT(box.top(), label->geometry().center().y());
}

TEST_F(FrmGsmTest, NumberBoxesTakeOnlyDigitsTypedOrPasted) {
  auto d = Open();
  for (GsmNumberBox* box : {d->Txt_MibolCode, d->FwGsmCode}) {
    SCOPED_TRACE(box->objectName().toStdString());
    // Entering the box empties it, so the typed text starts from nothing.
    box->setFocus();
    QApplication::processEvents();
    ui.calls.clear();
    Type(box, "13a+9 1");
    // Of "13a+9 1" the digits 1, 3, 9 and 1 stay; "a", "+" and the blank are refused with one beep
    // each, which makes three.
    EXPECT_EQ(box->text(), "1391");
    EXPECT_EQ(ui.Count(UiCall::Beep), 3);
    QApplication::clipboard()->setText("(0)555-12 34x");
    box->paste();
    // Pasting filters instead of refusing: "(0)555-12 34x" leaves 05551234, appended to 1391. The
    // result has 12 digits, so the box itself sets no limit at 11.
    EXPECT_EQ(box->text(), "139105551234");
  }
  EXPECT_EQ(d->Model().Txt_MibolCode, "139105551234");
  EXPECT_EQ(d->Model().FwGsmCode, "139105551234");
}

TEST_F(FrmGsmTest, OnlyTheOkButtonSaves) {
  EXPECT_TRUE(SaveSetting("GsmReceiveTimedist", "10分钟"));
  {
    auto d = Open();
    d->Combo_Timedist->setEditText("30分钟");
    d->GsmUseCheck->click();
    EXPECT_TRUE(d->FrameMore->isEnabled());
    d->Check1[1]->click();
    d->Com_x->setEditText("6");
    EXPECT_TRUE(d->close());  // the close box
  }
  EXPECT_EQ(Stored("GsmReceiveTimedist"), "10分钟");
  // Not missing but "0": loading stores the default of a key it does not find, and closing adds
  // nothing to that.
  EXPECT_EQ(Stored("GsmUseCheck"), "0");
  EXPECT_EQ(Stored("GSM_Port"), "0");
  {
    auto d = Open();  // the stored values again
    EXPECT_EQ(d->Combo_Timedist->currentText(), "10分钟");
    EXPECT_FALSE(d->GsmUseCheck->isChecked());
    EXPECT_FALSE(d->Check1[1]->isChecked());
    d->Combo_Timedist->setEditText("30分钟");
    d->GsmUseCheck->click();
    d->Check1[1]->click();
    d->Com_x->setEditText("6");
    // Resets the reception interval from 30 to 15 minutes and leaves the check boxes and the port
    // as edited, which the stored values below confirm.
    d->CmdDefault->click();
    d->CmdExit->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
  }
  EXPECT_EQ(Stored("GsmReceiveTimedist"), "15分钟");
  EXPECT_EQ(Stored("GsmUseCheck"), "1");
  EXPECT_EQ(Stored("GsmSmsShow"), "1");
  EXPECT_EQ(Stored("GSM_Port"), "6");
}

TEST_F(FrmGsmTest, SettingsThatCannotBeStoredAreToldAndTheDialogStaysOpen) {
  auto d = Open();
  d->Combo_Timedist->setEditText("30分钟");
  d->Com_x->setEditText("6");
  // Blocked only after opening, because loading writes defaults too and a failure there would mix
  // with the one tested here.
  ASSERT_TRUE(testing::BlockSettingsFile());
  d->CmdExit->click();
  ASSERT_EQ(ui.Count(UiCall::Message), 1);
  EXPECT_EQ(ui.Last(UiCall::Message).text, testing::kSettingsNotSavedText);
  EXPECT_EQ(ui.Last(UiCall::Message).title, testing::kSettingsNotSavedTitle);
  EXPECT_EQ(ui.Last(UiCall::Message).icon, Icon::Critical);
  EXPECT_TRUE(d->isVisible());
  EXPECT_NE(d->result(), QDialog::Accepted);
  // The values are still there: once the file can be written, "确定" stores them and closes.
  EXPECT_EQ(d->Combo_Timedist->currentText(), "30分钟");
  // The block is a folder in the place of the settings file; removing it makes the path writable
  // again.
  ASSERT_TRUE(QDir().rmdir(IniFileName()));
  d->CmdExit->click();
  // Still the one message from the first attempt.
  EXPECT_EQ(ui.Count(UiCall::Message), 1);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(Stored("GsmReceiveTimedist"), "30分钟");
  EXPECT_EQ(Stored("GSM_Port"), "6");
}

TEST_F(FrmGsmTest, ForwardingBoxAsksForReception) {
  auto d = Open();
  // The answer has to be queued before the click, since the question is asked and answered inside
  // it.
  ui.answers = {Answer::Yes};
  d->Check1[2]->click();
  EXPECT_EQ(ui.Last(UiCall::Message).text, "启用短信转发功能，必须先启用“启用本机短信接收功能”");
  EXPECT_TRUE(d->GsmUseCheck->isChecked());
  EXPECT_TRUE(d->FrameMore->isEnabled());
}

TEST_F(FrmGsmTest, NeitherSavedNorClosedWhileAProbeRuns) {
  sim::InProcessModem modem;
  ASSERT_TRUE(modem.ok());
  // With false, GSM_Port is not set to this port; the modem only becomes reachable as COM2.
  EXPECT_TRUE(modem.UseAsPort(2, false));
  modem.Model().SetFailure(sim::ModemFailure::Silent);
  auto d = Open();
  d->Combo_Timedist->setEditText("45分钟");
  int checked = 0;
  // Runs while the message box is up, which is still inside the probe's call. The guided detection
  // shows a caution first, so the handler waits for the failure text.
  ui.onMessage = [&](const MessageBoxRequest& r) {
    if (r.text != "自动捕捉失败！") return;
    ++checked;
    EXPECT_FALSE(d->CmdExit->isEnabled());
    EXPECT_FALSE(d->close());
    EXPECT_TRUE(d->isVisible());
    // Qt ignores click() on a disabled button, so nothing is saved: the file keeps the "15" that
    // loading stored, not the typed "45分钟".
    d->CmdExit->click();
    EXPECT_EQ(Stored("GsmReceiveTimedist"), "15");
  };
  d->CmdTestForGsmOn->click();
  // Guards the checks in the handler, which would be skipped silently if the message never came.
  EXPECT_EQ(checked, 1);
  // The dialog started again in place: stored values, detection armed, usable again.
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->Combo_Timedist->currentText(), "15分钟");
  EXPECT_EQ(d->LabCOM->text(), "<-正在侦测...");
  EXPECT_TRUE(d->Timer1->isActive());
  EXPECT_TRUE(d->CmdExit->isEnabled());
  EXPECT_FALSE(d->Text1->isVisible());
}

TEST_F(FrmGsmTest, TheAutomaticDetectionShowsItsOutcome) {
  sim::InProcessModem modem;
  ASSERT_TRUE(modem.ok());
  EXPECT_TRUE(modem.UseAsPort(3, false));
  auto d = Open();
  bool noteSeen = false;
  // This replaces the handler the model calls on a change, so it has to refresh the dialog itself
  // before looking at the widgets.
  d->Model().changed = [&] {
    d->Refresh();
    noteSeen |=
        d->Text1->isVisible() && d->Text1->text() == "请稍等，正在捕捉GSM-MODEM....." && !d->CmdExit->isEnabled();
  };
  // Called directly instead of waiting for the 500 ms of the real timer.
  d->Model().Timer1_Timer();
  EXPECT_TRUE(noteSeen);
  EXPECT_FALSE(d->Timer1->isActive());
  EXPECT_EQ(d->Com_x->currentText(), "3");
  EXPECT_EQ(d->LabCOM->text(), "<-自动捕捉成功");
  // The model's colour for success is 0xFF0000 with blue in the high byte, so it must arrive here
  // as blue, not red.
  EXPECT_EQ(d->LabCOM->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_FALSE(d->Text1->isVisible());
  EXPECT_TRUE(d->CmdExit->isEnabled());
  EXPECT_EQ(ui.Count(UiCall::Message), 0);
}

TEST_F(FrmGsmTest, TheHintOpensTheBalloonBesideTheNumber) {
  auto d = Open();
  QString shown;
  // Queued before the balloon opens and run by the balloon's own event loop. Unload() ends that
  // loop; without it the sendEvent call below would never return.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(MyTipLoaded());
    shown = MyTip()->Text1->toPlainText();
    MyTip()->Unload();
  });
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(d->LabNote, &release);  // modal: returns when the balloon closes
  EXPECT_TRUE(shown.startsWith("发送目标为手机号码时,请使用11位,例如：")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(",发送目标为小灵通号时,请使用 106 加区号 加小灵通号,例如:106"));
}

TEST_F(FrmGsmTest, ShownModallyUntilClosed) {
  bool seen = false;
  // Runs inside the event loop of ShowFrmGsm, which returns once the dialog is closed here. The
  // flag shows that the dialog really was the active modal window.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<Frm_GSM*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    seen = d->windowTitle() == "接收短信-通讯参数配置:";
    d->close();
  });
  ShowFrmGsm(nullptr);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace qz
