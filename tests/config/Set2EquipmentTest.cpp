// The configuration dialog's logic against the logger simulator on a manual clock: the load and
// its lists, the exact reports of every step and of the automatic sequence, what is refused before
// anything is sent, one step at a time, failed writes, the exit's settings, the web query, the
// date-time tool and the special function's hook.
#include "config/QzCheckModel.h"
#include "config/Set2EquipmentModel.h"
#include "core/NetOnline.h"
#include "core/Waits.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/UnwritableSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace qz::testing {
namespace {

using Steps = std::array<bool, Set2EquipmentModel::kSteps>;
constexpr int kConnect = Set2EquipmentModel::kConnect;
constexpr int kClear = Set2EquipmentModel::kClear;
constexpr int kSend = Set2EquipmentModel::kSend;
constexpr int kClock = Set2EquipmentModel::kClock;
constexpr int kHangUp = Set2EquipmentModel::kHangUp;

class Set2EquipmentTest : public ConfigFixture {
 protected:
  // The time is set before any model exists because Load derives its preset from it: 10:20 on 30
  // April gives a start of 11:00 that day. A test that sets another time must do so before it
  // calls Loaded.
  Set2EquipmentTest() { clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 20, 0))); }

  // A loaded dialog model whose FAT pointer slot is 4 (pointer 40).
  std::unique_ptr<Set2EquipmentModel> Loaded(bool service = false) {
    auto m = std::make_unique<Set2EquipmentModel>(service, status);
    // The default slot is random, which would change the pointer byte from run to run. A fixed
    // slot lets the tests compare whole reports.
    m->fatSlot = [] { return 4; };
    m->Load();
    return m;
  }
  // Connected, with the reports and status calls of the connection forgotten.
  std::unique_ptr<Set2EquipmentModel> Connected(bool service = false) {
    auto m = Loaded(service);
    m->Cmd_Click(kConnect);
    Take();
    status.calls.clear();
    ui.calls.clear();
    return m;
  }
  // Start 2026-05-01 08:00, interval " 30分钟(半小时)", centre and target numbers.
  void SetExample(Set2EquipmentModel& m) {
    // The arguments are list indexes, not values. Years count from 2000, so 26 is 2026; months and
    // days start at 1, so 4 is May and 0 is the 1st; hours start at 0, so 8 is 08:00. Interval
    // index 3 is sent as code 4, one more than the index.
    m.StDate_Click(0, 26);
    m.StDate_Click(1, 4);
    m.StDate_Click(2, 0);
    m.StDate_Click(3, 8);
    m.ComB_TimeDist_Click(3);
    m.TextCSCA = "+8613800999000";
    m.TextTargetCode = "13700000000";
  }

  // The strings alternate between a report naming a start address and the eight bytes stored from
  // there, at 4, 12, 20, 28, 36 and 44. The centre number starts at address 11 with 43, the code
  // of "+", and runs on into the next blocks. Address 30 holds 11, the length of the target
  // number, whose digits follow from 31.
  const QStringList kSendReports{"240,241,61,0,4,0,0,0",    "26,5,1,8,4,40,0,43",    "240,241,61,0,12,0,0,0",
                                 "56,54,49,51,56,48,48,57", "240,241,61,0,20,0,0,0", "57,57,48,48,48,0,0,0",
                                 "240,241,61,0,28,0,0,0",   "0,0,11,49,51,55,48,48", "240,241,61,0,36,0,0,0",
                                 "48,48,48,48,48,48,0,0",   "240,241,61,0,44,0,0,0", "0,0,0,0,0,0,0,0"};
};

TEST_F(Set2EquipmentTest, LoadShowsTheClockThePresetAndTheLists) {
  EXPECT_TRUE(SaveSetting("CSCA", "+86 13800999000 "));
  auto m = Loaded();
  EXPECT_EQ(m->Txt_date, (std::array<QString, 7>{"0", "20", "10", "30", "4", "4", "2026"}));
  EXPECT_EQ(m->StDate[0].text, "2026");
  EXPECT_EQ(m->StDate[0].index, 26);
  EXPECT_EQ(m->StDate[1].text, "4");
  EXPECT_EQ(m->StDate[2].text, "30");
  EXPECT_EQ(m->StDate[2].items.size(), 30);
  EXPECT_EQ(m->StDate[3].text, "11");
  EXPECT_EQ(m->StDate[4], (ComboState{{"00"}, 0, "00"}));
  EXPECT_EQ(m->ComB_TimeDist.items.size(), 6);
  EXPECT_EQ(m->ComB_TimeDist.text, " 30分钟(半小时)");
  EXPECT_EQ(m->Lbl_ShebeiRongliang, kCapacityCaptions);
  EXPECT_EQ(m->Label4, "未插入到电脑中。");
  EXPECT_EQ(m->Lbl_Sn1, "尚未联机。");
  EXPECT_EQ(m->Ver_Label, "?.?.?.?.");
  EXPECT_EQ(m->Label6, (std::array<QString, 2>{"？？", "？？"}));
  EXPECT_EQ(m->Lab_show_QZ_DevStyle, "QZ现场定时自动测温记录仪");
  EXPECT_EQ(m->enabled, (Steps{true, false, false, false, false, false}));
  EXPECT_FALSE(m->autoEnabled);
  // The SMS block from the settings: only "+" and digits; sending stays off.
  EXPECT_EQ(m->TextCSCA, "+8613800999000");
  EXPECT_EQ(m->TextTargetCode, "");
  EXPECT_EQ(m->CheckGSM, 0);
  EXPECT_EQ(Stored("TargetCode"), "");
  EXPECT_EQ(Stored("ifSendSms"), "1");
  EXPECT_TRUE(Received().isEmpty());

  // Load leaves the link caption at "not plugged in" even though the simulator is attached; the
  // first timer tick corrects it. The seconds stay 0 because the manual clock has not moved.
  m->Timer1_Timer();
  EXPECT_EQ(m->Label4, "已连接");
  EXPECT_EQ(m->Txt_date[0], "0");
}

TEST_F(Set2EquipmentTest, PresetAndDayListAcrossMonthYearAndLeapYearEnds) {
  // The preset is the next full hour, so 23:40 on 31 December must carry through day, month and
  // year to 1 January 2026, 0:00.
  clock.SetNow(QDateTime(QDate(2025, 12, 31), QTime(23, 40)));
  auto m = Loaded();
  EXPECT_EQ(m->StDate[0].text, "2026");
  EXPECT_EQ(m->StDate[1].text, "1");
  EXPECT_EQ(m->StDate[2].text, "1");
  EXPECT_EQ(m->StDate[3].text, "0");
  EXPECT_EQ(m->StDate[4].text, "00");
  EXPECT_EQ(m->StDate[2].items.size(), 31);

  // 2028 is a leap year, so February must offer 29 days.
  clock.SetNow(QDateTime(QDate(2028, 2, 10), QTime(9, 15)));
  m = Loaded();
  EXPECT_EQ(m->StDate[2].items.size(), 29);
  EXPECT_EQ(m->StDate[2].items.last(), "29");

  // 2026-3-31, then April, then February.
  m->StDate_Click(0, 26);
  m->StDate_Click(1, 2);
  m->StDate_Click(2, 30);
  EXPECT_EQ(m->StDate[2].text, "31");
  // Changing the month rebuilds the day list and pulls a day that no longer exists back to the
  // last one: 31 becomes 30 in April, then 28 in February 2026.
  m->StDate_Click(1, 3);
  EXPECT_EQ(m->StDate[2].text, "30");
  EXPECT_EQ(m->StDate[2].items.size(), 30);
  m->StDate_Click(1, 1);
  EXPECT_EQ(m->StDate[2].text, "28");
  EXPECT_EQ(m->StDate[2].items.size(), 28);
  // A day that fits stays.
  m->StDate_Click(2, 14);
  m->StDate_Click(1, 6);
  EXPECT_EQ(m->StDate[2].text, "15");
  EXPECT_EQ(m->StDate[2].items.size(), 31);
  // A year typed as no number: the month still gives its days.
  m->StDate_Change(0, "abc");
  m->StDate_Click(1, 3);
  EXPECT_EQ(m->StDate[2].items.size(), 30);
}

TEST_F(Set2EquipmentTest, ConnectReadsVersionSerialAndChannels) {
  auto m = Loaded();
  m->Cmd_Click(kConnect);
  EXPECT_EQ(ui.Last(UiCall::Message).text,
            "将USB适配线，分别插入到【计算机】和【QZ现场定时记录仪】上，\n"
            "然后按下【QZ现场定时记录仪】的【显示】按钮，其上应该显示“ＵＳＢ.”\n"
            "如果显示的是其他，需要再按一下【复位】按钮，才显示“ＵＳＢ.”\n"
            "\n"
            "然后点击此处的【确定】按钮。");
  EXPECT_EQ(ui.Last(UiCall::Message).title, "");
  EXPECT_EQ(ui.Last(UiCall::Message).buttons, Buttons::OkCancel);
  EXPECT_EQ(Take(), (QStringList{"240,241,10,0,0,0,0,1", "240,241,60,0,0,0,0,33", "240,241,62,0,60,0,0,2"}));
  EXPECT_EQ(m->Ver_Label, "1.0.3.2.");
  EXPECT_EQ(m->Lbl_Sn1, "12345678");
  EXPECT_EQ(m->Label6, (std::array<QString, 2>{"QZ8", "65536"}));
  EXPECT_EQ(m->enabled, (Steps{true, true, true, true, true, true}));
  EXPECT_TRUE(m->autoEnabled);
  EXPECT_EQ(status.calls, (QStringList{"busy", "first:请稍等，正在联机读取信息....", "end"}));
  // The estimate follows at the next tick.
  m->Timer1_Timer();
  // The days follow from the count and the interval: 2978 starts at 48 a day last 62.04 days. At
  // ten minutes there are 144 a day, which gives 20.68 days for the same count.
  EXPECT_EQ(m->Lbl_ShebeiRongliang,
            (CapacityTexts{"设备存储容量：62.04 天；", "自启间隔：每30分钟自动启动一次；", "能容纳的次数：2978"}));
  m->ComB_TimeDist_Click(2);
  EXPECT_EQ(m->Lbl_ShebeiRongliang[2], "能容纳的次数：2978");
  EXPECT_EQ(m->Lbl_ShebeiRongliang[0], "设备存储容量：20.68 天；");
}

TEST_F(Set2EquipmentTest, ConnectRefusedOrCancelled) {
  auto m = Loaded();
  // The queued answer serves the first question only, so the second click below goes ahead. A
  // cancel must leave no trace: no report and not even a busy status.
  ui.answers = {Answer::Cancel};
  m->Cmd_Click(kConnect);
  EXPECT_TRUE(Take().isEmpty());
  EXPECT_TRUE(status.calls.isEmpty());

  Model().SetFailure(sim::Failure::Silent);
  m->Cmd_Click(kConnect);
  // With no answer to the first request, the other two are not sent. The step still ends its
  // status, and only the connect button stays enabled for another try.
  EXPECT_EQ(Take(), (QStringList{"240,241,10,0,0,0,0,1"}));
  EXPECT_EQ(m->Ver_Label, "不可识别的版本号,请重新联机。");
  EXPECT_EQ(m->enabled, (Steps{true, false, false, false, false, false}));
  EXPECT_FALSE(m->autoEnabled);
  EXPECT_EQ(status.calls, (QStringList{"busy", "first:请稍等，正在联机读取信息....", "end"}));
  EXPECT_FALSE(StationShowLoaded());
}

TEST_F(Set2EquipmentTest, ClearAsksAndSendsTheEraseCommand) {
  auto m = Connected();
  ui.answers = {Answer::No};
  m->Cmd_Click(kClear);
  // The refusal makes two calls, the question and then the notice that the clearing was cancelled.
  // Nothing may reach the logger in between.
  EXPECT_EQ(ui.calls.size(), 2u);
  EXPECT_EQ(ui.calls[0].title, "操作警示：");
  EXPECT_EQ(ui.calls[0].text,
            "如果设备中的有用数据还没有导出，请先使用“QZ设备数据获取”将其导出。\n\n"
            "即将进行的“清空设备”操作会将设备内的数据全部清除，并且无法恢复，\n"
            "请选择是否继续进行“清空设备”操作：");
  EXPECT_EQ(ui.calls[0].buttons, Buttons::YesNo);
  EXPECT_EQ(ui.calls[0].icon, Icon::Warning);
  EXPECT_EQ(ui.calls[1].text, "“清空设备”操作已被取消");
  EXPECT_EQ(ui.calls[1].title, "提示：");
  EXPECT_TRUE(Take().isEmpty());

  const qint64 before = clock.ElapsedMs();
  m->Cmd_Click(kClear);
  EXPECT_EQ(Take(), (QStringList{"240,241,63,0,0,0,0,0"}));
  // The step keeps waiting after the command, at least two seconds on the manual clock, while its
  // second caption says that the logger is being cleared.
  EXPECT_GE(clock.ElapsedMs() - before, 2000);
  EXPECT_EQ(status.calls,
            (QStringList{"busy", "first:请稍等，正在发送清空命令给设备.....", "first:正在清空QZ设备......", "end"}));
}

TEST_F(Set2EquipmentTest, SendParametersWritesSixPairsAndTheLoggerHoldsThem) {
  auto m = Connected();
  SetExample(*m);
  m->Cmd_Click(kSend);
  // The log is copied before Take(), the call that Connected uses to forget reports, because the
  // timing checks below need the time of each one.
  const auto log = Model().Log();
  EXPECT_EQ(Take(), kSendReports);
  ASSERT_EQ(log.size(), 12u);
  // Even entries are addresses and odd ones their data: 10 ms within a pair, 200 ms before the
  // next. The inner check stops at the last pair, since entry 12 does not exist.
  for (size_t k = 0; k < 12; k += 2) {
    EXPECT_EQ(log[k + 1].elapsedMs - log[k].elapsedMs, 10) << k;
    if (k + 2 < 12) {
      EXPECT_EQ(log[k + 2].elapsedMs - log[k + 1].elapsedMs, 200) << k;
    }
  }
  EXPECT_EQ(Model().Params(4, 6), (std::vector<uint8_t>{26, 5, 1, 8, 4, 40}));
  EXPECT_EQ(Model().Param(30), 11);
  EXPECT_EQ(Model().Param(50), 0);
  // The progress is the finished share of six pairs, rounded down: four of six is 66.67 and shows
  // as 66%.
  EXPECT_EQ(status.calls,
            (QStringList{"busy", "first:正在发送参数给QZ设备，进度：16%...", "first:正在发送参数给QZ设备，进度：33%...",
                         "first:正在发送参数给QZ设备，进度：50%...", "first:正在发送参数给QZ设备，进度：66%...",
                         "first:正在发送参数给QZ设备，进度：83%...", "first:正在发送参数给QZ设备，进度：100%...",
                         "end"}));
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(Set2EquipmentTest, TheFatPointerIsRandomAmongItsSlots) {
  auto m = Connected();
  m->fatSlot = Set2EquipmentModel(false, status).fatSlot;  // the default generator
  for (int round = 0; round < 5; ++round) {
    m->Cmd_Click(kSend);
    const int p = Model().Param(9);
    // The pointer is ten times the slot, so it must be a multiple of ten, and the upper limit of
    // 230 corresponds to slot 23. The clock moves between rounds so that the sends do not all
    // start at the same time.
    EXPECT_EQ(p % 10, 0);
    EXPECT_LE(p, 230);
    clock.Advance(7919);
  }
}

TEST_F(Set2EquipmentTest, NothingIsSentThatTheLoggerCannotTake) {
  auto m = Connected();
  m->StDate_Click(0, 100);  // 2100
  m->Cmd_Click(kSend);
  EXPECT_EQ(ui.Messages(), QStringList{kBadStartText});
  EXPECT_TRUE(Take().isEmpty());
  // The automatic sequence begins with the erase, so it must check the entries before its first
  // command. Otherwise a bad start time would be reported only after the logger's data was gone.
  m->AutoCmd_Click();
  EXPECT_EQ(ui.Messages(), (QStringList{kBadStartText, kBadStartText}));
  EXPECT_TRUE(Take().isEmpty());

  m->StDate_Click(0, 26);
  // Typed text that matches no list entry leaves the index at -1. The interval code comes from the
  // index, so there is nothing to send.
  m->ComB_TimeDist_Change("45分钟");
  EXPECT_EQ(m->ComB_TimeDist.index, -1);
  m->Cmd_Click(kSend);
  EXPECT_EQ(ui.Messages().last(), kBadIntervalText);
  EXPECT_TRUE(Take().isEmpty());
  m->StDate_Change(2, "31");  // April has 30 days
  // A valid interval is chosen again so that only the day can cause this refusal. Unlike a month
  // click, typing a day does not pull it back into range.
  m->ComB_TimeDist_Click(1);
  m->Cmd_Click(kSend);
  EXPECT_EQ(ui.Messages().last(), kBadStartText);
  EXPECT_TRUE(Take().isEmpty());
}

// A typed start hour that is no whole number 0 to 23 is refused, by the send and by the automatic
// sequence, instead of being sent as its leading number (0, 15, 10).
TEST_F(Set2EquipmentTest, AStartHourThatIsNoWholeNumberIsRefused) {
  auto m = Connected();
  for (const char* hour : {"", "abc", "-0.4", "1 5", "1e1"}) {
    SCOPED_TRACE(hour);
    m->StDate_Change(3, QString::fromUtf8(hour));
    // Messages pile up over the loop, so the count before each round picks out just its two
    // refusals, one from the send and one from the sequence.
    const qsizetype before = ui.Messages().size();
    m->Cmd_Click(kSend);
    m->AutoCmd_Click();
    EXPECT_EQ(ui.Messages().mid(before), (QStringList{kBadStartText, kBadStartText}));
    EXPECT_TRUE(Take().isEmpty());
  }
  m->StDate_Change(3, "15");
  m->Cmd_Click(kSend);
  EXPECT_EQ(Model().Param(7), 15);
}

TEST_F(Set2EquipmentTest, ClockHangUpAndTheirReports) {
  auto m = Connected();
  clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 0, 0)));
  m->Cmd_Click(kClock);
  // The second report carries the PC's date and time, with 4 for Thursday between month and day.
  // Its seconds are 1 although the clock stood at 0 when the step began; in the automatic sequence
  // they are 4, because the clearing and the sending come first.
  EXPECT_EQ(Take(), (QStringList{"240,241,71,0,0,0,0,0", "26,4,4,30,10,0,1,0"}));
  EXPECT_EQ(status.calls, (QStringList{"busy", "first:请稍等，正在校正设备时间.....", "end"}));

  m->Cmd_Click(kHangUp);
  EXPECT_EQ(Take(), (QStringList{"240,241,88,0,0,0,0,0"}));
  EXPECT_TRUE(m->hungUp);
  EXPECT_EQ(m->enabled, (Steps{true, false, false, false, false, false}));
  EXPECT_FALSE(m->autoEnabled);
  // Hanging up also forgets the serial in the shared USB link, not just on the dialog. The channel
  // and memory captions keep their last values.
  EXPECT_EQ(m->Lbl_Sn1, "");
  EXPECT_EQ(m->Ver_Label, "");
  EXPECT_EQ(UsbLink().QzSn, "");
  EXPECT_EQ(m->Label6, (std::array<QString, 2>{"QZ8", "65536"}));
  EXPECT_FALSE(Model().Powered());
}

TEST_F(Set2EquipmentTest, AutomaticSequenceClearsSendsSetsTheClockAndChecks) {
  auto m = Connected();
  SetExample(*m);
  // Records are loaded so that the erase has something to remove; otherwise the check's "already
  // cleared" result would prove little.
  ASSERT_TRUE(
      Model().LoadRecords(8, 1, sim::LoggerModel::SampleRecords(8, 5, QDateTime(QDate(2026, 4, 1), QTime(8, 0)), 30)));
  std::optional<QzCheckEntries> seen;
  std::unique_ptr<QzCheckModel> check;
  RecordingStatus checkStatus;
  // The callback stands in for the check window and runs inside the sequence, while the tag is set
  // and the automatic button is off. The check model is kept outside the callback so its results
  // can be read later, and has its own status recorder so the dialog's calls stay unmixed.
  m->showCheck = [&](const QzCheckEntries& e) {
    seen = e;
    EXPECT_EQ(m->autoTag, "use");
    EXPECT_FALSE(m->autoEnabled);
    check = std::make_unique<QzCheckModel>(e, false, checkStatus);
    check->Activate();
    EXPECT_TRUE(check->Command1_Click());
  };
  clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 0, 0)));
  m->AutoCmd_Click();

  QStringList expected{"240,241,63,0,0,0,0,0"};
  expected << kSendReports;
  expected << "240,241,71,0,0,0,0,0"
           << "26,4,4,30,10,0,4,0";
  // These are the reads after the clock is set. The ones at 1,40 and 1,48 start at the pointer 40
  // that the send step has just written and go on eight bytes further.
  expected << "240,241,60,0,0,0,0,33"
           << "240,241,62,1,40,0,0,2"
           << "240,241,62,1,40,0,0,2"
           << "240,241,62,1,48,0,0,2"
           << "240,241,70,0,0,0,0,2";
  EXPECT_EQ(Take(), expected);
  EXPECT_TRUE(ui.calls.empty());  // no history, no warning
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->year, "2026");
  EXPECT_EQ(seen->interval, " 30分钟(半小时)");
  EXPECT_EQ(seen->devStyle, "QZ现场定时自动测温记录仪");
  EXPECT_EQ(check->LBL_Huikui[1].text, "26-5-1,8:00 [正确]");
  EXPECT_EQ(check->LBL_Huikui[2].text, "30分钟 [正确]");
  EXPECT_EQ(check->LBL_Huikui[4].text, "已经被清空 (正确) ");
  EXPECT_EQ(check->LBL_Huikui[7].text, "+8613800999000 [正确]");
  EXPECT_EQ(check->LBL_Huikui[8].text, "13700000000 [正确]");
  EXPECT_EQ(check->Check1Note.text, "[正确]");
  EXPECT_EQ(check->LBL_Huikui[0].color, QzBlue());
  EXPECT_EQ(m->autoTag, "");
  EXPECT_TRUE(m->autoEnabled);
  EXPECT_EQ(m->enabled, (Steps{true, true, true, true, true, true}));
  EXPECT_EQ(status.calls.last(), "end");
}

TEST_F(Set2EquipmentTest, OneStepAtATime) {
  auto m = Connected();
  bool exitAllowed = true;
  bool tried = false;
  m->showCheck = [&](const QzCheckEntries&) {};
  // Clicks that arrive while the clear waits.
  ui.onMessage = [&](const MessageBoxRequest&) {};
  // A zero timer fires as soon as the clearing step processes events during its wait, so these
  // clicks arrive in the middle of it. They must be dropped, not queued: the erase command remains
  // the only report.
  QTimer::singleShot(0, [&] {
    tried = true;
    EXPECT_TRUE(m->Busy());
    m->Cmd_Click(kHangUp);
    m->Cmd_Click(kConnect);
    m->AutoCmd_Click();
    exitAllowed = m->CmdExit_Click();
  });
  m->Cmd_Click(kClear);
  // Without this check the test would also pass if the timer had never fired. In the same way
  // exitAllowed starts as true, so that false can only come from a refused exit.
  EXPECT_TRUE(tried);
  EXPECT_FALSE(exitAllowed);
  EXPECT_EQ(Take(), (QStringList{"240,241,63,0,0,0,0,0"}));
  EXPECT_FALSE(m->Busy());
  EXPECT_TRUE(m->CmdExit_Click());
}

TEST_F(Set2EquipmentTest, AFailedWriteStopsTheStepAndTheSequence) {
  auto m = Connected();
  SetExample(*m);
  bool checked = false;
  m->showCheck = [&](const QzCheckEntries&) { checked = true; };
  logger.Unplug();
  // Events are processed so that the unplugging can take effect before the next step tries to
  // write.
  PumpEvents();
  m->Cmd_Click(kSend);
  EXPECT_EQ(ui.Messages(), QStringList{kQzNotSentText});
  // No progress caption appears because the very first write fails. The sequence below likewise
  // gives a single message for its failed step and never reaches the check.
  EXPECT_EQ(status.calls, (QStringList{"busy", "end"}));
  m->AutoCmd_Click();
  EXPECT_EQ(ui.Messages(), (QStringList{kQzNotSentText, kQzNotSentText}));
  EXPECT_FALSE(checked);
  EXPECT_TRUE(Take().isEmpty());
  EXPECT_TRUE(m->autoEnabled);
  m->Cmd_Click(kClock);
  m->Cmd_Click(kHangUp);
  EXPECT_EQ(ui.Messages().size(), 4);
}

TEST_F(Set2EquipmentTest, ServiceModeOffersContinuousRecordingAndTheStepsAtOnce) {
  auto m = Loaded(true);
  EXPECT_EQ(m->enabled, (Steps{true, true, true, true, true, true}));
  EXPECT_TRUE(m->autoEnabled);
  ASSERT_EQ(m->ComB_TimeDist.items.size(), 7);
  // The seventh entry exists only in service mode. It has no fixed interval to calculate with, so
  // the captions stay bare, and it is sent as code 7, again one more than the index.
  m->ComB_TimeDist_Click(6);
  EXPECT_EQ(m->Lbl_ShebeiRongliang, kCapacityBareCaptions);
  m->Cmd_Click(kSend);
  EXPECT_EQ(Model().Param(8), 7);
}

TEST_F(Set2EquipmentTest, ExitSavesTheSmsSettingsOnlyForSeventeenChannels) {
  EXPECT_TRUE(SaveSetting("CSCA", "+8613800999000"));
  EXPECT_TRUE(SaveSetting("TargetCode", "13700000000"));
  auto m = Loaded();
  // With 8 channels the exit leaves the stored "1" alone. With 17 it writes the dialog's own
  // state, where sending is off after loading, so the value becomes "0" while both numbers stay as
  // they were.
  SensorCount = 8;
  EXPECT_TRUE(m->CmdExit_Click());
  EXPECT_EQ(Stored("ifSendSms"), "1");
  SensorCount = 17;
  EXPECT_TRUE(m->CmdExit_Click());
  EXPECT_EQ(Stored("ifSendSms"), "0");
  EXPECT_EQ(Stored("CSCA"), "+8613800999000");
  EXPECT_EQ(Stored("TargetCode"), "13700000000");
}

TEST_F(Set2EquipmentTest, ExitIsRefusedAndToldWhenTheSmsSettingsCannotBeStored) {
  auto m = Loaded();
  // The settings are blocked only after loading. With 8 channels nothing is written, so the exit
  // succeeds even now; with 17 the failed write is reported and the exit refused.
  ASSERT_TRUE(testing::BlockSettingsFile());
  const struct {
    int sensors;
    bool exits;
    QStringList messages;
  } cases[] = {
      {8, true, {}},                                  // nothing to store
      {17, false, {testing::kSettingsNotSavedText}},  // the window stays open
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sensors);
    ui.calls.clear();
    SensorCount = c.sensors;
    EXPECT_EQ(m->CmdExit_Click(), c.exits);
    EXPECT_EQ(ui.Messages(), c.messages);
  }
}

TEST_F(Set2EquipmentTest, SmsCentreQueryNeedsAConnectionAndAWebAddress) {
  auto m = Loaded();
  QList<NetInterfaceState> interfaces;
  // The source reads the local list by reference, so the interface added further down is seen
  // without installing it again. It is reset at the end of the test because the list goes out of
  // scope there.
  SetNetInterfaceSource([&] { return interfaces; });
  m->menu_Gsm_Center_Click();
  EXPECT_EQ(ui.Messages(), QStringList{"必须先连接到互联网,才能查看。"});
  EXPECT_EQ(ui.Last(UiCall::Message).title, "提示：");
  EXPECT_EQ(ui.Count(UiCall::OpenDoc), 0);

  NetInterfaceState eth;
  eth.name = "eth0";
  eth.up = eth.running = true;
  eth.addresses << QHostAddress("192.168.1.20");
  interfaces << eth;
  EXPECT_TRUE(SaveSetting(kWebRootKey, "https://qz.example.org"));
  m->menu_Gsm_Center_Click();
  EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, "https://qz.example.org/gsm_center");

  // Only a web address may be opened as a page. The count stays at 1, from the valid root above,
  // and each of these roots gives a message instead.
  for (const char* root : {"file:///etc", "javascript:alert(1)//", "/usr/bin"}) {
    EXPECT_TRUE(SaveSetting(kWebRootKey, root));
    m->menu_Gsm_Center_Click();
    EXPECT_EQ(ui.Count(UiCall::OpenDoc), 1) << root;
    EXPECT_TRUE(ui.Messages().last().startsWith(kNoWebPageText)) << root;
  }
  SetNetInterfaceSource({});
}

TEST_F(Set2EquipmentTest, DateAndTimeSettingsStartTheDesktopToolOrSaySoWhenNone) {
  auto m = Loaded();
  QTemporaryDir bin;
  const QByteArray oldPath = qgetenv("PATH");
  // The search path is narrowed to an empty folder, so no desktop tool of the test machine can be
  // found. The variable belongs to the whole process, so the old value is put back after the
  // second click.
  qputenv("PATH", bin.path().toLocal8Bit());
  m->SetPcDate_Click();
  EXPECT_EQ(ui.Messages(), QStringList{kNoDateToolText});
  EXPECT_EQ(ui.Count(UiCall::Start), 0);

  QFile tool(bin.filePath("gnome-control-center"));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write("#!/bin/sh\n");
  tool.close();
  // The file needs the execute permission, because a search for programs passes over files that
  // cannot be run.
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  m->SetPcDate_Click();
  qputenv("PATH", oldPath);
  EXPECT_EQ(ui.Last(UiCall::Start).text, bin.filePath("gnome-control-center"));
  EXPECT_EQ(ui.Last(UiCall::Start).args, QStringList{"datetime"});
  EXPECT_EQ(ui.Messages().size(), 1);
}

TEST_F(Set2EquipmentTest, HiddenLabelRunsTheInstalledSpecialFunction) {
  auto m = Loaded();
  m->Lbl_QZ15异常_Click();  // none installed: nothing happens
  int calls = 0;
  SetSpecialFunction([&](Set2EquipmentModel& dialog) {
    ++calls;
    EXPECT_EQ(&dialog, m.get());
    EXPECT_TRUE(dialog.Busy());
    // The hook reads the dialog the way a real special function would: the clock fields hold the
    // two-digit year, weekday and minute, and the inputs carry the preset interval index.
    dialog.GetPcClock();
    EXPECT_EQ(dialog.sYY, 26);
    EXPECT_EQ(dialog.sWW, 4);
    EXPECT_EQ(dialog.sNN, 20);
    EXPECT_EQ(dialog.SendInputs().intervalIndex, 3);
  });
  m->Lbl_QZ15异常_Click();
  // The hook refers to local variables of this test, so it is removed before they go out of scope.
  SetSpecialFunction(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(m->Busy());
  EXPECT_TRUE(Received().isEmpty());
}

}  // namespace
}  // namespace qz::testing
