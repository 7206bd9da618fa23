/*
 * Checks the pure text functions that turn a modem's replies into messages and back, with no port
 * or clock involved. A listing is first judged complete or cut, then split into entries; an
 * entry's body may then be read as a data message whose values fill a row, and such values can be
 * written out again as a forwarded text. A second group compares a listed entry with a separate
 * read-back of the same slot, so that a text imitating a header or a modem code is not mistaken
 * for one. The rest covers short replies: signal quality, refusals and bare echoes.
 */
#include "gsm/SmsMessages.h"
#include "platform/LeadingNumber.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

// A listing as it arrives with echo on: the command comes back first, ending in two carriage
// returns and a line feed. The indexes 1, 2 and 7 have a gap, so an index can't be derived from an
// entry's position.
const QString kThreeEntries = QStringLiteral(
    "AT+CMGL=\"ALL\"\r\r\n"
    "+CMGL: 1,\"REC READ\",\"+8613900000001\",,\"24/05/01,12:30:00+32\"\r\n"
    "2024-05-01 12:30 SN12345678 t1=20.5,t2=21,t3=E1,t4=4,t5=5,t6=6,t7=7,t8=8,t9=9,t10=10,t11=11,t12=12,t13=13,t14=14,t15=15\r\n"
    "+CMGL: 2,\"REC UNREAD\",\"10086\",,\"24/05/01,12:31:00+32\"\r\n"
    "余额提醒\r\n"
    "+CMGL: 7,\"REC UNREAD\",\"+8613900000002\",,\"24/05/01,12:32:00+32\"\r\n"
    "hello\r\n"
    "\r\n"
    "OK\r\n");

TEST(SmsListingTest, EntriesWithTheirHeaderFieldsAndBodies) {
  ASSERT_TRUE(ListingIsComplete(kThreeEntries));
  const SmsListing listing = ParseSmsListing(kThreeEntries, true);
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.incomplete, 0);

  const SmsEntry& first = listing.entries[0];
  EXPECT_EQ(first.index, 1);
  // The status keeps its quotes, while sender and time lose theirs. The comma inside the quoted
  // time must not split the field.
  EXPECT_EQ(first.status, QStringLiteral("\"REC READ\""));
  EXPECT_EQ(first.sender, QStringLiteral("+8613900000001"));
  EXPECT_EQ(first.time, QStringLiteral("24/05/01,12:30:00+32"));
  // The parser hands out the body with "=" turned into "#", the mark that ParseDataMessage looks
  // for between an item's name and its value.
  EXPECT_EQ(first.body, QStringLiteral("2024-05-01 12:30 SN12345678 t1#20.5,t2#21,t3#E1,t4#4,t5#5,t6#6,t7#7,t8#8,"
                                       "t9#9,t10#10,t11#11,t12#12,t13#13,t14#14,t15#15"));
  EXPECT_TRUE(IsDataMessage(first.body));

  EXPECT_EQ(listing.entries[1].index, 2);
  EXPECT_EQ(listing.entries[1].body, QStringLiteral("余额提醒"));
  EXPECT_FALSE(IsDataMessage(listing.entries[1].body));
  EXPECT_EQ(listing.entries[2].index, 7);
  EXPECT_EQ(listing.entries[2].body, QStringLiteral("hello"));
}

TEST(SmsListingTest, OddListings) {
  // Each row states both answers of the pair: whether the listing has ended, and what can be taken
  // from it in that state.
  struct Case {
    const char* name;
    QString listing;
    // Complete means that a final result line has arrived, a refusal included: "+CMS ERROR: 321"
    // ends a listing with no entries.
    bool complete;
    std::vector<int> indexes;
    // Number of entries held back because the listing was cut. With two headers and no final line,
    // entry 1 is returned and entry 2 is counted here.
    int incomplete;
  };
  const Case cases[] = {
      {"no entry at all", QStringLiteral("AT+CMGL=\"ALL\"\r\r\nOK\r\n"), true, {}, 0},
      {"an error reply", QStringLiteral("AT+CMGL=\"ALL\"\r\r\n+CMS ERROR: 321\r\n"), true, {}, 0},
      // A text that holds "+CMGL:" inside a line forges no entry.
      {"forged tag inside a text",
       QStringLiteral("+CMGL: 3,\"REC READ\",\"+861\",,\"24/05/01,12:30:00+32\"\r\n"
                      "see +CMGL: 9,\"x\",\"y\",,\"z\"\r\nOK\r\n"),
       true,
       {3},
       0},
      // A header with missing fields is still an entry (not a whole one: it is never acted on).
      {"header with missing fields", QStringLiteral("+CMGL: 4,\r\nbody\r\nOK\r\n"), true, {4}, 0},
      {"part without a comma is no entry", QStringLiteral("+CMGL: 5\r\nbody\r\nOK\r\n"), true, {}, 0},
      // Cut by silence: the last entry may be cut and is left for the next pass.
      {"cut listing",
       QStringLiteral("+CMGL: 1,\"a\",\"b\",,\"c\"\r\nfirst\r\n+CMGL: 2,\"a\",\"b\",,\"c\"\r\nsec"),
       false,
       {1},
       1},
      {"bare line feeds", QStringLiteral("+CMGL: 6,\"a\",\"b\",,\"c\"\nbody\nOK\n"), true, {6}, 0},
      {"refused with +CME ERROR", QStringLiteral("AT+CMGL=\"ALL\"\r\r\n+CME ERROR: 3\r\n"), true, {}, 0},
      // Unsolicited codes after the final result line: still the end of the listing.
      {"RING and +CMTI after OK",
       QStringLiteral("+CMGL: 1,\"a\",\"b\",,\"c\"\r\nbody\r\n\r\nOK\r\n\r\nRING\r\n\r\n+CMTI: \"ME\",2\r\n"),
       true,
       {1},
       0},
      // A "RING" right under a text line is a line of the text: the listing may go on.
      {"a text line RING after a text line OK",
       QStringLiteral("+CMGL: 1,\"a\",\"b\",,\"c\"\r\nfirst\r\n+CMGL: 2,\"a\",\"b\",,\"c\"\r\nOK\r\nRING"),
       false,
       {1},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListingIsComplete(c.listing), c.complete);
    // The parser doesn't judge completeness itself but is told, so the two functions have to be
    // used together like this.
    const SmsListing listing = ParseSmsListing(c.listing, ListingIsComplete(c.listing));
    std::vector<int> indexes;
    for (const SmsEntry& e : listing.entries) indexes.push_back(e.index);
    EXPECT_EQ(indexes, c.indexes);
    EXPECT_EQ(listing.incomplete, c.incomplete);
  }
}

// A header that stops after the status still yields its index and its body; the absent fields come
// out empty and don't shift the others.
TEST(SmsListingTest, MissingFieldsReadEmpty) {
  const SmsListing listing = ParseSmsListing(QStringLiteral("+CMGL: 4,\"REC READ\"\r\nbody\r\nOK\r\n"), true);
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].index, 4);
  EXPECT_EQ(listing.entries[0].sender, QString());
  EXPECT_EQ(listing.entries[0].time, QString());
  EXPECT_EQ(listing.entries[0].body, QStringLiteral("body"));
}

TEST(SmsDataMessageTest, ValuesAndMarkers) {
  SmsDataRow row;
  // Items are placed by position, not by name: "h#8" is the eighth item and lands in t[7]. A value
  // that starts with E1 in either case becomes 241, so "e12" does too, while "E2" stays as it is.
  ASSERT_EQ(ParseDataMessage(QStringLiteral("2024-05-01 12:30 SN12345678 a#1,b#2,c#3,d#4,t5#E1,t6#e12,t7#E2,"
                                            "h#8,i#9,j#10,k#11,l#12,m#13,n#14,o#-5.5,p#16"),
                             &row),
            SmsDataResult::Stored);
  // The first two characters of the third word are dropped: SN12345678 gives 12345678.
  EXPECT_EQ(row.serial, QStringLiteral("12345678"));
  // Built from the date and time digits with 00 for the seconds the message doesn't carry:
  // 2024-05-01 12:30 becomes 20240501123000.
  EXPECT_EQ(row.myId, QStringLiteral("20240501123000"));
  EXPECT_EQ(row.date, QStringLiteral("2024-05-01"));
  EXPECT_EQ(row.time, QStringLiteral("12:30:00"));
  const std::array<QString, 16> expected = {"1", "2",  "3",  "4",  "241", "241", "E2",   "8",
                                            "9", "10", "11", "12", "13",  "14",  "-5.5", "16"};
  EXPECT_EQ(row.t, expected);
}

TEST(SmsDataMessageTest, FifteenItemsLeaveT16EmptyAndAnItemWithoutMarkIsTakenWhole) {
  SmsDataRow row;
  // Fifteen items are enough for Stored. The prefix need not be SN, as XXAB12 gives AB12, and an
  // item without "#" is used whole as the value.
  ASSERT_EQ(ParseDataMessage(QStringLiteral("2024-12-31 23:59 XXAB12 1,2,3,4,5,6,7,8,9,10,11,12,13,14,t#15"), &row),
            SmsDataResult::Stored);
  EXPECT_EQ(row.serial, QStringLiteral("AB12"));
  EXPECT_EQ(row.t[0], QStringLiteral("1"));
  EXPECT_EQ(row.t[14], QStringLiteral("15"));
  EXPECT_EQ(row.t[15], QString());
}

TEST(SmsDataMessageTest, Refusals) {
  // Fifteen valid items, appended where a row is meant to fail for another reason than its item
  // count.
  const QString items = QStringLiteral("a#1,a#2,a#3,a#4,a#5,a#6,a#7,a#8,a#9,a#10,a#11,a#12,a#13,a#14,a#15");
  struct Case {
    QString body;
    SmsDataResult result;
  };
  // Four words are needed, so a body that ends after the serial is FewWords. The serial is checked
  // before the time: in the last row the time word is empty as well, yet the answer is BadSerial.
  // Date parts must have their leading zeros, so 2024-5-1 is BadTime.
  const Case cases[] = {
      {QStringLiteral("2024-05-01 12:30 SN1#2"), SmsDataResult::FewWords},
      {QStringLiteral("2024-05-01 12:30 SN ") + items, SmsDataResult::BadSerial},
      {QStringLiteral("2024-05-01 12:30 SN12'34 ") + items, SmsDataResult::BadSerial},
      {QStringLiteral("2024-05-01 12:30 SN../x ") + items, SmsDataResult::BadSerial},
      {QStringLiteral("2024-05-01 12:30 SN1234 a#1,a#2"), SmsDataResult::FewItems},
      {QStringLiteral("2024-5-1 12:30 SN1234 ") + items, SmsDataResult::BadTime},
      {QStringLiteral("2024-05-01 xx:30 SN1234 ") + items, SmsDataResult::BadTime},
      // Two blanks make an empty word: the time stands where the serial belongs.
      {QStringLiteral("2024-05-01  12:30 SN1234 ") + items, SmsDataResult::BadSerial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    // No row object is passed, as none of these bodies gets as far as being stored.
    EXPECT_EQ(ParseDataMessage(c.body, nullptr), c.result);
  }
}

TEST(SignalQualityTest, Table) {
  // The first number is scaled to 31 and rounded: 20 * 100 / 31 is 64.5, shown as 65%. Zero leaves
  // just the percent sign, and 99, the standard's code for not known, gives the same text as a
  // reply that can't be read. The second number has no influence, as "20,99" shows.
  const std::pair<const char*, const char*> cases[] = {
      {"\r\n+CSQ: 31,0\r\n\r\nOK\r\n", "100%"},
      {"+CSQ: 20,99\r\nOK", "65%"},
      {"+CSQ: 0,0\r\nOK", "%"},
      {"+CSQ: 99,99\r\nOK", "不明"},
      {"+CSQ: 15", "不明"},
      {"ERROR", "不明"},
      {"", "不明"},
  };
  for (const auto& [reply, text] : cases) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(SignalQualityText(QString::fromUtf8(reply)), QString::fromUtf8(text));
  }
}

TEST(RefusalWordsTest, Table) {
  // The words come from the reply's final result line. An ERROR that is followed by OK belongs to
  // a message text and yields nothing, while RING, +CMTI and NO CARRIER after the result are
  // passed over to reach it.
  const std::pair<const char*, const char*> cases[] = {
      {"AT+CMGF=1\r\r\nERROR\r\n", "ERROR"},
      {"\r\n+CMS ERROR: 321\r\n", "+CMS ERROR: 321"},
      {"AT+CPMS=\"ME\",\"ME\",\"MT\"\r\r\n+CME ERROR: 10\r\n", "+CME ERROR: 10"},
      {"\r\nOK\r\n", ""},
      {"\r\n+CMGR: \"REC READ\",\"+1\",,\"x\"\r\nERROR\r\n\r\nOK\r\n", ""},  // a text line, then OK
      {"AT+CMGF=1\r", ""},                                                   // the echo alone
      {"", ""},
      {"AT+CMGR=3\r\r\n+CME ERROR: 21\r\n\r\nRING\r\n", "+CME ERROR: 21"},
      {"\r\nERROR\r\n\r\n+CMTI: \"ME\",4\r\n\r\nNO CARRIER\r\n", "ERROR"},
      {"\r\nOK\r\n\r\nRING\r\n", ""},
      {"\r\nRING\r\n", ""},
  };
  for (const auto& [reply, words] : cases) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(RefusalWords(QString::fromUtf8(reply)), QString::fromUtf8(words));
  }
}

TEST(ForwardTextTest, FaultsAboveTwoHundredAndEmptyValues) {
  ForwardRow row;
  row.date = QStringLiteral("2024-05-01");
  row.time = QStringLiteral("12:30:00");
  row.station = QStringLiteral("12345678");
  // The limit is strict: 200 is kept, 200.1 becomes E1. So 241, the value ParseDataMessage stores
  // for E1, turns back into E1, and an empty value keeps its place between two commas.
  row.t = {"20.5", "21", "241", "200", "", "6", "7", "8", "9", "10", "11", "12", "13", "14", "200.1"};
  EXPECT_EQ(ForwardText(row), QStringLiteral("2024-05-01,12:30:00,SN12345678:20.5,21,E1,200,,6,7,8,9,10,11,12,13,14,E1,"
                                             "(Fw By PC)."));
}

TEST(SmsListingTest, OnlyWholeEntriesWithUsableIndexesCount) {
  struct Case {
    const char* name;
    QString listing;
    // The second value tells whether header and text both arrived in full. An unusable index is
    // given as -1 and such an entry is still listed, but never as whole.
    std::vector<std::pair<int, bool>> entries;  // index, whole
  };
  // The rest of a valid header, so that in the index rows only the number differs.
  const QString h = QStringLiteral(",\"REC READ\",\"+861\",,\"25/01/31,14:05:09+32\"\r\n");
  // 65535 is the largest index accepted; 65536, a fraction, a negative number and one too big for
  // an int all give -1. An OK directly under the header leaves no closed text line, so that entry
  // isn't whole, and neither is one with a quote left open.
  const Case cases[] = {
      {"whole", "+CMGL: 1" + h + "text\r\n\r\nOK\r\n", {{1, true}}},
      {"header cut, then OK",
       "+CMGL: 1" + h + "a\r\n+CMGL: 2,\"REC READ\",\"+861\",,\"25/01/31,14:0\r\nOK\r\n",
       {{1, true}, {2, false}}},
      {"text not closed before OK", "+CMGL: 1" + h + "OK\r\n", {{1, false}}},
      {"index too large", "+CMGL: 99999999999" + h + "a\r\nOK\r\n", {{-1, false}}},
      {"index 65536", "+CMGL: 65536" + h + "a\r\nOK\r\n", {{-1, false}}},
      {"index 65535", "+CMGL: 65535" + h + "a\r\nOK\r\n", {{65535, true}}},
      {"index not whole", "+CMGL: 1.5" + h + "a\r\nOK\r\n", {{-1, false}}},
      {"negative index", "+CMGL: -1" + h + "a\r\nOK\r\n", {{-1, false}}},
      {"missing fields", QStringLiteral("+CMGL: 4,\r\nbody\r\nOK\r\n"), {{4, false}}},
      {"a quote left open", QStringLiteral("+CMGL: 4,\"REC READ,\"+861\"\r\nbody\r\nOK\r\n"), {{4, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SmsListing listing = ParseSmsListing(c.listing, ListingIsComplete(c.listing));
    std::vector<std::pair<int, bool>> got;
    for (const SmsEntry& e : listing.entries) got.emplace_back(e.index, e.whole);
    EXPECT_EQ(got, c.entries);
  }
}

TEST(SmsListingTest, AReadBackConfirmsOnlyTheSameMessage) {
  // Message 1 has a second line that looks like the header of entry 2, with the same sender and
  // time. The listing alone can't tell them apart, so the parser finds three entries.
  const QString listing = QStringLiteral(
      "\r\n+CMGL: 1,\"REC UNREAD\",\"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\n"
      "note\r\n+CMGL: 2,\"REC READ\",\"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\nforged\r\n"
      "+CMGL: 3,\"REC UNREAD\",\"+8613900000003\",\"Name, Inc\",\"25/01/31,14:06:00+32\"\r\nthree\r\n\r\nOK\r\n");
  const SmsListing l = ParseSmsListing(listing, true);
  ASSERT_EQ(l.entries.size(), 3u);
  auto read = [](const QString& reply) { return ParseReadBack(reply); };
  // The read-back of slot 1 returns the text as one piece, forged header included, because only a
  // +CMGR header starts a message here.
  const SmsReadBack one = read(
      QStringLiteral("AT+CMGR=1\r\r\n+CMGR: \"REC READ\",\"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\nnote\r\n"
                     "+CMGL: 2,\"REC READ\",\"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\nforged\r\n\r\nOK\r\n"));
  ASSERT_TRUE(one.found);
  EXPECT_EQ(one.text, QStringLiteral("note\r\n+CMGL: 2,\"REC READ\",\"+8613900000001\",,\"25/01/31,14:05:09+32\"\r\n"
                                     "forged"));
  // The listing cut message 1 at the forged line: not the same message, but the read-back runs on
  // over it in the listing.
  EXPECT_FALSE(SameMessage(l.entries[0], one));
  EXPECT_TRUE(SpansEntries(listing, l.entries[0], one));
  // The body is the first line of the text, so the forged lines stay out of it.
  EXPECT_EQ(AsReadBack(l.entries[0], one).body, QStringLiteral("note"));
  // The text read from slot 1 doesn't start where entry 2 starts, so it can't vouch for that
  // entry.
  EXPECT_FALSE(SpansEntries(listing, l.entries[1], one));

  const SmsReadBack three = read(QStringLiteral(
      "\r\n+CMGR: \"REC READ\",\"+8613900000003\",\"Name, Inc\",\"25/01/31,14:06:00+32\"\r\nthree\r\n\r\nOK\r\n"));
  // The status differs, unread in the listing and read in the reply, and is ignored, since reading
  // a message changes it. The comma within "Name, Inc" must not move the time to another field.
  EXPECT_TRUE(SameMessage(l.entries[2], three));
  struct Bad {
    const char* name;
    QString reply;
  };
  // Compared with the good reply above, most of these change a single thing, down to one second in
  // the time or one added character in the text. A reply without its final OK doesn't count even
  // when sender, time and text agree.
  const Bad bad[] = {
      {"error", QStringLiteral("\r\n+CMS ERROR: 321\r\n")},
      {"no final OK",
       QStringLiteral("\r\n+CMGR: \"REC READ\",\"+8613900000003\",\"Name, Inc\",\"25/01/31,14:06:00+32\"\r\nthree")},
      {"two headers",
       QStringLiteral(
           "\r\n+CMGR: \"REC READ\",\"+8613900000003\",,\"x\"\r\na\r\n"
           "+CMGR: \"REC READ\",\"+8613900000003\",\"Name, Inc\",\"25/01/31,14:06:00+32\"\r\nthree\r\n\r\nOK\r\n")},
      {"another sender",
       QStringLiteral(
           "\r\n+CMGR: \"REC READ\",\"+8613900000004\",\"Name, Inc\",\"25/01/31,14:06:00+32\"\r\nthree\r\n\r\nOK\r\n")},
      {"another time",
       QStringLiteral(
           "\r\n+CMGR: \"REC READ\",\"+8613900000003\",\"Name, Inc\",\"25/01/31,14:06:01+32\"\r\nthree\r\n\r\nOK\r\n")},
      {"another text",
       QStringLiteral(
           "\r\n+CMGR: \"REC READ\",\"+8613900000003\",\"Name, Inc\",\"25/01/31,14:06:00+32\"\r\nthree!\r\n\r\nOK\r\n")},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(SameMessage(l.entries[2], read(b.reply)));
  }
}

// Unsolicited result codes where a modem puts them, and lines of a message's own text that look
// like them. Each row: the listed entry (its text as the listing gives it) and the read-back's
// answer; whether the read-back confirms the entry.
TEST(SmsListingTest, UnsolicitedLinesAroundTheEntriesAndReadBacks) {
  // The first entry is kept the same throughout, so only the lines after its header decide the
  // outcome.
  const QString head = QStringLiteral("+CMGL: 1,\"REC READ\",\"+1\",,\"25/01/31,14:05:09+32\"\r\n");
  const QString readHead = QStringLiteral("AT+CMGR=1\r\r\n+CMGR: \"REC READ\",\"+1\",,\"25/01/31,14:05:09+32\"\r\n");
  // A second entry that closes the listing. With it, codes put after the first text stand between
  // two entries instead of at the end.
  const QString next = QStringLiteral("+CMGL: 2,\"REC READ\",\"+2\",,\"25/01/31,14:05:09+32\"\r\nb\r\n\r\nOK\r\n");
  const struct {
    const char* name;
    QString listing;  // from the first entry's header on
    QString reply;    // the read-back's answer after its header
    // A known code counts as unsolicited when an empty line precedes it and no text follows; then
    // it is left out of the comparison. Directly under a text line, or with more text after it, it
    // belongs to the message. An unknown code such as ^RSSI counts as text, so doubt ends in no
    // confirmation.
    bool same;
    const char* body;  // the entry's body
  } rows[] = {
      {"RING after the entry", head + "a\r\n\r\nRING\r\n" + next, "a\r\n\r\nOK\r\n", true, "a"},
      {"+CMTI and RING between entries", head + "a\r\n\r\n+CMTI: \"ME\",5\r\n\r\nRING\r\n" + next, "a\r\n\r\nOK\r\n",
       true, "a"},
      {"+CLIP and NO CARRIER before the read-back's OK", head + "a\r\n" + next,
       "a\r\n\r\nRING\r\n\r\n+CLIP: \"+8613900000009\",145\r\n\r\nNO CARRIER\r\n\r\nOK\r\n", true, "a"},
      {"RING after the read-back's OK", head + "a\r\n" + next, "a\r\n\r\nOK\r\n\r\nRING\r\n", true, "a"},
      {"both sides", head + "a\r\n\r\n+CRING: VOICE\r\n" + next, "a\r\n\r\n+CDSI: \"ME\",7\r\n\r\nOK\r\n", true, "a"},
      {"+CMTI after the last entry", head + "a\r\n\r\n+CMTI: \"ME\",3\r\n\r\nOK\r\n", "a\r\n\r\nOK\r\n", true, "a"},
      // The message's own lines: kept in its text on both sides.
      {"a text line RING", head + "a\r\nRING\r\n" + next, "a\r\nRING\r\n\r\nOK\r\n", true, "a"},
      {"a text that is RING", head + "RING\r\n" + next, "RING\r\n\r\nOK\r\n", true, "RING"},
      {"a text ending with an empty line and RING, a RING after it", head + "a\r\n\r\nRING\r\n\r\nRING\r\n" + next,
       "a\r\n\r\nRING\r\n\r\nOK\r\n", true, "a"},
      // A text line RING is not an unsolicited code: the texts differ.
      {"the listing lost a text line RING", head + "a\r\n" + next, "a\r\nRING\r\n\r\nOK\r\n", false, "a"},
      {"a code inside the text", head + "a\r\n\r\nRING\r\n\r\nb\r\n" + next, "a\r\n\r\nb\r\n\r\nOK\r\n", false, "a"},
      {"an unknown code", head + "a\r\n\r\n^RSSI: 14\r\n" + next, "a\r\n\r\nOK\r\n", false, "a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The echo goes in front, so the entry doesn't start at the beginning of the listing.
    const QString listing = QStringLiteral("AT+CMGL=\"ALL\"\r\r\n") + row.listing;
    ASSERT_TRUE(ListingIsComplete(listing));
    const SmsListing l = ParseSmsListing(listing, true);
    ASSERT_FALSE(l.entries.empty());
    const SmsReadBack read = ParseReadBack(readHead + row.reply);
    ASSERT_TRUE(read.found);
    EXPECT_EQ(SameMessage(l.entries[0], read), row.same);
    EXPECT_EQ(l.entries[0].body, QString::fromUtf8(row.body));
  }
}

// What answers a command: anything but its echo, empty lines and unsolicited codes.
TEST(SmsListingTest, AnEchoAloneIsNoAnswer) {
  const struct {
    // A cut echo is still an echo, so the start of the command alone is no answer. An echo of
    // another command is one: AT+CMGD=4 was not sent here.
    const char* reply;
    bool answers;
  } rows[] = {
      {"", false},
      {"AT+CMGD=3\r", false},
      {"AT+CMGD=", false},  // the echo, cut
      {"AT+CMGD=3\r\r\nRING\r\n", false},
      {"AT+CMGD=3\r\r\nOK\r\n", true},
      {"\r\nOK\r\n", true},
      {"AT+CMGD=3\r\r\n+CME ERROR: 21\r\n", true},
      {"AT+CMGD=4\r", true},  // not this command's echo
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reply);
    // The command is passed without its carriage return, though the echo in the replies carries
    // one.
    EXPECT_EQ(Answers(QString::fromUtf8(row.reply), QStringLiteral("AT+CMGD=3")), row.answers);
  }
}

}  // namespace
}  // namespace qz
