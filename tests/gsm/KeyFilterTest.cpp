/*
 * Runs FilterKeyAscii over a table of keys and allowed sets, expecting either the key itself back
 * or 0 together with one beep, which a ScriptedUi counts.
 */
#include "gsm/KeyFilter.h"

#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::ScriptedUi;
using testing::UiCall;

TEST(FilterKeyAscii, KeepsAllowedKeysAndBeepsForTheRest) {
  const QString digits = QStringLiteral("0123456789");
  const QString phone = QStringLiteral("0123456789+");
  const struct {
    int key;
    QString allowed;
    // Decides about key code 8, which is not in the digit set: 8 comes back as 8 with true, and as
    // 0 with a beep with false.
    bool backspace;
    int result;
  } cases[] = {
      {'0', digits, true, '0'},
      {'7', digits, true, '7'},
      {'9', digits, false, '9'},
      {8, digits, true, 8},
      {8, digits, false, 0},
      {'+', digits, true, 0},
      {'+', phone, true, '+'},
      {'a', digits, true, 0},
      {'Z', digits, true, 0},
      {' ', digits, true, 0},
      {13, phone, true, 0},
      {0x6570, phone, true, 0},  // a Chinese character
      {0, phone, true, 0},
      {-1, phone, true, 0},
      {0x10000, phone, true, 0},
      // Letters pass in either case and come back as typed.
      {'a', QStringLiteral("ABC"), false, 'a'},
      {'B', QStringLiteral("abc"), false, 'B'},
      {'d', QStringLiteral("abc"), false, 0},
      {'x', QString(), true, 0},
  };
  for (const auto& c : cases) {
    // A new ScriptedUi for each row starts the beep count at zero, so beeps from earlier rows
    // don't add up.
    ScriptedUi ui;
    EXPECT_EQ(FilterKeyAscii(c.key, c.allowed, c.backspace), c.result) << c.key << " in " << c.allowed.toStdString();
    EXPECT_EQ(ui.Count(UiCall::Beep), c.result == 0 ? 1 : 0) << c.key;
  }
}

}  // namespace
}  // namespace qz
