// The reception pass against a modem that says unusual but possible things, and message texts that
// look like listing entries. One table: each row is a modem script; after the pass (or passes) the
// same outcome must hold for every row:
//   - every data message is either stored exactly once in its logger's dataset and gone from the
//     modem, or still in the modem (and stored at most once);
//   - no dataset holds a row that no message of its logger carried;
//   - every AT+CMGD went to an index that was read back (AT+CMGR) as the message it deleted, and a
//     deleted data message is in its dataset.
// A second test kills the program (a forked child) at chosen steps of a pass and checks the same
// after the next pass.
#include "core/Globals.h"
#include "core/IniFile.h"
#include "device/DatasetFile.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "gsm/SmsMessages.h"
#include "gsm/SmsStore.h"
#include "gsm/Sounds.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "sim/InProcessModem.h"
#include "tests/maintenance/OpenTransaction.h"
#include "tests/support/AppFolder.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz {
namespace {

using sim::ModemModel;
using sim::StoredSms;

// Same compares timestamps, so a raw listing and the stored message behind it must carry one
// stamp; a row that wants two distinct messages with equal text passes a different one.
const QString kStamp = QStringLiteral("25/01/31,14:05:09+32");

// Fifteen values that depend on the seed: seed 20 gives t1=21.5 up to t15=35.5. Another seed
// changes every value, so a forged reading cannot pass for a real one.
QString Items(int seed) {
  QStringList items;
  for (int k = 1; k <= 15; ++k) items << QStringLiteral("t%1=%2.5").arg(k).arg(seed + k);
  return items.join(u',');
}
// The minute is padded to two digits, so Data("11111111", 5) starts "2025-01-31 14:05 SN11111111
// t1=21.5". Callers vary the minute to get different readings from one logger.
QString Data(const QString& serial, int minute, int seed = 20) {
  return QStringLiteral("2025-01-31 14:%1 SN%2 ").arg(minute, 2, 10, QChar('0')).arg(serial) + Items(seed);
}
// The index is text, not a number, so that a row can put malformed or huge indexes into a listing.
// Sender and stamp must equal those of the stored message when the entry is meant to match its
// read-back.
QByteArray Header(const QString& index, const QString& sender = QStringLiteral("+8613900000001"),
                  const QString& stamp = kStamp) {
  return EncodeGbk(QStringLiteral("+CMGL: %1,\"REC UNREAD\",\"%2\",,\"%3\"\r\n").arg(index, sender, stamp));
}

// Reports success without playing anything, so a pass runs as if the sound had worked.
class NoSound : public SoundPlayer {
 public:
  bool Play(const QString&) override { return true; }
};

// Keeps the notices in the order they came, over all passes of a row, so a notice repeated by a
// second pass appears twice.
class Notices : public GsmReceptionNotices {
 public:
  void ModemFailed(const QString& why) override { failures << why; }
  QStringList failures;
};

// Watches the modem: what each AT+CMGR found at its index, and what each AT+CMGD removed.
struct Watch {
  // Needed because the hook runs after the command has taken effect: by then a deleted message can
  // no longer be found in the model.
  std::vector<StoredSms> before;  // the store before the command being carried out
  // Holds what the latest read of an index found, or nullopt for an empty slot. Entries are not
  // dropped after a delete, so when a renumbering storage moves another message to that index, a
  // second delete there is compared with the old content and reported.
  std::map<int, std::optional<StoredSms>> readBack;
  QStringList problems;
  std::vector<StoredSms> deleted;
};

// Index and status are left out on purpose: renumbering changes the index of a message and reading
// it changes its status, yet it is still the same message.
bool Same(const StoredSms& a, const StoredSms& b) {
  return a.sender == b.sender && a.timestamp == b.timestamp && a.text == b.text;
}

// Searches by the index field because the position in the vector says nothing about it once
// messages have been deleted. Returns a copy, which stays valid when the store changes.
std::optional<StoredSms> At(const std::vector<StoredSms>& store, int index) {
  for (const StoredSms& m : store)
    if (m.index == index) return m;
  return std::nullopt;
}

// Call this after the messages are in the model, since the first snapshot is taken here. The hook
// keeps references to both arguments, so it must be cleared before the Watch goes out of scope.
void WatchModem(ModemModel& model, Watch& w) {
  w.before = model.Messages();
  model.afterCommand = [&model, &w](const sim::ModemCommand& c) {
    // Case and line ending are normalised for the prefix tests. Both prefixes are 8 characters
    // long, which is why mid(8) yields the index for either command.
    const QString line = c.line.trimmed().toUpper();
    if (line.startsWith(QLatin1String("AT+CMGR="))) {
      w.readBack[line.mid(8).toInt()] = At(w.before, line.mid(8).toInt());
    } else if (line.startsWith(QLatin1String("AT+CMGD="))) {
      const int index = line.mid(8).toInt();
      const auto read = w.readBack.find(index);
      // Empty when the slot held nothing before the command. Such a delete removes no message and
      // cannot be a mismatch, but it still needs an earlier read-back that found something.
      const std::optional<StoredSms> gone = At(w.before, index);
      if (read == w.readBack.end() || !read->second)
        w.problems << QStringLiteral("AT+CMGD=%1 without a read-back").arg(index);
      else if (gone && !Same(*gone, *read->second))
        w.problems << QStringLiteral("AT+CMGD=%1 deleted another message than was read back").arg(index);
      if (gone) w.deleted.push_back(*gone);
    }
    // Refreshed after every command, not just reads and deletes, so a message that arrived during
    // one command is in the snapshot for the next.
    w.before = model.Messages();
  };
}

// Rows of every SMS dataset: file name -> rows as "MyId|主地址|t1,...,t16".
std::map<QString, QStringList> DatasetRows(const QString& folder) {
  std::map<QString, QStringList> out;
  for (const QString& name : ListFiles(folder, QStringLiteral("SN_*_SM000000000000.mdb"))) {
    // A file that does not open still gets an entry, with no rows. That is how the files filled
    // with x, which the rows plant under a dataset's name, pass the check for foreign rows.
    auto db = Database::Open(folder + name, Database::Mode::ReadOnly);
    QStringList rows;
    if (db) {
      auto rs = db->Query(QStringLiteral("SELECT * FROM [测量数据]"));
      const RowStep end = rs ? rs->ForEach([&](const RowSet& r) {
        QStringList t;
        // The order and number of fields must match what RowOf joins, because rows are compared as
        // whole strings.
        for (int k = 1; k <= 16; ++k) t << r.Text(QStringLiteral("t%1").arg(k));
        rows << r.Text(QStringLiteral("MyId")) + u'|' + r.Text(QStringLiteral("主地址")) + u'|' + t.join(u',');
      })
                             : RowStep::Failed;
      // The marker contains no | and so can never equal a string from RowOf; a dataset whose
      // reading breaks off therefore fails the foreign-row check instead of looking short.
      if (end != RowStep::End) rows << QStringLiteral("<unreadable>");
    }
    // Upper case here and in CheckOutcome, so that the case of a file name on disk does not decide
    // whether a dataset is found.
    out[name.toUpper()] = rows;
  }
  return out;
}

// Builds the same string for a parsed message as DatasetRows builds for a stored row; change the
// two together.
QString RowOf(const SmsDataRow& r) {
  QStringList t;
  for (const QString& v : r.t) t << v;
  return r.myId + u'|' + r.serial + u'|' + t.join(u',');
}

// The outcome every row must show. `messages`: every real message the modem held or received.
void CheckOutcome(const QString& dataFolder, const std::vector<StoredSms>& messages, const ModemModel& model,
                  const Watch& w) {
  for (const QString& p : w.problems) ADD_FAILURE() << p.toStdString();
  const std::map<QString, QStringList> rows = DatasetRows(dataFolder);
  std::map<QString, QStringList> expected;  // dataset -> rows some message carried
  for (const StoredSms& m : messages) {
    SmsDataRow r;
    // Only the first line of a text counts as its reading, and the parser is given # where the
    // message has =, so t1=21.5 becomes t1#21.5. A text "x", line break, forged entry is reduced
    // to "x" and is expected to store nothing.
    const QString body = QString(m.text.section(QRegularExpression("[\r\n]"), 0, 0)).replace(u'=', u'#');
    const bool data = IsDataMessage(body) && ParseDataMessage(body, &r) == SmsDataResult::Stored;
    // Looked up by content, not by index, because a renumbering storage may have moved the
    // message.
    const bool inModem =
        std::any_of(model.Messages().begin(), model.Messages().end(), [&](const StoredSms& s) { return Same(s, m); });
    if (!data) continue;
    const QString dataset = SmsDatasetName(r.serial).toUpper();
    // Recorded even for a message still in the modem: if its delete failed, its row in the dataset
    // is legitimate.
    expected[dataset] << RowOf(r);
    const auto it = rows.find(dataset);
    // Counts equal rows, with 0 for a dataset that does not exist. Two messages carrying the same
    // reading share one row, so each of them expects a count of 1.
    const int n = it == rows.end() ? 0 : static_cast<int>(it->second.count(RowOf(r)));
    SCOPED_TRACE(m.text.toStdString());
    // A message still in the modem may have 0 rows (it could not be stored) or 1 (stored, but its
    // delete failed). One that is gone has no other copy, so exactly 1 is required.
    if (inModem)
      EXPECT_LE(n, 1) << "stored twice";
    else
      EXPECT_EQ(n, 1) << "deleted from the modem but not stored exactly once";
  }
  // This is the reverse check, from rows to messages. Indexing expected with an unknown dataset
  // creates an empty list, so any row in a dataset no message belongs to fails, as a forged entry
  // for another logger would cause.
  for (const auto& [dataset, list] : rows)
    for (const QString& row : list)
      EXPECT_TRUE(expected[dataset].contains(row)) << dataset.toStdString() << " holds a row no message of its "
                                                   << "logger carried: " << row.toStdString();
}

struct Script {
  const char* name;
  std::function<void(ModemModel&, testing::TempAppFolder&)> setUp;
  // With several passes, check gets the result of the last pass only, while the Watch and the
  // notices cover all of them.
  int passes = 1;
  // Extra expectations of the row (after the common outcome).
  std::function<void(const ModemModel&, const Watch&, const Notices&, const GsmPassResult&)> check;
};

class ReceptionSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSoundPlayer(&quiet); }
  void TearDown() override {
    // The sound player is registered globally by pointer to a member of this fixture, so it must
    // be withdrawn before the fixture is destroyed. The port is global too and is closed so that
    // the next test does not find it open.
    SetSoundPlayer(nullptr);
    GsmModemPort().Close();
  }
  NoSound quiet;
};

// filter keeps lines that contain the text anywhere, so "AT+CMGD=1" would also count AT+CMGD=10.
// Rows that ask for a particular index therefore have to stay below ten messages.
int CountCommands(const ModemModel& m, const QString& prefix) {
  return static_cast<int>(m.CommandLines().filter(prefix).size());
}

// A storage that closes the gap after each delete and lists in `order`: four data messages, 2 and 3
// unread (listed 2, 3, 1, 4 unread first), the one at index 3 of a logger whose dataset is no
// database, so it cannot be stored and must stay.
std::function<void(ModemModel&, testing::TempAppFolder&)> RenumberingModem(sim::ListingOrder order) {
  // The order is captured by value because the returned function runs after this call has ended.
  return [order](ModemModel& m, testing::TempAppFolder& app) {
    QDir().mkpath(app.DataFolder());
    // The planted file takes the name of the logger's dataset, so storing that logger's reading
    // has to fail while the other logger is unaffected.
    QFile bad(app.DataFolder() + "SN_33333333_SM000000000000.mdb");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    // The third entry, k = 2, gets index 3, as indexes start at 1; its reading is the one that
    // cannot be stored.
    const char* serials[] = {"11111111", "11111111", "33333333", "11111111"};
    for (int k = 0; k < 4; ++k)
      m.AddMessage("+8613900000001", Data(serials[k], k), kStamp,
                   k == 1 || k == 2 ? QStringLiteral("REC UNREAD") : QStringLiteral("REC READ"));
    m.SetListingOrder(order);
    m.SetRenumbering(true);
  };
}

// Every message was stored (or logged) once and deleted, and nothing was told.
void AllReceived(const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult& r) {
  // Also holds after a second pass, which finds the modem already empty.
  EXPECT_TRUE(m.Messages().empty());
  EXPECT_TRUE(n.failures.isEmpty()) << n.failures.join('\n').toStdString();
  EXPECT_EQ(r.mismatched, 0);
}

// Unsolicited codes that a modem puts inside its answers; `store` more messages first.
std::function<void(ModemModel&, testing::TempAppFolder&)> CodesInAnswers(
    std::vector<std::tuple<sim::UnsolicitedPlace, int, QString>> codes, int messages = 4) {
  // The codes are moved into the returned function, which owns them until the row runs. Readings
  // alternate between two loggers; with messages = 0 the caller adds its own texts.
  return [codes = std::move(codes), messages](ModemModel& m, auto&) {
    for (int k = 0; k < messages; ++k) m.AddMessage("+8613900000001", Data(k % 2 ? "11111111" : "22222222", k));
    for (const auto& [place, n, line] : codes) m.AddUnsolicited(place, n, line);
  };
}

// The unstored message is the one left, and the deletes went highest index first.
void KeptItsUnstoredMessage(const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult&) {
  ASSERT_EQ(m.Messages().size(), 1u);
  EXPECT_TRUE(m.Messages()[0].text.contains("SN33333333"));
  // Index 3 is skipped as unstored. Going down, deleting 4 moves nothing that is still to be
  // deleted, and deleting 2 leaves 1 in place. Going up, deleting 1 would move the unstored
  // message from 3 to 2, and AT+CMGD=2 would then destroy its only copy.
  EXPECT_EQ(m.CommandLines().filter("AT+CMGD"), (QStringList{"AT+CMGD=4", "AT+CMGD=2", "AT+CMGD=1"}));
  ASSERT_EQ(n.failures.size(), 1);
  EXPECT_TRUE(n.failures[0].startsWith(QStringLiteral("1条短信未能存入数据文件“SN_33333333_SM000000000000.mdb”")));
}

TEST_F(ReceptionSafetyTest, NoReadingLostDoubledOrMisplaced) {
  // Declared outside the table because one row's setUp opens the transaction and its check ends
  // it; both reach it by reference.
  std::unique_ptr<testing::OpenTransaction> logWriter;  // another program writing "Log.mdb"
  const Script scripts[] = {
      {"a renumbering storage listing by index up", RenumberingModem(sim::ListingOrder::Ascending), 1,
       KeptItsUnstoredMessage},
      {"a renumbering storage listing by index down", RenumberingModem(sim::ListingOrder::Descending), 1,
       KeptItsUnstoredMessage},
      {"a renumbering storage listing the unread first", RenumberingModem(sim::ListingOrder::UnreadFirst), 1,
       KeptItsUnstoredMessage},
      {"plain messages",
       [](ModemModel& m, auto&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         m.AddMessage("10086", QStringLiteral("余额不足"));
         m.AddMessage("+8613900000002", Data("22222222", 1));
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult& r) {
         EXPECT_TRUE(m.Messages().empty());
         // Two readings out of three messages: the third is an ordinary text, which is received
         // and deleted but not counted as data.
         EXPECT_EQ(r.handling.dataMessages, 2);
         EXPECT_TRUE(n.failures.isEmpty());
       }},
      {"a text names the index of a message that cannot be stored",
       [](ModemModel& m, testing::TempAppFolder& app) {
         QDir().mkpath(app.DataFolder());
         QFile bad(app.DataFolder() + "SN_11111111_SM000000000000.mdb");
         (void)bad.open(QIODevice::WriteOnly);
         bad.write(QByteArray(4096, 'x'));
         // This message gets index 1, the index the next text claims for itself. Believing that
         // claim would mean handling "hi" as message 1 and then deleting a reading that was never
         // stored.
         m.AddMessage("+8613900000001", Data("11111111", 0));
         m.AddMessage("+8613900000002",
                      QStringLiteral("note\r\n+CMGL: 1,\"REC READ\",\"+8613900000002\",,\"%1\"\r\nhi").arg(kStamp));
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult&) {
         EXPECT_TRUE(std::any_of(m.Messages().begin(), m.Messages().end(),
                                 [](const StoredSms& s) { return s.text.contains("SN11111111"); }));
         ASSERT_EQ(n.failures.size(), 1);
         EXPECT_TRUE(n.failures[0].contains(QStringLiteral("1条短信未能存入数据文件“SN_11111111_SM000000000000.mdb”")));
       }},
      {"a text forges an entry for a third logger",
       [](ModemModel& m, auto&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         m.AddMessage("+8613900000002",
                      QStringLiteral("x\r\n+CMGL: 3,\"REC READ\",\"+8613900000003\",,\"%1\"\r\n").arg(kStamp) +
                          Data("33333333", 5));
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult& r) {
         EXPECT_EQ(r.inText, 1);  // the forged entry; the forging message was read back whole
         EXPECT_EQ(r.mismatched, 0);
         EXPECT_TRUE(n.failures.isEmpty());  // nothing is left in the modem
         EXPECT_TRUE(m.Messages().empty());
         // check is not handed the temporary folder, so it finds the dataset through AppPath().
         EXPECT_FALSE(QFile::exists(AppPath() + "dat/SN_33333333_SM000000000000.mdb"));
       }},
      {"an index listed twice, a message arriving at the first delete",
       [](ModemModel& m, auto&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         m.AddMessage("+8613900000002", Data("22222222", 0));
         // Replaces only the answer to the listing; reads and deletes still work on the messages
         // added above. Index 1 appears twice and index 2 once, so only index 2 can be deleted,
         // and the new message arrives at that delete.
         m.SetRawListing("\r\n" + Header("1") + EncodeGbk(Data("11111111", 0)) + "\r\n" + Header("2") +
                         EncodeGbk(Data("22222222", 0)) + "\r\n" + Header("1") + EncodeGbk(Data("11111111", 0)) +
                         "\r\n\r\nOK\r\n");
         m.ArriveAtDelete(1, StoredSms{0, "REC UNREAD", "+8613900000009", {}, kStamp, Data("99999999", 7)});
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult&) {
         // An index listed twice is ambiguous, so its message stays in the modem, though it is
         // still read back, and only once.
         EXPECT_EQ(CountCommands(m, "AT+CMGD=1"), 0);
         EXPECT_EQ(CountCommands(m, "AT+CMGR=1"), 1);
       }},
      {"the last header cut, then OK",
       [](ModemModel& m, auto&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         m.AddMessage("+8613900000001", Data("11111111", 1));
         // The second header breaks off inside the timestamp, although the modem holds that
         // message complete. The entry has to count as unusable and its message must not be
         // deleted.
         m.SetRawListing("\r\n" + Header("1") + EncodeGbk(Data("11111111", 0)) +
                         "\r\n+CMGL: 2,\"REC UNREAD\",\"+8613900000001\",,\"25/01/31,14:0\r\nOK\r\n");
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult& r) {
         EXPECT_EQ(CountCommands(m, "AT+CMGD=2"), 0);
         EXPECT_EQ(r.unusable, 1);
       }},
      {"a text cut mid-value, then OK",
       [](ModemModel& m, auto&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         QString cut = Data("11111111", 0);
         cut.chop(3);  // "t15=35.5" becomes "t15=35"
         // The shortened text still looks like a full reading, with 35 in place of 35.5. Only
         // comparing it with the read-back, which returns the whole text, shows that the listing
         // lost something.
         m.SetRawListing("\r\n" + Header("1") + EncodeGbk(cut) + "\r\nOK\r\n");
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult&) {
         EXPECT_EQ(m.Messages().size(), 1u);
         // No dataset may even have been created: the mismatch must be noticed before anything is
         // stored.
         EXPECT_TRUE(DatasetRows(AppPath() + "dat/").empty());
       }},
      {"indexes out of range or not whole",
       [](ModemModel& m, auto&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         // Every entry carries the real text of message 1, so nothing but the index is wrong with
         // it. Reading "1.5" leniently as 1 would lead to a read and a delete of that message.
         QByteArray raw = "\r\n";
         for (const char* index : {"99999999999", "-1", "1.5", "65536", "1e3", " "})
           raw += Header(index) + EncodeGbk(Data("11111111", 0)) + "\r\n";
         m.SetRawListing(raw + "\r\nOK\r\n");
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult& r) {
         EXPECT_EQ(CountCommands(m, "AT+CMGR"), 0);
         EXPECT_EQ(CountCommands(m, "AT+CMGD"), 0);
         // One for each index in the list above; change the two together.
         EXPECT_EQ(r.unusable, 6);
       }},
      {"300 entries sharing 3 indexes",
       [](ModemModel& m, auto&) {
         for (int k = 0; k < 3; ++k) m.AddMessage("+8613900000001", Data("11111111", k));
         QByteArray raw = "\r\n";
         // k % 3 + 1 runs through 1, 2, 3, so each index is listed 100 times, always with its own
         // correct text. Three reads are expected, not 300.
         for (int k = 0; k < 300; ++k)
           raw += Header(QString::number(k % 3 + 1)) + EncodeGbk(Data("11111111", k % 3)) + "\r\n";
         m.SetRawListing(raw + "\r\nOK\r\n");
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult&) {
         EXPECT_EQ(CountCommands(m, "AT+CMGR"), 3);
         EXPECT_EQ(CountCommands(m, "AT+CMGD"), 0);  // each index listed more than once
       }},
      {"a babbling modem lists more than its storage holds",
       [](ModemModel& m, auto&) {
         m.SetCapacity(5);
         for (int k = 0; k < 5; ++k) m.AddMessage("+8613900000001", Data("11111111", k));
         QByteArray raw = "\r\n";
         for (int k = 1; k <= 500; ++k) raw += Header(QString::number(k)) + "babble\r\n";
         m.SetRawListing(raw + "\r\nOK\r\n");
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult& r) {
         EXPECT_EQ(CountCommands(m, "AT+CMGR"), 5);
         // The capacity of 5 bounds the work: 5 of the 500 entries are read back and the other 495
         // are only counted.
         EXPECT_EQ(r.overLimit, 495);
       }},
      {"the modem falls silent during the read-backs",
       [](ModemModel& m, auto&) {
         for (int k = 0; k < 10; ++k) m.AddMessage("+8613900000001", Data("11111111", k));
         // The probe, AT+CNMI, AT+CSQ, AT+CMGF, AT+CPMS, AT+CMGL and two read-backs are answered.
         m.SetFailure(sim::ModemFailure::Silent, 8);
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult& r) {
         EXPECT_TRUE(r.modemLost);
         EXPECT_EQ(CountCommands(m, "AT+CMGR"), 4);  // two answered, two unanswered
         EXPECT_EQ(CountCommands(m, "AT+CMGD"), 2);  // the two read back were stored; their deletes go unanswered
         EXPECT_EQ(DatasetRows(AppPath() + "dat/").begin()->second.size(), 2);
       }},
      {"deletes that fail: the next pass stores nothing twice",
       [](ModemModel& m, auto&) {
         for (int k = 0; k < 4; ++k) m.AddMessage("+8613900000001", Data("11111111", k));
         m.SetFailure(sim::ModemFailure::CmgdFailure);
       },
       2,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult& r) {
         EXPECT_EQ(m.Messages().size(), 4u);
         // Four rows after two passes: the second pass met the same four messages again and
         // recognised their readings as stored.
         EXPECT_EQ(DatasetRows(AppPath() + "dat/").begin()->second.size(), 4);
         EXPECT_EQ(r.handling.dataMessages, 4);  // found stored
       }},
      {"one reading sent twice, and one already stored",
       [](ModemModel& m, testing::TempAppFolder&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         // Same text but a later stamp, so these are two messages in the modem carrying one
         // reading.
         m.AddMessage("+8613900000001", Data("11111111", 0), QStringLiteral("25/01/31,14:06:00+32"));
         m.AddMessage("+8613900000001", Data("22222222", 3));
         SmsDataRow r;
         // Puts the third message's reading into its dataset before the pass, parsed in the same
         // form as in CheckOutcome.
         ASSERT_EQ(ParseDataMessage(QString(Data("22222222", 3)).replace(u'=', u'#'), &r), SmsDataResult::Stored);
         ASSERT_EQ(StoreRows({r}).front().result, SmsStoreResult::Stored);
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult&) {
         EXPECT_TRUE(m.Messages().empty());
         for (const auto& [name, rows] : DatasetRows(AppPath() + "dat/"))
           EXPECT_EQ(rows.size(), 1) << name.toStdString();
         auto log = Database::Open(AppPath() + "Log.mdb", Database::Mode::ReadOnly);
         auto rs = log->Query("SELECT COUNT(*) FROM [测量数据]");
         // Three messages carry two different readings, and the log must show two rows as well.
         EXPECT_EQ(rs->Text(0), "2");
       }},
      {"Smstmp.txt cannot be written",
       [](ModemModel& m, testing::TempAppFolder& app) {
         // A folder occupying the name makes the file impossible to create. The reading goes to
         // its dataset and can leave the modem, while the two other texts have nowhere else to go
         // and must stay.
         QDir().mkpath(app.File("Smstmp.txt"));  // a folder of that name
         m.AddMessage("+8613900000001", Data("11111111", 0));
         m.AddMessage("10086", QStringLiteral("余额不足"));
         m.AddMessage("+8613900000001", QStringLiteral("2025-01-31 14:00 SN1 t1=1"));  // too few items
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult&) {
         EXPECT_EQ(m.Messages().size(), 2u);  // only the stored data message left
         ASSERT_EQ(n.failures.size(), 1);
         EXPECT_TRUE(n.failures[0].contains(
             QStringLiteral("“Smstmp.txt”无法写入（同名的文件夹占用了文件名）：2条没有存入数据文件的短信")));
       }},
      {"Log.mdb held by another program",
       [&logWriter](ModemModel& m, testing::TempAppFolder& app) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         m.AddMessage("+8613900000001", Data("255255255", 1));  // no dataset: the log is its only copy
         logWriter = testing::BeginWriting(true, app.File("Log.mdb"));
       },
       1,
       [&logWriter](const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult&) {
         // The other program's transaction has to last through the whole pass and ends here, while
         // the row's folder still exists.
         EXPECT_TRUE(logWriter->Commit());
         logWriter.reset();
         // Both stay, including the reading that does have a dataset: without its log entry it may
         // not be deleted either.
         EXPECT_EQ(m.Messages().size(), 2u);
         EXPECT_EQ(CountCommands(m, "AT+CMGD"), 0);
         EXPECT_EQ(n.failures, QStringList{QStringLiteral(
                                   "2条短信未能存入数据文件“Log.mdb”（文件正被其他程序使用），仍保留在Gsm-Modem中。")});
       }},
      {"RING after every entry of the listing",
       CodesInAnswers({{sim::UnsolicitedPlace::AfterEntry, 1, "RING"},
                       {sim::UnsolicitedPlace::AfterEntry, 2, "RING"},
                       {sim::UnsolicitedPlace::AfterEntry, 3, "RING"},
                       {sim::UnsolicitedPlace::AfterEntry, 4, "RING"}}),
       2, AllReceived},
      {"+CMTI and RING between the entries of twelve",
       [](ModemModel& m, testing::TempAppFolder& app) {
         std::vector<std::tuple<sim::UnsolicitedPlace, int, QString>> codes;
         // Codes follow entries 1 to 11 of twelve, so each falls between two entries; odd
         // positions get +CMTI and even ones RING.
         for (int n = 1; n < 12; ++n)
           codes.emplace_back(sim::UnsolicitedPlace::AfterEntry, n,
                              n % 2 ? QStringLiteral("+CMTI: \"ME\",%1").arg(n) : QStringLiteral("RING"));
         CodesInAnswers(codes, 12)(m, app);
       },
       1, AllReceived},
      {"RING, +CLIP and NO CARRIER before every read-back's OK",
       CodesInAnswers({{sim::UnsolicitedPlace::BeforeReadOk, 0, "RING"},
                       {sim::UnsolicitedPlace::BeforeReadOk, 0, "+CLIP: \"+8613900000009\",145,,,,0"},
                       {sim::UnsolicitedPlace::BeforeReadOk, 0, "NO CARRIER"}}),
       2, AllReceived},
      {"+CMTI at the end of the listing and after its OK, RING after every read-back",
       CodesInAnswers({{sim::UnsolicitedPlace::AfterEntry, 99, "+CMTI: \"ME\",5"},
                       {sim::UnsolicitedPlace::AfterListing, 0, "+CDSI: \"ME\",6"},
                       {sim::UnsolicitedPlace::AfterRead, 0, "RING"}}),
       1, AllReceived},
      {"texts holding a line RING, codes around them",
       [](ModemModel& m, testing::TempAppFolder& app) {
         CodesInAnswers({{sim::UnsolicitedPlace::AfterEntry, 1, "RING"},
                         {sim::UnsolicitedPlace::AfterEntry, 2, "RING"},
                         {sim::UnsolicitedPlace::BeforeReadOk, 0, "RING"}},
                        0)(m, app);
         // A RING belonging to a text and a RING sent by the modem look the same on the line. The
         // first must survive as content and the second must not be taken for it.
         m.AddMessage("+8613900000001", Data("11111111", 0) + "\r\nRING");
         m.AddMessage("10086", QStringLiteral("RING"));
         // A blank line followed by RING is laid out just as the modem would send the code, the
         // hardest case to tell apart.
         m.AddMessage("10086", QStringLiteral("来电\r\n\r\nRING"));
       },
       1,
       [](const ModemModel& m, const Watch& w, const Notices& n, const GsmPassResult& r) {
         AllReceived(m, w, n, r);
         EXPECT_EQ(r.handling.dataMessages, 1);
         EXPECT_TRUE(r.handling.newSmsText.contains(QStringLiteral("内容为：RING\r\n")));
       }},
      {"a message arriving during the deletes announces itself",
       [](ModemModel& m, testing::TempAppFolder& app) {
         // No codes here, just the four default messages, so the deletes have something to work
         // on.
         CodesInAnswers({})(m, app);
         m.SetAnnounceArrivals(true);
         m.ArriveAtDelete(1, StoredSms{0, "REC UNREAD", "+8613900000009", {}, kStamp, Data("99999999", 7)});
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult& r) {
         ASSERT_EQ(m.Messages().size(), 1u);  // the arrival, for the next pass
         EXPECT_TRUE(m.Messages()[0].text.contains("SN99999999"));
         EXPECT_EQ(r.handling.dataMessages, 4);
         EXPECT_TRUE(n.failures.isEmpty());
       }},
      {"a code the standard does not know, after the second entry",
       CodesInAnswers({{sim::UnsolicitedPlace::AfterEntry, 2, "^RSSI: 14"}}), 2,
       [](const ModemModel& m, const Watch&, const Notices& n, const GsmPassResult& r) {
         // An unknown line cannot be told from message text, so it counts as part of entry 2,
         // whose read-back then differs. The message stays, and each of the two passes reports it.
         ASSERT_EQ(m.Messages().size(), 1u);
         EXPECT_EQ(m.Messages()[0].index, 2);
         EXPECT_EQ(r.mismatched, 1);
         EXPECT_EQ(n.failures,
                   QStringList(2, QStringLiteral("1条短信从Gsm-Modem读回的内容与列表不符，仍保留在Gsm-Modem中。")));
       }},
      {"a text holding an OK line and a forged read-back",
       [](ModemModel& m, auto&) {
         m.AddMessage("+8613900000001", Data("11111111", 0));
         // A reader that ends the answer at the first OK would take the rest for the answer to
         // another read, carrying the sender of message 1 and a reading that message never held.
         m.AddMessage("+8613900000002",
                      QStringLiteral("a\r\n\r\nOK\r\n+CMGR: \"REC READ\",\"+8613900000001\",,\"%1\"\r\n").arg(kStamp) +
                          Data("11111111", 9));
       },
       1,
       [](const ModemModel& m, const Watch&, const Notices&, const GsmPassResult&) {
         EXPECT_EQ(m.Messages().size(), 1u);  // the message holding the forgery is left alone
       }},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // Each row gets its own folder, clock, modem and engine, so nothing stored or left behind by
    // one row can influence another.
    testing::TempAppFolder app;
    ManualClock clock;
    ScopedClock useClock(&clock);
    sim::InProcessModem modem;
    ASSERT_TRUE(modem.ok());
    ASSERT_TRUE(modem.UseAsPort(2));
    Notices notices;
    FrmGsmReceiving engine(&notices);
    // The passes are started by the loop below; the engine's own timer must not add one and upset
    // the counts of commands and notices.
    engine.Timer1->stop();
    s.setUp(modem.Model(), app);
    // A copy taken before the first pass, since the pass empties the store it is checked against.
    const std::vector<StoredSms> initial = modem.Model().Messages();
    Watch w;
    WatchModem(modem.Model(), w);
    GsmPassResult r;
    for (int k = 0; k < s.passes; ++k) r = engine.ReceiveSms();
    std::vector<StoredSms> all = initial;
    // Messages still in the modem are now listed twice, which does no harm: each copy is checked
    // against the same rows.
    for (const StoredSms& m : modem.Model().Messages()) all.push_back(m);  // arrivals among them
    CheckOutcome(app.DataFolder(), all, modem.Model(), w);
    if (s.check) s.check(modem.Model(), w, notices, r);
    // The hook refers to w, which is destroyed before modem at the end of the loop body.
    modem.Model().afterCommand = nullptr;
  }
}

// The program killed (kill -9) at a chosen step of a pass; the next pass stores nothing twice and
// loses nothing.
TEST_F(ReceptionSafetyTest, AProgramKilledAtAnyStepLosesAndDoublesNothing) {
  struct Step {
    const char* command;  // the command after which the program dies
    int occurrence;       // which one of them (from 1)
  };
  // The steps cover a pass over four messages: just after the listing, after the first and the
  // last read-back, and after the first, third and last delete.
  const Step steps[] = {{"AT+CMGL", 1}, {"AT+CMGR", 1}, {"AT+CMGR", 4}, {"AT+CMGD", 1}, {"AT+CMGD", 3}, {"AT+CMGD", 4}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.command) + " #" + std::to_string(step.occurrence));
    testing::TempAppFolder app;
    std::vector<StoredSms> messages;
    for (int k = 0; k < 4; ++k)
      messages.push_back(
          StoredSms{k + 1, "REC UNREAD", "+8613900000001", {}, kStamp, Data(k % 2 ? "1111" : "2222", k)});
    // The child's memory is lost when it dies, so the modem's content passes to the parent through
    // this file.
    const QString stateFile = app.File("modem.state");

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves only through SIGKILL or _exit. A normal return would run the remaining
    // tests a second time and the destructors of objects the parent still uses, such as the
    // temporary folder.
    if (pid == 0) {
      ManualClock clock;
      ScopedClock useClock(&clock);
      sim::InProcessModem modem;
      if (!modem.UseAsPort(2)) _exit(5);
      for (const StoredSms& m : messages) modem.Model().AddMessage(m);
      int seen = 0;
      ModemModel& model = modem.Model();
      model.afterCommand = [&](const sim::ModemCommand& c) {
        // seen grows only for matching commands, because the second operand is not evaluated for
        // the others. The hook runs after the command, so a message just deleted is already
        // missing from the saved store.
        if (!c.line.startsWith(QLatin1String(step.command)) || ++seen != step.occurrence) return;
        // The modem outlives the program: its store is kept for the next pass.
        QFile f(stateFile);
        if (!f.open(QIODevice::WriteOnly)) _exit(3);
        QDataStream out(&f);
        for (const StoredSms& m : model.Messages()) out << m.index << m.status << m.sender << m.timestamp << m.text;
        // Must come before the kill: SIGKILL runs no destructors, and anything still buffered in
        // the process would be lost.
        f.close();
        ::kill(::getpid(), SIGKILL);
      };
      FrmGsmReceiving engine(nullptr);
      engine.Timer1->stop();
      static_cast<void>(engine.ReceiveSms());  // killed at the chosen step
      _exit(4);                                // the step never came
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Only death by SIGKILL proves that the step was reached. The _exit codes 3, 4 and 5 mean the
    // state file would not open, the step never came, or the port was not available.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    ManualClock clock;
    ScopedClock useClock(&clock);
    sim::InProcessModem modem;
    ASSERT_TRUE(modem.UseAsPort(2));
    QFile f(stateFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDataStream in(&f);
    // The fields are read in the order in which the child wrote them. After the fourth delete the
    // file is empty and the new modem starts without messages.
    while (!in.atEnd()) {
      StoredSms m;
      in >> m.index >> m.status >> m.sender >> m.timestamp >> m.text;
      modem.Model().AddMessage(m);
    }
    Watch w;
    WatchModem(modem.Model(), w);
    // A new engine stands for the restarted program: it knows only what the folder and the modem
    // hold.
    FrmGsmReceiving engine(nullptr);
    engine.Timer1->stop();
    static_cast<void>(engine.ReceiveSms());  // what it did is read from the modem and the datasets
    EXPECT_TRUE(modem.Model().Messages().empty());
    // Checked against the original four messages, not those that survived, so a reading deleted
    // just before the kill must already be in its dataset, and one stored but not yet deleted must
    // not be stored again.
    CheckOutcome(app.DataFolder(), messages, modem.Model(), w);
    modem.Model().afterCommand = nullptr;
  }
}

}  // namespace
}  // namespace qz
