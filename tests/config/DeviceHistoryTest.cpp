// The device history shown before a clear: the text with and without a read-out after the last
// setting, the warnings, the times it reads, and a log database that is absent, locked or damaged.
#include "config/DeviceHistory.h"
#include "config/Set2EquipmentModel.h"
#include "platform/Database.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/DamagedPages.h"

#include <QFile>

namespace qz::testing {
namespace {

// Checks the dialog text and the return value of ShowDevLog, and the time readers that go with it.
// Each history test puts rows into settinglog and gettinglog of a Log.mdb in the throw-away
// program folder, calls ShowDevLog with a serial and examines what ui recorded. The rows are plain
// text, so unreadable and empty times can be stored as easily as good ones. UnreadableLogTest
// builds on the same helpers and spoils the file between filling and asking.
class DeviceHistoryTest : public ConfigFixture {
 protected:
  // Now lies between the starts used below: 26-4-21 has passed, 26-5-1 is still ahead.
  DeviceHistoryTest() { clock.SetNow(QDateTime(QDate(2026, 4, 30), QTime(10, 20, 0))); }

  // The database handle is local and closes on return, so it cannot stand in the way of a later
  // exclusive open. A failed ASSERT leaves only this helper, not the test that called it.
  void AddSetting(const QString& serial, const QString& at, const QString& start, const QString& interval) {
    auto db = Database::Open(app.File("Log.mdb"), Database::Mode::Shared);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Execute(
        "insert into [settinglog] ([日期时间], [序列号], [开始巡检时间], [自动巡检间隔]) values (?, ?, ?, ?)",
        {at, serial, start, interval}));
  }
  // The serial comes first in the arguments but second in the row, after the time.
  void AddReadout(const QString& serial, const QString& at, const QString& storage) {
    auto db = Database::Open(app.File("Log.mdb"), Database::Mode::Shared);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Execute("insert into [gettinglog] ([日期时间], [序列号], [储存空间]) values (?, ?, ?)",
                            {at, serial, storage}));
  }

  // Fits only the setting of 26-5-1 with 30 minutes; a test with another start builds its own
  // head.
  const QString kHead =
      "在本计算机上，序列号为[12345678]的设备，上次被设置为:\r\n\r\n"
      "   ◆开始巡检时间= 26-5-1,8:00 [正确]◆\r\n"
      "   ◆自动巡检间隔= 30分钟 [正确]◆\r\n\r\n";
  const QString kWarning = "　！！上次设置后，还没有获取过数据！！\r\n";
  const QString kNever = "在本计算机上，对该设备还没有通过[QZ现场设备数据获取]过数据。";
};

TEST_F(DeviceHistoryTest, SetAndNeverReadOutWithTheStartAhead) {
  AddSetting("12345678", "2026-04-29 09:00:00", "26-5-1,8:00 [正确]", "30分钟 [正确]");
  // A later setting of another logger: it must not displace the one asked for.
  AddSetting("87654321", "2026-04-29 10:00:00", "26-6-1,8:00 [正确]", "60分钟 [正确]");
  // False although the history was shown; true is the answer for a logger with no setting in the
  // log.
  EXPECT_FALSE(ShowDevLog("12345678", status));
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].title, "设备与本计算机发生过的联系：");
  EXPECT_EQ(ui.calls[0].buttons, Buttons::Ok);
  // Both checks hold; the warning is shown once.
  EXPECT_EQ(ui.calls[0].text, kHead + kWarning + kNever);
}

TEST_F(DeviceHistoryTest, ReadOutAfterTheSettingAndStartPassed) {
  AddSetting("12345678", "2026-03-01 09:00:00", "26-3-2,8:00 [正确]", "30分钟 [正确]");
  // Of the two settings this one is expected in the text, being the later.
  AddSetting("12345678", "2026-04-20 09:00:00", "26-4-21,8:00 [正确]", "30分钟 [正确]");
  // The read-out of 04-29 follows the setting of 04-20, so no warning is due although the start
  // has passed.
  AddReadout("12345678", "2026-04-29 17:30:00", "最后记录时间：2026-04-29,17:00:00");
  const QString head =
      "在本计算机上，序列号为[12345678]的设备，上次被设置为:\r\n\r\n"
      "   ◆开始巡检时间= 26-4-21,8:00 [正确]◆\r\n"
      "   ◆自动巡检间隔= 30分钟 [正确]◆\r\n\r\n";
  const QString readout =
      "在本计算机上，对该设备最近一次通过[QZ现场设备数据获取] \r\n"
      "   ◆上传数据时间是：2026-04-29 17:30:00◆\r\n"
      "   ◆储存空间内的信息为：◆最后记录时间：2026-04-29,17:00:00\r\n";
  EXPECT_FALSE(ShowDevLog("12345678", status));
  EXPECT_EQ(ui.Last(UiCall::Message).text, head + readout);

  // A read-out older than the last setting: the warning.
  AddSetting("12345678", "2026-04-30 08:00:00", "26-4-30,9:00 [正确]", "30分钟 [正确]");
  // The setting of 04-30 08:00 is now newer than the read-out of 04-29 17:30, and its start at
  // 9:00 is already past at 10:20. The head has changed with it, so only the end of the text is
  // compared.
  EXPECT_FALSE(ShowDevLog("12345678", status));
  EXPECT_TRUE(ui.Last(UiCall::Message).text.endsWith(readout + kWarning));
}

TEST_F(DeviceHistoryTest, TimesThatCannotBeReadCountAsNotReadOut) {
  // Neither the setting time nor a start marked [不符] can be read as a time, and the warning
  // appears in spite of the stored read-out.
  AddSetting("12345678", "yesterday", "26-4-21,8:00 [不符]", "30分钟 [正确]");
  AddReadout("12345678", "2026-04-29 17:30:00", "x");
  EXPECT_FALSE(ShowDevLog("12345678", status));
  EXPECT_TRUE(ui.Last(UiCall::Message).text.endsWith("◆x\r\n" + kWarning));
  // No setting time: no checks at all.
  AddSetting("12345678", "", "26-4-21,8:00 [正确]", "30分钟 [正确]");
  EXPECT_FALSE(ShowDevLog("12345678", status));
  EXPECT_TRUE(ui.Last(UiCall::Message).text.endsWith("◆x\r\n"));
}

TEST_F(DeviceHistoryTest, NeverSetOrAbsentShowNothing) {
  // True means that the log was read and holds no setting of this serial. With the file gone the
  // answer is false, again without a dialog.
  EXPECT_TRUE(ShowDevLog("12345678", status));
  EXPECT_TRUE(ui.calls.empty());
  QFile::remove(app.File("Log.mdb"));
  EXPECT_FALSE(ShowDevLog("12345678", status));
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(LogDatabasePath(), "");
}

// A log that cannot be read is told with its cause, never taken for a logger never set or never
// read out.
struct UnreadableLogCase {
  const char* name;
  // Receives the path of the log. The holder slot lets a case keep the file locked after the
  // function has returned.
  std::function<void(const QString& log, std::unique_ptr<Database>* holder)> spoil;
  // UTF-8 text, expected in the message after the file name.
  const char* reason;
};

class UnreadableLogTest : public DeviceHistoryTest {
 protected:
  // A setting of 12345678 and many read-outs of it, enough for a table of several pages.
  void FillLog() {
    AddSetting("12345678", "2026-04-29 09:00:00", "26-5-1,8:00 [正确]", "30分钟 [正确]");
    auto db = Database::Open(app.File("Log.mdb"), Database::Mode::Shared);
    ASSERT_TRUE(db);
    // One transaction for all the rows. 200 rows of 300 characters make 60,000 characters, which
    // gives part-way damage an intact beginning to follow.
    ASSERT_TRUE(db->Begin());
    for (int i = 0; i < 200; ++i)
      ASSERT_TRUE(db->Execute("insert into [gettinglog] ([日期时间], [序列号], [储存空间]) values (?, ?, ?)",
                              {"2026-04-29 17:30:00", "12345678", QString(300, u'x')}));
    ASSERT_TRUE(db->Commit());
  }
};

const UnreadableLogCase kUnreadableLogs[] = {
    {"held by another program",
     [](const QString& log, std::unique_ptr<Database>* holder) {
       *holder = Database::Open(log, Database::Mode::Exclusive);
       // The handle stays open in the caller's holder, so the lock lasts through the ShowDevLog
       // call.
       ASSERT_TRUE(*holder);
     },
     "文件正被其他程序使用"},
    {"no database",
     [](const QString& log, std::unique_ptr<Database>*) {
       // Leaving the lambda closes the file, so the junk is on disk before the log is asked.
       QFile damaged(log);
       ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
       damaged.write(QByteArray(4096, 'x'));
     },
     "不是数据库文件"},
    {"settings damaged",
     [](const QString& log, std::unique_ptr<Database>*) {
       testing::DamagePages(log, "settinglog", testing::Damage::WholeTable);
     },
     "文件已损坏"},
    {"settings behind an intact index",
     [](const QString& log, std::unique_ptr<Database>*) {
       // The index on the serial stays whole, so a lookup can begin well and fail only at the
       // table's own rows.
       testing::DamagePages(log, "settinglog", testing::Damage::TableBehindIndex, {"序列号"});
     },
     "文件已损坏"},
    {"read-outs damaged part-way",
     [](const QString& log, std::unique_ptr<Database>*) {
       // The setting is still readable here, yet the expected message holds the failure alone and
       // no half history.
       testing::DamagePages(log, "gettinglog", testing::Damage::PartWay);
     },
     "文件已损坏"},
};

TEST_F(UnreadableLogTest, IsToldWithItsCause) {
  for (const UnreadableLogCase& c : kUnreadableLogs) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh log. QFile::copy does not overwrite, so the spoilt file of
    // the previous case has to go first.
    QFile::remove(app.File("Log.mdb"));
    ASSERT_TRUE(QFile::copy(BuiltFile("Log.mdb"), app.File("Log.mdb")));
    // The copy takes over the permissions of its source, which may be read-only, and the log must
    // be writable to be filled.
    QFile(app.File("Log.mdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_NO_FATAL_FAILURE(FillLog());
    // Declared inside the loop so that an exclusive lock ends with its case, before the next one
    // replaces the file.
    std::unique_ptr<Database> holder;
    ASSERT_NO_FATAL_FAILURE(c.spoil(app.File("Log.mdb"), &holder));
    ui.calls.clear();
    EXPECT_FALSE(ShowDevLog("12345678", status));
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].title, "设备与本计算机发生过的联系：");
    EXPECT_EQ(ui.calls[0].text, QStringLiteral("数据文件“Log.mdb”无法读取：%1。").arg(QString::fromUtf8(c.reason)));
  }
}

TEST_F(DeviceHistoryTest, TheClearGoesOnWhateverTheLogHolds) {
  AddSetting("12345678", "2026-04-29 09:00:00", "26-5-1,8:00 [正确]", "30分钟 [正确]");
  auto m = std::make_unique<Set2EquipmentModel>(false, status);
  m->Load();
  m->Cmd_Click(Set2EquipmentModel::kConnect);
  // Drops the reports of the connect step, so that the next Take holds those of the clear alone.
  Take();
  ui.calls.clear();
  m->Cmd_Click(Set2EquipmentModel::kClear);
  // The history comes first and the operation warning second; the clear is sent after both.
  ASSERT_EQ(ui.calls.size(), 2u);
  EXPECT_EQ(ui.calls[0].title, "设备与本计算机发生过的联系：");
  EXPECT_EQ(ui.calls[1].title, "操作警示：");
  EXPECT_EQ(Take(), QStringList{"240,241,63,0,0,0,0,0"});

  ui.calls.clear();
  {
    // The scope gives the lock back as soon as the clear has returned.
    auto holder = Database::Open(app.File("Log.mdb"), Database::Mode::Exclusive);
    m->Cmd_Click(Set2EquipmentModel::kClear);
  }
  ASSERT_EQ(ui.calls.size(), 2u);
  EXPECT_EQ(ui.calls[0].text, "数据文件“Log.mdb”无法读取：文件正被其他程序使用。");
  EXPECT_EQ(ui.calls[1].title, "操作警示：");
  EXPECT_EQ(Take(), QStringList{"240,241,63,0,0,0,0,0"});
}

TEST_F(DeviceHistoryTest, TimesOfTheLog) {
  EXPECT_EQ(LogTimeText(QDateTime(QDate(2026, 4, 3), QTime(7, 5, 9))), "2026-04-03 07:05:09");
  EXPECT_EQ(ReadLogTime("2026-04-03 07:05:09"), QDateTime(QDate(2026, 4, 3), QTime(7, 5, 9)));
  // Slashes and single digits are read as well, though LogTimeText writes dashes and two digits.
  EXPECT_EQ(ReadLogTime("2026/4/3 7:05:09"), QDateTime(QDate(2026, 4, 3), QTime(7, 5, 9)));
  // A date alone counts as its midnight.
  EXPECT_EQ(ReadLogTime("2026-4-3"), QDateTime(QDate(2026, 4, 3), QTime(0, 0)));
  EXPECT_FALSE(ReadLogTime("2026-02-30 07:05:09"));
  EXPECT_FALSE(ReadLogTime(""));
  // The two-digit year 26 becomes 2026 and the mark [正确] is passed over, while [不符] makes the
  // whole text unreadable.
  EXPECT_EQ(ReadStartText("26-5-1,8:00 [正确]"), QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
  EXPECT_FALSE(ReadStartText("26-5-1,8:00 [不符]"));
  EXPECT_FALSE(ReadStartText("0-13-1,8:00"));
}

}  // namespace
}  // namespace qz::testing
