// The guard of the windows in which a step runs: while the step runs no way of closing the window
// closes it, and none of them is kept for later; once the step has ended each closes it as usual.
#include "core/ui/StepDialog.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace qz {
namespace {

// A window whose step is its model's (`modelBusy`) or its own (a StepDialog::Step).
class StepWindow : public StepDialog {
 public:
  StepWindow() : StepDialog(nullptr, Qt::Dialog, [this] { return modelBusy; }) {
    connect(this, &QDialog::finished, this, [this](int r) { finished = r; });
  }
  bool modelBusy = false;
  int closings = 0;
  std::optional<int> finished;

 protected:
  void Closing() override { ++closings; }
};

TEST(StepDialogTest, NoWayOfClosingClosesTheWindowWhileItsStepRuns) {
  const struct {
    const char* way;
    std::function<void(QDialog&)> close;
    int result;
  } ways[] = {
      {"close box", [](QDialog& d) { d.close(); }, QDialog::Rejected},
      {"Esc",
       [](QDialog& d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &esc);
       },
       QDialog::Rejected},
      {"accept", [](QDialog& d) { d.accept(); }, QDialog::Accepted},
      {"reject", [](QDialog& d) { d.reject(); }, QDialog::Rejected},
      {"done", [](QDialog& d) { d.done(7); }, 7},
  };
  for (const bool ownStep : {false, true}) {
    for (const auto& w : ways) {
      SCOPED_TRACE(::testing::Message() << w.way << (ownStep ? ", the window's own step" : ", its model's step"));
      StepWindow window;
      window.show();
      QApplication::processEvents();
      {
        std::optional<StepDialog::Step> step;
        if (ownStep)
          step.emplace(window);
        else
          window.modelBusy = true;
        EXPECT_TRUE(window.StepRunning());
        w.close(window);
        QApplication::processEvents();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.finished);
        EXPECT_EQ(window.closings, 0);
        window.modelBusy = false;
      }
      // The refused close is not carried out when the step ends.
      EXPECT_FALSE(window.StepRunning());
      QApplication::processEvents();
      EXPECT_TRUE(window.isVisible());

      w.close(window);
      QApplication::processEvents();
      EXPECT_FALSE(window.isVisible());
      EXPECT_EQ(window.finished, w.result);
      EXPECT_EQ(window.closings, 1);
    }
  }
}

}  // namespace
}  // namespace qz
