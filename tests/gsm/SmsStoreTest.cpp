#include "gsm/SmsStore.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "tests/maintenance/OpenTransaction.h"
#include "tests/support/AppFolder.h"
#include "tests/support/RefusingDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

namespace qz {
namespace {

const QString kItems = QStringLiteral("a#1,a#2,a#3,a#4,a#5,a#6,a#7,a#8,a#9,a#10,a#11,a#12,a#13,a#14,a#15,a#16");

QString Body(const QString& serial, const QString& time = QStringLiteral("12:30")) {
  return QStringLiteral("2024-05-01 ") + time + QStringLiteral(" SN") + serial + u' ' + kItems;
}

// Rows of 测量数据 as "MyId|站点编号|接收日期|接收时间|主地址|t1|t16".
QStringList Rows(const QString& path) {
  QStringList out;
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  if (!db) return {QStringLiteral("<cannot open>")};
  auto rs = db->Query(QStringLiteral("SELECT * FROM [测量数据] ORDER BY rowid"));
  if (!rs) return {QStringLiteral("<cannot read>")};
  if (rs->ForEach([&](const RowSet& r) {
        out << QStringList{r.Text("MyId"),   r.Text("站点编号"), r.Text("接收日期"), r.Text("接收时间"),
                           r.Text("主地址"), r.Text("t1"),       r.Text("t16")}
                   .join(u'|');
      }) != RowStep::End)
    out << QStringLiteral("<cannot read on>");
  return out;
}

TEST(SmsStoreTest, FirstMessageCreatesTheDatasetTheNextAppendsAndTheLogGetsBoth) {
  testing::TempAppFolder app;
  ASSERT_EQ(SaveSms2Mdb(Body("12345678")).result, SmsStoreResult::Stored);
  ASSERT_EQ(SaveSms2Mdb(Body("12345678", "13:30")).result, SmsStoreResult::Stored);
  const QString dataset = app.DataFolder() + "SN_12345678_SM000000000000.mdb";
  const QStringList expected = {"20240501123000|12345678|2024-05-01|12:30:00|12345678|1|16",
                                "20240501133000|12345678|2024-05-01|13:30:00|12345678|1|16"};
  EXPECT_EQ(Rows(dataset), expected);
  EXPECT_EQ(Rows(app.File("Log.mdb")), expected);
}

TEST(SmsStoreTest, DatasetChoiceForSerialsWithUnknownDigits) {
  testing::TempAppFolder app;
  QDir().mkpath(app.DataFolder());
  for (const char* name : {"SN_1299AB0077_SM000000000000.mdb", "SN_1288AB0077_SM000000000000.mdb"})
    ASSERT_TRUE(QFile::copy(app.File("砼温QZ_记录2K.mdb"), app.DataFolder() + name));
  struct Case {
    const char* serial;
    const char* path;  // relative to the data folder; "" = no dataset row
    bool create;
  };
  const Case cases[] = {
      {"1299AB0077", "SN_1299AB0077_SM000000000000.mdb", false},   // exact name exists
      {"12255AB0077", "SN_1288AB0077_SM000000000000.mdb", false},  // first match in name order
      {"255255", "", false},                                       // nothing matches
      {"12552555", "SN_12552555_SM000000000000.mdb", true},        // 8 characters: its own dataset
      {"ABC", "SN_ABC_SM000000000000.mdb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    const SmsDatasetChoice choice = ChooseSmsDataset(app.DataFolder(), c.serial);
    EXPECT_EQ(choice.path, *c.path ? app.DataFolder() + c.path : QString());
    EXPECT_EQ(choice.create, c.create);
  }
}

TEST(SmsStoreTest, NoMatchingDatasetKeepsOnlyTheLogCopy) {
  testing::TempAppFolder app;
  EXPECT_EQ(SaveSms2Mdb(Body("255255255")).result, SmsStoreResult::LogOnly);
  EXPECT_EQ(Rows(app.File("Log.mdb")).size(), 1);
  EXPECT_TRUE(QDir(app.DataFolder()).entryList(QDir::Files).isEmpty());
}

TEST(SmsStoreTest, ABadMessageLeavesNoEmptyDataset) {
  testing::TempAppFolder app;
  const SmsStoreOutcome out = SaveSms2Mdb(QStringLiteral("2024-5-1 12:30 SN12345678 ") + kItems);
  EXPECT_EQ(out.result, SmsStoreResult::NotStored);
  EXPECT_EQ(out.parse, SmsDataResult::BadTime);
  EXPECT_TRUE(QDir(app.DataFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(Rows(app.File("Log.mdb")).isEmpty());
}

TEST(SmsStoreTest, AQuoteInAValueStaysInsideIt) {
  testing::TempAppFolder app;
  const QString body = QStringLiteral(
      "2024-05-01 12:30 SN12345678 a#1',a#2,a#3,a#4,a#5,a#6,a#7,a#8,a#9,a#10,a#11,"
      "a#12,a#13,a#14,a#15,a#x');DROP--");
  ASSERT_EQ(SaveSms2Mdb(body).result, SmsStoreResult::Stored);
  EXPECT_EQ(Rows(app.DataFolder() + "SN_12345678_SM000000000000.mdb"),
            QStringList{"20240501123000|12345678|2024-05-01|12:30:00|12345678|1'|x');DROP--"});
}

TEST(SmsStoreTest, WithoutLogDatabaseTheDatasetRowIsStillStored) {
  testing::TempAppFolder app;
  QFile::remove(app.File("Log.mdb"));
  EXPECT_EQ(SaveSms2Mdb(Body("12345678")).result, SmsStoreResult::Stored);
  EXPECT_FALSE(QFile::exists(app.File("Log.mdb")));
}

TEST(SmsStoreTest, AFailedStoreKeepsTheMessageInTheModem) {
  testing::TempAppFolder app;
  QDir().mkpath(app.DataFolder());
  // A file of the dataset's name that is no database: the row cannot be written.
  QFile bad(app.DataFolder() + "SN_12345678_SM000000000000.mdb");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(4096, 'x'));
  bad.close();
  const QString listing =
      QStringLiteral("+CMGL: 1,\"REC READ\",\"+8613900000001\",,\"24/05/01,12:30:00+32\"\r\n") +
      Body("12345678").replace(u'#', u'=') +
      QStringLiteral("\r\n+CMGL: 2,\"REC READ\",\"+8613900000002\",,\"24/05/01,12:31:00+32\"\r\n") +
      Body("87654321").replace(u'#', u'=') +
      QStringLiteral("\r\n+CMGL: 3,\"REC UNREAD\",\"10086\",,\"24/05/01,12:32:00+32\"\r\nhello\r\n\r\nOK\r\n");
  const SmsHandling h = StoreListing(ParseSmsListing(listing, true));
  EXPECT_EQ(h.dataMessages, 1);  // only what was kept counts
  EXPECT_EQ(h.deletable, (std::vector<int>{3, 2}));
  EXPECT_EQ(h.kept, 1);
  ASSERT_EQ(h.failures.size(), 1);
  EXPECT_TRUE(h.failures[0].startsWith(QStringLiteral("1条短信未能存入数据文件“SN_12345678_SM000000000000.mdb”（")));
  EXPECT_TRUE(Rows(app.File("Log.mdb")).join(u'\n').contains("87654321"));
  EXPECT_FALSE(Rows(app.File("Log.mdb")).join(u'\n').contains("12345678"));
  EXPECT_TRUE(
      h.newSmsText.startsWith(QStringLiteral("发送人：10086\r\n发送于：24/05/01,12:32:00+32\r\n内容为：hello\r\n\r\n"
                                             "发送人：+8613900000002\r\n")));
}

// Named files are found whatever their letter case; a new one takes its own name, and appears
// only with its rows (written as a work file and renamed into place).
TEST(SmsStoreTest, NamesInOtherLetterCases) {
  struct Case {
    const char* dataset;  // existing dataset file, "" for none
    const char* log;      // name of the log database in the program folder, "" for none
    const char* expectDataset;
  };
  const Case cases[] = {
      {"SN_12345678_SM000000000000.MDB", "Log.mdb", "SN_12345678_SM000000000000.MDB"},
      {"sn_12345678_sm000000000000.mdb", "log.mdb", "sn_12345678_sm000000000000.mdb"},
      {"", "LOG.MDB", "SN_12345678_SM000000000000.mdb"},
      {"", "", "SN_12345678_SM000000000000.mdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dataset) + " / " + c.log);
    testing::TempAppFolder app;
    QDir().mkpath(app.DataFolder());
    QFile::remove(app.File("Log.mdb"));
    if (*c.log) {
      ASSERT_TRUE(QFile::copy(testing::BuiltFile("Log.mdb"), app.File(c.log)));
    }
    if (*c.dataset) {
      ASSERT_TRUE(QFile::copy(app.File("砼温QZ_记录2K.mdb"), app.DataFolder() + c.dataset));
    }
    ASSERT_EQ(SaveSms2Mdb(Body("12345678")).result, SmsStoreResult::Stored);
    EXPECT_EQ(QDir(app.DataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{c.expectDataset});
    EXPECT_EQ(Rows(app.DataFolder() + c.expectDataset).size(), 1);
    if (*c.log) {
      EXPECT_EQ(SmsLogDatabasePath(), app.File(c.log));
      EXPECT_EQ(Rows(app.File(c.log)).size(), 1);
    } else {
      EXPECT_EQ(SmsLogDatabasePath(), QString());
    }
  }
}

TEST(SmsStoreTest, ANewDatasetThatCannotTakeItsRowsLeavesNothingBehind) {
  testing::TempAppFolder app;
  QDir().mkpath(app.DataFolder());
  QFile::remove(app.File("砼温QZ_记录2K.mdb"));  // no template: the work file cannot be made
  const SmsStoreOutcome out = SaveSms2Mdb(Body("12345678"));
  EXPECT_EQ(out.result, SmsStoreResult::Failed);
  EXPECT_FALSE(out.error.isEmpty());
  EXPECT_TRUE(QDir(app.DataFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A log that refuses a reading's copy (held by a second connection or another program, or, for a
// reading whose only copy is the log, a full disk): the message stays in the modem, told once with
// the log's name and cause; the next store adds only what is missing, once, and lets it go. A new
// dataset row counts as a new arrival once; a reading its dataset held before does not.
TEST(SmsStoreTest, ARefusedLogCopyKeepsTheMessageUntilTheLogHoldsIt) {
  enum class Refusal { SecondConnection, OtherProgram, FullDisk };
  const struct {
    const char* name;
    const char* serial;
    bool datasetBefore;  // its dataset exists (empty) before
    Refusal refusal;
    const char* cause;
    int datasetRows;  // the reading's rows in its dataset after every store; also its new arrivals
  } cases[] = {
      {"a new dataset", "12345678", false, Refusal::SecondConnection, "文件正被其他程序使用", 1},
      {"an existing dataset", "12345678", true, Refusal::OtherProgram, "文件正被其他程序使用", 1},
      {"the 255 rule, no dataset", "255255255", false, Refusal::SecondConnection, "文件正被其他程序使用", 0},
      {"the 255 rule, another program", "255255255", false, Refusal::OtherProgram, "文件正被其他程序使用", 0},
      {"the 255 rule on a full disk", "255255255", false, Refusal::FullDisk, "读写文件时出错", 0},
  };
  ManualClock clock;  // the wait for a lock passes at once
  ScopedClock useClock(&clock);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempAppFolder app;
    QDir().mkpath(app.DataFolder());
    const QString dataset = app.DataFolder() + "SN_" + c.serial + "_SM000000000000.mdb";
    if (c.datasetBefore) {
      ASSERT_TRUE(QFile::copy(app.File("砼温QZ_记录2K.mdb"), dataset));
    }
    const SmsListing listing =
        ParseSmsListing(QStringLiteral("+CMGL: 5,\"REC READ\",\"+8613900000001\",,\"24/05/01,12:30:00+32\"\r\n") +
                            Body(c.serial).replace(u'#', u'=') + QStringLiteral("\r\n\r\nOK\r\n"),
                        true);
    auto store = [&] {
      const SmsHandling h = StoreListing(listing);
      QStringList deletable;
      for (int i : h.deletable) deletable << QString::number(i);
      return QStringLiteral("deletable:%1|new:%2|earlier:%3|%4")
          .arg(deletable.join(u','))
          .arg(h.dataMessages - h.earlier)
          .arg(h.earlier)
          .arg(h.failures.join(u'\n'));
    };
    QString refused;
    if (c.refusal == Refusal::FullDisk) {
      refused = testing::OnRefusingDisk(0, store);
    } else {
      const std::unique_ptr<testing::OpenTransaction> writer =
          testing::BeginWriting(c.refusal == Refusal::OtherProgram, app.File("Log.mdb"));
      refused = store();
      EXPECT_TRUE(writer->Commit());
    }
    EXPECT_EQ(refused, QStringLiteral("deletable:|new:%1|earlier:0|1条短信未能存入数据文件“Log.mdb”（%2），仍保留在Gsm-"
                                      "Modem中。")
                           .arg(c.datasetRows)
                           .arg(c.cause));
    EXPECT_EQ(Rows(app.File("Log.mdb")).filter(c.serial).size(), 0);
    // The log free: its copy is added; again (as after a failed delete): nothing more.
    EXPECT_EQ(store(), QStringLiteral("deletable:5|new:%1|earlier:%2|").arg(1 - c.datasetRows).arg(c.datasetRows));
    const QString again = store();
    EXPECT_TRUE(again.startsWith("deletable:5|") && again.endsWith("|")) << again.toStdString();
    EXPECT_EQ(Rows(app.File("Log.mdb")).filter(c.serial).size(), 1);
    EXPECT_EQ(c.datasetRows ? Rows(dataset).size() : qsizetype{0}, c.datasetRows);
  }
}

TEST(SmsStoreTest, AReadingIsStoredOnce) {
  testing::TempAppFolder app;
  ASSERT_EQ(SaveSms2Mdb(Body("12345678")).result, SmsStoreResult::Stored);
  EXPECT_EQ(SaveSms2Mdb(Body("12345678")).result, SmsStoreResult::AlreadyStored);
  // The same time with other values is another reading.
  EXPECT_EQ(SaveSms2Mdb(Body("12345678").replace("a#16", "a#17")).result, SmsStoreResult::Stored);
  EXPECT_EQ(Rows(app.DataFolder() + "SN_12345678_SM000000000000.mdb").size(), 2);
  EXPECT_EQ(Rows(app.File("Log.mdb")).size(), 2);
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// A dataset that cannot be made or written is told with the cause of the step that failed: a full
// disk, the missing template (not the folder), a folder in the dataset's place. The message stays
// in the modem, and no dataset or work file is left behind.
TEST(SmsStoreTest, ADatasetThatCannotBeMadeOrWrittenIsToldWithItsCause) {
  const QString listing = QStringLiteral("+CMGL: 4,\"REC READ\",\"+8613900000001\",,\"24/05/01,12:30:00+32\"\r\n") +
                          Body("12345678").replace(u'#', u'=') + QStringLiteral("\r\n\r\nOK\r\n");
  const struct {
    const char* what;
    std::function<void(testing::TempAppFolder&)> spoil;
    bool fullDisk;
    const char* cause;
  } cases[] = {
      {"a full disk", [](testing::TempAppFolder&) {}, true, "磁盘已满"},
      {"no template", [](testing::TempAppFolder& app) { QFile::remove(app.File("砼温QZ_记录2K.mdb")); }, false,
       "找不到数据库模板文件“砼温QZ_记录2K.mdb”"},
      {"a folder in the dataset's place",
       [](testing::TempAppFolder& app) { QDir().mkpath(app.DataFolder() + "SN_12345678_SM000000000000.mdb"); }, false,
       "同名的文件夹占用了文件名"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempAppFolder app;
    QDir().mkpath(app.DataFolder());
    c.spoil(app);
    const auto store = [&] {
      const SmsHandling h = StoreListing(ParseSmsListing(listing, true));
      QStringList deletable;
      for (int i : h.deletable) deletable << QString::number(i);
      return h.failures.join(u'\n') + QStringLiteral("|deleted:") + deletable.join(u',');
    };
    // Room for the log database's changes but not for a copy of the template.
    const qint64 room = QFileInfo(testing::BuiltFile("砼温QZ_记录2K.mdb")).size() - 1;
    ASSERT_GE(QFileInfo(app.File("Log.mdb")).size(), room);
    EXPECT_EQ(c.fullDisk ? testing::OnRefusingDisk(room, store) : store(),
              QStringLiteral("1条短信未能存入数据文件“SN_12345678_SM000000000000.mdb”（%1），仍保留在Gsm-Modem中。"
                             "|deleted:")
                  .arg(QString::fromUtf8(c.cause)));
    EXPECT_EQ(QDir(app.DataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }
}

}  // namespace
}  // namespace qz
