#pragma once
// A dialog in which a step runs: a device exchange, a modem probe, a fetch from the web site. The
// step's waits pump events, so a close request reaches the dialog while the step still uses it:
// the close box, Esc, a button or handler that accepts or rejects it. Every one of them ends in
// done(), which this one guard refuses while the step runs; the dialog stays as it is and the step
// ends as it would have. Once the step has ended the dialog closes as usual.
#include <QDialog>
#include <QPointer>

#include <functional>

namespace qz {

class StepDialog : public QDialog {
  Q_OBJECT
 public:
  // `running` tells whether the window's step runs, where its model knows it (the model's Busy()).
  explicit StepDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {}, std::function<bool()> running = {});

  // Marks a step of the window's own as running for as long as it lives (also a step that waits
  // to run, which may outlive the window).
  class Step {
   public:
    explicit Step(StepDialog& dialog) : dialog_(&dialog) { ++dialog_->ownSteps_; }
    ~Step() {
      if (dialog_) --dialog_->ownSteps_;
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    QPointer<StepDialog> dialog_;
  };
  bool StepRunning() const;

  // Refused while the step runs; otherwise Closing(), then the dialog closes.
  void done(int r) override;

 protected:
  // What the window does as it closes (stops its timer, unloads the status window); runs only for
  // a close that is not refused.
  virtual void Closing() {}

 private:
  std::function<bool()> running_;
  int ownSteps_ = 0;
};

}  // namespace qz
