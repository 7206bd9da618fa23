#include "gsm/Sendsms.h"

#include "core/DeviceOwner.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/SerialPorts.h"
#include "core/Waits.h"
#include "gsm/GsmModemPort.h"
#include "gsm/SmsMessages.h"
#include "platform/LeadingNumber.h"
#include "platform/Clock.h"
#include "platform/GbkText.h"

#include <QRegularExpression>

namespace qz {
namespace {

constexpr char kCtrlZ = 26;
constexpr char kEsc = 27;
constexpr int kPromptPollSecs = 2;
constexpr int kAfterTextSleepMs = 2000;

// The modem's final answer to a message, searched in what came after the text (its echo removed).
enum class Answer { None, Accepted, Refused };

Answer FinalAnswer(const QByteArray& received, const QByteArray& written) {
  QByteArray rest = received;
  if (written.startsWith(rest)) return Answer::None;  // nothing yet but (part of) the echo
  if (rest.startsWith(written)) rest.remove(0, written.size());
  bool ok = false;
  for (const QString& line : DecodeGbk(rest).split(QRegularExpression(QStringLiteral("[\r\n]")))) {
    const FinalResult r = FinalResultOf(line);
    if (r == FinalResult::Refused) return Answer::Refused;
    if (r == FinalResult::Ok) ok = true;
  }
  return ok ? Answer::Accepted : Answer::None;
}

}  // namespace

bool IsSendableNumber(const QString& phone) {
  static const QRegularExpression re(QStringLiteral("^\\+?[0-9]{3,20}$"));
  return re.match(phone).hasMatch();
}

QString SmsWireText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (c.category() != QChar::Other_Control) out += c;
  return out;
}

int GsmPortSetting() { return SettingPortNumber(Setting(QStringLiteral("GSM_Port"), QStringLiteral("0")), 0, 255); }

SmsSendResult SendSms(const QString& phone, const QString& text) {
  SmsSendResult result;
  // Refused inside the waits of another exchange (a reception pass holds the port): "失败！".
  const DeviceLease modem(SharedDevice::ModemPort);
  if (!modem) return result;
  SerialPort& port = GsmModemPort();
  WaitSecs(1);
  port.Close();
  GsmComPort = GsmPortSetting();
  if (GsmComPort == 0 || !IsSendableNumber(phone)) return result;

  // A port that cannot be selected or opened is the port error below.
  static_cast<void>(SelectComPort(port, GsmComPort));
  TheClock().SleepMs(100);
  static_cast<void>(port.Open());
  const SerialError openError = port.LastError();
  const QString openErrorText = port.ErrorText();
  static_cast<void>(port.SetSettings(kGsmModemLine));  // a fixed, valid line
  auto portFailed = [&] {
    const bool neverOpened = openError != SerialError::None;
    result.outcome = SmsSendResult::PortFailed;
    result.portError = neverOpened ? openError : port.LastError();
    result.portErrorText = neverOpened ? openErrorText : port.ErrorText();
    port.Close();
    return result;
  };

  WaitSecs(1);
  // Every new message is stored in the modem, where the reception pass lists it.
  if (!port.WriteText(QStringLiteral("AT+CNMI=0,1\r"))) return portFailed();
  TheClock().SleepMs(1000);
  port.ReadAll();
  if (!port.WriteText(QStringLiteral("AT+CNMI?\r"))) return portFailed();
  port.ReadAll();
  if (!port.WriteText(QStringLiteral("AT+CMGF=1\r"))) return portFailed();
  WaitSecs(2);
  if (!DecodeGbk(port.ReadAll()).contains(QLatin1String("OK"))) {
    port.Close();
    return result;
  }

  if (!port.WriteText(QStringLiteral("AT+CMGS=\"%1\",129\r").arg(phone))) return portFailed();
  QByteArray reply;
  for (int k = 0; k < kSmsPromptPolls && !reply.contains('>'); ++k) {
    WaitSecs(kPromptPollSecs);
    reply += port.ReadAll();
    PumpEvents();
  }
  if (!reply.contains('>')) {
    // No prompt: whatever the modem waits for is cancelled; the text is never written.
    static_cast<void>(port.WriteByte(kEsc));  // the port is closed next either way
    port.Close();
    return result;
  }
  port.ReadAll();

  const QByteArray written = EncodeGbk(SmsWireText(text));
  if (!port.Write(written + kCtrlZ)) return portFailed();
  TheClock().SleepMs(kAfterTextSleepMs);
  QByteArray answer = port.ReadAll();
  Answer a = FinalAnswer(answer, written);
  for (int waited = kAfterTextSleepMs / 1000; a == Answer::None && waited < kSmsAnswerLimitSecs; ++waited) {
    WaitSecs(1);
    answer += port.ReadAll();
    a = FinalAnswer(answer, written);
  }
  port.Close();
  if (a == Answer::Accepted) result.outcome = SmsSendResult::Sent;
  return result;
}

}  // namespace qz
