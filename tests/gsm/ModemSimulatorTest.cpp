// The GSM modem simulator's model: what it answers, byte for byte, and when.
#include "sim/ModemModel.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace qz::sim {
namespace {

// Everything the modem sends in answer to `in`, in order.
QByteArray Say(ModemModel& m, const QByteArray& in, qint64 nowMs = 0) {
  QByteArray out;
  // The times of the pieces are dropped here, so tests of delays call Input directly and look at
  // atMs.
  for (const ModemOutput& o : m.Input(in, nowMs)) out += o.bytes;
  return out;
}

TEST(ModemSimulator, CommandsAndTheirAnswers) {
  ModemModel m;
  // The rows run on one model, in order, and later rows rely on earlier ones: AT+CMGF=1 ends the
  // 302 refusal, ATE0 drops the echo from the rows after it, ATV0 shortens OK to 0 and ERROR to 4,
  // and ATZ brings back both echo and words. Moving a row changes the answers expected after it.
  const struct {
    const char* in;
    // With echo on, the line comes back first with its own CR, then the framed answer: "AT\r"
    // followed by "\r\nOK\r\n".
    const char* out;
  } dialogue[] = {
      {"AT\r", "AT\r\r\nOK\r\n"},
      {"at+csq\r", "at+csq\r\r\n+CSQ: 20,0\r\n\r\nOK\r\n"},
      {"AT+CMGL=\"ALL\"\r", "AT+CMGL=\"ALL\"\r\r\n+CMS ERROR: 302\r\n"},  // not in text mode yet
      {"AT+CMGF=1\r", "AT+CMGF=1\r\r\nOK\r\n"},
      {"AT+CNMI=0,2\r", "AT+CNMI=0,2\r\r\nOK\r\n"},
      {"AT+CNMI?\r", "AT+CNMI?\r\r\n+CNMI: 0,2,0,0,0\r\n\r\nOK\r\n"},
      {"AT+CPMS=\"ME\",\"ME\",\"MT\"\r", "AT+CPMS=\"ME\",\"ME\",\"MT\"\r\r\n+CPMS: 0,25,0,25,0,25\r\n\r\nOK\r\n"},
      {"AT+CMGL=\"ALL\"\r", "AT+CMGL=\"ALL\"\r\r\nOK\r\n"},
      {"AT+XYZ\r", "AT+XYZ\r\r\nERROR\r\n"},
      {"hello\r", "hello\r"},  // no "AT": ignored
      {"AT+CMGD=0\r", "AT+CMGD=0\r\r\n+CMS ERROR: 321\r\n"},
      {"ATE0\r", "ATE0\r\r\nOK\r\n"},
      {"AT+CSCA?\r", "\r\n+CSCA: \"+8613800100500\",145\r\n\r\nOK\r\n"},
      {"ATV0\r", "0\r"},
      {"AT+CSQ\r", "+CSQ: 20,0\r\n0\r"},
      {"AT+BAD\r", "4\r"},
      {"ATZ\r", "\r\nOK\r\n"},
      {"AT\r", "AT\r\r\nOK\r\n"},
  };
  for (const auto& d : dialogue) EXPECT_EQ(Say(m, d.in), QByteArray(d.out)) << d.in;
  // Lines that were refused or ignored, such as "hello", are recorded too.
  EXPECT_EQ(m.CommandLines().size(), std::size(dialogue));
  // The line is kept as typed and without its CR, although the command is matched in either case.
  EXPECT_EQ(m.CommandLines()[1], "at+csq");
}

TEST(ModemSimulator, TheMessageStoreListsReadsAndDeletes) {
  ModemModel m;
  m.SetEcho(false);
  Say(m, "AT+CMGF=1\r");
  EXPECT_EQ(m.AddMessage("+8613912345678", "2025-01-31 14:00 SN12345678 t1=20.5", "25/01/31,14:05:09+32"), 1);
  EXPECT_EQ(m.AddMessage("10086", "余额", "25/02/01,08:00:00+32", "REC READ", "CMCC"), 2);
  // Each pair is messages used and places available, once for each of the three storages named: 2
  // of 25.
  EXPECT_EQ(Say(m, "AT+CPMS=\"ME\",\"ME\",\"MT\"\r"), QByteArray("\r\n+CPMS: 2,25,2,25,2,25\r\n\r\nOK\r\n"));
  // The blank line comes once before the whole listing, not before each entry. The Chinese text
  // leaves as two bytes per character, as in GBK, and the sender's name fills the field that is
  // empty in the first entry.
  const QByteArray listing =
      "\r\n+CMGL: 1,\"REC UNREAD\",\"+8613912345678\",,\"25/01/31,14:05:09+32\"\r\n"
      "2025-01-31 14:00 SN12345678 t1=20.5\r\n"
      "+CMGL: 2,\"REC READ\",\"10086\",\"CMCC\",\"25/02/01,08:00:00+32\"\r\n"
      "\xd3\xe0\xb6\xee\r\n"
      "\r\nOK\r\n";
  EXPECT_EQ(Say(m, "AT+CMGL=\"ALL\"\r"), listing);
  // Listed messages have been read.
  EXPECT_EQ(Say(m, "AT+CMGL=\"REC UNREAD\"\r"), QByteArray("\r\nOK\r\n"));
  EXPECT_EQ(m.Messages()[0].status, "REC READ");
  EXPECT_EQ(
      Say(m, "AT+CMGR=2\r"),
      QByteArray(
          "\r\n+CMGR: \"REC READ\",\"10086\",\"CMCC\",\"25/02/01,08:00:00+32\"\r\n\xd3\xe0\xb6\xee\r\n\r\nOK\r\n"));
  EXPECT_EQ(Say(m, "AT+CMGD=1\r"), QByteArray("\r\nOK\r\n"));
  ASSERT_EQ(m.Messages().size(), 1u);
  // The remaining message keeps index 2, since renumbering is off unless asked for.
  EXPECT_EQ(m.Messages()[0].index, 2);
  // The lowest free index is taken next.
  EXPECT_EQ(m.AddMessage("+1", "x"), 1);

  m.SetFailure(ModemFailure::CmgdFailure);
  EXPECT_EQ(Say(m, "AT+CMGD=2\r"), QByteArray("\r\nERROR\r\n"));
  // The refused delete must leave the store as it was.
  EXPECT_EQ(m.Messages().size(), 2u);

  // The raw bytes replace the whole answer, the final OK included, which lets a test present a
  // listing that breaks off in the middle.
  m.SetRawListing(QByteArray("\r\n+CMGL: 9,\"REC READ\",\"1\",,\"x\"\r\ncut"));
  EXPECT_EQ(Say(m, "AT+CMGL=\"ALL\"\r"), QByteArray("\r\n+CMGL: 9,\"REC READ\",\"1\",,\"x\"\r\ncut"));
}

TEST(ModemSimulator, MessagesThroughThePrompt) {
  ModemModel m;
  Say(m, "AT+CMGF=1\r");
  // The prompt has no line end and no OK follows it: the modem is now waiting for text, not for a
  // command.
  EXPECT_EQ(Say(m, "AT+CMGS=\"13912345678\",129\r", 1000), QByteArray("AT+CMGS=\"13912345678\",129\r\r\n> "));
  // A CR inside the text brings a new prompt, and only \x1a (Ctrl+Z) ends the message. That
  // character is not echoed.
  EXPECT_EQ(Say(m, "line 1\rline 2\x1a", 2000), QByteArray("line 1\r\n> line 2\r\n+CMGS: 1\r\n\r\nOK\r\n"));
  ASSERT_EQ(m.Sent().size(), 1u);
  // The time is that of the input that ended the text, 2000, not that of the command at 1000.
  EXPECT_EQ(m.Sent()[0].atMs, 2000);
  EXPECT_EQ(m.Sent()[0].number, "13912345678");
  EXPECT_EQ(m.Sent()[0].type, 129);
  // The CR between the lines is kept as a single \n.
  EXPECT_EQ(m.Sent()[0].text, "line 1\nline 2");

  // ESC cancels: nothing is sent.
  Say(m, "AT+CMGS=\"10086\"\r");
  EXPECT_EQ(Say(m, "never\x1b"), QByteArray("never\r\nOK\r\n"));
  EXPECT_EQ(m.Sent().size(), 1u);

  m.SetFailure(ModemFailure::CmgsError);
  Say(m, "AT+CMGS=\"10086\",129\r");
  EXPECT_EQ(Say(m, "x\x1a"), QByteArray("x\r\n+CMS ERROR: 500\r\n"));
  // A refused message is recorded as well, so the size of Sent() counts attempts; `accepted` tells
  // which ones succeeded.
  ASSERT_EQ(m.Sent().size(), 2u);
  EXPECT_FALSE(m.Sent()[1].accepted);

  m.SetFailure(ModemFailure::NoPrompt);
  EXPECT_EQ(Say(m, "AT+CMGS=\"10086\",129\r"), QByteArray("AT+CMGS=\"10086\",129\r"));
  // The literal is split because A is a hexadecimal digit: written together, "\x1bA" would be read
  // as one longer escape. The ESC gets neither echo nor answer, as no text was being entered.
  EXPECT_EQ(Say(m,
                "\x1b"
                "AT\r"),
            QByteArray("AT\r\r\nOK\r\n"));  // still in command mode
}

TEST(ModemSimulator, SilenceDelaysAndPacing) {
  ModemModel silent;
  // For this failure the number is how many lines are still answered before it sets in; for the
  // refused reads and deletes further down it is an error code.
  silent.SetFailure(ModemFailure::Silent, 2);
  // Both lines arrive in one input, so both echoes leave before the first answer.
  EXPECT_EQ(Say(silent, "AT\rAT\r"), QByteArray("AT\rAT\r\r\nOK\r\n\r\nOK\r\n"));  // echo at once
  EXPECT_EQ(Say(silent, "AT\r"), QByteArray());
  // The silent modem still records what it receives: two answered lines and one unanswered.
  EXPECT_EQ(silent.CommandLines().size(), 3);
  // Hung while carrying out the third line: its echo, then nothing.
  ModemModel hung;
  hung.SetFailure(ModemFailure::EchoThenSilent, 2);
  EXPECT_EQ(Say(hung, "AT\rAT\r"), QByteArray("AT\rAT\r\r\nOK\r\n\r\nOK\r\n"));
  // Unlike Silent, this failure still echoes the line at which it sets in; only the next line
  // loses its echo too.
  EXPECT_EQ(Say(hung, "AT+CMGD=1\r"), QByteArray("AT+CMGD=1\r"));
  EXPECT_EQ(Say(hung, "AT\r"), QByteArray());

  ModemModel m;
  m.SetCommandDelayMs(300);
  auto out = m.Input("AT\r", 1000);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].atMs, 1000);  // the echo at once
  EXPECT_EQ(out[1].atMs, 1300);

  m.SetFailure(ModemFailure::CmglDelayed);
  Say(m, "AT+CMGF=1\r");
  out = m.Input("AT+CMGL=\"ALL\"\r", 5000);
  ASSERT_EQ(out.size(), 2u);
  // Echo and answer both come 1500 ms after the input at 5000. The command delay of 300 ms is
  // still set but does not separate them, as it did above.
  EXPECT_EQ(out[0].atMs, 6500);  // echo and listing after the reader's first look
  EXPECT_EQ(out[1].atMs, 6500);

  // 960 bytes/s: byte n (from 1) leaves n / 960 s after the line is free, rounded up to the ms.
  ModemModel paced;
  paced.SetPaced(true);
  paced.SetEcho(false);
  paced.SetCommandDelayMs(50);
  out = paced.Input("AT\r", 0);
  // When paced, each byte is an output of its own: "\r\nOK\r\n" gives six.
  ASSERT_EQ(out.size(), 6u);
  std::vector<qint64> times;
  times.reserve(out.size());
  for (const auto& o : out) times.push_back(o.atMs);
  // With the 50 ms delay the first byte is due at 51.04 ms and leaves at 52; the sixth is due at
  // 56.25 and leaves at 57.
  EXPECT_EQ(times, (std::vector<qint64>{52, 53, 54, 55, 56, 57}));
  paced.SetRawListing(QByteArray(960, 'x'));
  // This answer has left by 1057, so the line is free again before the listing is asked for at
  // 2000.
  Say(paced, "AT+CMGF=1\r", 1000);
  out = paced.Input("AT+CMGL\r", 2000);
  // 960 bytes take exactly 1000 ms: 2000 + 50 + 1000. An OK after the raw listing would add six
  // bytes and move the end to 3057.
  EXPECT_EQ(out.back().atMs, 3050);
}

TEST(ModemSimulator, NewMessagesAreRoutedByTheMtOfCnmi) {
  ModemModel m;
  m.SetEcho(false);
  Say(m, "AT+CMGF=1\r");
  // <mt> 2: a message of no class goes to the computer as "+CMT:" and is not stored.
  Say(m, "AT+CNMI=0,2\r");
  // -1 stands for no index, as the message was passed on instead of stored.
  EXPECT_EQ(m.Arrive("+8613900000001", "a"), -1);
  EXPECT_EQ(m.Arrive("+8613900000001", "b", "25/01/31,14:05:09+32", 2), 1);  // class 2 is stored
  ASSERT_EQ(m.Unsolicited().size(), 1u);
  // The call gave no time stamp, so this one is the default of Arrive.
  EXPECT_EQ(m.Unsolicited()[0], QByteArray("+CMT: \"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\na\r\n"));
  // <mt> 1: every message is stored.
  Say(m, "AT+CNMI=0,1\r");
  // Index 1 is still held by "b", the class 2 message.
  EXPECT_EQ(m.Arrive("+8613900000001", "c"), 2);
  EXPECT_EQ(m.Messages().size(), 2u);
}

TEST(ModemSimulator, AMessageArrivesAtTheNthDelete) {
  ModemModel m;
  m.SetEcho(false);
  Say(m, "AT+CMGF=1\r");
  m.AddMessage("+1", "x");
  m.AddMessage("+1", "y");
  // The 0 is only a placeholder for the index, which is chosen when the message arrives. The 2
  // counts deletes, not indexes.
  m.ArriveAtDelete(2, StoredSms{0, "REC UNREAD", "+2", {}, "25/01/31,14:05:09+32", "new"});
  Say(m, "AT+CMGD=1\r");
  // The first delete brings nothing in; only "y" is left, at index 2.
  EXPECT_EQ(m.Messages().size(), 1u);
  Say(m, "AT+CMGD=2\r");
  // The second delete removes "y" before "new" comes in, so both slots are free and the lower one
  // is taken.
  ASSERT_EQ(m.Messages().size(), 1u);
  EXPECT_EQ(m.Messages()[0].index, 1);  // the lowest free slot
  EXPECT_EQ(m.Messages()[0].text, "new");
  // A text with line breaks is read back as it is.
  m.AddMessage("+3", "one\r\n+CMGL: 9,\"REC READ\",\"+4\",,\"x\"\r\ntwo", "25/01/31,14:05:09+32");
  EXPECT_EQ(Say(m, "AT+CMGR=2\r"), QByteArray("\r\n+CMGR: \"REC UNREAD\",\"+3\",,\"25/01/31,14:05:09+32\"\r\n"
                                              "one\r\n+CMGL: 9,\"REC READ\",\"+4\",,\"x\"\r\ntwo\r\n\r\nOK\r\n"));
}

// Listing orders, a storage that renumbers after a delete, and refused read-backs and deletes: a
// store of four messages, 2 and 3 unread, and what the modem answers to the commands of each row.
TEST(ModemSimulator, OrdersRenumberingAndRefusals) {
  // Builds an expected entry without a leading line break, so rows can join entries in any order
  // and put the single "\r\n" in front themselves.
  auto entry = [](int index, const char* status, const char* text) {
    return QByteArray("+CMGL: ") + QByteArray::number(index) + ",\"" + status + "\",\"+1\",,\"x\"\r\n" + text + "\r\n";
  };
  const QByteArray one = entry(1, "REC READ", "a"), two = entry(2, "REC UNREAD", "b"),
                   three = entry(3, "REC UNREAD", "c"), four = entry(4, "REC READ", "d");
  // With renumbering, deleting 2 moves "c" from index 3 to 2, and the read-back finds it there;
  // without it, index 2 stays empty and the read-back is refused with 321. Unread first gives 2,
  // 3, 1, 4: within each group the indexes still rise.
  const struct {
    const char* name;
    std::function<void(ModemModel&)> set;
    QByteArray in;
    QByteArray out;
    size_t left;  // messages in the store afterwards
  } rows[] = {
      {"ascending", [](ModemModel&) {}, "AT+CMGL=\"ALL\"\r", "\r\n" + one + two + three + four + "\r\nOK\r\n", 4},
      {"descending", [](ModemModel& m) { m.SetListingOrder(ListingOrder::Descending); }, "AT+CMGL=\"ALL\"\r",
       "\r\n" + four + three + two + one + "\r\nOK\r\n", 4},
      {"unread first", [](ModemModel& m) { m.SetListingOrder(ListingOrder::UnreadFirst); }, "AT+CMGL=\"ALL\"\r",
       "\r\n" + two + three + one + four + "\r\nOK\r\n", 4},
      {"renumbering", [](ModemModel& m) { m.SetRenumbering(true); }, "AT+CMGD=2\rAT+CMGR=2\r",
       "\r\nOK\r\n\r\n+CMGR: \"REC UNREAD\",\"+1\",,\"x\"\r\nc\r\n\r\nOK\r\n", 3},
      {"indexes kept", [](ModemModel&) {}, "AT+CMGD=2\rAT+CMGR=2\r", "\r\nOK\r\n\r\n+CMS ERROR: 321\r\n", 3},
      {"read-back refused", [](ModemModel& m) { m.SetFailure(ModemFailure::CmgrFailure); }, "AT+CMGR=1\r",
       "\r\nERROR\r\n", 4},
      {"read-back refused with a code", [](ModemModel& m) { m.SetFailure(ModemFailure::CmgrFailure, 321); },
       "AT+CMGR=1\r", "\r\n+CMS ERROR: 321\r\n", 4},
      {"delete refused with a code", [](ModemModel& m) { m.SetFailure(ModemFailure::CmgdFailure, 500); }, "AT+CMGD=1\r",
       "\r\n+CMS ERROR: 500\r\n", 4},
      {"read-back refused with a TS 27.007 code",
       [](ModemModel& m) {
         m.SetFailure(ModemFailure::CmgrFailure, 21);
         // Selects +CME ERROR in place of +CMS ERROR for the code set in the line before.
         m.SetCmeErrors(true);
       },
       "AT+CMGR=1\r", "\r\n+CME ERROR: 21\r\n", 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ModemModel m;
    m.SetEcho(false);
    Say(m, "AT+CMGF=1\r");
    for (const char* text : {"a", "b", "c", "d"}) {
      // The std::string makes this a comparison of characters; two const char* would be compared
      // as addresses.
      const bool unread = text == std::string("b") || text == std::string("c");
      m.AddMessage("+1", text, "x", unread ? "REC UNREAD" : "REC READ");
    }
    // The row's settings come after the store has been filled, so they affect only the commands of
    // the row.
    row.set(m);
    EXPECT_EQ(Say(m, row.in), row.out);
    EXPECT_EQ(m.Messages().size(), row.left);
  }
  EXPECT_EQ(ModemModel::FailureByName("cmgr-failure"), ModemFailure::CmgrFailure);
  EXPECT_EQ(ModemModel::FailureByName("echo-then-silent"), ModemFailure::EchoThenSilent);
  EXPECT_EQ(ModemModel::ListingOrderByName("unread-first"), ListingOrder::UnreadFirst);
  // An unknown name gives an empty result rather than a default order.
  EXPECT_FALSE(ModemModel::ListingOrderByName("sideways"));
}

// Unsolicited result codes put inside the answers, each framed as a result code: a store of two
// messages and what the modem answers to the commands of each row.
TEST(ModemSimulator, UnsolicitedCodesInsideAnswers) {
  // The entries carry no leading line break, while each unsolicited code brings its own pair. That
  // is why the first row has two in a row: one opens the listing, the other belongs to RING.
  const QByteArray one = "+CMGL: 1,\"REC READ\",\"+1\",,\"x\"\r\na\r\n",
                   two = "+CMGL: 2,\"REC READ\",\"+1\",,\"x\"\r\nb\r\n";
  const QByteArray readOne = "\r\n+CMGR: \"REC READ\",\"+1\",,\"x\"\r\na\r\n";
  // For AfterEntry the number is the count of entries before the code: 0 puts it ahead of the
  // first, and 9 in a listing of two puts it after the last. For the read places it picks the
  // read: 2 means the second only, and 0 means every one.
  const struct {
    const char* name;
    std::function<void(ModemModel&)> set;
    QByteArray in;
    QByteArray out;
  } rows[] = {
      {"before the first entry", [](ModemModel& m) { m.AddUnsolicited(UnsolicitedPlace::AfterEntry, 0, "RING"); },
       "AT+CMGL=\"ALL\"\r", "\r\n\r\nRING\r\n" + one + two + "\r\nOK\r\n"},
      {"between entries",
       [](ModemModel& m) {
         m.AddUnsolicited(UnsolicitedPlace::AfterEntry, 1, "RING");
         // Two codes at the same place come out in the order they were added.
         m.AddUnsolicited(UnsolicitedPlace::AfterEntry, 1, "+CMTI: \"ME\",3");
       },
       "AT+CMGL=\"ALL\"\r", "\r\n" + one + "\r\nRING\r\n\r\n+CMTI: \"ME\",3\r\n" + two + "\r\nOK\r\n"},
      {"after the last entry, and past it",
       [](ModemModel& m) { m.AddUnsolicited(UnsolicitedPlace::AfterEntry, 9, "RING"); }, "AT+CMGL=\"ALL\"\r",
       "\r\n" + one + two + "\r\nRING\r\n\r\nOK\r\n"},
      {"after the listing's OK", [](ModemModel& m) { m.AddUnsolicited(UnsolicitedPlace::AfterListing, 0, "RING"); },
       "AT+CMGL=\"ALL\"\r", "\r\n" + one + two + "\r\nOK\r\n\r\nRING\r\n"},
      {"before the second read-back's OK",
       [](ModemModel& m) { m.AddUnsolicited(UnsolicitedPlace::BeforeReadOk, 2, "NO CARRIER"); },
       "AT+CMGR=1\rAT+CMGR=1\r", readOne + "\r\nOK\r\n" + readOne + "\r\nNO CARRIER\r\n\r\nOK\r\n"},
      {"after every read-back, a refused one too",
       [](ModemModel& m) { m.AddUnsolicited(UnsolicitedPlace::AfterRead, 0, "RING"); }, "AT+CMGR=1\rAT+CMGR=7\r",
       readOne + "\r\nOK\r\n\r\nRING\r\n\r\n+CMS ERROR: 321\r\n\r\nRING\r\n"},
      {"an arrival announced after the delete it came at",
       [](ModemModel& m) {
         // The notice follows the delete's OK and precedes the answer to the next AT. It names
         // index 1, the slot just freed.
         m.SetAnnounceArrivals(true);
         m.ArriveAtDelete(1, StoredSms{0, "REC UNREAD", "+2", {}, "x", "new"});
       },
       "AT+CNMI=0,1\rAT+CMGD=1\rAT\r", "\r\nOK\r\n\r\nOK\r\n\r\n+CMTI: \"ME\",1\r\n\r\nOK\r\n"},
      {"an arrival held back",
       [](ModemModel& m) {
         // The same arrival without SetAnnounceArrivals: the answer ends with the delete's OK and
         // no +CMTI follows.
         m.ArriveAtDelete(1, StoredSms{0, "REC UNREAD", "+2", {}, "x", "new"});
       },
       "AT+CNMI=0,1\rAT+CMGD=1\r", "\r\nOK\r\n\r\nOK\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ModemModel m;
    m.SetEcho(false);
    Say(m, "AT+CMGF=1\r");
    // Both messages start as read, so the expected status is the same before and after a listing
    // or a read-back.
    m.AddMessage("+1", "a", "x", "REC READ");
    m.AddMessage("+1", "b", "x", "REC READ");
    row.set(m);
    EXPECT_EQ(Say(m, row.in), row.out);
  }
  EXPECT_EQ(ModemModel::UnsolicitedPlaceByName("read-end"), UnsolicitedPlace::AfterRead);
  // A name that is not a known place gives an empty result.
  EXPECT_FALSE(ModemModel::UnsolicitedPlaceByName("header"));
}

}  // namespace
}  // namespace qz::sim
