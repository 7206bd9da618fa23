// The main window's service entry: enabled in service mode, the service window shown modally with
// SMS reception paused around it and the saved value written back.
#include "config/ui/Frm_Service.h"
#include "sim/InProcessLogger.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QTimer>

namespace qz::testing {
namespace {

// Opens the service window from the menu; `inside` runs once it is open (its load pumps events,
// so the check polls), then its close box closes it.
void RunServiceWindow(frmMain& w, const std::function<void(Frm_Service&)>& inside) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* service = qobject_cast<Frm_Service*>(QApplication::activeModalWidget());
    if (!service) return;
    poll.stop();
    seen = true;
    inside(*service);
    service->close();
  });
  poll.start();
  w.Menu_Service->trigger();
  EXPECT_TRUE(seen);
}

TEST_F(MainWindowTest, ServiceEntryPausesReceptionAroundTheServiceWindow) {
  ManualClock clock;
  ScopedClock use(&clock);
  sim::InProcessLogger logger;
  ServiceMode = true;
  Load("1");
  ASSERT_TRUE(win->Menu_Service->isVisible());
  ASSERT_TRUE(win->Menu_Service->isEnabled());
  RunServiceWindow(*win, [&](Frm_Service& service) {
    EXPECT_EQ(service.SSTab1->tabText(0), "QZ 测试1");
    ExpectReceptionPaused();
  });
  ExpectReceptionResumed();
  EXPECT_FALSE(win->Timer1->isActive());  // no list refresh after the service window
}

}  // namespace
}  // namespace qz::testing
