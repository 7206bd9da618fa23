// The device check window against the logger simulator: the settings comparison with its verdicts
// and colours, the memory status, the clock with its one retry, short replies, the settinglog row,
// and the window itself offscreen.
#include "config/DeviceHistory.h"
#include "config/QzCheckModel.h"
#include "config/ui/Frm_QZ_Answer.h"
#include "core/AccessWord.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "tests/config/ConfigFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace qz::testing {
namespace {

// What the configuration dialog would have shown for the settings that the fixture loads into the
// logger. The two agree field by field, so a test gets a mismatch by changing one side only. The
// interval is a whole list entry with its leading blank, and it stands for code 4 in the logger.
QzCheckEntries Entries() {
  QzCheckEntries e;
  e.year = "2026";
  e.month = "5";
  e.day = "1";
  e.hour = "8";
  e.interval = " 30分钟(半小时)";
  e.centre = "+8613800999000";
  e.target = "13700000000";
  e.checkGsm = 0;
  e.devStyle = "QZ现场定时自动测温记录仪";
  return e;
}

// One byte for each character up to the terminator, which is not copied. Writing a number
// therefore touches only as many parameters as it has characters: 14 for the centre, 11 for the
// target.
std::vector<uint8_t> Codes(const char* text) {
  std::vector<uint8_t> out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<uint8_t>(*p));
  return out;
}

// Rows of settinglog, each as its 13 texts after ID.
std::vector<QStringList> SettingLog(const QString& path) {
  // An empty result can also mean that the database did not open, so a test that expects no rows
  // must make sure that nothing still locks the file.
  std::vector<QStringList> out;
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  if (!db) return out;
  auto rs = db->Query("select * from [settinglog] order by [ID]");
  EXPECT_TRUE(rs);
  if (!rs) return out;
  // Reading has to finish with End, so a read that breaks off midway fails the test and is not
  // taken for a shorter table.
  EXPECT_EQ(rs->ForEach([&](const RowSet& r) {
    QStringList row;
    // Column 0 is the ID, so the texts start at 1 and row[k] holds column k + 1.
    for (int k = 1; k <= 13; ++k) row << r.Text(k);
    out.push_back(row);
  }),
            RowStep::End);
  return out;
}

// Each test starts with a logger that agrees with Entries() and whose clock equals the computer's.
// A test then spoils single parameters before Run(), because the check reads the logger during
// Activate().
class CheckWindowTest : public ConfigFixture {
 protected:
  CheckWindowTest() {
    clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 20, 30)));
    // What the configuration dialog sent: 2026-05-01 08:00, 30 minutes, pointer 40, the numbers.
    Model().SetParams(4, {26, 5, 1, 8, 4, 40, 0});
    // The parameters are addressed singly: 4 to 7 hold year, month, day and hour, 8 the interval
    // code, 9 the pointer, 10 the SMS switch. The centre number starts at 11, the length of the
    // target number is at 30 and its digits start at 31.
    Model().SetParams(11, Codes("+8613800999000"));
    Model().SetParams(30, {11});
    Model().SetParams(31, Codes("13700000000"));
    Model().SetLoggerTime(clock.Now());
  }

  // Goes through Activate() as the window does, so settings, memory status and clock are all read.
  // Tests that want one part only build the model themselves and call that button's handler.
  QzCheckModel Run(const QzCheckEntries& e = Entries()) {
    QzCheckModel m(e, false, status);
    m.Activate();
    return m;
  }
};

TEST_F(CheckWindowTest, AConfiguredLoggerGetsEveryVerdictRight) {
  QzCheckModel m = Run();
  // One request for the settings, three for the memory status and one for the clock. The memory
  // requests carry the pointer from parameter 9: 40 twice, then 40 + 8 = 48.
  EXPECT_EQ(Take(), (QStringList{"240,241,60,0,0,0,0,33", "240,241,62,1,40,0,0,2", "240,241,62,1,40,0,0,2",
                                 "240,241,62,1,48,0,0,2", "240,241,70,0,0,0,0,2"}));
  EXPECT_EQ(m.Tag, "has run");
  EXPECT_EQ(m.LBL_Huikui[3].text, "12345678");
  EXPECT_EQ(m.LBL_Huikui[1], (LabelState{"26-5-1,8:00 [正确]", QzBlue(), true}));
  EXPECT_EQ(m.LBL_Huikui[2], (LabelState{"30分钟 [正确]", QzBlue(), true}));
  EXPECT_EQ(m.LBL_Huikui[5], (LabelState{"0.1℃", QzBlue(), true}));
  EXPECT_EQ(m.LBL_Huikui[6], (LabelState{"40 [自动]", QzBlue(), true}));
  EXPECT_EQ(m.LBL_Huikui[4], (LabelState{"已经被清空 (正确) ", QzBlue(), true}));
  EXPECT_FALSE(m.Label1.visible);
  EXPECT_EQ(m.storageTag, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
  // The digit after 周 is the weekday; 30 April 2026 is a Thursday, hence 4.
  EXPECT_EQ(m.LBL_Huikui[0], (LabelState{"26-4-30 10:20:30周4", QzBlue(), true}));
  EXPECT_EQ(m.Lbl_Pc_Clock.text, "26-4-30 10:20:30周4");
  EXPECT_EQ(m.LBL_Huikui[7], (LabelState{"+8613800999000 [正确]", QzBlue(), true}));
  EXPECT_EQ(m.LBL_Huikui[8], (LabelState{"13700000000 [正确]", QzBlue(), true}));
  EXPECT_FALSE(m.Check1);
  EXPECT_EQ(m.Check1Note, (LabelState{"[正确]", QzBlue(), true}));
  EXPECT_EQ(m.buttonsEnabled, (std::array<bool, 3>{true, true, true}));
  // The clock is read inside the last memory step, so its busy and end lie within the outer pair
  // and the list closes with two ends. Four of each keep the status balanced.
  EXPECT_EQ(status.calls,
            (QStringList{"busy", "first:请稍等，正在查看设备分区表.....", "first:请稍等，正在查看设备文件.....", "end",
                         "busy", "first:请稍等，正在查看设备分区表.....", "end", "busy",
                         "first:请稍等，正在查看设备分区表.....", "busy", "first:请稍等，正在读取设备时钟.....", "end",
                         "end"}));
  // Later activations do nothing.
  m.Activate();
  // Take() above emptied the log, so an empty list here shows that the second activation sent
  // nothing.
  EXPECT_TRUE(Take().isEmpty());
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(CheckWindowTest, DifferencesAreMarkedRed) {
  // Parameter 7 is the start hour: 9 against the entry's 8.
  Model().SetParam(7, 9);
  // Same length as the expected number, so the length at 30 still holds and only the digits
  // differ.
  Model().SetParams(31, Codes("13900000000"));
  // 14 at address 10 means SMS on. The box shows the logger's state, so it is ticked, and the red
  // note says that the entry was off.
  Model().SetParam(10, 14);
  QzCheckModel m = Run();
  EXPECT_EQ(m.LBL_Huikui[1], (LabelState{"26-5-1,9:00 [不符]", QzRed(), true}));
  EXPECT_EQ(m.LBL_Huikui[8], (LabelState{"13900000000 [不符]", QzRed(), true}));
  EXPECT_TRUE(m.Check1);
  EXPECT_EQ(m.Check1Color, QzRed());
  EXPECT_EQ(m.Check1Note, (LabelState{"[不符]", QzRed(), true}));

  QzCheckEntries year2100 = Entries();
  year2100.year = "2100";
  // Year byte 0 would equal 2100 cut to two digits. The verdict must still be a mismatch, so
  // comparing only the last two digits of the year would fail here.
  Model().SetParams(4, {0, 5, 1, 8});
  QzCheckModel y = Run(year2100);
  EXPECT_EQ(y.LBL_Huikui[1], (LabelState{"0-5-1,8:00 [不符]", QzRed(), true}));
}

// Codes 1 to 6 stand for the timed entries and 7 for continuous recording. Codes 0, 7 and 9 all
// show the same error text, yet 7 is right when the continuous entry was chosen. The verdict thus
// cannot be drawn from the shown text alone.
TEST_F(CheckWindowTest, IntervalVerdicts) {
  struct Case {
    int code;
    const char* entry;
    const char* shown;
    bool right;
  } cases[] = {
      {1, "  1分钟(一般用于调试)", "1分钟", true},   {6, "120分钟( 2小时)", "120分钟", true},
      {3, " 30分钟(半小时)", "10分钟", false},       {7, "0分钟(连续自动记录)", "通讯错误", true},
      {0, "0分钟(连续自动记录)", "通讯错误", false}, {9, "0分钟(连续自动记录)", "通讯错误", false},
      {7, " 30分钟(半小时)", "通讯错误", false},
  };
  for (const Case& c : cases) {
    Model().SetParam(8, static_cast<uint8_t>(c.code));
    QzCheckEntries e = Entries();
    e.interval = QString::fromUtf8(c.entry);
    QzCheckModel m(e, false, status);
    // Only the settings are read here, so neither the memory nor the clock can affect the result.
    m.CmdSetInfo_Click();
    EXPECT_EQ(m.LBL_Huikui[2], (LabelState{QString::fromUtf8(c.shown) + (c.right ? " [正确]" : " [不符]"),
                                           c.right ? QzBlue() : QzRed(), true}))
        << c.code << c.entry;
  }
}

// A pointer of 240 is still accepted, and its last request goes to 240 + 8 = 248. With 250 the
// pointer is reported as wrong and no memory request is sent, but the clock is read all the same.
TEST_F(CheckWindowTest, FatPointerBoundsAndTheMemoryStatus) {
  Model().SetParam(9, 240);
  QzCheckModel m = Run();
  EXPECT_EQ(m.LBL_Huikui[6].text, "240 [自动]");
  // Take() also clears the log, so the list checked after the second run holds that run's requests
  // only.
  const QStringList reports = Take();
  EXPECT_EQ(reports.mid(1, 3),
            (QStringList{"240,241,62,1,240,0,0,2", "240,241,62,1,240,0,0,2", "240,241,62,1,248,0,0,2"}));

  Model().SetParam(9, 250);
  QzCheckModel bad = Run();
  EXPECT_EQ(bad.LBL_Huikui[6], (LabelState{"有误.", QzRed(), true}));
  EXPECT_EQ(bad.LBL_Huikui[4], (LabelState{"通讯失败,请重试！", QzRed(), true}));
  EXPECT_EQ(Take(), (QStringList{"240,241,60,0,0,0,0,33", "240,241,70,0,0,0,0,2"}));
}

TEST_F(CheckWindowTest, RecordsInTheMemoryShowTheDetail) {
  Model().SetParam(9, 40);
  // Twelve records 30 minutes apart from 08:00 put the last one at 08:00 + 11 × 30 minutes =
  // 13:30. The address 242 is 11 × 22, the start of the twelfth record at 22 bytes each.
  ASSERT_TRUE(
      Model().LoadRecords(8, 1, sim::LoggerModel::SampleRecords(8, 12, QDateTime(QDate(2026, 4, 1), QTime(8, 0)), 30)));
  QzCheckModel m = Run();
  EXPECT_EQ(m.LBL_Huikui[4], (LabelState{"已有数据！ × ", QzRed(), true}));
  EXPECT_TRUE(m.Label1.visible);
  EXPECT_EQ(m.Label1.text, "最后记录时间：2026-04-01,13:30:00\r\n最后记录地址：242\r\n已经记录次数：12");
}

TEST_F(CheckWindowTest, ClockOffByMoreThanFiveMinutesAndAClockThatIsNoDate) {
  // Six minutes slow: the label keeps the logger's own time, 10:14:30, and adds the remark about
  // the error.
  Model().SetLoggerTime(clock.Now().addSecs(-6 * 60));
  QzCheckModel m = Run();
  EXPECT_EQ(m.LBL_Huikui[0], (LabelState{"26-4-30 10:14:30周4 误差过大", QzRed(), true}));

  Model().SetFailure(sim::Failure::ImpossibleMonth);
  // Never activated, so the requests counted below come from the clock button alone. Take() drops
  // those of the first run.
  QzCheckModel n(Entries(), false, status);
  Take();
  const qint64 before = clock.ElapsedMs();
  n.Cmd_Clock_Click();
  // The first try and its single retry, with at least 100 ms of virtual time spent. The message
  // comes once, not once per try.
  EXPECT_EQ(Take(), (QStringList{"240,241,70,0,0,0,0,2", "240,241,70,0,0,0,0,2"}));
  EXPECT_GE(clock.ElapsedMs() - before, 100);
  EXPECT_EQ(ui.Messages(), QStringList{"设备时钟有错误！"});
  EXPECT_EQ(ui.Last(UiCall::Message).title, "");
}

TEST_F(CheckWindowTest, ASilentLoggerLeavesTheLabelsEmptyAndNeverCrashes) {
  Model().SetFailure(sim::Failure::Silent);
  QzCheckModel m = Run();
  // Labels 4 and 0 are left out because they are checked on their own below; label 4 is the one
  // that shows a failure text.
  for (int k : {1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(m.LBL_Huikui[static_cast<size_t>(k)].text, "") << k;
  EXPECT_EQ(m.LBL_Huikui[4], (LabelState{"通讯失败,请重试！", QzRed(), true}));
  EXPECT_EQ(m.LBL_Huikui[0].text, "");
  EXPECT_EQ(ui.Messages(), QStringList{"设备时钟有错误！"});

  // Only the header of each reply: the same.
  Model().SetFailure(sim::Failure::HeaderOnly);
  QzCheckModel h = Run();
  EXPECT_EQ(h.LBL_Huikui[1].text, "");
  EXPECT_EQ(h.LBL_Huikui[4].text, "通讯失败,请重试！");
}

TEST_F(CheckWindowTest, ExitWritesOneSettinglogRowWithTheLabelsAsShown) {
  QzCheckModel m = Run();
  // The clock moves on 35 seconds after the check. The row is stamped with the time of leaving,
  // while both clock texts keep the time at which they were read.
  clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 21, 5)));
  EXPECT_TRUE(m.Command1_Click());
  const auto rows = SettingLog(app.File("Log.mdb"));
  ASSERT_EQ(rows.size(), 1u);
  // After the time and the device style come labels 3, 1, 2, 5, 6 and 4 in that order, so the
  // columns do not follow the label numbers.
  EXPECT_EQ(rows[0], (QStringList{"2026-04-30 10:21:05", "QZ现场定时自动测温记录仪", "12345678", "26-5-1,8:00 [正确]",
                                  "30分钟 [正确]", "0.1℃", "40 [自动]", "已经被清空 (正确) ", "26-4-30 10:20:30周4",
                                  "26-4-30 10:20:30周4", "+8613800999000 [正确]", "13700000000 [正确]", "0"}));
  // Nothing read: a row all the same.
  QzCheckModel empty(Entries(), false, status);
  EXPECT_TRUE(empty.Command1_Click());
  EXPECT_EQ(SettingLog(app.File("Log.mdb")).size(), 2u);
}

TEST_F(CheckWindowTest, TheLogDatabaseIsFoundInAnyLetterCase) {
  QString current = "Log.mdb";
  size_t rows = 0;
  for (const char* name : {"log.mdb", "LOG.MDB", "Log.MDB"}) {
    SCOPED_TRACE(name);
    // The same database is renamed each time and keeps its rows, so the count must grow by one per
    // name.
    ASSERT_TRUE(QFile::rename(app.File(current), app.File(name)));
    current = name;
    QzCheckModel m = Run();
    EXPECT_TRUE(m.Command1_Click());
    EXPECT_EQ(SettingLog(app.File(name)).size(), ++rows);
    EXPECT_EQ(ListFiles(app.Path(), "Log.mdb"), QStringList({name}));  // no second log database
  }
}

TEST_F(CheckWindowTest, ALockedLogDatabaseIsToldAndAnAbsentOneSkippedSilently) {
  QzCheckModel m(Entries(), false, status);
  {
    // The inner block ends the exclusive lock before SettingLog() opens the file. Otherwise its
    // zero rows could come from a failed open.
    auto holder = Database::Open(app.File("Log.mdb"), Database::Mode::Exclusive);
    ASSERT_TRUE(holder);
    EXPECT_TRUE(m.Command1_Click());  // the window closes all the same
  }
  EXPECT_EQ(SettingLog(app.File("Log.mdb")).size(), 0u);
  EXPECT_EQ(ui.TitledMessages(),
            QStringList{"错误发生：|设备设置记录没有保存：无法写入文件“Log.mdb”（文件正被其他程序使用）。"});
  // Clears the message about the lock, so the last check speaks only for the absent file, which
  // must not be created either.
  ui.calls.clear();
  QFile::remove(app.File("Log.mdb"));
  EXPECT_TRUE(m.Command1_Click());
  EXPECT_FALSE(QFile::exists(app.File("Log.mdb")));
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(CheckWindowTest, WindowRunsTheCheckAtItsFirstShowingAndClosesOnlyThroughExit) {
  ServiceMode = false;
  SetCommandLine(QString());
  Frm_QZ_Answer w(nullptr, Entries());
  EXPECT_EQ(w.windowTitle(), "QZ设备回馈信息：");
  EXPECT_FALSE(w.AutoCmd->isVisibleTo(&w));
  w.show();
  // The check is given several rounds of the event loop to run after show().
  for (int k = 0; k < 5; ++k) PumpEvents();
  EXPECT_EQ(w.Model().Tag, "has run");
  EXPECT_EQ(w.findChild<QLabel*>("LBL_Huikui_1")->text(), "26-5-1,8:00 [正确]");
  EXPECT_EQ(w.LBL_Huikui[1]->palette().color(QPalette::WindowText), QzBlue());
  EXPECT_EQ(w.findChild<QLabel*>("LBL_Huikui_4")->text(), "已经被清空 (正确) ");
  EXPECT_FALSE(w.Label1->isVisible());
  EXPECT_FALSE(w.Pic_Gsm->isVisible());
  EXPECT_EQ(w.LBL_Huikui[7]->text(), "+8613800999000 [正确]");
  EXPECT_EQ(Take().size(), 5);

  // Escape, close() and reject() must each leave the window open and write no row. Only the button
  // does both, which keeps it at one row per check.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &esc);
  w.close();
  w.reject();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(SettingLog(app.File("Log.mdb")).size(), 0u);
  w.findChild<QPushButton*>("Command1")->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(SettingLog(app.File("Log.mdb")).size(), 1u);
  EXPECT_TRUE(Take().isEmpty());
}

TEST_F(CheckWindowTest, AutomaticButtonVisibleInServiceForm) {
  SetCommandLine(QStringLiteral("KALPO"));
  EXPECT_TRUE(CheckWindowServiceForm());
  // Emptied again so that ServiceMode alone has to bring up the button.
  SetCommandLine(QString());
  ServiceMode = true;
  Frm_QZ_Answer w(nullptr, Entries());
  // isVisibleTo() tells whether the button would show along with its window, so the window need
  // not be opened. The button lies beyond the right edge at the initial width.
  EXPECT_TRUE(w.AutoCmd->isVisibleTo(&w));
  EXPECT_GT(w.AutoCmd->x(), w.width());
  // A global that would otherwise stay set after this test.
  ServiceMode = false;
}

}  // namespace
}  // namespace qz::testing
