// The service window offscreen against the logger simulator: its pages, controls and captions,
// the buttons driven by clicks, every button disabled during an exchange, the fill value capped at
// the key's release.
#include "config/ui/Frm_Service.h"
#include "config/ui/Frm_Set2Equipment.h"
#include "core/DeviceOwner.h"
#include "platform/Twips.h"
#include "tests/config/ServiceFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <stdexcept>

namespace qz::testing {
namespace {

// Types `text` into `w` one key at a time, each pressed and released.
void Type(QWidget* w, const QString& text) {
  // Key code 0 with the character as text is enough for the edit box to insert it. sendEvent
  // returns only after the widget has handled the event, so each key-release handler has run
  // before the next character is pressed.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
  }
}

// The window is a member, so it is built after the ServiceFixture base and destroyed before it.
// What the base sets up therefore exists for the window's whole life.
class ServiceWindowTest : public ServiceFixture {
 protected:
  template <class T>
  T* Find(const char* name) {
    T* w = window.findChild<T*>(QString::fromUtf8(name));
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing name is only
    // recorded and null goes back to the caller. The button loop below asserts the pointer itself
    // before reading it.
    EXPECT_TRUE(w) << name;
    return w;
  }
  QString Text(const char* name) { return Find<QLabel>(name)->text(); }

  Frm_Service window;
};

TEST_F(ServiceWindowTest, PagesControlsAndCaptions) {
  EXPECT_EQ(window.windowTitle(), "已连接");
  EXPECT_EQ(window.size(), QSize(Tw(12450), Tw(10755)));
  ASSERT_EQ(window.SSTab1->count(), 2);
  EXPECT_EQ(window.SSTab1->tabText(0), "QZ 测试1");
  EXPECT_EQ(window.SSTab1->tabText(1), "Qz_Eeprom");

  // Two buttons start disabled, Cmd_Clock_Write and CmdAutoMakeOne. They must also stay disabled
  // after an exchange has re-enabled the others, which the busy test below checks.
  const struct {
    const char* name;
    const char* caption;
    bool enabled;
  } buttons[] = {
      {"Cmd_Conn_0", "仅仅联机", true},
      {"Cmd_Conn_1", "自动联机并自动向下执行  ↓", true},
      {"Cmd_Clock_Write", "校正", false},
      {"Cmd_Clock_Read", "读取", true},
      {"CmdAutoMakeOne", "自动产生一个序列号", false},
      {"CmdSendNewSN2Dev", "通过m8-usb,向QZ发送新序列号到设备", true},
      {"CMD_GetSN", "读取序列号", true},
      {"Cmd_qzXx_At24c512Num", "发送参数", true},
      {"Cmd_QzResetup", "命令QZ设备重启", true},
      {"CMD_PwDown", "命令设备关闭电源", true},
      {"Cmd_GoSettingFrm", "进入“参数设置”界面", true},
      {"Cmd_Dump", "获取Qz-Eeprom内1～50地址内的数据,及FAT记录", true},
      {"Cmd_ClsEeprom0to255", "置QZ-EEPROM_ADD【0-255】内所有数", true},
      {"Cmd_ClsEeprom256to512", "置QZ-EEPROM_ADD【256-511】内所有数", true},
  };
  for (const auto& b : buttons) {
    QPushButton* w = Find<QPushButton>(b.name);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text(), b.caption) << b.name;
    EXPECT_EQ(w->isEnabled(), b.enabled) << b.name;
  }
  const struct {
    const char* name;
    const char* caption;
  } frames[] = {
      {"Frame6", "联机:(测USB通讯)"},
      {"Frame4_1", "设备时钟：（测PCF8563）"},
      {"FrameSetSn", "设置序列号：(测x5045:)"},
      {"Frame1", "设置传感器通道数和AT24C512芯片个数:"},
      {"Frame7", "测试：命令关闭设备电源"},
      {"Frame3", "获取Qz-Eeprom地址0~255/256~512的有用数据"},
      {"Frame2", "置QZ-EEPROM内指定地址范围内的数值："},
      {"Frame5", ""},
  };
  for (const auto& f : frames) EXPECT_EQ(Find<QGroupBox>(f.name)->title(), f.caption) << f.name;

  EXPECT_EQ(Text("Lbl_QzVer"), "Qz Soft Ver.");
  EXPECT_EQ(Text("Lbl_Sn"), "????????");
  for (const char* name : {"LabChk_0", "LabChk_1", "LabChk_2", "LabChk_3", "LabChk_4"}) EXPECT_EQ(Text(name), "?");
  for (const char* name : {"Label4_0", "Label4_1", "Label4_2"}) EXPECT_EQ(Text(name), "总地址=");
  EXPECT_EQ(Find<QLineEdit>("TXT_SetVal")->text(), "0");
  EXPECT_EQ(Find<QComboBox>("Combo1_0")->count(), 36);
  EXPECT_EQ(Find<QComboBox>("Combo1_0")->currentText(), "8");
  EXPECT_EQ(Find<QComboBox>("Combo1_1")->currentText(), "2");
  QTreeWidget* list = Find<QTreeWidget>("ListView1");
  ASSERT_EQ(list->columnCount(), 3);
  EXPECT_EQ(list->headerItem()->text(0), "编号");
  EXPECT_EQ(list->headerItem()->text(1), "值");
  EXPECT_EQ(list->headerItem()->text(2), "note");
  EXPECT_EQ(list->columnWidth(2), Tw(5000));
  EXPECT_TRUE(Find<QLabel>("LabSN")->frameShape() == QFrame::Box);
  EXPECT_TRUE(Find<QLabel>("Label1")->frameShape() == QFrame::Box);
  EXPECT_TRUE(Find<QListWidget>("List1"));
  EXPECT_TRUE(Find<QLineEdit>("Txt_Clock_0"));
  EXPECT_TRUE(Find<QLineEdit>("NewSn"));
}

TEST_F(ServiceWindowTest, ClicksTalkToTheLoggerAndTheWindowShowsTheAnswers) {
  // 5 March 2011 is a Saturday, so the answer must end in 周6. Month, day, hour, minute and second
  // are all single digits, which shows that the text carries no leading zeros.
  Model().SetLoggerTime(QDateTime(QDate(2011, 3, 5), QTime(8, 7, 6)));
  Find<QPushButton>("Cmd_Conn_1")->click();
  EXPECT_EQ(Text("Lbl_QzVer"), "1.0.3.2.");
  EXPECT_EQ(Text("Lbl_Sn"), "12345678");
  Find<QPushButton>("Cmd_Clock_Read")->click();
  EXPECT_EQ(Find<QLineEdit>("Txt_Clock_0")->text(), "2011-3-5,8:7:6,周6");

  // Typed keys are inserted into whatever the box holds, so it is emptied first. Typing, rather
  // than setText, also runs the box's key handling on the new number.
  Find<QLineEdit>("NewSn")->setText("");
  Type(Find<QLineEdit>("NewSn"), "87654321");
  Find<QPushButton>("CmdSendNewSN2Dev")->click();
  Find<QPushButton>("CMD_GetSN")->click();
  EXPECT_EQ(Text("LabSN"), "87654321");

  // Only the channel count is changed. Combo1_1 keeps its initial "2", which is why the second
  // answer speaks of two chips.
  Find<QComboBox>("Combo1_0")->setCurrentText("16");
  Find<QPushButton>("Cmd_qzXx_At24c512Num")->click();
  EXPECT_EQ(Text("LabChk_3"), "ok.=QZ16");
  EXPECT_EQ(Text("LabChk_4"), "ok.=2片ATC24512");

  Find<QPushButton>("CMD_PwDown")->click();
  QListWidget* log = Find<QListWidget>("List1");
  ASSERT_EQ(log->count(), 1);
  EXPECT_EQ(log->item(0)->text(), "向mcu发送了关机命令。");
  EXPECT_EQ(log->item(0)->checkState(), Qt::Unchecked);

  // The click before this one switched the simulated logger off, so it is powered on again before
  // the dump. Parameter 8 is the interval code, and code 3 must appear in row 8 as ten minutes.
  Model().PowerOn();
  Model().SetParam(8, 3);
  Find<QPushButton>("Cmd_Dump")->click();
  QTreeWidget* list = Find<QTreeWidget>("ListView1");
  ASSERT_EQ(list->topLevelItemCount(), 60);
  EXPECT_EQ(list->topLevelItem(8)->text(1), "03<10分钟>");
  EXPECT_EQ(list->topLevelItem(50)->text(0), "30+256=286");
  EXPECT_EQ(Text("Label1"), "QZ内参数设置：");
  EXPECT_EQ(Text("Label4_1"), "总次数=0");
  EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(ServiceWindowTest, EveryButtonWaitsWhileAnExchangeRuns) {
  std::vector<QString> enabledDuring;
  // The hook runs while the handler is still inside its exchange, so it catches the buttons' state
  // at that moment. Names are collected instead of a flag, so they can be inspected if the check
  // fails.
  ui.onMessage = [&](const MessageBoxRequest&) {
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
      if (b->isEnabled()) enabledDuring.push_back(b->objectName());
    }
  };
  Find<QPushButton>("Cmd_ClsEeprom0to255")->click();  // its "ok" comes before the exchange ends
  EXPECT_EQ(ui.Messages(), QStringList{"ok"});
  EXPECT_TRUE(enabledDuring.empty());
  EXPECT_TRUE(Find<QPushButton>("Cmd_Dump")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("Cmd_Clock_Write")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("CmdAutoMakeOne")->isEnabled());
}

// A handler that throws part-way still gives back the USB link and its busy state: the next
// handler talks to the logger and the window closes.
TEST_F(ServiceWindowTest, AHandlerThatThrowsLeavesTheWindowClosable) {
  window.show();
  // The window's own refresh is kept so that the replacement can still call it and the test can
  // put it back afterwards.
  const std::function<void()> refresh = window.Model().changed;
  int busyChanges = 0;
  window.Model().changed = [&] {
    refresh();
    // Only notifications made while busy are counted, because && skips the increment otherwise.
    // Comparing with exactly 2 throws once: a further notification during the cleanup counts 3 and
    // passes, whereas a second exception leaving a destructor there would end the program.
    if (window.Model().Busy() && ++busyChanges == 2) throw std::runtime_error("out of handles");
  };
  EXPECT_THROW(window.Model().Cmd_Dump_Click(), std::runtime_error);
  EXPECT_EQ(Take(), QStringList{"240,241,60,0,0,0,0,33"});  // it threw with the exchange under way
  EXPECT_FALSE(window.Model().Busy());
  EXPECT_FALSE(DeviceInUse());

  // The window's refresh goes back before the next exchange, so the button states checked below
  // come from an undisturbed handler.
  window.Model().changed = refresh;
  Find<QPushButton>("CMD_GetSN")->click();
  EXPECT_EQ(Take(), QStringList{"240,241,62,0,0,0,0,2"});
  EXPECT_TRUE(Find<QPushButton>("Cmd_Dump")->isEnabled());
  window.reject();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ServiceWindowTest, KeyReleaseInTheFillValueCapsItAt255) {
  QLineEdit* box = Find<QLineEdit>("TXT_SetVal");
  box->setText("");
  // The releases see 3, then 30, then 300. The first two are within range and stay, and the third
  // is replaced by 255 in both the box and the model.
  Type(box, "300");
  EXPECT_EQ(box->text(), "255");
  EXPECT_EQ(window.Model().TXT_SetVal, "255");
}

TEST_F(ServiceWindowTest, TheSettingButtonOpensTheConfigurationDialog) {
  QString caption;
  QTimer poll;
  // The click below does not return until the modal dialog closes, so the poll must already be
  // running. With interval 0 it fires in the dialog's own event loop, and it does nothing until
  // the active modal widget is the expected dialog.
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<Frm_Set2Equipment*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    // The caption is copied before the exit click, because the dialog may be gone once the outer
    // click returns.
    caption = dialog->windowTitle();
    dialog->CmdExit->click();
  });
  poll.start();
  Find<QPushButton>("Cmd_GoSettingFrm")->click();
  EXPECT_EQ(caption, "QZ现场设备初始参数配置:");
}

}  // namespace
}  // namespace qz::testing
