// The main window's configuration entry: enabled, SMS reception paused around the chooser and
// the saved value written back, no list refresh afterwards.
#include "config/ui/FrmSelectSettingSty.h"
#include "tests/shell/MainWindowFixture.h"

#include <QApplication>
#include <QTimer>

namespace qz::testing {
namespace {

void RunSettingChooser(frmMain& w, const std::function<void(FrmSelectSettingSty&)>& inside) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<FrmSelectSettingSty*>(QApplication::activeModalWidget());
    ASSERT_TRUE(chooser);
    seen = true;
    inside(*chooser);
    if (chooser->isVisible()) chooser->close();
  });
  w.Menu_Set2Equipment->trigger();
  EXPECT_TRUE(seen);
}

TEST_F(MainWindowTest, ConfigurationEntryPausesReceptionAroundTheChooser) {
  Load("1");
  ASSERT_TRUE(win->Menu_Set2Equipment->isEnabled());
  EXPECT_EQ(win->Menu_Set2Equipment->text(), "QZ现场设备参数配置(&E)");
  RunSettingChooser(*win, [&](FrmSelectSettingSty& chooser) {
    EXPECT_EQ(chooser.windowTitle(), "请选择QZ内参数设置的方式：");
    EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中<暂停>");
    EXPECT_EQ(Stored("GsmUseCheck"), "0");
    EXPECT_FALSE(win->GsmStratTimer->isActive());
  });
  EXPECT_EQ(Stored("GsmUseCheck"), "1");
  EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
  EXPECT_TRUE(win->GsmStratTimer->isActive());
  EXPECT_FALSE(win->Timer1->isActive());  // only the data chooser refreshes the list

  Load("0");
  RunSettingChooser(*win, [&](FrmSelectSettingSty&) { EXPECT_EQ(Stored("GsmUseCheck"), "0"); });
  EXPECT_EQ(Stored("GsmUseCheck"), "0");
}

}  // namespace
}  // namespace qz::testing
