// qz_logger_sim: the logger simulator serving QZ_HID_SOCKET and/or its serial cable on a
// pseudo-terminal, for manual runs and black-box tests.
//
//   qz_logger_sim [--socket /tmp/qz.sock] [--pty] [--pace fast|real|<ms>] [--failure <name>[:k]]
//                 [--channels N] [--chips 1|2] [--records n] [--serial 12345678]
//                 [--clock-offset <seconds>] [--log <file>]
//
// With --pty it first prints the serial device to open (e.g. "/dev/pts/7") on a line of its own.
// Prints "ready" on standard output once it serves, and logs every report and serial frame it
// receives with its time (to the log file, else to standard error). Both faces act on one logger.
#include "sim/InProcessSerialLogger.h"
#include "sim/LoggerModel.h"
#include "sim/LoggerSocketServer.h"
#include "sim/PtyWireDriver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>

using qz::sim::Failure;
using qz::sim::LoggerModel;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  QString description = QStringLiteral(
      "Logger simulator on a Unix stream socket.\n\n"
      "Failure modes (--failure <name>[:k]; k defaults to 64):");
  // The help text takes its failure modes from the model's own table, so the two cannot drift
  // apart. The width -17 pads each name on the right to line up the descriptions.
  for (const auto& f : LoggerModel::FailureNames()) {
    if (f.failure == Failure::OtherDevice) continue;  // a socket carries no device IDs
    description += QStringLiteral("\n  %1  %2").arg(QLatin1String(f.name), -17).arg(QLatin1String(f.what));
  }
  p.setApplicationDescription(description);
  p.addHelpOption();
  const QCommandLineOption socket("socket", "Socket path to serve.", "path");
  const QCommandLineOption pace("pace", "fast, real (50 ms per report) or milliseconds.", "pace", "fast");
  const QCommandLineOption failure("failure", "Failure mode, optionally with :k (see the list above).", "name", "none");
  const QCommandLineOption channels("channels", "Channel count.", "N", "8");
  const QCommandLineOption chips("chips", "Data-memory chips.", "1|2", "1");
  const QCommandLineOption records("records", "Records in memory.", "n", "0");
  const QCommandLineOption serial("serial", "Serial number, 8 digits.", "digits", "12345678");
  const QCommandLineOption offset("clock-offset", "Logger clock minus computer clock.", "seconds", "0");
  const QCommandLineOption log("log", "Log file of received reports.", "file");
  const QCommandLineOption pty("pty", "Serve the serial cable on a pseudo-terminal.");
  p.addOptions({socket, pace, failure, channels, chips, records, serial, offset, log, pty});
  p.process(app);
  QTextStream err(stderr);
  if (!p.isSet(socket) && !p.isSet(pty)) {
    err << "qz_logger_sim: --socket or --pty is required\n";
    return 2;
  }

  LoggerModel model;
  const QString paceText = p.value(pace);
  // Text that is neither keyword nor a number gives 0 here, since toInt() reports no error.
  model.SetPaceMs(paceText == "fast"   ? qz::sim::kFastPaceMs
                  : paceText == "real" ? qz::sim::kRealisticPaceMs
                                       : paceText.toInt());
  const QStringList f = p.value(failure).split(':');
  const auto mode = LoggerModel::FailureByName(f.value(0));
  if (!mode || *mode == Failure::OtherDevice) {
    err << "qz_logger_sim: unknown failure mode for the socket: " << f.value(0) << "\n";
    return 2;
  }
  // "name:12" passes 12; without ":k" the missing part reads as an empty string and 0 is passed.
  model.SetFailure(*mode, f.value(1).toInt());
  const QString sn = p.value(serial);
  // The eight digits go in as four pairs, so "12345678" becomes 12, 34, 56 and 78. With any other
  // length SetSerial is not called and the model keeps the serial number it has.
  if (sn.size() == 8)
    model.SetSerial(sn.mid(0, 2).toInt(), sn.mid(2, 2).toInt(), sn.mid(4, 2).toInt(), sn.mid(6, 2).toInt());
  const int n = p.value(channels).toInt();
  const QDateTime first = QDateTime::currentDateTime().addDays(-1);
  // The samples are made for the same channel count n that the memory is loaded with; the two must
  // agree.
  if (!model.LoadRecords(n, p.value(chips).toInt(),
                         LoggerModel::SampleRecords(n, p.value(records).toInt(), first, 10))) {
    err << "qz_logger_sim: the records do not fit the memory\n";
    return 2;
  }
  // A positive offset puts the logger ahead of the computer: 3600 sets it one hour fast, -60 one
  // minute slow.
  model.SetLoggerTime(QDateTime::currentDateTime().addSecs(p.value(offset).toLongLong()));

  // The file is declared before the stream that may write to it, so on exit the stream is
  // destroyed first and can still flush into an open file.
  QFile logFile;
  QTextStream logOut(stderr);
  if (p.isSet(log)) {
    logFile.setFileName(p.value(log));
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      err << "qz_logger_sim: cannot open " << p.value(log) << "\n";
      return 2;
    }
    logOut.setDevice(&logFile);
  }

  // The server object exists even with --pty alone, but it is told to listen only when --socket
  // was given.
  qz::sim::LoggerSocketServer server(model, p.value(socket));
  server.onReceived = [&logOut](const qz::sim::ReceivedReport& r) {
    logOut << LoggerModel::LogLine(r) << "\n";
    logOut.flush();
  };
  if (p.isSet(socket) && !server.Listen()) {
    err << "qz_logger_sim: cannot listen at " << p.value(socket) << ": " << server.ErrorText() << "\n";
    return 1;
  }
  // The driver keeps a reference to the wire, so the wire is declared first and destroyed last.
  // Both stay empty without --pty.
  std::unique_ptr<qz::sim::LoggerSerialWire> wire;
  std::unique_ptr<qz::sim::PtyWireDriver> driver;
  // Number of serial frames already logged. The callback below holds it by reference and carries
  // on from there after each piece of input: with 3 logged and 5 in the model's log, it writes
  // entries 3 and 4. This relies on the log only growing.
  size_t frames = 0;
  if (p.isSet(pty)) {
    wire = std::make_unique<qz::sim::LoggerSerialWire>(model);
    if (!wire->ok()) {
      err << "qz_logger_sim: no pseudo-terminal\n";
      return 1;
    }
    driver = std::make_unique<qz::sim::PtyWireDriver>(*wire);
    driver->afterInput = [&] {
      for (; frames < model.SerialLog().size(); ++frames) {
        const auto& f = model.SerialLog()[frames];
        QStringList values;
        // The cast matters where char is signed: byte 0xFF is logged as 255, not -1.
        for (char b : f.bytes) values << QString::number(static_cast<uint8_t>(b));
        logOut << f.time.toString(QStringLiteral("hh:mm:ss.zzz")) << " +" << f.elapsedMs << " ms: serial "
               << values.join(QLatin1Char(',')) << "\n";
      }
      logOut.flush();
    };
    std::fputs((wire->DeviceName() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
  }
  // Comes after the socket listens and the pseudo-terminal is open, so a script that waits for
  // this line can connect at once. The flush pushes out the device name as well; output to a pipe
  // is buffered and would otherwise stay unseen while the event loop runs.
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  return app.exec();
}
