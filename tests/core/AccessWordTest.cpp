/*
 * Checks how the two secrets are stored and compared. SetSecret writes a salted hash under the
 * secret's key in the ini file, and the two Matches functions read that entry, falling back to the
 * built-in word when it is absent or damaged. A stored form holds one hash of the word as given
 * and one of its upper case, so checks with and without regard to case both work from hashes
 * alone. Every test makes its TempAppFolder first, before IniFileName() is used, so it starts
 * without stored settings.
 */
#include "core/AccessWord.h"

#include "core/Globals.h"
#include "core/IniFile.h"
#include "tests/support/AppFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qz {
namespace {

// Gives the raw bytes, so a search covers the whole file and not just one setting. A file that
// cannot be opened gives an empty array, in which no clear word would be found either; the test
// therefore looks for the hash first.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AccessWord, BuiltInWordsMatchAsEachCheckCompares) {
  testing::TempAppFolder app(false);
  const struct {
    Secret s;
    const char* typed;
    bool ignoringCase;
    bool exactly;
  } cases[] = {
      {Secret::AccessWord, "kalpo", true, true},         {Secret::AccessWord, "KaLpO", true, false},
      {Secret::AccessWord, "kalpo ", false, false},      {Secret::AccessWord, "", false, false},
      {Secret::SpecialPassword, "40293751", true, true}, {Secret::SpecialPassword, "4029375", false, false},
  };
  // Nothing is trimmed, so a trailing space fails both checks, as does an empty entry. A word of
  // digits has no case, so both checks agree on it.
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesIgnoringCase(c.s, c.typed), c.ignoringCase) << c.typed;
    EXPECT_EQ(MatchesExactly(c.s, c.typed), c.exactly) << c.typed;
  }
  // Checking stores nothing.
  EXPECT_FALSE(QFile::exists(IniFileName()));
}

TEST(AccessWord, ANewWordIsStoredOnlyAsASaltedHash) {
  testing::TempAppFolder app(false);
  ASSERT_TRUE(SetSecret(Secret::AccessWord, "Werk7"));
  const QByteArray bytes = FileBytes(IniFileName());
  // Pins the encoded Argon2id parameters: 65536 KiB of memory, two passes, one lane.
  EXPECT_TRUE(bytes.contains("AccessWordHash=v2|$argon2id$v=19$m=65536,t=2,p=1$"));
  for (const char* clear : {"Werk7", "WERK7", "werk7"}) EXPECT_FALSE(bytes.contains(clear)) << clear;
  EXPECT_TRUE(MatchesIgnoringCase(Secret::AccessWord, "wERK7"));
  EXPECT_FALSE(MatchesIgnoringCase(Secret::AccessWord, "kalpo"));
  // The same word again gets another salt.
  const QString first = PeekIniString(kIniSection, SecretKey(Secret::AccessWord), IniFileName());
  EXPECT_TRUE(SetSecret(Secret::AccessWord, "Werk7"));
  EXPECT_NE(PeekIniString(kIniSection, SecretKey(Secret::AccessWord), IniFileName()), first);
  // The special password is a setting of its own.
  EXPECT_TRUE(MatchesExactly(Secret::SpecialPassword, "40293751"));
}

// Stored forms made outside the program: Argon2id strings of "Werk7" and "WERK7" (libsodium,
// interactive limits), and a setting in the earlier iterated SHA-256 form of "40293751".
const char* const kArgonWerk7 =
    "v2|$argon2id$v=19$m=65536,t=2,p=1$WCumoV24QsHZCRkvcVDS2A$qnIB+b8nQfwfj9aIO+NlTDa7tEB0ddRK7zfFf/tAIF0|"
    "$argon2id$v=19$m=65536,t=2,p=1$XmK/OaVlW02JgrOpHCc00w$2GEl1f9OgmR64v7pURZ8o9Y7Lk2bfqjWy6bEsxcPc9Y";
// Its last two fields are equal because digits have no upper case.
const char* const kEarlierForm =
    "v1$717a2d7370656369616c2d64656661756c74$d51e68b4ea840eb271e11f5c706c8883421a3bcd08366ceb285d752f6ada20ce$"
    "d51e68b4ea840eb271e11f5c706c8883421a3bcd08366ceb285d752f6ada20ce";

TEST(AccessWord, StoredFormsOfBothKindsVerify) {
  testing::TempAppFolder app(false);
  const struct {
    const char* stored;
    const char* typed;
    bool ignoringCase;
    bool exactly;
  } cases[] = {
      {kArgonWerk7, "Werk7", true, true},
      {kArgonWerk7, "wERK7", true, false},
      {kArgonWerk7, "kalpo", false, false},
      {kEarlierForm, "40293751", true, true},
      {kEarlierForm, "4029375", false, false},
      {kEarlierForm, "kalpo", false, false},
      // A damaged setting counts as none: the built-in word holds.
      {"v2|$argon2id$broken", "kalpo", true, true},
  };
  for (const auto& c : cases) {
    // Both forms are saved under the AccessWord key, even the one made from the special password,
    // since the form alone decides how it is verified. Each pass overwrites the last.
    EXPECT_TRUE(SaveIniSetting(kIniApp, kIniSection, SecretKey(Secret::AccessWord), c.stored));
    EXPECT_EQ(MatchesIgnoringCase(Secret::AccessWord, c.typed), c.ignoringCase) << c.stored << " " << c.typed;
    EXPECT_EQ(MatchesExactly(Secret::AccessWord, c.typed), c.exactly) << c.stored << " " << c.typed;
  }
}

TEST(AccessWord, AnEarlierFormIsReplacedByTheCurrentOneWhenTheWordIsNextStored) {
  testing::TempAppFolder app(false);
  EXPECT_TRUE(SaveIniSetting(kIniApp, kIniSection, SecretKey(Secret::SpecialPassword), kEarlierForm));
  ASSERT_TRUE(MatchesExactly(Secret::SpecialPassword, "40293751"));
  // Checking rewrites nothing.
  EXPECT_EQ(PeekIniString(kIniSection, SecretKey(Secret::SpecialPassword), IniFileName()), kEarlierForm);
  // Storing is what brings the entry to v2, even when the word stays the same.
  ASSERT_TRUE(SetSecret(Secret::SpecialPassword, "40293751"));
  const QString stored = PeekIniString(kIniSection, SecretKey(Secret::SpecialPassword), IniFileName());
  EXPECT_TRUE(stored.startsWith("v2|$argon2id$")) << stored.toStdString();
  EXPECT_TRUE(MatchesExactly(Secret::SpecialPassword, "40293751"));
  EXPECT_FALSE(MatchesExactly(Secret::SpecialPassword, "4029375"));
}

TEST(AccessWord, CommandLineMustEqualTheWordExactly) {
  testing::TempAppFolder app(false);
  const struct {
    const char* line;
    bool opens;
  } cases[] = {{"kalpo", true}, {"KALPO", false}, {"kalpo x", false}, {"", false}};
  for (const auto& c : cases) {
    SetCommandLine(c.line);
    EXPECT_EQ(CommandLineIsAccessWord(), c.opens) << c.line;
  }
  // The command line is held outside the test, so it is emptied for those that follow.
  SetCommandLine(QString());
}

}  // namespace
}  // namespace qz
