/*
 * Checks how free text becomes a number, and how that number becomes a port number that must fit a
 * range.
 */
#include "platform/LeadingNumber.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(LeadingNumber, ReadsTheLeadingNumberLikeVal) {
  // Blanks are skipped even between digits, so "1 2 3" is 123. An exponent without digits is
  // dropped, so "2e" stays 2.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"20250131140500", 20250131140500.0},
      {"  12ab", 12},
      {"-3.5x", -3.5},
      {"1 2 3", 123},
      {"abc", 0},
      {"", 0},
      {"1e3", 1000},
      {"2e", 2},
      {"+.5", 0.5},
      {"--1", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(LeadingNumber, APortNumberFromASettingIsItsRoundedLeadingNumberWithinItsRange) {
  EXPECT_EQ(SettingPortNumber("3", 0, 255), 3);
  EXPECT_EQ(SettingPortNumber("COM3", 0, 255), 0);
  EXPECT_EQ(SettingPortNumber("2.6", 0, 255), 3);
  EXPECT_EQ(SettingPortNumber("2.5", 0, 255), 2);  // halves to even
  // A number outside the range gives 0 and is not clamped to the nearer limit, 255.
  EXPECT_EQ(SettingPortNumber("256", 0, 255), 0);
  EXPECT_EQ(SettingPortNumber("1e99", 0, 255), 0);
  EXPECT_EQ(SettingPortNumber("-1", -32768, 32767), -1);
}

}  // namespace
}  // namespace qz
