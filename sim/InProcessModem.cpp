/*
 * Joins a modem model to a pseudo-terminal, keeps that wire attached for the object's lifetime and
 * registers it in the settings.
 */
#include "sim/InProcessModem.h"

#include "core/IniFile.h"
#include "sim/InProcessWires.h"

namespace qz::sim {

std::vector<TimedBytes> ModemWire::OnInput(const QByteArray& bytes, qint64 nowMs) {
  std::vector<TimedBytes> out;
  for (ModemOutput& o : model_.Input(bytes, nowMs)) out.push_back({o.atMs, std::move(o.bytes)});
  return out;
}

InProcessModem::InProcessModem() { AttachWire(&wire_); }

InProcessModem::~InProcessModem() { DetachWire(&wire_); }

bool InProcessModem::UseAsPort(int n, bool setGsmPort) {
  if (!SaveSetting(QStringLiteral("COM%1").arg(n), wire_.DeviceName())) return false;
  // If this second write fails, the COM entry stored above stays.
  return !setGsmPort || SaveSetting(QStringLiteral("GSM_Port"), n);
}

}  // namespace qz::sim
