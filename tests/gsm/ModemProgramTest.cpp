// The modem simulator as a program: SMS sending against it over its pseudo-terminal.
#include "core/IniFile.h"
#include "gsm/Sendsms.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "tests/support/AppFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace qz {
namespace {

// Virtual time for the waits with a real millisecond in each sleep, so the other process answers
// within the program's waits (a 2-s wait lasts about 0.2 s).
class SlowedClock : public ManualClock {
 public:
  using ManualClock::ManualClock;
  // The real pause is 1 ms whatever `ms` is, so the time the simulator gets depends on how many
  // sleeps a wait makes, not on their length.
  void SleepMs(int ms) override {
    ManualClock::SleepMs(ms);
    QThread::msleep(1);
  }
};

// Writes `text` to `path`.
void WriteFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  // A failed ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to end the test as well.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The text reaches the disk at the latest when `f` is destroyed on return, before the simulator
  // is started to read it.
  f.write(text);
}

// The simulator program started with `args` on a pseudo-terminal; `device` is the one it printed.
struct ModemProgramRun {
  QProcess sim;
  QString device;
  void Start(const QStringList& args) {
    sim.start(QStringLiteral(QZ_BUILD_DIR "/qz_modem_sim"), args);
    // Waits up to 10 s of real time for the first output; if none comes, the failure shows what
    // the program wrote to its error stream.
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    // The first line of standard output is the device path; trimming removes the line end, which
    // would otherwise become part of the name.
    device = QString::fromLocal8Bit(sim.readLine().trimmed());
  }
  // Ends the program (its log is then complete); the end of the run does it too.
  void Stop() {
    sim.terminate();
    // Blocks for up to 5 s, because terminate() only asks the process to end and returns at once.
    sim.waitForFinished(5000);
  }
  // Also covers a test left early by a failed ASSERT. After an explicit Stop() the second call
  // finds no running process and does nothing.
  ~ModemProgramRun() { Stop(); }
};

// Writes `commands` to the simulator's device and reads its answer until it is as long as `expected`.
void ExpectAnswer(const QString& device, const QByteArray& commands, const QByteArray& expected) {
  SerialPort port;
  ASSERT_TRUE(port.SetDevice(device));
  ASSERT_TRUE(port.Open());
  ASSERT_TRUE(port.WriteText(commands));
  QByteArray reply;
  // Gives up after 500 rounds of 10 ms, about 5 s, so a missing answer fails the comparison
  // instead of hanging. Bytes beyond the expected length are noticed only if they arrive by the
  // last read.
  for (int k = 0; k < 500 && reply.size() < expected.size(); ++k) {
    QThread::msleep(10);
    reply += port.ReadAll();
  }
  EXPECT_EQ(reply, expected);
}

TEST(ModemProgram, AMessageReachesTheSimulatorProgram) {
  testing::TempAppFolder app(false);
  QTemporaryDir dir;
  const QString log = dir.filePath("modem.log");
  ModemProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start({"--delay", "0", "--log", log}));
  const QString& device = run.device;
  ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();
  // SendSms is given only a number and a text, so the device reaches it through the settings: port
  // 4 stands for COM4, whose value is the pseudo-terminal's path.
  EXPECT_TRUE(SaveSetting("COM4", device));
  EXPECT_TRUE(SaveSetting("GSM_Port", "4"));

  // Declared before the ScopedClock that points to it, so it is destroyed after it.
  SlowedClock clock;
  ScopedClock use(&clock);
  EXPECT_EQ(SendSms("13912345678", "Hello from the test").outcome, SmsSendResult::Sent);

  run.Stop();
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  // Each fragment is looked for on its own, so the order of the commands in the log is not
  // checked.
  for (const char* line : {"AT+CNMI=0,1", "AT+CNMI?", "AT+CMGF=1", "AT+CMGS=\"13912345678\",129",
                           "sent to 13912345678: Hello from the test"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST(ModemProgram, StoredMessagesFromAFileAreListed) {
  QTemporaryDir dir;
  const QString messages = dir.filePath("messages.txt");
  // Fields are separated by tabs, and the line starting with # is skipped: the listing below holds
  // a single message, with index 1.
  ASSERT_NO_FATAL_FAILURE(WriteFile(
      messages,
      "# sender\ttime stamp\ttext\n+8613912345678\t25/01/31,14:05:09+32\t2025-01-31 14:00 SN12345678 t1=20.5\n"));
  ModemProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start({"--delay", "0", "--echo", "off", "--messages", messages}));
  // Both commands go out in one write. The first OK answers AT+CMGF=1, which must come first
  // because listing is refused outside text mode.
  ExpectAnswer(run.device, "AT+CMGF=1\rAT+CMGL=\"ALL\"\r",
               "\r\nOK\r\n\r\n+CMGL: 1,\"REC UNREAD\",\"+8613912345678\",,\"25/01/31,14:05:09+32\"\r\n"
               "2025-01-31 14:00 SN12345678 t1=20.5\r\n\r\nOK\r\n");
}

TEST(ModemProgram, AMessageArrivesAtADeleteAndTakesTheFreedSlot) {
  QTemporaryDir dir;
  const QString messages = dir.filePath("messages.txt");
  const QString arrivals = dir.filePath("arrivals.txt");
  // The doubled backslashes put the characters \r\n into the file as an escape; the simulator
  // turns them into a real line break, as the first read-back shows.
  ASSERT_NO_FATAL_FAILURE(WriteFile(messages, "+8613912345678\t25/01/31,14:05:09+32\tone\\r\\ntwo\n"));
  // The leading 1 is the number of the delete at which the message arrives, here the first
  // AT+CMGD.
  ASSERT_NO_FATAL_FAILURE(WriteFile(arrivals, "1\t+8613900000009\t25/01/31,15:00:00+32\tlate\n"));
  ModemProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start({"--delay", "0", "--echo", "off", "--messages", messages, "--arrivals", arrivals}));
  // Index 1 is read twice: first it holds the message from the file, then, after the delete has
  // freed it, the late arrival.
  ExpectAnswer(run.device, "AT+CMGF=1\rAT+CMGR=1\rAT+CNMI=0,1\rAT+CMGD=1\rAT+CMGR=1\r",
               "\r\nOK\r\n"
               "\r\n+CMGR: \"REC UNREAD\",\"+8613912345678\",,\"25/01/31,14:05:09+32\"\r\none\r\ntwo\r\n\r\nOK\r\n"
               "\r\nOK\r\n\r\nOK\r\n"
               "\r\n+CMGR: \"REC UNREAD\",\"+8613900000009\",,\"25/01/31,15:00:00+32\"\r\nlate\r\n\r\nOK\r\n");
}

TEST(ModemProgram, ListingOrderRenumberingRefusalsAndUnsolicitedCodesFromTheCommandLine) {
  QTemporaryDir dir;
  const QString messages = dir.filePath("messages.txt");
  ASSERT_NO_FATAL_FAILURE(WriteFile(messages, "+1\tx\ta\n+1\tx\tb\n"));
  const QString arrivals = dir.filePath("arrivals.txt");
  ASSERT_NO_FATAL_FAILURE(WriteFile(arrivals, "1\t+2\tx\tnew\n"));
  // In the first row the delete of 1 moves "b" from index 2 to 1, and it reads as REC READ because
  // the listing came before. A failure without a code answers ERROR, a number gives +CMS ERROR,
  // and cme: before it gives +CME ERROR. An unsolicited code is given as place, count and text,
  // and the text may itself contain colons.
  const struct {
    QStringList args;
    QByteArray commands;
    QByteArray answer;
  } runs[] = {
      {{"--order", "descending", "--renumber"},
       "AT+CMGF=1\rAT+CMGL=\"ALL\"\rAT+CMGD=1\rAT+CMGR=1\r",
       "\r\nOK\r\n"
       "\r\n+CMGL: 2,\"REC UNREAD\",\"+1\",,\"x\"\r\nb\r\n+CMGL: 1,\"REC UNREAD\",\"+1\",,\"x\"\r\na\r\n\r\nOK\r\n"
       "\r\nOK\r\n"
       "\r\n+CMGR: \"REC READ\",\"+1\",,\"x\"\r\nb\r\n\r\nOK\r\n"},
      {{"--failure", "cmgr-failure:321"}, "AT+CMGF=1\rAT+CMGR=1\r", "\r\nOK\r\n\r\n+CMS ERROR: 321\r\n"},
      {{"--failure", "cmgd-failure"}, "AT+CMGF=1\rAT+CMGD=1\r", "\r\nOK\r\n\r\nERROR\r\n"},
      {{"--failure", "cmgr-failure:cme:21"}, "AT+CMGF=1\rAT+CMGR=1\r", "\r\nOK\r\n\r\n+CME ERROR: 21\r\n"},
      {{"--unsolicited", "entry:1:RING", "--unsolicited", "read-end:0:+CMTI: \"ME\",5"},
       "AT+CMGF=1\rAT+CMGL=\"ALL\"\rAT+CMGR=1\r",
       "\r\nOK\r\n"
       "\r\n+CMGL: 1,\"REC UNREAD\",\"+1\",,\"x\"\r\na\r\n\r\nRING\r\n+CMGL: 2,\"REC UNREAD\",\"+1\",,\"x\"\r\nb\r\n\r\nOK\r\n"
       "\r\n+CMGR: \"REC READ\",\"+1\",,\"x\"\r\na\r\n\r\nOK\r\n\r\n+CMTI: \"ME\",5\r\n"},
      {{"--unsolicited", "arrivals", "--arrivals", arrivals},
       "AT+CMGF=1\rAT+CNMI=0,1\rAT+CMGD=2\r",
       "\r\nOK\r\n\r\nOK\r\n\r\nOK\r\n\r\n+CMTI: \"ME\",2\r\n"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.args.join(' ').toStdString());
    ModemProgramRun run;
    // Each row starts its own process, which loads the messages file afresh, so a delete in one
    // row leaves the next row's store untouched.
    ASSERT_NO_FATAL_FAILURE(run.Start(QStringList{"--delay", "0", "--echo", "off", "--messages", messages} + r.args));
    ExpectAnswer(run.device, r.commands, r.answer);
  }
}

}  // namespace
}  // namespace qz
