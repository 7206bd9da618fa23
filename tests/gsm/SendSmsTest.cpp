// SMS sending against the modem simulator on a pseudo-terminal, on virtual time.
#include "gsm/Sendsms.h"

#include "core/Globals.h"
#include "core/IniFile.h"
#include "gsm/GsmModemPort.h"
#include "platform/Clock.h"
#include "sim/InProcessModem.h"
#include "tests/support/AppFolder.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

using sim::ModemFailure;

// Runs SendSms against a simulated modem with a manual clock in place of real time, so waits of a
// minute need not really pass and elapsed times can be compared exactly. Each test gets its own
// folder, clock and simulator.
class SendSmsTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps gtest from running the test body. UseAsPort(3) makes port number 3
  // lead to the simulator, which is why later checks compare against modem.DeviceName().
  void SetUp() override {
    ASSERT_TRUE(modem.ok());
    EXPECT_TRUE(modem.UseAsPort(3));
  }
  sim::ModemModel& Model() { return modem.Model(); }

  // Declaration order matters: members are built top to bottom and destroyed in reverse. The
  // folder outlives the rest, the clock exists before useClock takes its address, and the modem
  // lives entirely within the scope of useClock.
  testing::TempAppFolder app{false};
  ManualClock clock;
  ScopedClock useClock{&clock};
  sim::InProcessModem modem;
};

TEST_F(SendSmsTest, TheDialogueOfAMessageTheModemTakes) {
  const SmsSendResult r = SendSms("13912345678", "Hello 1");
  EXPECT_EQ(r.outcome, SmsSendResult::Sent);
  EXPECT_EQ(r.Text(), "");
  // The closing 0x1a is Ctrl-Z, which ends the text and makes the modem send it; commands end with
  // a carriage return alone.
  EXPECT_EQ(Model().Received(),
            QByteArray("AT+CNMI=0,1\rAT+CNMI?\rAT+CMGF=1\rAT+CMGS=\"13912345678\",129\rHello 1\x1a"));
  EXPECT_EQ(Model().CommandLines(),
            QStringList({"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129"}));
  ASSERT_EQ(Model().Sent().size(), 1u);
  EXPECT_EQ(Model().Sent()[0].number, "13912345678");
  EXPECT_EQ(Model().Sent()[0].type, 129);
  EXPECT_EQ(Model().Sent()[0].text, "Hello 1");
  EXPECT_EQ(GsmModemPort().Device(), modem.DeviceName());  // "COM3", what "GSM_Port" names
  EXPECT_FALSE(GsmModemPort().IsOpen());
  // 1 + 0.1 + 1 + 1 + 2 + 2 (prompt at the first poll) + 2 s; the answer is there by then.
  EXPECT_EQ(clock.ElapsedMs(), 9100);
  // The commands go out at their places in the dialogue.
  const auto& c = Model().Commands();
  // 1 + 0.1 + 1 s lead to the first command at 2100. The format command goes out at 3100, the
  // message command 2 s later at 5100, and the text after 2 s more at 7100.
  EXPECT_EQ(c[0].atMs, 2100);
  EXPECT_EQ(c[2].atMs, 3100);
  EXPECT_EQ(c[3].atMs, 5100);
  EXPECT_EQ(Model().Sent()[0].atMs, 7100);
}

TEST_F(SendSmsTest, ControlCharactersNeverReachTheModemInsideTheText) {
  // The literal is split because a hex escape swallows the hex digits after it: \x1a directly
  // before B would become one longer escape. Left in the text, 0x1a would end the message early
  // and 0x1b would cancel it.
  EXPECT_EQ(SendSms("+8613912345678", QStringLiteral("A\x1a"
                                                     "B\x1b"
                                                     "C\r\nD\t温度"))
                .outcome,
            SmsSendResult::Sent);
  // Removed characters leave no blank behind, and the only 0x1a left at the end is the terminator.
  // The two Chinese characters go out as two GBK bytes each.
  EXPECT_TRUE(Model().Received().endsWith(QByteArray("\",129\rABCD\xce\xc2\xb6\xc8\x1a")));
  ASSERT_EQ(Model().Sent().size(), 1u);
  EXPECT_EQ(Model().Sent()[0].number, "+8613912345678");
  EXPECT_EQ(Model().Sent()[0].text, QStringLiteral("ABCD温度"));
}

TEST_F(SendSmsTest, FailuresBeforeAndDuringTheDialogue) {
  // Rows refused for their port or number still take 1000 ms and send no command. Without a prompt
  // the call gives up 8 s after the message command at 5100, hence 13100.
  const struct {
    const char* what;
    const char* gsmPort;
    // A quote in the number would close the quoted argument of AT+CMGS and let the rest act as
    // part of the command.
    const char* phone;
    ModemFailure failure;
    // Index, from 0, of the first command the fault applies to: Silent with 3 answers the three
    // set-up commands but not AT+CMGS.
    int k;
    // 0 keeps the simulator's default. 30000 counts from the text at 7100 and gives 37100; with
    // 70000 the answer would come at 77100, but the wait ends after a minute, at 67100.
    int sendDelayMs;
    // Rows that fail after the text was written use "OK" as the text, so its echo must not pass
    // for the modem's final result.
    const char* text;
    SmsSendResult::Outcome outcome;
    QStringList commands;
    // Counts texts that reached the modem, whatever it answered: the refused message is 1 here
    // although its outcome is Failed.
    int sent;
    int portOpened;  // the port number whose device the message went to; 0: no port was opened
    qint64 elapsedMs;
  } cases[] = {
      {"no port set", "0", "13912345678", ModemFailure::None, 0, 0, "x", SmsSendResult::Failed, {}, 0, 0, 1000},
      {"port number beyond 255",
       "300",
       "13912345678",
       ModemFailure::None,
       0,
       0,
       "x",
       SmsSendResult::Failed,
       {},
       0,
       0,
       1000},
      {"not a port number",
       "COM3",
       "13912345678",
       ModemFailure::None,
       0,
       0,
       "x",
       SmsSendResult::Failed,
       {},
       0,
       0,
       1000},
      {"letters in the number",
       "3",
       "139a2345678",
       ModemFailure::None,
       0,
       0,
       "x",
       SmsSendResult::Failed,
       {},
       0,
       0,
       1000},
      {"a quote in the number",
       "3",
       "139\",129\r",
       ModemFailure::None,
       0,
       0,
       "x",
       SmsSendResult::Failed,
       {},
       0,
       0,
       1000},
      {"too short a number", "3", "12", ModemFailure::None, 0, 0, "x", SmsSendResult::Failed, {}, 0, 0, 1000},
      {"silent modem",
       "3",
       "13912345678",
       ModemFailure::Silent,
       0,
       0,
       "x",
       SmsSendResult::Failed,
       {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1"},
       0,
       3,
       5100},
      {"no prompt",
       "3",
       "13912345678",
       ModemFailure::NoPrompt,
       0,
       0,
       "x",
       SmsSendResult::Failed,
       {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129"},
       0,
       3,
       13100},
      {"silent from the message command on",
       "3",
       "13912345678",
       ModemFailure::Silent,
       3,
       0,
       "x",
       SmsSendResult::Failed,
       {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129"},
       0,
       3,
       13100},
      {"message refused",
       "3",
       "13912345678",
       ModemFailure::CmgsError,
       0,
       0,
       "OK",
       SmsSendResult::Failed,
       {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129"},
       1,
       3,
       9100},
      {"the network takes 30 s",
       "3",
       "13912345678",
       ModemFailure::None,
       0,
       30000,
       "x",
       SmsSendResult::Sent,
       {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129"},
       1,
       3,
       37100},
      {"no answer within a minute",
       "3",
       "13912345678",
       ModemFailure::None,
       0,
       70000,
       "OK",
       SmsSendResult::Failed,
       {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129"},
       1,
       3,
       67100},
      {"port number rounded",
       "2.6",
       "13912345678",
       ModemFailure::None,
       0,
       0,
       "x",
       SmsSendResult::Sent,
       {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129"},
       1,
       3,
       9100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(SaveSetting("GSM_Port", c.gsmPort));
    Model().ClearLogs();
    Model().SetFailure(c.failure, c.k);
    if (c.sendDelayMs) Model().SetSendDelayMs(c.sendDelayMs);
    // Clears the device left by the row before, so Device() afterwards tells whether this row
    // chose a port.
    ASSERT_TRUE(GsmModemPort().SetDevice(QString()));
    const qint64 start = clock.ElapsedMs();
    const SmsSendResult r = SendSms(c.phone, c.text);
    const qint64 elapsed = clock.ElapsedMs() - start;
    TheClock().SleepMs(80000);  // the modem takes the last bytes; late answers come out
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.Text(), c.outcome == SmsSendResult::Sent ? "" : "失败！");
    EXPECT_EQ(Model().CommandLines(), c.commands);
    EXPECT_EQ(static_cast<int>(Model().Sent().size()), c.sent);
    EXPECT_EQ(GsmModemPort().Device(), c.portOpened == 3 ? modem.DeviceName() : QString());
    EXPECT_EQ(!Model().Received().isEmpty(), c.portOpened == 3);
    EXPECT_EQ(elapsed, c.elapsedMs);
    EXPECT_FALSE(GsmModemPort().IsOpen());
    if (c.failure == ModemFailure::NoPrompt) {
      // The text is never written; ESC cancels whatever the modem waits for.
      EXPECT_TRUE(Model().Received().endsWith("\",129\r\x1b")) << Model().Received().toStdString();
    }
    // The rows share one model, so fault and delay must go back before the next row.
    Model().SetFailure(ModemFailure::None);
    Model().SetSendDelayMs(sim::kModemDefaultDelayMs);
  }
  // A missing (or empty) setting is stored as "0".
  EXPECT_TRUE(SaveSetting("GSM_Port", ""));
  EXPECT_EQ(SendSms("13912345678", "x").outcome, SmsSendResult::Failed);
  // The fallback given here is "1", so reading "0" shows a stored value.
  EXPECT_EQ(Setting("GSM_Port", "1"), "0");
}

TEST_F(SendSmsTest, APortThatCannotBeOpenedIsItsOwnOutcome) {
  EXPECT_TRUE(SaveSetting("COM7", "/dev/no-such-modem"));
  EXPECT_TRUE(SaveSetting("GSM_Port", "7"));
  SmsSendResult r = SendSms("13912345678", "x");
  EXPECT_EQ(r.outcome, SmsSendResult::PortFailed);
  EXPECT_EQ(r.portError, SerialError::NoSuchPort);
  EXPECT_TRUE(r.portErrorText.contains("/dev/no-such-modem")) << r.portErrorText.toStdString();
  EXPECT_EQ(GsmModemPort().Device(), "/dev/no-such-modem");  // "COM7", what "GSM_Port" names

  // Held by another program.
  SerialPort other;
  // A second SerialPort on the simulator's device plays the other program; once it closes, the
  // same send succeeds, so the earlier failure leaves nothing behind.
  ASSERT_TRUE(other.SetDevice(modem.DeviceName()));
  ASSERT_TRUE(other.Open());
  EXPECT_TRUE(SaveSetting("GSM_Port", "3"));
  r = SendSms("13912345678", "x");
  EXPECT_EQ(r.outcome, SmsSendResult::PortFailed);
  EXPECT_EQ(r.portError, SerialError::PortInUse);
  EXPECT_FALSE(GsmModemPort().IsOpen());
  EXPECT_TRUE(Model().Received().isEmpty());
  other.Close();
  EXPECT_EQ(SendSms("13912345678", "x").outcome, SmsSendResult::Sent);
}

// Without an echo, the prompt and the final result must be found on their own, again with "OK" as
// the text.
TEST_F(SendSmsTest, AModemWithoutEcho) {
  Model().SetEcho(false);
  EXPECT_EQ(SendSms("13912345678", "OK").outcome, SmsSendResult::Sent);
  Model().SetFailure(ModemFailure::CmgsError);
  EXPECT_EQ(SendSms("13912345678", "OK").outcome, SmsSendResult::Failed);
}

TEST(SendSmsRules, NumbersAndPortSettings) {
  // One leading plus is allowed, then ASCII digits only; 3 and 20 digits pass, 2 and 21 do not.
  // Full-width digits fail, although Unicode counts them as digits.
  const struct {
    const char* phone;
    bool ok;
  } numbers[] = {{"13912345678", true},
                 {"+8613912345678", true},
                 {"123", true},
                 {"12345678901234567890", true},
                 {"123456789012345678901", false},
                 {"12", false},
                 {"+", false},
                 {"", false},
                 {"++123", false},
                 {"139 1234", false},
                 {"139-1234", false},
                 {"１３９１２３４５", false}};
  for (const auto& n : numbers) EXPECT_EQ(IsSendableNumber(QString::fromUtf8(n.phone)), n.ok) << n.phone;

  testing::TempAppFolder app(false);
  // The leading number counts and trailing text is ignored, so "5x" gives 5. Halves round to the
  // even neighbour: 2.5 gives 2, 3.5 gives 4. Results outside 1 to 255 become 0, meaning no port.
  const struct {
    const char* setting;
    int port;
  } ports[] = {{"1", 1},   {"255", 255}, {"256", 0}, {"-1", 0}, {"3.5", 4},
               {"2.5", 2}, {" 12", 12},  {"5x", 5},  {"x5", 0}, {"", 0}};
  for (const auto& p : ports) {
    EXPECT_TRUE(SaveSetting("GSM_Port", p.setting));
    EXPECT_EQ(GsmPortSetting(), p.port) << p.setting;
  }
}

}  // namespace
}  // namespace qz
