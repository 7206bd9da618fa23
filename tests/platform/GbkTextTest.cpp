/*
 * Holds the GBK conversions to literal byte sequences, so encoder and decoder are each checked
 * against the code page and not just against each other.
 */
#include "platform/GbkText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(Gbk, RoundTripsChineseAndWritesUnencodableAsQuestionMark) {
  EXPECT_EQ(EncodeGbk(QStringLiteral("设置")), QByteArray("\xC9\xE8\xD6\xC3"));
  EXPECT_EQ(DecodeGbk(QByteArray("\xC9\xE8\xD6\xC3")), QStringLiteral("设置"));
  // The emoji is two UTF-16 units but one character, so it must give a single question mark.
  EXPECT_EQ(EncodeGbk(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
  EXPECT_EQ(EncodeGbk(QStringLiteral("ü")), QByteArray("\xA8\xB9"));
}

TEST(Gbk, InvalidBytesAreReplacedAndDecodingGoesOn) {
  // A lone lead byte at the end and an invalid pair in the middle.
  const QString s =
      DecodeGbk(QByteArray("ab\xFF\x20"
                           "cd\xC9"));
  EXPECT_TRUE(s.startsWith("ab"));
  EXPECT_TRUE(s.contains("cd"));
  EXPECT_TRUE(s.contains(QChar(0xFFFD)));
}

TEST(Gbk, SecondBytesInTheAsciiRangeStayWithTheirCharacter) {
  // "丂" is 0x81 0x40: its second byte reads as "@" on its own.
  EXPECT_EQ(DecodeGbk(QByteArray("a\x81\x40"
                                 "b\xC9\xE8\x81\x40\x81")),
            QStringLiteral("a丂b设丂") + QChar(0xFFFD));
  // 0x41 cannot follow 0xFF, so 0xFF alone is replaced and 0x41 is read again as "A".
  EXPECT_EQ(DecodeGbk(QByteArray("\xFF\x41x")), QString(QChar(0xFFFD)) + "Ax");
}

TEST(Gbk, LinesEndWithCrLfLfOrCr) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), QStringList({"a", "b", "c", "d"}));
  // A line end closes a line and opens none, so two of them give "a" and one empty line.
  EXPECT_EQ(SplitLines("a\r\n\r\n"), QStringList({"a", ""}));
  EXPECT_EQ(SplitLines(""), QStringList());
}

TEST(Gbk, WritesCrLfAndCutsWithoutSplittingACharacter) {
  QTemporaryDir dir;
  const QString f = dir.filePath("t.txt");
  ASSERT_TRUE(WriteGbkLines(f, {QStringLiteral("设置"), "x"}));
  QFile in(f);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), QByteArray("\xC9\xE8\xD6\xC3\r\nx\r\n"));
  // In GBK this is 1 + 2 + 2 bytes; a limit of 4 falls inside the last character, so the cut goes
  // back to 3.
  EXPECT_EQ(CutToGbkBytes(QStringLiteral("a设置"), 4), QStringLiteral("a设"));
  EXPECT_EQ(CutToGbkBytes(QStringLiteral("a设置"), 5), QStringLiteral("a设置"));
}

}  // namespace
}  // namespace qz
