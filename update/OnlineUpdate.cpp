/*
 * Runs the online update from the version check to the start of the downloaded program. RunUpdate
 * asks the web root for the server address, reads the version file there, compares it with the
 * running version, then downloads, checks and starts the update program. Each stage needs the
 * result of the one before, and a failure ends the run with a log line and an outcome.
 * HistoryMessage takes the same address and version file but shows the text instead of comparing
 * it.
 */
#include "update/OnlineUpdate.h"

#include "core/Waits.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "update/CodeSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qz {
namespace {

const QString kServerFile = QStringLiteral("/svr2ip.txt");
const QString kVersionFile = QStringLiteral("/NewVer.txt");
const QString kProgramFile = QStringLiteral("/Update.exe");
const QString kProgramName = QStringLiteral("Update.exe");

// Compares with '0' to '9' because QChar::isDigit also accepts digits of other scripts.
bool IsAsciiDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// One part of a version as at least four digits; nullopt when it is not a whole number.
[[nodiscard]] std::optional<QString> FourDigits(const QString& part) {
  // Leading zeros go before the padding, so "13", "0013" and "00013" give the same "0013"; a lone
  // "0" is kept and becomes "0000". Longer numbers are not cut.
  QString digits = part.trimmed();
  if (!IsAsciiDigits(digits)) return std::nullopt;
  while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
  return digits.rightJustified(4, QLatin1Char('0'));
}

// Leading and trailing blanks removed (blanks only; line ends stay).
QString TrimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

// The server address named by the web root's "svr2ip.txt"; nullopt when it could not be fetched
// or is not an accepted address.
[[nodiscard]] std::optional<QString> FetchServerAddress(const OnlineSite& site) {
  const std::optional<QString> text = FetchText(site.webRoot + kServerFile, site.text);
  if (!text || text->isEmpty()) return std::nullopt;
  return ServerAddress(*text);
}

}  // namespace

ProgramVersion RunningVersion() { return {QZ_VERSION_MAJOR, QZ_VERSION_MINOR, QZ_VERSION_PATCH}; }

QString VersionText(const ProgramVersion& v) {
  const auto four = [](int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
  return four(v.major) + QLatin1Char('.') + four(v.minor) + QLatin1Char('.') + four(v.revision);
}

QString FirstLine(const QString& text) {
  const qsizetype lf = text.indexOf(QLatin1Char('\n'));
  // Without an LF the whole text is the line, and a CR at its end stays.
  if (lf < 0) return text;
  QString line = text.left(lf);
  if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return line;
}

std::optional<QString> OnlineVersionText(const QString& newVerText) {
  QString line = FirstLine(newVerText);
  if (line.isEmpty()) return std::nullopt;
  // Both "1,2,13" and "1.2.13" are accepted; from here on the dot is the one separator.
  line.replace(QLatin1Char(','), QLatin1Char('.'));
  const QStringList parts = line.split(QLatin1Char('.'));
  if (parts.size() < 3) return std::nullopt;
  QStringList four;
  for (int i = 0; i < 3; ++i) {
    const std::optional<QString> p = FourDigits(parts[i]);
    if (!p) return std::nullopt;
    four << *p;
  }
  return four.join(QLatin1Char('.'));
}

bool IsNewer(const QString& onlineText, const QString& runningText) {
  // Text order equals number order while matching parts have the same width, so both arguments
  // must be padded as VersionText does it.
  return QString::compare(onlineText, runningText, Qt::CaseSensitive) > 0;
}

bool IsHostNameOrIPv4(const QString& address) {
  if (address.isEmpty() || address.size() > 253) return false;
  const QStringList labels = address.split(QLatin1Char('.'));
  // Four numeric labels are judged as an IPv4 address and not as a name. The length test comes
  // first, so toInt sees at most three digits.
  if (labels.size() == 4 && std::all_of(labels.begin(), labels.end(), IsAsciiDigits)) {
    for (const QString& l : labels)
      if (l.size() > 3 || l.toInt() > 255) return false;
    return true;
  }
  for (const QString& l : labels) {
    // An empty label comes from a leading, trailing or doubled dot, as in "bad..example.com".
    if (l.isEmpty() || l.size() > 63 || l.front() == QLatin1Char('-') || l.back() == QLatin1Char('-')) return false;
    for (QChar c : l) {
      // This character set keeps out ':', '/' and '@', so an accepted address cannot bring its own
      // port, path or user part into the URL made by UpdateBaseUrl.
      const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
      if (!ok) return false;
    }
  }
  // A name whose last label is a number would be read as an (incomplete) address.
  return !IsAsciiDigits(labels.back());
}

std::optional<QString> ServerAddress(const QString& svr2ipText) {
  QString a = svr2ipText;
  a.remove(QStringLiteral("\r\n"));
  a.remove(QStringLiteral("SVR2IP="));
  a = a.trimmed();
  if (!IsHostNameOrIPv4(a)) return std::nullopt;
  return a;
}

QString UpdateBaseUrl(const QString& address, int port) {
  return QStringLiteral("http://") + address + QLatin1Char(':') + QString::number(port) +
         QStringLiteral("/updateOnline/QZ_m8Usb");
}

bool IsExeFile(const QString& path) {
  QFile f(path);
  // At least 25 bytes are needed, because the byte tested is at offset 24.
  if (!f.open(QIODevice::ReadOnly) || f.size() < 25 || !f.seek(24)) return false;
  const QByteArray b = f.read(1);
  return b.size() == 1 && static_cast<unsigned char>(b[0]) == 0x40;
}

bool DownLoad(const QString& url, const QString& target, const FetchLimits& limits) {
  // The earlier file goes before the fetch; otherwise a failed fetch would leave the old program
  // in place.
  if (QFileInfo::exists(target)) QFile::remove(target);
  const std::optional<QByteArray> bytes = FetchBytes(url, limits);
  if (!bytes) return false;
  {
    QFile f(target);
    // A short write or a failed flush, as on a full disk, counts as failure, and the partial file
    // is removed.
    const bool stored =
        f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(*bytes) == bytes->size() && f.flush();
    f.close();
    if (!stored || f.error() != QFileDevice::NoError) {
      QFile::remove(target);
      return false;
    }
  }
  // Waits for the file to become visible, handling events meanwhile. Time comes from TheClock(),
  // so a replaced clock governs both this limit and the settling pause below.
  const qint64 start = TheClock().ElapsedMs();
  while (!QFileInfo::exists(target)) {
    if (TheClock().ElapsedMs() - start > kFileAppearLimitMs) return false;
    PumpEvents();
    TheClock().SleepMs(10);
  }
  TheClock().SleepMs(kDownloadSettleMs);
  return true;
}

UpdateRun TheUpdateRun() {
  UpdateRun r;
  r.site = TheOnlineSite();
  r.running = RunningVersion();
  r.programFolder = AppPath();
  r.certificate = MakersCertificate();
  // exit(0) makes the event loop return; it does not end the process on the spot.
  r.endProgram = [] { QCoreApplication::exit(0); };
  return r;
}

UpdateOutcome RunUpdate(const UpdateRun& run, UpdateNotice& notice) {
  using namespace update_text;
  if (!run.site.Online()) {
    notice.AddLine(kOffline);
    return UpdateOutcome::Offline;
  }

  // A missing address does not end the run here: the log still gets the running version and the
  // fetch line before kNoVersion.
  const std::optional<QString> address = FetchServerAddress(run.site);
  if (address) notice.AddLine(kServerFound);

  const QString running = VersionText(run.running);
  notice.AddLine(kCurrent + running);
  notice.AddLine(kFetchingVersion);

  // Stays empty when there is no address, the fetch fails or the first line is no version; the
  // three cases share one outcome.
  std::optional<QString> online;
  QString base;
  if (address) {
    base = UpdateBaseUrl(*address, run.site.updatePort);
    if (const std::optional<QString> text = FetchText(base + kVersionFile, run.site.text))
      online = OnlineVersionText(*text);
  }
  if (!online) {
    notice.AddLine(kNoVersion);
    return UpdateOutcome::NoVersion;
  }
  // An equal version counts as up to date, not just an older one.
  if (!IsNewer(*online, running)) {
    notice.AddLine(kOnline + *online);
    notice.AddLine(kUpToDate);
    return UpdateOutcome::UpToDate;
  }
  notice.AddLine(kOnline + *online);
  notice.AddLine(kNeedsUpdate);
  notice.AddLine(kFetchingEngine);

  // The name is appended as it is, so programFolder must end with a separator.
  const QString program = run.programFolder + kProgramName;
  // The order matters: the file has to be stored before it can be examined, and the one-byte test
  // spares starting the signature tool for something like an HTML page.
  if (!DownLoad(base + kProgramFile, program, run.site.program) || !IsExeFile(program) ||
      !HasMakersSignature(program, run.certificate)) {
    notice.AddLine(kNoEngine);
    return UpdateOutcome::NoEngine;
  }
  notice.AddLine(kEngineFound);

  // Asked after the checks, so the user is not told to close for a program that cannot be used.
  if (!notice.AgreeToClose()) {
    notice.AddLine(kDeclined);
    return UpdateOutcome::Declined;
  }
  // A file newly written through QFile has no execute permission on Unix-like systems, and
  // starting it would fail.
  QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  if (!Ui().StartProgram(program, {base})) {
    notice.AddLine(kNoEngine);
    return UpdateOutcome::NoEngine;
  }
  // Reached after a successful start; if the start fails, the running program stays open.
  if (run.endProgram) run.endProgram();
  return UpdateOutcome::Started;
}

Notice HistoryMessage(const OnlineSite& site) {
  if (!site.Online()) return {QStringLiteral("必须先连接到互联网,才能查看。"), update_text::kPromptTitle};
  // Stays empty when the address or the text cannot be fetched; the message is then just the
  // closing "......(略)".
  QString shown;
  if (const std::optional<QString> address = FetchServerAddress(site)) {
    if (const std::optional<QString> text =
            FetchText(UpdateBaseUrl(*address, site.updatePort) + kVersionFile, site.text))
      shown = TrimBlanks(*text).left(kHistoryChars);
  }
  shown += QStringLiteral("......(略)");
  // Pairs are replaced before single CRs, or each CR LF would become two line breaks. The second
  // replacement also catches a CR left alone when the cut to kHistoryChars fell inside a pair.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return {shown, site.webRoot + QStringLiteral("网站提供的历史版本：")};
}

Notice VersionInfoMessage(const ProgramVersion& v) {
  return {QStringLiteral("QZ(免驱动USB)，版本：【 %1.%2.%3】\n\n").arg(v.major).arg(v.minor).arg(v.revision),
          QStringLiteral("软件版本号：")};
}

}  // namespace qz
