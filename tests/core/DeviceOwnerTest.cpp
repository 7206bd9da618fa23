// Who may take a shared device, and when: a table of what is held, where the second taker asks,
// and whether it gets the device.
#include "core/DeviceOwner.h"

#include <gtest/gtest.h>

#include <optional>

namespace qz {
namespace {

using D = SharedDevice;

struct Case {
  const char* what;
  std::optional<D> held;  // the lease an exchange holds
  bool insideItsWaits;    // the second taker asks from a handler pumped by that exchange's wait
  D asked;
  bool granted;
};

TEST(DeviceOwner, ASecondTakerInsideTheWaitsOfAnExchangeIsRefused) {
  const Case cases[] = {
      {"nothing held", std::nullopt, false, D::UsbLink, true},
      {"nothing held, asked from a handler", std::nullopt, true, D::ModemPort, true},
      {"the holder's own command", D::UsbLink, false, D::UsbLink, true},
      {"the holder's own message (a pass forwarding)", D::ModemPort, false, D::ModemPort, true},
      {"the same device from a handler", D::UsbLink, true, D::UsbLink, false},
      {"another device from a handler (configuration inside a pass)", D::ModemPort, true, D::UsbLink, false},
      {"the same wire from a handler (special function inside a pass)", D::ModemPort, true, D::SerialLink, false},
      {"anything from a handler inside a fetch", D::WebFetch, true, D::ModemPort, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<DeviceLease> held;
    if (c.held) {
      held.emplace(*c.held);
      ASSERT_TRUE(held->Held());
    }
    {
      std::optional<EventPumpScope> handler;
      if (c.insideItsWaits) handler.emplace();
      const DeviceLease second(c.asked);
      EXPECT_EQ(second.Held(), c.granted);
      EXPECT_TRUE(DeviceInUse(c.asked) || !c.granted);
    }
    EXPECT_EQ(DeviceInUse(), c.held.has_value());  // a refused lease gives nothing back
    held.reset();
    EXPECT_FALSE(DeviceInUse());
  }
}

TEST(DeviceOwner, TheModemAndTheSerialLinkShareOneWire) {
  const DeviceLease modem(D::ModemPort);
  EXPECT_TRUE(DeviceInUse(D::ModemPort));
  EXPECT_TRUE(DeviceInUse(D::SerialLink));
  EXPECT_FALSE(DeviceInUse(D::UsbLink));
  EXPECT_FALSE(DeviceInUse(D::WebFetch));
  EXPECT_TRUE(DeviceInUse());
}

}  // namespace
}  // namespace qz
