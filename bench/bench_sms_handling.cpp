// How much the program adds to a modem listing's own time on the line: a recorded listing of 300
// data messages from 20 loggers is handled as a reception pass handles it (raw listing logged,
// every entry read back from the in-process modem simulator, which holds the same messages and
// answers without delay, every message stored into its logger's SMS dataset and "Log.mdb", every
// entry deleted; waits on a manual clock). Prints the time
// per message and, last, its ratio to the time the message takes on the wire at 9600 baud (10 bits
// per byte). Goal: at most 0.01.
#include "bench/BenchSupport.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "core/Waits.h"
#include "gsm/Sounds.h"
#include "platform/Clock.h"
#include "sim/InProcessModem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class NoSound : public qz::SoundPlayer {
 public:
  bool Play(const QString&) override { return true; }
};

constexpr int kMessages = 300;
constexpr int kLoggers = 20;

QString Sender(int k) { return QStringLiteral("+86139%1").arg(10000000 + (k - 1) % kLoggers); }
QString Stamp(int k) { return QStringLiteral("25/01/31,14:%1:09+32").arg((k - 1) / kLoggers % 60, 2, 10, QChar('0')); }

QByteArray RecordedListing() {
  QByteArray listing = "AT+CMGL=\"ALL\"\r\r\n";
  for (int k = 1; k <= kMessages; ++k) {
    const int logger = (k - 1) % kLoggers;
    const int minute = (k - 1) / kLoggers;
    listing += QStringLiteral("+CMGL: %1,\"REC UNREAD\",\"%2\",,\"%3\"\r\n").arg(k).arg(Sender(k), Stamp(k)).toLatin1();
    QByteArray body = QStringLiteral("2025-01-31 %1:%2 SN%3 ")
                          .arg(10 + minute / 60, 2, 10, QChar('0'))
                          .arg(minute % 60, 2, 10, QChar('0'))
                          .arg(20250000 + logger)
                          .toLatin1();
    for (int c = 1; c <= 16; ++c)
      body += QStringLiteral("%1t%2=%3.%4").arg(c == 1 ? "" : ",").arg(c).arg(18 + c).arg(k % 10).toLatin1();
    listing += body + "\r\n";
  }
  return listing + "\r\nOK\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qz::bench::SilentUi ui;
  NoSound quiet;
  qz::SetSoundPlayer(&quiet);
  QTemporaryDir dir;
  if (!qz::bench::UseProgramFolder(dir)) return 1;
  QFile::copy(QStringLiteral(QZ_BUILD_DIR "/Log.mdb"), qz::AppPath() + QStringLiteral("Log.mdb"));

  qz::ManualClock clock;
  qz::ScopedClock useClock(&clock);
  qz::sim::InProcessModem modem;
  if (!modem.ok()) {
    std::fprintf(stderr, "no pseudo-terminal for the modem\n");
    return 1;
  }
  modem.Model().SetCommandDelayMs(0);
  modem.Model().SetEcho(false);
  modem.Model().SetCapacity(kMessages);
  if (!modem.UseAsPort(1)) {
    std::fprintf(stderr, "could not write the settings file\n");
    return 1;
  }
  const QByteArray listing = RecordedListing();
  // The modem holds the listed messages: each read-back gives the listed one.
  const QList<QByteArray> lines = listing.split('\n');
  for (int k = 1; k <= kMessages; ++k)
    modem.Model().AddMessage(Sender(k), QString::fromLatin1(lines[2 * k].chopped(1)), Stamp(k));

  qz::SerialPort& port = qz::GsmModemPort();
  if (!port.SetDevice(modem.DeviceName()) || !port.Open() || !port.SetSettings(qz::kGsmModemLine)) {
    std::fprintf(stderr, "cannot open the modem's port: %s\n", qPrintable(port.ErrorText()));
    return 1;
  }

  // Text mode, as the pass sets it before the listing.
  if (!port.WriteText(QStringLiteral("AT+CMGF=1\r"))) return 1;
  qz::WaitSecs(1);
  port.ReadAll();

  qz::FrmGsmReceiving engine(nullptr);
  engine.Timer1->stop();
  qz::GsmPassResult result;
  QElapsedTimer t;
  t.start();
  engine.HandleAllSmS(port, listing, &result, kMessages);
  const double seconds = t.nsecsElapsed() / 1e9;
  port.Close();

  if (result.readBack.size() != static_cast<size_t>(kMessages) ||
      result.handling.deletable.size() != static_cast<size_t>(kMessages) || !modem.Model().Messages().empty()) {
    std::fprintf(
        stderr, "not every message was stored and deleted (%zu read back, %d not as listed, %zu deletable, %zu left)\n",
        result.readBack.size(), result.mismatched, result.handling.deletable.size(), modem.Model().Messages().size());
    return 1;
  }
  const double perMessage = seconds / kMessages;
  const double wirePerMessage = (listing.size() / static_cast<double>(kMessages)) * 10.0 / 9600.0;
  std::printf("messages: %d from %d loggers, listing %lld bytes\n", kMessages, kLoggers,
              static_cast<long long>(listing.size()));
  std::printf("handling: %.3f s in all, %.3f ms per message\n", seconds, perMessage * 1000);
  std::printf("on the wire at 9600 baud: %.1f ms per message\n", wirePerMessage * 1000);
  std::printf("ratio (program time / wire time, goal <= 0.01): %.4f\n", perMessage / wirePerMessage);
  return 0;
}
