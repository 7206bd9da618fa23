// The keypad help's rich-text reader: the shipped file, each piece of the subset it reads, and
// input that is broken or hostile.
#include "config/RtfReader.h"
#include "tests/support/AppFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qz::testing {
namespace {

// Checks how ReadRtf turns bytes into paragraphs of formatted runs. Plain reduces a document to
// its words, with a line feed between paragraphs, for cases where formatting does not matter;
// other tests compare alignment and runs directly. Input that opens as RTF and then breaks is
// expected to yield the text that could be read, while input that is not RTF leaves isRtf false
// and has no paragraphs.
QString Plain(const QByteArray& rtf) { return ReadRtf(rtf).PlainText(); }

TEST(RtfReaderTest, ReadsTheShippedKeypadHelp) {
  RtfDocument doc;
  ASSERT_TRUE(ReadRtfFile(BuiltFile(QStringLiteral("QZ-SD按键说明.rtf")), &doc));
  // Fatal, because the paragraphs are indexed below.
  ASSERT_EQ(doc.paragraphs.size(), 19u);
  const RtfParagraph& title = doc.paragraphs.front();
  EXPECT_EQ(title.align, RtfParagraph::Align::Centre);
  ASSERT_EQ(title.runs.size(), 1u);
  EXPECT_EQ(title.runs[0].text, "QZ现场定时记录仪：通过设备上的按键设置参数");
  EXPECT_TRUE(title.runs[0].bold);
  // RTF counts font sizes in half points, so 30 is 15 points.
  EXPECT_EQ(title.runs[0].halfPoints, 30);
  EXPECT_EQ(title.runs[0].color, QColor(0, 0, 192));
  EXPECT_EQ(doc.paragraphs[1].Text(), "一、适用场合");
  EXPECT_EQ(doc.paragraphs[1].align, RtfParagraph::Align::Left);
  EXPECT_FALSE(doc.paragraphs[2].runs[0].bold);
  EXPECT_TRUE(doc.PlainText().contains("1、在设备初始参数设置后直到测温过程结束前，请不要拿掉时钟电池。"));
  EXPECT_FALSE(doc.PlainText().contains("宋体"));  // the font table is no text
}

struct TextCase {
  const char* name;
  QByteArray rtf;
  // UTF-8, whereas rtf holds raw bytes that may be GBK.
  const char* text;
};

TEST(RtfReaderTest, TextOfEachPieceOfTheSubset) {
  const TextCase cases[] = {
      {"paragraphs", "{\\rtf1 one\\par two\\par}", "one\ntwo"},
      {"hex escapes in GBK", "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", "你好"},
      {"raw GBK bytes", QByteArray("{\\rtf1 ") + QByteArray("\xc4\xe3\xba\xc3") + "}", "你好"},
      {"unicode with its fallback skipped", "{\\rtf1 a\\u20320?b}", "a你b"},
      {"negative unicode", "{\\rtf1 \\u-3?}", "\xef\xbf\xbd"},
      {"two fallback characters", "{\\rtf1\\uc2 \\u22909\\'ba\\'c3!}", "好!"},
      {"escaped characters", "{\\rtf1 \\\\ \\{x\\}}", "\\ {x}"},
      {"tab, line, no-break space", "{\\rtf1 a\\tab b\\line c\\~d}",
       "a\tb\nc\xc2\xa0"
       "d"},
      {"control word ends at its blank", "{\\rtf1\\b bold\\b0  next}", "bold next"},
      {"tables and ignorable groups skipped",
       "{\\rtf1{\\fonttbl{\\f0 Song;}}{\\colortbl;\\red1\\green2\\blue3;}{\\*\\generator Pad;}{\\info{\\title T}}x}",
       "x"},
      {"binary data skipped, braces inside it too", "{\\rtf1{\\pict\\bin5 }}{{x}y}", "y"},
      {"line ends in the file are no text", "{\\rtf1 a\r\nb\n}", "ab"},
      {"escaped line end is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
      {"unknown control words ignored", "{\\rtf1\\viewkind4\\lang2052\\sa200 x\\unknownword12 y}", "xy"},
      {"text after the document ignored", "{\\rtf1 in} out", "in"},
      {"unclosed groups read to the end", "{\\rtf1 a{\\b b{\\i c", "abc"},
      {"control characters dropped", "{\\rtf1 a\\'00\\'07b}", "ab"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Plain(c.rtf), QString::fromUtf8(c.text)) << c.name;
  }
}

TEST(RtfReaderTest, CharacterAndParagraphFormats) {
  // The colour table's first entry is empty, so \cf0 is the default colour and \cf1 the blue.
  // \pard resets the paragraph only, hence the explicit \b0\cf0\fs24 before the second one.
  const RtfDocument doc = ReadRtf(
      "{\\rtf1{\\colortbl ;\\red0\\green0\\blue192;\\red192\\green0\\blue0;}"
      "\\pard\\qc\\b\\cf1\\fs40 T\\b0\\cf0\\fs24\\par"
      "\\pard p{\\i i}{\\ul u\\ulnone n}\\cf2 r\\plain\\cf9 d\\par\\qr x}");
  ASSERT_EQ(doc.paragraphs.size(), 3u);
  EXPECT_EQ(doc.paragraphs[0].align, RtfParagraph::Align::Centre);
  // The fields are text, bold, italic, underline, half points and colour.
  EXPECT_EQ(doc.paragraphs[0].runs, (std::vector<RtfRun>{{"T", true, false, false, 40, QColor(0, 0, 192)}}));
  // A closing brace restores the earlier format, so r is neither italic nor underlined. \plain
  // drops the red, and \cf9 points past the table's three entries, which leaves d without a
  // colour.
  const std::vector<RtfRun> expected{{"p", false, false, false, 24, QColor()},
                                     {"i", false, true, false, 24, QColor()},
                                     {"u", false, false, true, 24, QColor()},
                                     {"n", false, false, false, 24, QColor()},
                                     {"r", false, false, false, 24, QColor(192, 0, 0)},
                                     {"d", false, false, false, 24, QColor()}};
  EXPECT_EQ(doc.paragraphs[1].align, RtfParagraph::Align::Left);
  EXPECT_EQ(doc.paragraphs[1].runs, expected);
  EXPECT_EQ(doc.paragraphs[2].align, RtfParagraph::Align::Right);
}

TEST(RtfReaderTest, BrokenAndHostileInput) {
  EXPECT_FALSE(ReadRtf("plain text").isRtf);
  EXPECT_TRUE(ReadRtf("plain text").paragraphs.empty());
  EXPECT_FALSE(ReadRtf("").isRtf);
  EXPECT_EQ(Plain("{\\rtf1 a\\'4"), "a");      // a cut escape
  EXPECT_EQ(Plain("{\\rtf1 a\\'zzb}"), "ab");  // no hex digits
  // A length beyond the end swallows the rest; a negative one, as in the next case, skips nothing.
  EXPECT_EQ(Plain("{\\rtf1 a\\bin999999999 b}"), "a");
  EXPECT_EQ(Plain("{\\rtf1 a\\bin-5 b}"), "ab");
  EXPECT_EQ(Plain("{\\rtf1\\fs99999999999999 a}"), "a");
  // Oversized font sizes are held at 400 half points.
  EXPECT_EQ(ReadRtf("{\\rtf1\\fs99999999999999 a}").paragraphs[0].runs[0].halfPoints, 400);
  // Groups nested far deeper than any document: read without their formatting, never a crash.
  QByteArray deep = "{\\rtf1 ";
  // None of these groups is closed. A reader that recursed once for each could exhaust the stack.
  for (int k = 0; k < 100000; ++k) deep += "{\\b";
  deep += " x";
  const RtfDocument d = ReadRtf(deep);
  EXPECT_EQ(d.PlainText(), "x");
  // A very long control word and parameter.
  EXPECT_EQ(Plain("{\\rtf1\\" + QByteArray(5000, 'a') + "123456789012345678901234567890 z}"), "z");
}

TEST(RtfReaderTest, MissingFileIsNoDocument) {
  RtfDocument doc;
  EXPECT_FALSE(ReadRtfFile(QStringLiteral("/nonexistent/QZ-SD按键说明.rtf"), &doc));
}

}  // namespace
}  // namespace qz::testing
