// The configuration windows offscreen: the chooser and its two ways, the keypad help with and
// without its file, and the configuration dialog driven through its controls from connect to the
// check window and the log row.
#include "config/ui/FrmSelectSettingSty.h"
#include "config/ui/Frm_QZ_Answer.h"
#include "config/ui/Frm_Set2Equipment.h"
#include "config/ui/Frm_Set2EquipmentByHand.h"
#include "platform/Database.h"
#include "tests/config/ConfigFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace qz::testing {
namespace {

// Runs `inside` on the modal window of type T as soon as it is open and `ready` (polled from a
// timer).
template <class T>
void WhenOpen(
    const std::function<void(T&)>& inside, bool* seen, const std::function<bool(T&)>& ready = [](T&) { return true; }) {
  // The timer lives on the heap because it has to outlast this call: the caller arms it first and
  // only then makes the click that opens the modal window. With interval 0 it fires on each free
  // turn of the event loop, also in the nested loop of that window. `seen` is a bare pointer, so
  // the flag must live until the window has been handled.
  auto* poll = new QTimer;
  poll->setInterval(0);
  QObject::connect(poll, &QTimer::timeout, [poll, inside, seen, ready] {
    // With no modal window, or one of another type, the cast gives null and polling goes on, so
    // `ready` is only called on a T.
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && ready(*w)) {
      // Stopped before `inside` runs, since `inside` may turn the event loop itself and a running
      // zero timer would enter it again. The timer is sending its signal at this moment, so it is
      // freed with deleteLater.
      poll->stop();
      poll->deleteLater();
      *seen = true;
      inside(*w);
    }
  });
  poll->start();
}

QColor TextColor(QWidget* w) { return w->palette().color(QPalette::WindowText); }

class WindowsTest : public ConfigFixture {
 protected:
  // The fixed time decides what the tests below expect: 10:20 on 30 April 2026 makes the dialog
  // preset the year 2026 and the hour 11, and puts tomorrow, 1 May, in another month.
  WindowsTest() { clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 20, 0))); }
  void CopyHelp() { ASSERT_TRUE(QFile::copy(BuiltFile("QZ-SD按键说明.rtf"), app.File("QZ-SD按键说明.rtf"))); }
};

TEST_F(WindowsTest, ChooserPresetsTheUsbWayAndOpensTheConfigurationDialog) {
  FrmSelectSettingSty chooser;
  EXPECT_EQ(chooser.windowTitle(), "请选择QZ内参数设置的方式：");
  EXPECT_TRUE(chooser.findChild<QRadioButton*>("Option1_0")->isChecked());
  EXPECT_EQ(chooser.findChild<QRadioButton*>("Option1_0")->text(),
            "通过“USB数据适配线”连接QZ设备和电脑，用ＰＣ软件设置的方式(强烈建议)");
  EXPECT_EQ(chooser.findChild<QRadioButton*>("Option1_1")->text(),
            "通过ＱＺ设备上的按键进行设置(可脱离ＰＣ的备用方式)");
  EXPECT_EQ(chooser.findChild<QLabel*>("Label1_0")->text(),
            "“Quorvane(R)”开发组，提供了多种设置QZ设备内参数的方法，供您选择：");
  chooser.show();
  bool seen = false;
  // Armed before the click, because the click returns only after the dialog has closed.
  WhenOpen<Frm_Set2Equipment>(
      [](Frm_Set2Equipment& d) {
        EXPECT_EQ(d.windowTitle(), "QZ现场设备初始参数配置:");
        d.findChild<QPushButton*>("CmdExit")->click();
      },
      &seen);
  chooser.findChild<QPushButton*>("Cmd_Next")->click();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(chooser.isVisible());
}

// Opened from a window in a corner of the screen, the chooser still stands in the screen's middle.
TEST_F(WindowsTest, ChooserOpensCentredOnTheScreen) {
  QWidget owner;
  // An owner in the corner has its middle near (100, 75), so a chooser centred on its owner would
  // miss the screen's middle by far more than the tolerance.
  owner.setGeometry(0, 0, 200, 150);
  owner.show();
  FrmSelectSettingSty chooser(&owner);
  chooser.show();
  QApplication::processEvents();
  const QPoint middle = chooser.screen()->availableGeometry().center();
  EXPECT_LE((chooser.frameGeometry().center() - middle).manhattanLength(), 2)
      << chooser.frameGeometry().x() << "," << chooser.frameGeometry().y();
}

TEST_F(WindowsTest, KeypadWayShowsTheHelpOrAnEmptyBox) {
  for (bool present : {true, false}) {
    if (present)
      CopyHelp();
    else
      QFile::remove(app.File("QZ-SD按键说明.rtf"));
    FrmSelectSettingSty chooser;
    chooser.show();
    chooser.Option1[1]->setChecked(true);
    bool seen = false;
    QString text;
    WhenOpen<Frm_Set2EquipmentByHand>(
        [&](Frm_Set2EquipmentByHand& h) {
          EXPECT_EQ(h.windowTitle(), "如何通过ＱＺ设备上的按键，来进行设备参数的设置：");
          // Copied out before the exit click, so that it can be compared after the window has
          // closed.
          text = h.findChild<QTextEdit*>("RichTextBox1")->toPlainText();
          EXPECT_TRUE(h.RichTextBox1->isReadOnly());
          h.findChild<QPushButton*>("Cmd_Exit")->click();
        },
        &seen);
    chooser.Cmd_Next->click();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(chooser.isVisible());
    if (present) {
      EXPECT_TRUE(text.startsWith("QZ现场定时记录仪：通过设备上的按键设置参数\n一、适用场合\n"))
          << text.left(60).toStdString();
    } else {
      EXPECT_EQ(text, "");
    }
  }
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(WindowsTest, OptionTextTurnsLightYellowUnderTheMouse) {
  FrmSelectSettingSty chooser;
  chooser.show();
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(chooser.Option1[1], &enter);
  EXPECT_EQ(TextColor(chooser.Option1[1]), QColor(255, 255, 128));
  EXPECT_EQ(TextColor(chooser.Option1[0]), QColor(0, 0, 0));
  // The colour goes back on a move over the chooser itself; the option is sent no Leave event.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&chooser, &move);
  EXPECT_EQ(TextColor(chooser.Option1[1]), QColor(0, 0, 0));
}

TEST_F(WindowsTest, DialogFromConnectToTheCheckAndTheLogRow) {
  Frm_Set2Equipment d(nullptr, false);
  d.Model().fatSlot = [] { return 2; };
  d.show();
  PumpEvents();
  EXPECT_EQ(d.findChild<QComboBox*>("StDate_0")->currentText(), "2026");
  EXPECT_EQ(d.findChild<QComboBox*>("StDate_3")->currentText(), "11");
  EXPECT_EQ(d.findChild<QComboBox*>("ComB_TimeDist")->currentText(), " 30分钟(半小时)");
  EXPECT_EQ(d.findChild<QLineEdit*>("Txt_date_6")->text(), "2026");
  EXPECT_FALSE(d.findChild<QPushButton*>("Cmd__1")->isEnabled());
  EXPECT_FALSE(d.findChild<QPushButton*>("AutoCmd")->isEnabled());
  EXPECT_FALSE(d.findChild<QLineEdit*>("TextCSCA")->isEnabled());
  EXPECT_FALSE(d.findChild<QPushButton*>("Cmd_计算")->isVisible());

  d.findChild<QPushButton*>("Cmd__0")->click();
  EXPECT_EQ(d.findChild<QLabel*>("Lbl_Sn_1")->text(), "12345678");
  EXPECT_EQ(d.findChild<QLabel*>("Ver_Label")->text(), "1.0.3.2.");
  EXPECT_EQ(d.findChild<QLabel*>("Label6_0")->text(), "QZ8");
  EXPECT_TRUE(d.findChild<QPushButton*>("AutoCmd")->isEnabled());
  // The timer's handler is called directly, so the capacity and connection labels are checked
  // without waiting for a tick.
  d.Model().Timer1_Timer();
  EXPECT_EQ(d.findChild<QLabel*>("Lbl_ShebeiRongliang_2")->text(), "能容纳的次数：2978");
  EXPECT_EQ(d.findChild<QLabel*>("Label4")->text(), "已连接");

  // Start tomorrow at 6, every 10 minutes, then the automatic sequence.
  QComboBox* day = d.findChild<QComboBox*>("StDate_2");
  QComboBox* month = d.findChild<QComboBox*>("StDate_1");
  month->setCurrentIndex(4);
  // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test emits
  // it to reach the dialog's handler. Index and value differ by list: month index 4 is 5 and day
  // index 0 is 1, while hour index 6 is 6.
  month->activated(4);
  day->setCurrentIndex(0);
  day->activated(0);
  d.StDate[3]->setCurrentIndex(6);
  d.StDate[3]->activated(6);
  d.ComB_TimeDist->setCurrentIndex(2);
  d.ComB_TimeDist->activated(2);
  EXPECT_EQ(d.Model().StDate[1].text, "5");
  EXPECT_EQ(d.Model().StDate[2].text, "1");
  EXPECT_EQ(d.Model().StDate[3].text, "6");

  bool seen = false;
  bool stepsOffMeanwhile = false;
  // The check window can be modal before its results are in, so the last argument holds back the
  // inner checks until its model has run and is no longer busy. Read earlier, the labels might not
  // yet carry their verdicts.
  WhenOpen<Frm_QZ_Answer>(
      [&](Frm_QZ_Answer& check) {
        // Sampled while the check window is open, because AutoCmd is enabled again by the time its
        // click returns.
        stepsOffMeanwhile = !d.Cmd_[0]->isEnabled() && !d.AutoCmd->isEnabled() && !d.CmdExit->isEnabled();
        EXPECT_EQ(check.LBL_Huikui[1]->text(), "26-5-1,6:00 [正确]");
        EXPECT_EQ(check.LBL_Huikui[2]->text(), "10分钟 [正确]");
        EXPECT_EQ(check.LBL_Huikui[6]->text(), "20 [自动]");
        EXPECT_EQ(check.LBL_Huikui[4]->text(), "已经被清空 (正确) ");
        EXPECT_EQ(check.LBL_Huikui[0]->palette().color(QPalette::WindowText), QzBlue());
        check.Command1->click();
      },
      &seen, [](Frm_QZ_Answer& check) { return check.Model().Tag == "has run" && !check.Model().Busy(); });
  d.AutoCmd->click();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(stepsOffMeanwhile);
  EXPECT_TRUE(d.AutoCmd->isEnabled());
  // The first four values are the picked start, with the year cut to two digits: 26, 5, 1, 6 for 1
  // May 2026 at 6 o'clock.
  EXPECT_EQ(Model().Params(4, 6), (std::vector<uint8_t>{26, 5, 1, 6, 3, 20}));

  auto db = Database::Open(app.File("Log.mdb"), Database::Mode::ReadOnly);
  ASSERT_TRUE(db);
  auto rs = db->Query("select [序列号], [开始巡检时间], [自动巡检间隔] from [settinglog]");
  // The query has already made its first step, so LastStep tells whether a row is there and Text
  // can read it without another step.
  ASSERT_TRUE(rs && rs->LastStep() == RowStep::Row);
  EXPECT_EQ(rs->Text(0), "12345678");
  EXPECT_EQ(rs->Text(1), "26-5-1,6:00 [正确]");
  EXPECT_EQ(rs->Text(2), "10分钟 [正确]");

  // Hang up: the window narrows to Frame1's width and margins.
  const int before = d.width();
  d.Cmd_[5]->click();
  EXPECT_LT(d.width(), before);
  EXPECT_EQ(d.Lbl_Sn[1]->text(), "");
  EXPECT_FALSE(d.Cmd_[1]->isEnabled());
  EXPECT_FALSE(Model().Powered());

  // The close box does nothing while... nothing runs now, so it closes without saving.
  SensorCount = 17;
  d.close();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Stored("ifSendSms"), "1");
}

TEST_F(WindowsTest, NumberBoxesTakeOnlyDigitsAndPlus) {
  Frm_Set2Equipment d(nullptr, false);
  QLineEdit* box = d.TextTargetCode;
  // A widget counts as disabled while its parent is, so frame and box are both enabled before keys
  // are sent.
  d.FrameGSM->setEnabled(true);
  box->setEnabled(true);
  box->clear();
  for (const char* key : {"1", "a", "+", " ", "9"}) {
    // The key code is 0, so the box has only the event's text to judge by: 1, a, +, space, 9
    // leaves 1+9.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
    QApplication::sendEvent(box, &press);
  }
  EXPECT_EQ(box->text(), "1+9");
}

TEST_F(WindowsTest, UnitLabelsOpenTheSmsCentreMenuAndTheHiddenLabelTheSpecialFunction) {
  Frm_Set2Equipment d(nullptr, false);
  d.show();
  int menus = 0;
  QObject::connect(&d, &Frm_Set2Equipment::SmsMenuRequested, [&] { ++menus; });
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(d.Label1[0], &release);
  EXPECT_EQ(menus, 1);
  d.menu_Sms_Info->hide();
  QApplication::sendEvent(d.Label1[11], &release);  // disabled: no menu
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(d.menu_Gsm_Center->text(), "短信中心号码在线查询");

  int special = 0;
  SetSpecialFunction([&](Set2EquipmentModel&) { ++special; });
  // Both labels get the same release and the count must end at 1, so just one of them may lead to
  // the special function.
  QApplication::sendEvent(d.Lbl_QZ15异常, &release);
  QApplication::sendEvent(d.Lbl_QZ8异常, &release);
  // The hook holds a reference to the local counter, so it is taken out before the test returns.
  SetSpecialFunction(nullptr);
  EXPECT_EQ(special, 1);
}

}  // namespace
}  // namespace qz::testing
