// The main window's first status panel follows the USB adapter; shut-down disconnects the link
// and unloads the serial link.
#include "device/Frm_usb.h"
#include "device/rec_send_frm.h"
#include "core/Waits.h"
#include "sim/InProcessLogger.h"
#include "tests/shell/MainWindowFixture.h"

#include <QLabel>

namespace qz::testing {
namespace {

TEST_F(MainWindowTest, StatusPanelShowsTheAdapterStateAndExitDisconnects) {
  sim::InProcessLogger logger;
  frmMain& w = Load("0");
  EXPECT_EQ(w.StatusBar1_Panel[0]->text(), "");  // the link is not loaded yet
  UsbLink();
  PumpEvents();
  EXPECT_EQ(w.StatusBar1_Panel[0]->text(), "USB数据通讯器已连接");
  logger.Unplug();
  PumpEvents();
  EXPECT_EQ(w.StatusBar1_Panel[0]->text(), "USB数据通讯器已断开");
  logger.Plug();
  PumpEvents();
  EXPECT_EQ(w.StatusBar1_Panel[0]->text(), "USB数据通讯器已连接");

  w.show();
  RecSendFrm();  // the serial link's object, loaded
  ASSERT_TRUE(w.close());
  EXPECT_FALSE(RecSendFrmLoaded());  // shut-down unloads it
  logger.Unplug();
  PumpEvents();
  EXPECT_EQ(UsbLink().Label_Connect(), "已连接");  // no notifications after the disconnect
}

}  // namespace
}  // namespace qz::testing
