/*
 * Turns OperationStatus calls into changes of the shared status window, which is looked up for
 * each call and not kept, so a line written after an unload loads a fresh window.
 */
#include "core/ui/StatusWindowProgress.h"

#include "core/ui/StatusWindow.h"

namespace qz {
namespace {

class StatusWindowStatus : public OperationStatus {
 public:
  void Busy() override { ShowBusy(); }
  void KeepBusy() override {
    // ShowBusy() overwrites the first line, so it runs only when the window is gone or its timer
    // stands still.
    if (!StationShowLoaded() || !StationShow()->Timer1->isActive()) ShowBusy();
  }
  void First(const QString& text) override { StationShow()->Label1->setText(text); }
  void FirstColor(const QColor& color) override {
    QLabel* label = StationShow()->Label1;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
  }
  void Second(const QString& text) override {
    StationShow()->Label2->setText(text);
    StationShow()->Label2->show();
  }
  void HideSecond() override { StationShow()->Label2->hide(); }
  void End() override { UnloadStationShow(); }
};

}  // namespace

OperationStatus& StatusWindowProgress() {
  static StatusWindowStatus status;
  return status;
}

}  // namespace qz
