#pragma once
// Sending one text message through the GSM modem, and the modem's port number.
//
// SendSms talks to the modem in text mode (3GPP TS 27.005) on the port that the setting
// "GSM_Port" names (copied into GsmComPort, core/Globals.h): it switches new-message indications,
// asks for text mode, gives the number to AT+CMGS, writes the text only after the modem's "> "
// prompt, ends it with Ctrl-Z and waits for the modem's answer. Every wait goes through the waits
// (core/Waits.h) and the program's clock.
#include "platform/SerialPort.h"

#include <QString>

namespace qz {

inline const QString kSmsFailed = QStringLiteral("失败！");

struct [[nodiscard]] SmsSendResult {
  enum Outcome {
    Sent,        // the modem took the message ("+CMGS:", "OK")
    Failed,      // no port set, a refused number, no "OK" to text mode, no prompt, or the modem
                 // refused the message or did not answer
    PortFailed,  // the port could not be opened or written (see portError / portErrorText)
  };
  Outcome outcome = Failed;
  SerialError portError = SerialError::None;
  QString portErrorText;  // the serial layer's own words, e.g. "没有权限打开串口：/dev/ttyUSB0"

  // "" when sent, "失败！" otherwise (also for PortFailed, which callers handle on their own).
  QString Text() const { return outcome == Sent ? QString() : kSmsFailed; }
};

// Numbers the modem is given: an optional "+" and 3 to 20 digits.
bool IsSendableNumber(const QString& phone);
// The text as written to the modem: control characters removed (so none can end or cancel the
// message early).
QString SmsWireText(const QString& text);
// The port number of the setting "GSM_Port" (default "0"): its leading number rounded, 0 when it
// lies outside 0 to 255.
int GsmPortSetting();

// Sends `text` to `phone`. Takes at least 9.1 s of waits (on the program's clock) when the modem
// answers; the port is closed afterwards whatever the outcome.
SmsSendResult SendSms(const QString& phone, const QString& text);

// The limits of the dialogue.
inline constexpr int kSmsPromptPolls = 4;       // polls of 2 s for the "> " prompt
inline constexpr int kSmsAnswerLimitSecs = 60;  // from Ctrl-Z to the modem's final answer

}  // namespace qz
