#pragma once
// A logger on the in-process transport, on a manual clock, with the USB link loaded and the
// adapter seen as plugged.
#include "device/Frm_usb.h"
#include "platform/Clock.h"
#include "core/ui/StatusWindow.h"
#include "core/Waits.h"
#include "sim/InProcessLogger.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qz::testing {

class UsbFixture : public ::testing::Test {
 protected:
  UsbFixture() : use_(&clock) {
    ClearUsbRecv();
    UsbLink();
    PumpEvents();
  }
  ~UsbFixture() override { UnloadStationShow(); }

  sim::LoggerModel& Model() { return logger.Model(); }

  // Every report the logger received, as "240,241,...".
  QStringList Received() const {
    QStringList out;
    for (const auto& r : const_cast<sim::InProcessLogger&>(logger).Model().Log()) {
      QStringList v;
      for (auto b : r.bytes) v << QString::number(b);
      out << v.join(',');
    }
    return out;
  }

  ManualClock clock;
  ScopedClock use_;
  sim::InProcessLogger logger;
};

}  // namespace qz::testing
