#include "core/AccessWord.h"

#include "core/Globals.h"
#include "core/IniFile.h"
#include "tests/support/AppFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qz {
namespace {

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
      {Secret::AccessWord, "kalpo", true, true},      {Secret::AccessWord, "KaLpO", true, false},
      {Secret::AccessWord, "kalpo ", false, false},   {Secret::AccessWord, "", false, false},
      {Secret::SpecialPassword, "40293751", true, true}, {Secret::SpecialPassword, "4029375", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesIgnoringCase(c.s, c.typed), c.ignoringCase) << c.typed;
    EXPECT_EQ(MatchesExactly(c.s, c.typed), c.exactly) << c.typed;
  }
  // Checking stores nothing.
  EXPECT_FALSE(QFile::exists(IniFileName()));
}

TEST(AccessWord, ANewWordIsStoredOnlyAsASaltedHash) {
  testing::TempAppFolder app(false);
  SetSecret(Secret::AccessWord, "Werk7");
  const QByteArray bytes = FileBytes(IniFileName());
  EXPECT_TRUE(bytes.contains("AccessWordHash=v1$"));
  for (const char* clear : {"Werk7", "WERK7", "werk7"}) EXPECT_FALSE(bytes.contains(clear)) << clear;
  EXPECT_TRUE(MatchesIgnoringCase(Secret::AccessWord, "wERK7"));
  EXPECT_FALSE(MatchesIgnoringCase(Secret::AccessWord, "kalpo"));
  // The same word again gets another salt.
  const QString first = PeekIniString(kIniSection, SecretKey(Secret::AccessWord), IniFileName());
  SetSecret(Secret::AccessWord, "Werk7");
  EXPECT_NE(PeekIniString(kIniSection, SecretKey(Secret::AccessWord), IniFileName()), first);
  // The special password is a setting of its own.
  EXPECT_TRUE(MatchesExactly(Secret::SpecialPassword, "40293751"));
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
  SetCommandLine(QString());
}

}  // namespace
}  // namespace qz
