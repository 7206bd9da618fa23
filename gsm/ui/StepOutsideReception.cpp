#include "gsm/ui/StepOutsideReception.h"

#include "gsm/FrmGsmReceiving.h"

#include <QPointer>

#include <memory>

namespace qz {

void RunStepOutsideReception(StepDialog& window, const std::function<void()>& step) {
  // Held by the waiting step until it has run: the window stays open for it.
  auto waiting = std::make_shared<StepDialog::Step>(window);
  const QPointer<StepDialog> alive(&window);
  if (RunOutsideReception([alive, waiting, step] {
        if (alive) step();
      }) == EntryRun::Now)
    step();
}

}  // namespace qz
