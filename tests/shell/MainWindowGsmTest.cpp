// The main window's GSM entries against the modem simulator: the immediate pass from the menu, and
// a close asked during a pass.
#include "gsm/FrmGsmReceiving.h"
#include "gsm/GsmModemPort.h"
#include "sim/InProcessModem.h"
#include "tests/shell/MainWindowFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace qz::testing {
namespace {

class MainWindowGsmTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(modem.ok());
    EXPECT_TRUE(modem.UseAsPort(1));
  }
  void TearDown() override {
    UnloadGsmReceiving();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GsmModemPort().Close();
    MainWindowTest::TearDown();
  }
  sim::InProcessModem modem;
};

const QString kMessage = QStringLiteral(
    "2025-01-31 14:00 SN12345678 t1=1,t2=2,t3=3,t4=4,t5=5,t6=6,t7=7,t8=8,t9=9,t10=10,t11=11,t12=12,t13=13,t14=14,t15=15");

TEST_F(MainWindowGsmTest, TheImmediateReceptionEntryRunsOnePass) {
  Load("0");
  modem.Model().AddMessage("+8613900000001", kMessage);
  win->menuReceiveImmediately->trigger();
  EXPECT_TRUE(QFile::exists(app.DataFolder() + "SN_12345678_SM000000000000.mdb"));
  EXPECT_TRUE(modem.Model().Messages().empty());
  EXPECT_FALSE(IsGsmReceiving);
  EXPECT_NE(GsmReceiving(), nullptr);
}

TEST_F(MainWindowGsmTest, ACloseDuringAPassEndsItAtItsNextStep) {
  Load("0");
  modem.Model().AddMessage("+8613900000001", kMessage);
  bool closedDuringPass = false;
  // The close comes from inside the pass, while it waits on the modem.
  QTimer::singleShot(0, win.get(), [&] {
    win->close();
    closedDuringPass = IsGsmReceiving && ended == 0;
  });
  win->menuReceiveImmediately->trigger();
  EXPECT_TRUE(closedDuringPass);
  EXPECT_EQ(ended, 0);
  // The pass ended at its next step: the message, not yet stored, is left in the modem.
  EXPECT_EQ(modem.Model().Messages().size(), 1u);
  EXPECT_FALSE(QFile::exists(app.DataFolder() + "SN_12345678_SM000000000000.mdb"));
  QElapsedTimer t;
  t.start();
  while (ended == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace qz::testing
