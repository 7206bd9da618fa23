// qz_modem_sim: the GSM modem simulator on a pseudo-terminal, for manual runs and black-box tests.
//
//   qz_modem_sim [--echo on|off] [--verbose on|off] [--delay <ms>] [--send-delay <ms>] [--pace]
//                [--signal <rssi>,<ber>] [--failure <name>[:k]] [--messages <file>]
//                [--listing <file>] [--arrivals <file>] [--order <order>] [--renumber]
//                [--unsolicited <place>] [--log <file>]
//
// Prints the device to open (e.g. "/dev/pts/7") as its first line of standard output, then logs
// every command line and every message sent (to the log file, else to standard error). Point a
// settings key "COM<n>" at the device and "GSM_Port" at n.
//
// --messages: one stored message per line, "<sender><TAB><time stamp><TAB><text>" (UTF-8; lines
// starting with "#" are skipped; "\r" and "\n" in a text stand for its line breaks). --listing: the
// exact bytes to answer to AT+CMGL instead. --arrivals: messages that arrive from the network right
// after the n-th AT+CMGD, one a line, "<n><TAB><sender><TAB><time stamp><TAB><text>"; they are
// routed by the <mt> of the last AT+CNMI (with 0,2 a message becomes a "+CMT:" line, not stored).
// --order: how AT+CMGL orders its entries, "ascending" (by index, the default), "descending" or
// "unread-first". --renumber: a delete moves every message above it down by one index.
// --failure cmgr-failure[:n] and cmgd-failure[:n]: AT+CMGR or AT+CMGD refused with "ERROR", or
// with "+CMS ERROR: n" (":cme:n": "+CME ERROR: n"); echo-then-silent[:k]: after k answered command
// lines the modem echoes the next one and then says nothing at all.
// --unsolicited (repeatable): an unsolicited result code inside the answers, "entry:<n>:<code>"
// after the n-th entry of every listing (0: before the first; past the last: after it),
// "listing-end:<code>" after the final "OK" of every listing, "read:<n>:<code>" before the final
// "OK" of the n-th read-back (AT+CMGR, from 1; 0: every one), "read-end:<n>:<code>" after its
// final result; "arrivals": each message arriving from --arrivals announces itself at once with
// "+CMTI: "ME",<index>". Example: --unsolicited entry:2:RING --unsolicited 'read:0:+CMTI: "ME",5'.
#include "sim/InProcessModem.h"
#include "sim/PtyWireDriver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using qz::sim::ModemFailure;
using qz::sim::ModemModel;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("GSM modem simulator on a pseudo-terminal"));
  p.addHelpOption();
  const QCommandLineOption echo("echo", "Echo on or off.", "on|off", "on");
  const QCommandLineOption verbose("verbose", "Verbose result codes on or off.", "on|off", "on");
  const QCommandLineOption delay("delay", "Milliseconds from a command to its answer.", "ms",
                                 QString::number(qz::sim::kModemDefaultDelayMs));
  const QCommandLineOption sendDelay("send-delay", "Milliseconds from Ctrl-Z to the answer.", "ms");
  const QCommandLineOption pace("pace", "Send at 960 bytes/s.");
  const QCommandLineOption signal("signal", "AT+CSQ answer.", "rssi,ber", "20,0");
  const QCommandLineOption failure("failure",
                                   "Failure mode: silent, no-prompt, cmgs-error, cmgr-failure, cmgd-failure, "
                                   "cmgl-delayed or echo-then-silent, optionally with :k (cmgr-failure and "
                                   "cmgd-failure: :k for +CMS ERROR: k, :cme:k for +CME ERROR: k).",
                                   "name", "none");
  const QCommandLineOption messages("messages", "Stored messages.", "file");
  const QCommandLineOption listing("listing", "Raw AT+CMGL answer.", "file");
  const QCommandLineOption arrivals("arrivals", "Messages arriving at the n-th delete.", "file");
  const QCommandLineOption order("order", "Listing order.", "ascending|descending|unread-first", "ascending");
  const QCommandLineOption renumber("renumber", "A delete moves the messages above it down by one index.");
  const QCommandLineOption unsolicited(
      "unsolicited",
      "An unsolicited result code inside the answers (repeatable): entry:<n>:<code> after the n-th entry of "
      "every listing (0: before the first), listing-end:<code> after its final OK, read:<n>:<code> before the "
      "final OK of the n-th read-back (0: every one), read-end:<n>:<code> after its final result; arrivals: "
      "each arriving message announced with +CMTI.",
      "place");
  const QCommandLineOption log("log", "Log file.", "file");
  p.addOptions({echo, verbose, delay, sendDelay, pace, signal, failure, messages, listing, arrivals, order, renumber,
                unsolicited, log});
  p.process(app);
  QTextStream err(stderr);

  qz::sim::ModemWire wire;
  if (!wire.ok()) {
    err << "qz_modem_sim: no pseudo-terminal\n";
    return 1;
  }
  ModemModel& m = wire.Model();
  m.SetEcho(p.value(echo) != QLatin1String("off"));
  m.SetVerbose(p.value(verbose) != QLatin1String("off"));
  m.SetCommandDelayMs(p.value(delay).toInt());
  if (p.isSet(sendDelay)) m.SetSendDelayMs(p.value(sendDelay).toInt());
  m.SetPaced(p.isSet(pace));
  const QStringList sig = p.value(signal).split(QLatin1Char(','));
  m.SetSignal(sig.value(0).toInt(), sig.value(1).toInt());
  const QStringList f = p.value(failure).split(QLatin1Char(':'));
  const auto mode = ModemModel::FailureByName(f.value(0));
  if (!mode) {
    err << "qz_modem_sim: unknown failure mode: " << f.value(0) << "\n";
    return 2;
  }
  // "<name>:<k>", or "<name>:cme:<k>" for "+CME ERROR: k".
  m.SetCmeErrors(f.value(1) == QLatin1String("cme"));
  m.SetFailure(*mode, f.value(f.value(1) == QLatin1String("cme") ? 2 : 1).toInt());
  const auto listed = ModemModel::ListingOrderByName(p.value(order));
  if (!listed) {
    err << "qz_modem_sim: unknown listing order: " << p.value(order) << "\n";
    return 2;
  }
  m.SetListingOrder(*listed);
  m.SetRenumbering(p.isSet(renumber));
  for (const QString& u : p.values(unsolicited)) {
    if (u == QLatin1String("arrivals")) {
      m.SetAnnounceArrivals(true);
      continue;
    }
    const auto place = ModemModel::UnsolicitedPlaceByName(u.section(QLatin1Char(':'), 0, 0));
    // listing-end:<code>; the others <place>:<n>:<code>.
    const bool numbered = place && *place != qz::sim::UnsolicitedPlace::AfterListing;
    bool okNumber = true;
    const int n = numbered ? u.section(QLatin1Char(':'), 1, 1).toInt(&okNumber) : 0;
    const QString code = u.section(QLatin1Char(':'), numbered ? 2 : 1);
    if (!place || !okNumber || code.isEmpty()) {
      err << "qz_modem_sim: unknown unsolicited place: " << u << "\n";
      return 2;
    }
    m.AddUnsolicited(*place, n, code);
  }
  // Lines of a message file, "#" lines and empty ones skipped, split at tabs.
  auto readLines = [&](const QString& path, std::vector<QStringList>* out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      err << "qz_modem_sim: cannot read " << file.fileName() << "\n";
      return false;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
      const QString l = QString(line).remove(QLatin1Char('\r'));
      if (l.isEmpty() || l.startsWith(QLatin1Char('#'))) continue;
      out->push_back(l.split(QLatin1Char('\t')));
    }
    return true;
  };
  auto text = [](QString t) {
    return t.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
  };
  if (p.isSet(messages)) {
    std::vector<QStringList> lines;
    if (!readLines(p.value(messages), &lines)) return 2;
    for (const QStringList& parts : lines) m.AddMessage(parts.value(0), text(parts.value(2)), parts.value(1));
  }
  if (p.isSet(arrivals)) {
    std::vector<QStringList> lines;
    if (!readLines(p.value(arrivals), &lines)) return 2;
    for (const QStringList& parts : lines)
      m.ArriveAtDelete(parts.value(0).toInt(),
                       qz::sim::StoredSms{
                           0, QStringLiteral("REC UNREAD"), parts.value(1), {}, parts.value(2), text(parts.value(3))});
  }
  if (p.isSet(listing)) {
    QFile file(p.value(listing));
    if (!file.open(QIODevice::ReadOnly)) {
      err << "qz_modem_sim: cannot read " << file.fileName() << "\n";
      return 2;
    }
    m.SetRawListing(file.readAll());
  }

  QFile logFile;
  QTextStream logOut(stderr);
  if (p.isSet(log)) {
    logFile.setFileName(p.value(log));
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      err << "qz_modem_sim: cannot open " << p.value(log) << "\n";
      return 2;
    }
    logOut.setDevice(&logFile);
  }

  qz::sim::PtyWireDriver driver(wire);
  size_t commands = 0, sent = 0;
  driver.afterInput = [&] {
    for (; commands < m.Commands().size(); ++commands) logOut << ModemModel::LogLine(m.Commands()[commands]) << "\n";
    for (; sent < m.Sent().size(); ++sent) logOut << ModemModel::LogLine(m.Sent()[sent]) << "\n";
    logOut.flush();
  };
  std::fputs((wire.DeviceName() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
  std::fflush(stdout);
  return app.exec();
}
