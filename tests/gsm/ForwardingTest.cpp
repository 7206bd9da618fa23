#include "gsm/Forwarding.h"

#include "core/IniFile.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "tests/support/AppFolder.h"
#include "tests/maintenance/OpenTransaction.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/RefusingDisk.h"
#include "tests/support/UnwritableSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qz {
namespace {

// Program folder with forwarding on every 60 minutes to +8613900000009, a recording sender and a
// fixed computer clock.
class ForwardingTest : public ::testing::Test {
 protected:
  ForwardingTest() : clock_(QDateTime(QDate(2025, 3, 1), QTime(10, 0, 30))), scoped_(&clock_) {
    EXPECT_TRUE(SaveSetting("FwGsmCode", "+8613900000009"));
    EXPECT_TRUE(SaveSetting("FwGsmFun", "1"));
    EXPECT_TRUE(SaveSetting("FwGsmTimedist", "60分钟(1时)"));
  }

  void AddLogRow(const QString& serial, const QString& myId, const QString& t3 = "3", const QString& count = "0") {
    auto db = Database::Open(app_.File("Log.mdb"), Database::Mode::Shared);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Execute(
        "INSERT INTO [测量数据] (MyId,站点编号,接收日期,接收时间,主地址,t1,t2,t3,t4,t5,t6,t7,t8,t9,t10,t11,t12,t13,t14,t15,"
        "短信转发次数) VALUES (?,?,?,?,?,'1','2',?,'4','5','6','7','8','9','10','11','12','13','14','15',?)",
        {myId, serial, myId.mid(0, 4) + "-" + myId.mid(4, 2) + "-" + myId.mid(6, 2),
         myId.mid(8, 2) + ":" + myId.mid(10, 2) + ":00", serial, t3, count}));
  }

  QString Count(qint64 id) {
    auto db = Database::Open(app_.File("Log.mdb"), Database::Mode::ReadOnly);
    auto rs = db->Query("SELECT [短信转发次数] FROM [测量数据] WHERE Id = ?", {id});
    return rs && rs->LastStep() == RowStep::Row ? rs->Text(0) : QString("<none>");
  }

  ForwardingOutcome Run(bool modemTakesIt = true) {
    return FwGsmOnTime(held_, [&](const QString& number, const QString& text) {
      sent_ << number + " " + text;
      return modemTakesIt;
    });
  }

  testing::TempAppFolder app_;
  ManualClock clock_;
  ScopedClock scoped_;
  QStringList sent_;
  HeldForwardCounts held_;
};

TEST_F(ForwardingTest, OneLoggerGoesOutOnceThenWaitsForTheInterval) {
  AddLogRow("12345678", "20250301093000");
  AddLogRow("12345678", "20250301094500", "241");
  const ForwardingOutcome first = Run();
  EXPECT_EQ(first.sent, 1);
  EXPECT_EQ(sent_, QStringList{"+8613900000009 2025-03-01,09:45:00,SN12345678:1,2,E1,4,5,6,7,8,9,10,11,12,13,14,15,"
                               "(Fw By PC)."});
  EXPECT_EQ(Count(2), "1");
  EXPECT_EQ(Count(1), "0");
  EXPECT_EQ(Setting("FwGsmHTime", ""), "2025-03-01 10:00:30");
  EXPECT_EQ(Setting("FwGsmLastId", ""), "2");

  // A new row 59 minute boundaries later: not due yet; at 60 it goes.
  AddLogRow("12345678", "20250301100000");
  clock_.SetNow(QDateTime(QDate(2025, 3, 1), QTime(10, 59, 59)));
  EXPECT_EQ(Run().end, ForwardingEnd::NotDue);
  clock_.SetNow(QDateTime(QDate(2025, 3, 1), QTime(11, 0, 0)));
  EXPECT_EQ(Run().sent, 1);
  EXPECT_EQ(sent_.size(), 2);
}

TEST_F(ForwardingTest, ASettingsFileThatCannotBeWrittenIsInTheOutcome) {
  AddLogRow("12345678", "20250301094500");
  ForwardingOutcome out;
  {
    testing::FailingSettingsWrites failing;
    out = Run();
  }
  EXPECT_EQ(out.sent, 1);
  EXPECT_FALSE(out.stored);
  EXPECT_EQ(Setting("FwGsmHTime", ""), "");
  EXPECT_EQ(Setting("FwGsmLastId", ""), "");
  // The row went once: the next run, with a file that can be written, sends nothing and stores
  // where it stands.
  const ForwardingOutcome next = Run();
  EXPECT_EQ(next.sent, 0);
  EXPECT_TRUE(next.stored);
  EXPECT_EQ(Setting("FwGsmLastId", ""), "1");
  EXPECT_EQ(sent_.size(), 1);
}

// A record sent whose forward count the log does not take (held by a second connection or by
// another program): it is held and not sent again by the next due runs, the run ends at it (the
// next logger waits, FwGsmHTime stays), and once the log is free its count lands first and the
// walk goes on.
TEST_F(ForwardingTest, ARecordWhoseCountIsRefusedIsNotSentAgain) {
  const QString told = QStringLiteral("短信已转发，但转发次数未能写入数据文件“Log.mdb”（文件正被其他程序使用）。");
  for (const bool otherProgram : {false, true}) {
    SCOPED_TRACE(otherProgram ? "another program" : "a second connection");
    QFile::remove(app_.File("Log.mdb"));
    ASSERT_TRUE(QFile::copy(testing::BuiltFile("Log.mdb"), app_.File("Log.mdb")));
    QFile(app_.File("Log.mdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(SaveSetting("FwGsmHTime", "2008-1-1 0:0:0"));
    AddLogRow("11111111", "20250301093000");  // Id 1
    AddLogRow("22222222", "20250301093000");  // Id 2
    sent_.clear();
    std::unique_ptr<testing::OpenTransaction> writer = testing::BeginWriting(otherProgram, app_.File("Log.mdb"));
    const ForwardingOutcome first = Run();
    EXPECT_EQ(first.end, ForwardingEnd::CountRefused);
    EXPECT_EQ(first.sent, 1);
    EXPECT_EQ(first.countFailure, told);
    EXPECT_EQ(Setting("FwGsmHTime", ""), "2008-1-1 0:0:0");
    for (int run = 0; run < 3; ++run) {
      clock_.Advance(61 * 60 * 1000);
      const ForwardingOutcome again = Run();
      EXPECT_EQ(again.end, ForwardingEnd::CountRefused);
      EXPECT_EQ(again.sent, 0);
      EXPECT_EQ(again.countFailure, told);
    }
    EXPECT_EQ(Count(1), "0");
    ASSERT_TRUE(writer->Commit());
    const ForwardingOutcome freed = Run();
    EXPECT_EQ(freed.end, ForwardingEnd::Walked);
    EXPECT_EQ(freed.sent, 1);
    EXPECT_TRUE(freed.countFailure.isEmpty());
    EXPECT_TRUE(held_.empty());
    EXPECT_EQ(Count(1), "1");
    EXPECT_EQ(Count(2), "1");
    ASSERT_EQ(sent_.size(), 2);
    EXPECT_TRUE(sent_[0].contains("SN11111111:"));
    EXPECT_TRUE(sent_[1].contains("SN22222222:"));
    EXPECT_EQ(Setting("FwGsmHTime", ""), clock_.Now().toString("yyyy-MM-dd HH:mm:ss"));
  }
}

// The same on a full disk, without which the count's journal cannot be written: the record went
// once, and the next due runs (of the same program) send it no more. (The test's file-size limit
// reaches the database engine as a write error; a disk that is really full is told as "磁盘已满".)
TEST_F(ForwardingTest, ARecordWhoseCountMeetsAFullDiskIsNotSentAgain) {
  AddLogRow("12345678", "20250301093000");
  const QString told = testing::OnRefusingDisk(0, [&] {
    QStringList seen;
    for (int run = 0; run < 3; ++run) {
      const ForwardingOutcome out = Run();
      seen << QStringLiteral("%1:%2").arg(out.sent).arg(out.countFailure);
      clock_.Advance(61 * 60 * 1000);
    }
    return seen.join(u'\n') + QStringLiteral("|sends:%1").arg(sent_.size());
  });
  const QString line = QStringLiteral("短信已转发，但转发次数未能写入数据文件“Log.mdb”（读写文件时出错）。");
  EXPECT_EQ(told, QStringLiteral("1:%1\n0:%1\n0:%1|sends:1").arg(line));
  EXPECT_EQ(Count(1), "0");
}

TEST_F(ForwardingTest, TwoLoggersTheFirstWithNothingNewDoesNotStopTheSecond) {
  AddLogRow("11111111", "20250301090000", "3", "1");
  AddLogRow("22222222", "20250301090000");
  const ForwardingOutcome out = Run();
  EXPECT_EQ(out.end, ForwardingEnd::Walked);
  EXPECT_EQ(out.sent, 1);
  ASSERT_EQ(sent_.size(), 1);
  EXPECT_TRUE(sent_[0].contains("SN22222222:"));
}

TEST_F(ForwardingTest, NothingNewSendsNothingAndStampsNothing) {
  AddLogRow("11111111", "20250301090000", "3", "1");
  EXPECT_EQ(Run().sent, 0);
  EXPECT_TRUE(sent_.isEmpty());
  EXPECT_EQ(Setting("FwGsmHTime", "unchanged"), "2008-1-1 0:0:0");
}

TEST_F(ForwardingTest, AFailedSendIsRetriedByTheNextDueRun) {
  AddLogRow("12345678", "20250301093000");
  const ForwardingOutcome failed = Run(false);
  EXPECT_EQ(failed.failed, 1);
  EXPECT_EQ(Count(1), "0");
  EXPECT_EQ(Setting("FwGsmHTime", "unchanged"), "2008-1-1 0:0:0");
  EXPECT_EQ(Run(true).sent, 1);
  EXPECT_EQ(Count(1), "1");
  EXPECT_EQ(sent_.size(), 2);
}

TEST_F(ForwardingTest, RunsThatEndBeforeTheLog) {
  AddLogRow("12345678", "20250301093000");
  struct Case {
    const char* key;
    const char* value;
    ForwardingEnd end;
  };
  const Case cases[] = {
      {"FwGsmCode", "", ForwardingEnd::Off},
      {"FwGsmCode", "在此输入手机号", ForwardingEnd::BadNumber},
      {"FwGsmCode", "139;rm", ForwardingEnd::BadNumber},
      {"FwGsmFun", "0", ForwardingEnd::Off},
      {"FwGsmTimedist", "0", ForwardingEnd::Off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + std::string("=") + c.value);
    const QString before = Setting(c.key, "");
    EXPECT_TRUE(SaveSetting(c.key, c.value));
    EXPECT_EQ(Run().end, c.end);
    EXPECT_TRUE(SaveSetting(c.key, before));
  }
  EXPECT_TRUE(sent_.isEmpty());
  QFile::remove(app_.File("Log.mdb"));
  EXPECT_EQ(Run().end, ForwardingEnd::NoLog);
}

TEST_F(ForwardingTest, SettingsReadAsTheirLeadingNumberFractionsIncluded) {
  AddLogRow("12345678", "20250301093000");
  struct Case {
    const char* fun;
    const char* interval;
    ForwardingEnd end;
  };
  const Case cases[] = {
      {"0.5", "60", ForwardingEnd::Walked},     // not off
      {"1", "0.5", ForwardingEnd::Walked},      // half a minute: not off
      {"1", "0.4分钟", ForwardingEnd::Walked},  //
      {"0", "60", ForwardingEnd::Off},         {"1", "abc", ForwardingEnd::Off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fun) + " / " + c.interval);
    ASSERT_TRUE(SaveSetting("FwGsmFun", c.fun));
    ASSERT_TRUE(SaveSetting("FwGsmTimedist", c.interval));
    ASSERT_TRUE(SaveSetting("FwGsmHTime", "2008-1-1 0:0:0"));
    ASSERT_TRUE(SaveSetting("FwGsmLastId", "0"));
    EXPECT_EQ(Run().end, c.end);
  }
}

TEST_F(ForwardingTest, TheLogDatabaseIsFoundWhateverItsLetterCase) {
  AddLogRow("12345678", "20250301093000");
  for (const char* name : {"log.mdb", "LOG.MDB"}) {
    SCOPED_TRACE(name);
    const QString from =
        QDir(app_.Path()).entryList({"*.mdb"}, QDir::Files).filter("log", Qt::CaseInsensitive).value(0);
    ASSERT_TRUE(QFile::rename(app_.File(from), app_.File(name)));
    ASSERT_TRUE(SaveSetting("FwGsmHTime", "2008-1-1 0:0:0"));
    ASSERT_TRUE(SaveSetting("FwGsmLastId", "0"));
    EXPECT_EQ(Run().end, ForwardingEnd::Walked);
  }
  EXPECT_EQ(sent_.size(), 1);  // the row went out once and is counted in the renamed file
}

// A log whose records cannot be read: nothing is sent on a guess, and a walk that broke off is
// not a run done (FwGsmHTime stays, so the next run tries again).
struct UnreadableLogCase {
  const char* name;
  testing::Damage damage;
  QStringList indexed;  // the columns an index is kept on
  ForwardingEnd end;
  int sent;
};

const UnreadableLogCase kUnreadableLogs[] = {
    {"records damaged", testing::Damage::WholeTable, {}, ForwardingEnd::NoLog, 0},
    {"records damaged part-way", testing::Damage::PartWay, {}, ForwardingEnd::NoLog, 0},
    {"loggers listed through an intact index",
     testing::Damage::TableBehindIndex,
     {"主地址"},
     ForwardingEnd::BrokeOff,
     0},
    {"the second logger's records damaged", testing::Damage::PartWay, {"主地址"}, ForwardingEnd::BrokeOff, 1},
};

TEST_F(ForwardingTest, ALogThatCannotBeReadSendsNothingOnAGuess) {
  for (const UnreadableLogCase& c : kUnreadableLogs) {
    SCOPED_TRACE(c.name);
    QFile::remove(app_.File("Log.mdb"));
    ASSERT_TRUE(QFile::copy(testing::BuiltFile("Log.mdb"), app_.File("Log.mdb")));
    QFile(app_.File("Log.mdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
      // Logger 11111111's rows fill the first pages, 22222222's the rest.
      auto db = Database::Open(app_.File("Log.mdb"), Database::Mode::Shared);
      ASSERT_TRUE(db);
      ASSERT_TRUE(db->Begin());
      for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(db->Execute("INSERT INTO [测量数据] (MyId, 主地址, t1) VALUES (?, ?, ?)",
                                {QString::number(202503010000 + i), i < 100 ? "11111111" : "22222222", "20.5"}));
      ASSERT_TRUE(db->Commit());
    }
    ASSERT_NO_FATAL_FAILURE(testing::DamagePages(app_.File("Log.mdb"), "测量数据", c.damage, c.indexed));
    sent_.clear();
    const QString lastRun = Setting("FwGsmHTime", "2008-1-1 0:0:0");
    const ForwardingOutcome out = Run();
    EXPECT_EQ(out.end, c.end);
    EXPECT_EQ(out.sent, c.sent);
    EXPECT_EQ(sent_.size(), c.sent);
    EXPECT_EQ(Setting("FwGsmHTime", "").toStdString(), lastRun.toStdString());  // not this run's time
  }
}

}  // namespace
}  // namespace qz
