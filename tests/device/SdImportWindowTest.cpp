/*
 * Drives the SD-card import window through its own buttons and checks what the user sees and which
 * files end up in the data folder. One click on Cmd_open runs the whole import before it returns:
 * the scripted open dialog hands over a file, the confirm dialog is shown modally, and a message
 * box closes the run. The answer to the confirm dialog therefore has to be queued before the
 * click, and anything to be seen in mid-import is checked from the onMessage handler.
 */
#include "device/ui/Frm_GetDataFromQzViaSdCard.h"
#include "device/ui/Frm_SdFileInfo.h"

#include "core/ui/StatusWindow.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace qz {
namespace {

using testing::DeviceFixture;

// Members are built in this order and destroyed in reverse, so the window goes first, while the
// folder and the scripted dialogs still exist.
class SdImportWindowTest : public ::testing::Test {
 protected:
  testing::TempAppFolder app;
  testing::ScriptedUi ui;
  Frm_GetDataFromQzViaSdCard window;

  // Runs `answer` on the confirm dialog once it is shown modally.
  void WhenConfirmShows(const std::function<void(Frm_SdFileInfo*)>& answer) {
    // The zero timer fires only once an event loop runs, which is the dialog's own loop inside the
    // later click. `answer` is captured by value because the caller's temporary function object is
    // gone by then.
    QTimer::singleShot(0, &window, [this, answer] {
      auto* d = window.findChild<Frm_SdFileInfo*>();
      // A failed ASSERT leaves only this lambda; the test body goes on.
      ASSERT_TRUE(d);
      EXPECT_TRUE(d->isVisible());
      answer(d);
      // An answer that leaves the dialog open would keep the modal call, and so the click, from
      // returning.
      if (d->isVisible()) d->close();
    });
  }
  QStringList DataFiles() const { return QDir(app.DataFolder()).entryList(QDir::Files); }
};

TEST_F(SdImportWindowTest, ShowsTheChecklistAndAHiddenProgressLine) {
  EXPECT_EQ(window.windowTitle(), "从QZ设备中获取数据：");
  EXPECT_EQ(window.Label1_0->text(),
            "在进行本操作前，请确认：\n       １、已将ＱＺ设备内的数据转存到了ＳＤ卡上；\n"
            "       ２、已将ＳＤ卡（小卡）插入到ＵＳＢ读卡器内；\n"
            "       ３、已将上述ＵＳＢ读卡器插入到本计算机的ＵＳＢ口内；\n      ");
  EXPECT_EQ(window.findChild<QLabel*>("Label1_1")->text(),
            "本界面获取QZ设备数据，是指从ＳＤ卡上读取文件格式的数据。\n\n  ");
  EXPECT_EQ(window.findChild<QLabel*>("Label1_2")->text(), "建议先将本计算机上的其他不相关的Ｕ盘拔除。");
  EXPECT_EQ(window.findChild<QLabel*>("Label3")->text(), "▼ 点击下面的按钮：");
  EXPECT_EQ(window.findChild<QPushButton*>("Cmd_open")->text(), "打开SD卡内的数据文件并复制到计算机中");
  EXPECT_EQ(window.findChild<QPushButton*>("CmdExit")->text(), "退  出");
  EXPECT_EQ(window.Label2->text(), "进度");
  // The window was never shown here, so isVisible() would be false anyway; isHidden() reports the
  // label's own state.
  EXPECT_TRUE(window.Label2->isHidden());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(SdImportWindowTest, ConfirmedFileIsImportedWithProgressAndClosingMessage) {
  ui.files = {DeviceFixture("kind2011_8ch.txt")};
  QString confirmText;
  bool okEnabled = false;
  WhenConfirmShows([&](Frm_SdFileInfo* d) {
    EXPECT_EQ(d->windowTitle(), "您指定的文件中对设备的描述信息：");
    // Text and button state are copied out while the dialog is open, because the checks on them
    // run after the click has returned.
    confirmText = d->Text1->toPlainText();
    okEnabled = d->Cmd_ok->isEnabled();
    d->Cmd_ok->click();
  });
  // Runs while the closing message is up, when the button is still locked and the progress line
  // still shown. isVisibleTo() is used because the window itself is not on screen.
  ui.onMessage = [&](const MessageBoxRequest&) {
    EXPECT_FALSE(window.Cmd_open->isEnabled());
    EXPECT_TRUE(window.Label2->isVisibleTo(&window));
    EXPECT_EQ(window.Label2->text(), "已经完成复制和处理");
  };
  window.Cmd_open->click();

  const testing::UiCall& open = ui.Last(testing::UiCall::Open);
  EXPECT_EQ(open.text, "指定ＳＤ卡内温度数据文件，然后点击打开：");
  EXPECT_EQ(open.args, QStringList({"Text Files(*.txt *.TXT);;SD卡内的温度数据文件 (*.*)"}));
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(confirmText.startsWith("★〖设备类型〗: Quorvane(R) - 现场定时测温记录仪QZ-SD系列\n☆〖AD通道数〗：8\n"));
  EXPECT_EQ(confirmText.count('\n'), 12);
  EXPECT_EQ(ui.Messages(),
            QStringList(
                {"共复制处理了4条有效记录。\n其中1条记录没有保存（日期时间无效或数值不全），第一条在文件第16行。"}));
  // The one rejected record does not stop the import: the data file is created all the same.
  EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202501311408.mdb"}));
  EXPECT_TRUE(window.Label2->isHidden());
  EXPECT_TRUE(window.Cmd_open->isEnabled());
  EXPECT_EQ(window.Image1Tag(), QString());
}

// While the import runs the window does not close, neither by its exit nor as the window system
// asks; afterwards the exit closes it.
TEST_F(SdImportWindowTest, TheWindowStaysWhileTheImportRuns) {
  // Needed for the isVisible() checks below, which a window never shown would fail.
  window.show();
  ui.files = {DeviceFixture("kind2011_8ch.txt")};
  WhenConfirmShows([](Frm_SdFileInfo* d) { d->Cmd_ok->click(); });
  bool shownDuringTheImport = false;
  ui.onMessage = [&](const MessageBoxRequest&) {
    // Both attempts happen inside the import, and the visibility is noted at that moment, before
    // the import unwinds.
    window.close();
    window.CmdExit->click();
    shownDuringTheImport = window.isVisible();
  };
  window.Cmd_open->click();
  EXPECT_EQ(ui.Count(testing::UiCall::Message), 1);
  EXPECT_TRUE(shownDuringTheImport);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202501311408.mdb"}));
  window.CmdExit->click();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(SdImportWindowTest, MissingTemplateIsToldAndNothingIsCreated) {
  // The template has to be gone before the click, since the import looks for it during the run.
  QFile::remove(app.File("砼温QZ_记录2K.mdb"));
  ui.files = {DeviceFixture("kind2011_8ch.txt")};
  WhenConfirmShows([](Frm_SdFileInfo* d) { d->Cmd_ok->click(); });
  window.Cmd_open->click();
  EXPECT_EQ(ui.Messages(),
            QStringList({"找不到数据库模板文件“砼温QZ_记录2K.mdb”，没有保存任何数据。请重新安装本软件。"}));
  EXPECT_EQ(ui.Last(testing::UiCall::Message).title, "错误发生：");
  EXPECT_TRUE(DataFiles().isEmpty());
}

TEST_F(SdImportWindowTest, FileWithoutDescriptionCannotBeConfirmed) {
  ui.files = {DeviceFixture("no_description.txt")};
  WhenConfirmShows([&](Frm_SdFileInfo* d) {
    EXPECT_EQ(d->Text1->toPlainText(), "没有发现对设备的描述。\n\n      该文件不是QZ32设备的测温数据文件。");
    // The dialog still opens for such a file, but with OK disabled, so the test leaves it through
    // the cancel button.
    EXPECT_FALSE(d->Cmd_ok->isEnabled());
    d->Cmd_cancle->click();
  });
  window.Cmd_open->click();
  EXPECT_TRUE(ui.Messages().isEmpty());
  EXPECT_TRUE(DataFiles().isEmpty());
  EXPECT_TRUE(window.Cmd_open->isEnabled());
}

TEST_F(SdImportWindowTest, CancelledConfirmOrOpenDialogImportsNothing) {
  ui.files = {DeviceFixture("kind2011_8ch.txt")};
  WhenConfirmShows([&](Frm_SdFileInfo* d) { d->Cmd_cancle->click(); });
  window.Cmd_open->click();
  // Closed with the close box: no answer either.
  ui.files = {DeviceFixture("kind2011_8ch.txt")};
  WhenConfirmShows([&](Frm_SdFileInfo* d) { d->close(); });
  window.Cmd_open->click();
  // The open dialog cancelled: no confirm dialog at all.
  window.Cmd_open->click();
  // Three opens but only two files supplied: the list is refilled before the second click, and the
  // third finds nothing left, which counts as a cancel.
  EXPECT_EQ(ui.Count(testing::UiCall::Open), 3);
  EXPECT_TRUE(ui.Messages().isEmpty());
  EXPECT_TRUE(DataFiles().isEmpty());
  EXPECT_TRUE(window.Cmd_open->isEnabled());
}

TEST_F(SdImportWindowTest, ExitUnloadsTheStatusWindow) {
  window.show();
  ShowBusy();
  // Without this check the last expectation would also pass if the status window had never been
  // loaded.
  ASSERT_TRUE(StationShowLoaded());
  window.CmdExit->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(StationShowLoaded());
}

}  // namespace
}  // namespace qz
