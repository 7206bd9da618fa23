// The USB download dialog: the step states, the guidance arrow and the feedback labels for the
// ways a connection goes, and the window that mirrors them.
#include "UsbFixture.h"

#include "device/ui/Frm_GetDataFromQzViaUsb.h"
#include "device/QzCommands.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace qz::testing {
namespace {

using sim::Failure;
using Steps = std::array<bool, UsbDownloadModel::kSteps>;
// These index the step buttons and their enabled flags, and the arrow takes the same values. The
// clock step, index 1, has no name here and is reached by number.
constexpr int kConnect = UsbDownloadModel::kConnect;
constexpr int kRead = UsbDownloadModel::kRead;
constexpr int kSave = UsbDownloadModel::kSave;
constexpr int kNext = UsbDownloadModel::kNextDevice;

// The model and window tests share this set-up: a simulated two-channel logger with twelve records
// ten minutes apart, and scripted message boxes.
class UsbDialogTest : public UsbFixture {
 protected:
  UsbDialogTest() {
    // The link object is shared by the whole program, so a serial number read in an earlier test
    // would still be there.
    UsbLink().QzSn.clear();
    // Twelve records from midnight put the last one 11 * 10 = 110 minutes later, at 01:50, the
    // time the storage label is expected to show.
    EXPECT_TRUE(
        Model().LoadRecords(2, 1, sim::LoggerModel::SampleRecords(2, 12, QDateTime(QDate(2024, 1, 1), QTime()), 10)));
  }
  // Counts the received reports that start with `prefix`. The prefix becomes part of a regular
  // expression, so characters special to one would need escaping.
  int Count(const char* prefix) const {
    return static_cast<int>(Received().filter(QRegularExpression(QStringLiteral("^") + prefix)).size());
  }

  TempAppFolder app;
  ScriptedUi ui;
};

TEST_F(UsbDialogTest, ConnectShowsWhatTheLoggerReports) {
  // The argument selects the service form: with false only the connect step is open after Load(),
  // with true all five are.
  UsbDownloadModel m(false);
  m.Load();
  EXPECT_EQ(m.LabUSB, (LabelState{"已连接", QzRed(), true}));
  EXPECT_EQ(m.Ver_Label, (LabelState{"?.?.?", std::nullopt, false}));
  EXPECT_EQ(m.enabled, (Steps{true, false, false, false, false}));
  EXPECT_EQ(m.arrow, kConnect);

  // Runs the whole step before returning, including the instruction box, so the labels can be
  // checked right after.
  m.Cmd_Click(kConnect);
  EXPECT_EQ(ui.Last(UiCall::Message).text,
            "将USB适配线，分别插入到【计算机】和【QZ现场定时记录仪】上，\n"
            "然后按下【QZ现场定时记录仪】的【显示】按钮，其上应该显示“ＵＳＢ.”\n"
            "如果显示的是其他，需要再按一下【复位】按钮，才显示“ＵＳＢ.”\n"
            "\n"
            "然后点击此处的【确定】按钮。");
  EXPECT_EQ(ui.Last(UiCall::Message).buttons, Buttons::OkCancel);
  EXPECT_EQ(m.Ver_Label, (LabelState{"1.0.3.2.", std::nullopt, true}));
  EXPECT_EQ(m.LBL_Huikui[3].text, "12345678");
  EXPECT_EQ(m.Lbl_QZ_DevStyle.text, "QZ2");
  EXPECT_EQ(m.LabRsLd.text, "65536");
  EXPECT_EQ(m.LBL_Huikui[1].text, "25-1-31,8:00");
  EXPECT_EQ(m.LBL_Huikui[2].text, "10分钟");
  EXPECT_EQ(m.LBL_Huikui[5], (LabelState{"0.1℃", QzBlue(), true}));
  EXPECT_EQ(m.LBL_Huikui[6], (LabelState{"30 [自动]", QzBlue(), true}));
  EXPECT_EQ(m.LBL_Huikui[4],
            (LabelState{"最后记录时间：2024-01-01,01:50:00\r\n最后记录地址：110\r\n已经记录次数：12", QzBlue(), true}));
  // The raw values behind the label above: date and time 24,1,1,1,50,0, then the address in two
  // bytes, 0,110, then the count in two bytes, 0,12. With ten bytes to a record the twelfth starts
  // at 11 * 10 = 110.
  EXPECT_EQ(m.storageTag, "24,1,1,1,50,0,0,110,0,12,0,0,0,0,0,0,");
  // Only the start and the end are compared, because the seconds depend on how much virtual time
  // the exchange used up.
  EXPECT_TRUE(m.LBL_Huikui[0].text.startsWith("25-1-31 14:5:"));
  EXPECT_TRUE(m.LBL_Huikui[0].text.endsWith("周5"));
  EXPECT_EQ(m.LBL_Huikui[0].color, QzBlue());
  EXPECT_TRUE(m.Lbl_Pc_Clock.text.startsWith("25-1-31 14:5:"));
  EXPECT_EQ(m.channels, 2);
  EXPECT_EQ(m.recordCount, 12);
  EXPECT_EQ(m.lastRecordTime, "2024-01-01,01:50:00");
  EXPECT_FALSE(StationShowLoaded());
}

TEST_F(UsbDialogTest, StepStatesAndArrowThroughARound) {
  UsbDownloadModel m(false);
  m.Load();
  m.Cmd_Click(kConnect);
  // Connecting opens the clock step and the read step together, but the arrow skips the clock and
  // goes to the read. From there each finished step opens the next and moves the arrow onto it.
  EXPECT_EQ(m.enabled, (Steps{true, true, true, false, false}));
  EXPECT_EQ(m.arrow, kRead);
  m.Cmd_Click(kRead);
  EXPECT_EQ(m.enabled, (Steps{true, true, true, true, false}));
  EXPECT_EQ(m.arrow, kSave);
  m.Cmd_Click(kSave);
  EXPECT_EQ(m.enabled, (Steps{true, true, true, true, true}));
  EXPECT_EQ(m.arrow, kNext);
  EXPECT_EQ(m.LabHasReadBytes, (LabelState{"数据已保存。", QzRed(), true}));

  // A refused connection disables steps 1 to 4 and leaves the arrow where it was.
  logger.Unplug();
  // The labels and flags of the finished round are still set at this point, so the checks below
  // show that a failed connection takes them back.
  m.Cmd_Click(kConnect);
  EXPECT_EQ(m.Ver_Label, (LabelState{"不可识别的版本号,请重新联机。", std::nullopt, true}));
  EXPECT_EQ(m.enabled, (Steps{true, false, false, false, false}));
  EXPECT_EQ(m.arrow, kNext);
  EXPECT_EQ(m.LBL_Huikui[3].text, "");
  EXPECT_FALSE(m.LabHasReadBytes.visible);
}

TEST_F(UsbDialogTest, ConnectOutcomes) {
  const struct {
    const char* name;
    Failure failure;
    bool empty;
    Steps enabled;
    int arrow;
    LabelState storage;
    // Expected number of reports starting with 240,241,70 during one connect. The empty logger
    // gets two, and the silent one none because the connect ends before that.
    int clockReads;
  } cases[] = {
      {"logger holds data",
       Failure::None,
       false,
       {true, true, true, false, false},
       kRead,
       {"最后记录时间：2024-01-01,01:50:00\r\n最后记录地址：110\r\n已经记录次数：12", QzBlue(), true},
       1},
      {"empty logger",
       Failure::None,
       true,
       {true, true, false, false, false},
       kConnect,
       {"没有数据。 ", QzRed(), true},
       2},
      // Without a record count the read step stays disabled.
      {"memory status fails",
       Failure::NoLastRecordBlock,
       false,
       {true, true, false, false, false},
       kConnect,
       {"通讯失败,请重试！", QzRed(), true},
       1},
      {"logger silent", Failure::Silent, false, {true, false, false, false, false}, kConnect, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one simulated logger. Once emptied it is not filled again, so a case that
    // needs records has to come before this one.
    if (c.empty) {
      ASSERT_TRUE(Model().LoadRecords(2, 1, {}));
    }
    Model().SetFailure(c.failure);
    // Limits the count below to the reports of this case.
    Model().ClearLog();
    UsbDownloadModel m(false);
    m.Load();
    m.Cmd_Click(kConnect);
    EXPECT_EQ(m.enabled, c.enabled);
    EXPECT_EQ(m.arrow, c.arrow);
    EXPECT_EQ(m.LBL_Huikui[4], c.storage);
    EXPECT_EQ(Count("240,241,70,"), c.clockReads);
    Model().SetFailure(Failure::None);
  }
}

TEST_F(UsbDialogTest, CancelledInstructionSendsNothing) {
  UsbDownloadModel m(false);
  m.Load();
  // A full connection first, so that the labels hold values which the cancelled one has to clear.
  m.Cmd_Click(kConnect);
  Model().ClearLog();
  // Answers the next instruction box with Cancel; the earlier connect ran without a scripted
  // answer and went through.
  ui.answers = {Answer::Cancel};
  m.Cmd_Click(kConnect);
  EXPECT_TRUE(Received().isEmpty());
  EXPECT_EQ(m.LBL_Huikui[3].text, "");
  EXPECT_EQ(m.Ver_Label.text, "");
  EXPECT_EQ(m.LBL_Huikui[4].text, "");
  EXPECT_EQ(m.Lbl_Pc_Clock.text, "");
}

TEST_F(UsbDialogTest, NextDeviceClearsAndPowersDown) {
  UsbDownloadModel m(false);
  m.Load();
  m.Cmd_Click(kConnect);
  m.Cmd_Click(kRead);
  // The model itself ignores a step that is not enabled, not just the button: the logger stays
  // powered.
  m.Cmd_Click(kNext);  // disabled until a save
  EXPECT_TRUE(Model().Powered());
  m.Cmd_Click(kSave);
  m.Cmd_Click(kNext);
  EXPECT_EQ(m.enabled, (Steps{true, false, false, false, false}));
  EXPECT_EQ(m.arrow, kConnect);
  for (const LabelState& l : m.LBL_Huikui) EXPECT_EQ(l.text, "");
  for (const LabelState* l : {&m.Lbl_QZ_DevStyle, &m.LabRsLd, &m.Ver_Label, &m.Lbl_Pc_Clock}) EXPECT_EQ(l->text, "");
  EXPECT_FALSE(m.LabHasReadBytes.visible);
  // The last report sent is the power-down command, 88.
  EXPECT_EQ(Received().last(), "240,241,88,0,0,0,0,0");
  EXPECT_FALSE(Model().Powered());
}

TEST_F(UsbDialogTest, ServiceFormAndItsSaveAfterNextDevice) {
  UsbDownloadModel m(true);
  m.Load();
  // All steps are open without a connection, so read and save have to check the logger's facts
  // themselves. With 0 channels both refuse and send nothing.
  EXPECT_EQ(m.enabled, (Steps{true, true, true, true, true}));
  // Nothing known of a logger: the read is refused before any page.
  m.Cmd_Click(kRead);
  EXPECT_EQ(m.LabHasReadBytes,
            (LabelState{"不能读取数据：设备的通道数为0，不在1到32之间，请重新联机。", QzRed(), true}));
  m.Cmd_Click(kSave);
  EXPECT_EQ(m.LabHasReadBytes.text, "数据没有保存：设备的通道数为0，不在1到32之间，请重新联机。");
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(UsbDialogTest, ButtonsDoNothingWhileAStepRuns) {
  UsbDownloadModel m(false);
  m.Load();
  bool busySeen = false;
  // The handler runs while the connect step waits for its instruction box. A second connect let
  // through here would raise another box, and the shut-down would send report 88; the counts below
  // rule out both.
  ui.onMessage = [&](const MessageBoxRequest&) {
    busySeen = m.Busy();
    m.CmdMcuShutDown_Click();
    m.Cmd_Click(kConnect);
  };
  m.Cmd_Click(kConnect);
  EXPECT_TRUE(busySeen);
  EXPECT_EQ(ui.Count(UiCall::Message), 1);
  EXPECT_EQ(Count("240,241,88,"), 0);
  EXPECT_FALSE(m.Busy());
  // The same call that was ignored above works once the step has ended.
  m.CmdMcuShutDown_Click();
  EXPECT_EQ(Received().last(), "240,241,88,0,0,0,0,0");
}

TEST_F(UsbDialogTest, AdapterStateFollowsTheTimer) {
  UsbDownloadModel m(false);
  m.Load();
  logger.Unplug();
  // Lets the link take in the unplugging; the timer tick, called by hand, then brings the new
  // state to the label.
  PumpEvents();
  m.Timer1_Timer();
  EXPECT_EQ(m.LabUSB.text, "已断开");
  logger.Plug();
  PumpEvents();
  m.Timer1_Timer();
  EXPECT_EQ(m.LabUSB.text, "已连接");
}

class UsbDialogWindowTest : public UsbDialogTest {
 protected:
  template <class T>
  T* Find(QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    // Puts the name of the missing control into the failure message.
    EXPECT_TRUE(c) << name.toStdString();
    return c;
  }
};

TEST_F(UsbDialogWindowTest, ControlsMirrorTheSteps) {
  Frm_GetDataFromQzViaUsb w(nullptr, false);
  EXPECT_EQ(w.windowTitle(), "从QZ设备中获取数据(通过USB数据线方式)：");
  EXPECT_EQ(Find<QLabel>(w, "LabUSB")->text(), "已连接");
  EXPECT_EQ(w.Timer1->interval(), 1000);
  EXPECT_TRUE(w.Timer1->isActive());
  const char* captions[] = {"设 备 联 机(&C)", "获取设备时钟(&I)", "读取数据(&R)", "保存数据(&S)", "下一设备(&N)"};
  for (int k = 0; k < 5; ++k) {
    auto* b = Find<QPushButton>(w, QStringLiteral("Cmd__%1").arg(k));
    EXPECT_EQ(b->text(), captions[k]);
    EXPECT_EQ(b->isEnabled(), k == 0);
  }
  for (int k = 0; k < 7; ++k) Find<QLabel>(w, QStringLiteral("LBL_Huikui_%1").arg(k));
  EXPECT_EQ(Find<QPushButton>(w, "CmdMcuShutDown")->text(), "关闭设备(&P)");
  EXPECT_EQ(Find<QPushButton>(w, "CmdExit")->text(), "退 出(&E)");
  EXPECT_EQ(Find<QGroupBox>(w, "Frame2")->title(), "-设备回馈信息-");
  EXPECT_EQ(Find<QGroupBox>(w, "Frame1")->title(), "请依次操作：");
  EXPECT_TRUE(Find<QLabel>(w, "Ver_Label")->isHidden());
  EXPECT_TRUE(Find<QLabel>(w, "LabHasReadBytes")->isHidden());
  // The arrow marks a step by standing at the same height as its button.
  EXPECT_EQ(w.Image1->y(), w.Cmd_[0]->y());

  // Every button can be seen and clicked: none lies under another, and the clock step sits level
  // with the two clock labels.
  const QList<QPushButton*> buttons = w.findChildren<QPushButton*>();
  // Positions are mapped to the dialog first, because a widget's own coordinates are relative to
  // its parent and cannot be compared across different parents.
  auto onDialog = [&w](QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
  for (QPushButton* a : buttons)
    for (QPushButton* b : buttons) {
      if (a != b) {
        EXPECT_FALSE(onDialog(a).intersects(onDialog(b)))
            << a->objectName().toStdString() << " / " << b->objectName().toStdString();
      }
    }
  const QRect clockStep = onDialog(w.Cmd_[1]);
  // Allows one button height of slack: the button may start at most that far above the upper clock
  // label and end at most that far below the lower one.
  EXPECT_TRUE(clockStep.top() >= onDialog(w.LBL_Huikui[0]).top() - clockStep.height());
  EXPECT_TRUE(clockStep.bottom() <= onDialog(w.Lbl_Pc_Clock).bottom() + clockStep.height());

  // Shown so that the isVisible() checks at the end mean something.
  w.show();
  w.Cmd_[0]->click();
  EXPECT_EQ(w.LBL_Huikui[3]->text(), "12345678");
  // As plain text, whatever the logger sends is displayed literally and not read as markup.
  EXPECT_EQ(w.LBL_Huikui[3]->textFormat(), Qt::PlainText);
  EXPECT_FALSE(w.Ver_Label->isHidden());
  EXPECT_TRUE(w.Cmd_[2]->isEnabled());
  EXPECT_EQ(w.Image1->y(), w.Cmd_[2]->y());
  w.Cmd_[2]->click();
  w.Cmd_[3]->click();
  EXPECT_EQ(w.LabHasReadBytes->text(), "数据已保存。");
  EXPECT_FALSE(w.LabHasReadBytes->isHidden());
  EXPECT_EQ(w.LabHasReadBytes->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(w.Image1->y(), w.Cmd_[4]->y());

  // Unplugging shows within the timer's second.
  logger.Unplug();
  PumpEvents();
  // Calling the tick directly saves waiting for the real one-second timer.
  w.Model().Timer1_Timer();
  EXPECT_EQ(w.LabUSB->text(), "已断开");

  // Escape does not close it; the exit button does, and takes the status window along.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent() delivers the key before it returns, so the next line already sees its effect.
  QApplication::sendEvent(&w, &esc);
  EXPECT_TRUE(w.isVisible());
  // Loads the status window, so that the final check has something for the exit to take down.
  ShowBusy();
  w.CmdExit->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(StationShowLoaded());
}

TEST_F(UsbDialogWindowTest, ServiceFormEnablesAllSteps) {
  Frm_GetDataFromQzViaUsb w(nullptr, true);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(w.Cmd_[k]->isEnabled()) << k;
}

}  // namespace
}  // namespace qz::testing
