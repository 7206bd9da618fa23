// The modem-failure balloon beside the main window's GSM panel.
#include "gsm/ui/ShowGsmFailTip.h"

#include "core/ui/FrmMyTip.h"
#include "core/MainWindowPort.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace qz {
namespace {

// A main window with the two controls the balloon is placed by.
class FakeMainWindow : public MainWindowPort {
 public:
  FakeMainWindow() {
    window.setGeometry(100, 200, 600, 400);
    auto* frame = new QWidget(&window);
    frame->setObjectName("Frame1");
    frame->setGeometry(30, 40, 209, 60);
    auto* indicator = new QLabel(frame);
    indicator->setObjectName("Image6");
    indicator->setGeometry(90, 5, 32, 32);
    SetTheMainWindow(this);
  }
  ~FakeMainWindow() override { SetTheMainWindow(nullptr); }
  void ListMdb() override {}
  void ShowNewDataLabel() override {}
  void SetUsbStateText(const QString&) override {}
  void ShowPassHeldBack(bool) override {}
  QWidget* Window() override { return &window; }
  QWidget window;
};

TEST(GsmFailTip, ShowsItsTextBesideTheGsmPanelForAMinuteAndWaits) {
  FakeMainWindow main;
  const QPoint frameAt = main.window.frameGeometry().topLeft();
  QString text;
  QPoint at;
  int interval = 0;
  bool visible = false;
  QTimer::singleShot(0, [&] {
    FrmMyTip* tip = MyTip();
    text = tip->Text1->toPlainText();
    at = tip->pos();
    interval = tip->Timer1->interval();
    visible = tip->isVisible();
    tip->Unload();
  });
  ShowGsmFailTip();
  EXPECT_TRUE(visible);
  EXPECT_EQ(text, "\n在在与Gsm-Modem通讯时失败！");
  EXPECT_EQ(interval, 60000);
  // 15 twips a pixel: window + Frame1 (30, 40) + Image6's left 90 + 300 twips (20 px).
  EXPECT_EQ(at, frameAt + QPoint(30 + 90 + 20, 40));
  EXPECT_FALSE(MyTipLoaded());
}

}  // namespace
}  // namespace qz
