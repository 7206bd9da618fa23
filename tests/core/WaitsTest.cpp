#include "core/Waits.h"

#include "core/DeviceOwner.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <optional>

#include <gtest/gtest.h>

namespace qz {
namespace {

// A manual clock that also counts its sleeps and how many posted calls ran between them.
class CountingClock : public ManualClock {
 public:
  void SleepMs(int ms) override {
    ManualClock::SleepMs(ms);
    ++sleeps;
  }
  int sleeps = 0;
};

TEST(Waits, ZeroOrLessReturnsWithoutSleepingOrPumping) {
  CountingClock clock;
  ScopedClock use(&clock);
  for (int n : {0, -1}) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    WaitMs(n);
    WaitSecs(n);
    EXPECT_FALSE(ran) << n;
    EXPECT_EQ(clock.sleeps, 0) << n;
    PumpEvents();
    EXPECT_TRUE(ran);
  }
}

TEST(Waits, StepsAreCountedAsDesignedAndEventsRunAfterTheFirstStep) {
  const struct {
    bool secs;
    int n;
    int sleeps;
    qint64 sleptMs;
  } cases[] = {{false, 1, 1, 1}, {false, 100, 100, 100}, {true, 1, 100, 1000}, {true, 3, 300, 3000}};
  for (const auto& c : cases) {
    CountingClock clock;
    ScopedClock use(&clock);
    int sleepsBeforeRun = -1;
    QTimer::singleShot(0, [&] { sleepsBeforeRun = clock.sleeps; });
    c.secs ? WaitSecs(c.n) : WaitMs(c.n);
    EXPECT_EQ(clock.sleeps, c.sleeps);
    EXPECT_EQ(clock.TotalSleptMs(), c.sleptMs);
    EXPECT_EQ(sleepsBeforeRun, 1) << "pumped after the first sleep";
  }
}

TEST(Waits, ATimerOfAnotherWindowFiresDuringAWait) {
  // Real clock, short: a 1 ms timer must fire inside 20 one-millisecond steps.
  int fired = 0;
  QTimer t;
  t.setInterval(1);
  QObject::connect(&t, &QTimer::timeout, [&] { ++fired; });
  t.start();
  WaitMs(20);
  t.stop();
  EXPECT_GT(fired, 0);
}

TEST(Waits, AHandlerInsideTheWaitMayStartAnotherWait) {
  CountingClock clock;
  ScopedClock use(&clock);
  bool inner = false;
  QTimer::singleShot(0, [&] {
    WaitMs(5);
    inner = true;
  });
  WaitMs(2);
  EXPECT_TRUE(inner);
  EXPECT_EQ(clock.sleeps, 7);
}

// The user's input that arrives during a wait is dropped, never delivered after it (a click on a
// button the step had disabled must not act once the step is over), unless the wait asks for it
// or runs inside a scope that lets it through (a reception pass behind the idle main window). A
// modal loop opened inside the wait (a message box) gets its input. A handler that the pass's wait
// runs (a click in the window the pass runs under) waits as anywhere else: its own waits drop it.
TEST(Waits, UserInputDuringAWaitIsDroppedUnlessAskedFor) {
  CountingClock clock;
  ScopedClock use(&clock);
  enum Where { InTheWait, InAModalLoop, InAHandlersWait };
  const struct {
    const char* what;
    UserInput input;
    bool scope;   // inside a UserInputDuringWaits scope
    Where where;  // where the click arrives
    int clicks;   // of the mouse click and the key
  } cases[] = {{"held", UserInput::Held, false, InTheWait, 0},
               {"asked for", UserInput::Let, false, InTheWait, 2},
               {"inside a pass's scope", UserInput::Held, true, InTheWait, 2},
               {"a modal loop inside the wait", UserInput::Held, false, InAModalLoop, 1},
               {"a handler's wait inside a pass's wait", UserInput::Held, true, InAHandlersWait, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QPushButton button(QStringLiteral("确定"));
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    const auto click = [&] {
      QTest::mouseClick(&button, Qt::LeftButton);
      QTest::keyClick(&button, Qt::Key_Space);
    };
    QTimer::singleShot(0, [&] {
      switch (c.where) {
        case InTheWait: click(); return;
        case InAHandlersWait:
          QTimer::singleShot(0, click);
          WaitMs(2);
          return;
        case InAModalLoop: break;
      }
      QEventLoop modal;
      QTimer::singleShot(0, [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
        modal.quit();
      });
      modal.exec();
    });
    {
      std::optional<UserInputDuringWaits> pass;
      if (c.scope) pass.emplace();
      WaitMs(2, c.input);
    }
    QCoreApplication::processEvents();  // nothing was kept for later
    EXPECT_EQ(clicks, c.clicks);
  }
}

// A handler that runs inside a wait runs inside the exchange that waits: a lease it asks for is
// refused while that exchange holds one.
TEST(Waits, AHandlerInsideAWaitIsInsideTheWaitingExchange) {
  CountingClock clock;
  ScopedClock use(&clock);
  const DeviceLease usb(SharedDevice::UsbLink);
  bool refused = false;
  QTimer::singleShot(0, [&] { refused = !DeviceLease(SharedDevice::ModemPort).Held(); });
  WaitMs(1);
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace qz
