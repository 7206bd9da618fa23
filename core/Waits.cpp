#include "core/Waits.h"

#include "core/DeviceOwner.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace qz {
namespace {

int g_letDepth = -1;      // the pump depth whose waits let the user's input through (-1: none)
int g_dropLevel = -1;     // the event-loop level whose user input is dropped (-1: none)
bool g_filterOn = false;  // the filter below is installed on the application

bool IsUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu: return true;
    default: return false;
  }
}

// Drops the user's input that arrives while a wait holds it back. Dropped, not kept for later: a
// click on a button that the waiting step had disabled must not act once the step is over. A
// modal loop opened inside the wait (a message box) runs at a deeper level and gets its input.
class HeldInputFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (g_dropLevel < 0 || QThread::currentThread()->loopLevel() != g_dropLevel) return false;
    const QEvent::Type t = e->type();
    // A key that reaches a shortcut (a menu entry's accelerator) comes as these two events.
    if (t == QEvent::Shortcut || t == QEvent::ShortcutOverride) return true;
    return e->spontaneous() && IsUserInput(t);
  }
};

void InstallFilter() {
  if (g_filterOn) return;
  static HeldInputFilter filter;
  QCoreApplication::instance()->installEventFilter(&filter);
  g_filterOn = true;
}

// Whether a wait asked with `input` drops the user's input (a UserInputDuringWaits scope lets it
// through in the waits of its own code, not in those of the handlers they run).
bool HoldsUserInput(UserInput input) { return input == UserInput::Held && EventPumpDepth() != g_letDepth; }

}  // namespace

// The waits of the scope's own code pump one level below it.
UserInputDuringWaits::UserInputDuringWaits() : saved_(g_letDepth) { g_letDepth = EventPumpDepth() + 1; }
UserInputDuringWaits::~UserInputDuringWaits() { g_letDepth = saved_; }

HeldInputScope::HeldInputScope(UserInput input, int deeper) : saved_(g_dropLevel) {
  if (!QCoreApplication::instance()) return;
  InstallFilter();
  g_dropLevel = HoldsUserInput(input) ? QThread::currentThread()->loopLevel() + deeper : -1;
}

HeldInputScope::~HeldInputScope() { g_dropLevel = saved_; }

void PumpEvents(UserInput input) {
  if (!QCoreApplication::instance()) return;
  const EventPumpScope pumping;
  const HeldInputScope held(input);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitMs(const int& n, UserInput input) {
  for (int i = 0; i < n; ++i) {
    TheClock().SleepMs(1);
    PumpEvents(input);
  }
}

void WaitSecs(const int& n, UserInput input) {
  static const bool never = false;
  WaitSecs(n, input, never);
}

void WaitSecs(const int& n, UserInput input, const bool& stop) {
  if (n <= 0) return;
  const long long steps = static_cast<long long>(n) * 100;
  for (long long i = 0; i < steps && !stop; ++i) {
    TheClock().SleepMs(10);
    PumpEvents(input);
  }
}

}  // namespace qz
