#pragma once
// A step of an open window that must not run inside a reception pass: one that changes datasets
// (the restore) or takes a shared device (the update check's fetch). A pass may run under a window
// that uses no device, and its waits let the user's click through, so such a step asked there would
// run inside the pass's wait (a dataset replaced between the pass's steps, a fetch refused and told
// as a failed transfer).
#include "core/ui/StepDialog.h"

#include <functional>

namespace qz {

// Runs `step` through RunOutsideReception (gsm/FrmGsmReceiving.h): at once with no pass running;
// during a pass (or the new-message pop-up's rest) once it has returned, the pass asked to end at
// its next step. From the ask until the step has run the window refuses its close, so a step the
// user asked is never lost; a second step asked meanwhile does nothing.
void RunStepOutsideReception(StepDialog& window, const std::function<void()>& step);

}  // namespace qz
