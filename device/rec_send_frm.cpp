#include "device/rec_send_frm.h"

#include "core/IniFile.h"
#include "core/SerialPorts.h"
#include "core/Waits.h"
#include "platform/Clock.h"

#include <memory>

namespace qz {
namespace {

std::unique_ptr<rec_send_frm>& Loaded() {
  static std::unique_ptr<rec_send_frm> form;
  return form;
}
bool g_unloadAfterExchange = false;

const QByteArray kAnswerHeader("\xEF\xEE\xED", 3);

// The answer header and the `expected` bytes from it on have all come.
bool AnswerComplete(const QByteArray& received, int expected) {
  const qsizetype h = received.indexOf(kAnswerHeader);
  return h >= 0 && received.size() >= h + std::max(expected, 3);
}

// The object's place in the settings, read at load: a missing key is stored as "0". The object has
// no window and never moves, so nothing writes the keys afterwards.
void ReadStoredPosition() {
  Setting(QStringLiteral("rs_frm_X"), QStringLiteral("0"));
  Setting(QStringLiteral("rs_frm_Y"), QStringLiteral("0"));
}

}  // namespace

rec_send_frm::rec_send_frm() {
  setObjectName(QStringLiteral("rec_send_frm"));
  ReadStoredPosition();
}

rec_send_frm::~rec_send_frm() { port_.Close(); }

void rec_send_frm::Finish() {
  port_.ClearInput();
  port_.ClearOutput();
  port_.Close();
  PumpEvents();
  TheClock().SleepMs(rs::kAfterCloseMs);
}

void rec_send_frm::Send_Rec(int Sd_Numbs, const QByteArray& OutData, const QString&, int Rcv_Numbs, QByteArray& indata,
                            const QString&) {
  indata.clear();
  inExchange_ = true;
  struct Done {
    rec_send_frm* form;
    ~Done() {
      form->inExchange_ = false;
      if (g_unloadAfterExchange && Loaded().get() == form) {
        g_unloadAfterExchange = false;
        Loaded().reset();
      }
    }
  } done{this};
  // Still open from an earlier exchange: wait a little for it, then give up.
  for (int pause = 1; port_.IsOpen(); ++pause) {
    PumpEvents();
    TheClock().SleepMs(rs::kBusyPauseMs);
    if (pause == rs::kBusyPauses) return Finish();
  }
  // A port that cannot be selected fails the open below; the fixed line text is always valid.
  static_cast<void>(SelectComPort(port_, ComPortNumber(Setting(QStringLiteral("GSM_Port"), QStringLiteral("0")))));
  static_cast<void>(port_.SetSettings(kSerialLinkLine));
  if (!port_.Open()) {
    if (port_.LastError() != SerialError::AlreadyOpen) return Finish();
    port_.Close();
    if (!port_.Open()) return Finish();
  }
  port_.ClearInput();
  port_.ClearOutput();

  const qsizetype count = std::min<qsizetype>(std::max(Sd_Numbs, 0), OutData.size());
  for (qsizetype i = 0; i < count; ++i) {
    port_.ClearOutput();
    if (!port_.WriteByte(static_cast<quint8>(OutData[i]))) return Finish();
    TheClock().SleepMs(rs::kByteGapMs);
  }
  if (Rcv_Numbs < 1) return Finish();

  // Bytes are kept as they come; the silence limit counts from the last new byte.
  QByteArray received;
  qint64 t0 = TheClock().ElapsedMs();
  qsizetype last = 0;
  for (;;) {
    PumpEvents();
    TheClock().SleepMs(1);
    received += port_.ReadAll();
    if (port_.LastError() == SerialError::Io || !port_.IsOpen()) break;
    const qsizetype c = received.size();
    if (c >= Rcv_Numbs + 1 || AnswerComplete(received, Rcv_Numbs)) break;
    const qint64 now = TheClock().ElapsedMs();
    if (c == last && now - t0 >= rs::kSilenceLimitMs) break;
    if (c != last) t0 = now;
    last = c;
  }
  TheClock().SleepMs(rs::kAfterReceiveMs);
  received += port_.ReadAll();
  indata = received;
  Finish();
}

rec_send_frm& RecSendFrm() {
  if (!Loaded()) Loaded() = std::make_unique<rec_send_frm>();
  return *Loaded();
}

bool RecSendFrmLoaded() { return Loaded() != nullptr; }

void UnloadRecSendFrm() {
  if (Loaded() && Loaded()->InExchange()) {
    Loaded()->MSComm1().Close();
    g_unloadAfterExchange = true;
    return;
  }
  Loaded().reset();
}

}  // namespace qz
