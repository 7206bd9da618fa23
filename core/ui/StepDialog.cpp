#include "core/ui/StepDialog.h"

namespace qz {

StepDialog::StepDialog(QWidget* parent, Qt::WindowFlags flags, std::function<bool()> running)
    : QDialog(parent, flags), running_(std::move(running)) {}

bool StepDialog::StepRunning() const { return ownSteps_ > 0 || (running_ && running_()); }

void StepDialog::done(int r) {
  // QDialog's close box, Esc, accept() and reject() all come here; a refused close leaves the
  // dialog shown, so its close event is ignored too.
  if (StepRunning()) return;
  Closing();
  QDialog::done(r);
}

}  // namespace qz
