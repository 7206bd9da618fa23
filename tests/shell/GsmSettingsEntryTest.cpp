// A new user's way through the GSM settings: the entry of the main window opens the dialog, the
// modem is detected, a test message goes out, reception is switched on and the engine starts.
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "gsm/ui/Frm_GSM.h"
#include "sim/InProcessModem.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace qz::testing {
namespace {

class GsmSettingsEntryTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(modem.ok());
    EXPECT_TRUE(modem.UseAsPort(99, false));  // the highest number: probed first
  }
  void TearDown() override {
    UnloadGsmReceiving();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GsmModemPort().Close();
    MainWindowTest::TearDown();
  }
  sim::InProcessModem modem;
};

TEST_F(GsmSettingsEntryTest, DetectTestAndSwitchReceptionOn) {
  Load("0");
  ASSERT_EQ(GsmReceiving(), nullptr);
  bool inside = false;
  QTimer::singleShot(0, win.get(), [&] {
    auto* d = qobject_cast<Frm_GSM*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    inside = IsGsmSetting;
    d->Model().Timer1_Timer();  // the detection after loading
    EXPECT_EQ(d->LabCOM->text(), "<-自动捕捉成功");
    EXPECT_EQ(d->Com_x->currentText(), "99");
    d->Model().Txt_MibolCode = "13912345678";
    d->Refresh();
    d->CmdSendTestSmS->click();
    EXPECT_EQ(ui.Last(UiCall::Message).title, "已经向13912345678发出短信，内容为：");
    d->GsmUseCheck->click();
    d->CmdExit->click();
  });
  win->menuGsmSettings->trigger();
  EXPECT_TRUE(inside);
  EXPECT_FALSE(IsGsmSetting);
  EXPECT_EQ(Stored("GSM_Port"), "99");
  EXPECT_EQ(Stored("GsmUseCheck"), "1");
  ASSERT_EQ(modem.Model().Sent().size(), 1u);
  EXPECT_EQ(modem.Model().Sent()[0].number, "13912345678");
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
  EXPECT_NE(GsmReceiving(), nullptr);  // the engine runs
}

}  // namespace
}  // namespace qz::testing
