#pragma once
// A loaded main window over a throw-away program folder, with scripted dialogs, a manual clock and
// a recording screen-saver switch.
#include "platform/Clock.h"
#include "shell/ScreenSaver.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ui/StatusWindow.h"
#include "shell/ui/frmMain.h"
#include "tests/shell/DatasetFiles.h"
#include "tests/shell/Printers.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <memory>

namespace qz::testing {

class RecordingScreenSaver : public ScreenSaverSwitch {
 public:
  RecordingScreenSaver() { SetScreenSaver(this); }
  ~RecordingScreenSaver() override { SetScreenSaver(nullptr); }
  void SwitchOff() override { calls << "off"; }
  void SwitchOn() override { calls << "on"; }
  QStringList calls;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceMode = false;
    SetCommandLine(QString());
    IsGsmReceiving = false;
    IsGsmSetting = false;
    IsGsmPaused = false;
    CurMdbName.clear();
  }

  void TearDown() override {
    win.reset();
    UnloadStationShow();
    ServiceMode = false;
    SetCommandLine(QString());
    IsGsmReceiving = false;
  }

  // Creates and loads the window with "GsmUseCheck" stored as `useCheck` (nothing stored when null).
  frmMain& Load(const char* useCheck = nullptr) {
    if (useCheck) {
      EXPECT_TRUE(SaveSetting(QStringLiteral("GsmUseCheck"), QString::fromLatin1(useCheck)));
    }
    win = std::make_unique<frmMain>();
    win->links.endProgram = [this] { ++ended; };
    win->links.trayAvailable = [this] { return trayAvailable; };
    win->Form_Load();
    return *win;
  }

  void MakeDataset(const QString& name, const QDateTime& modified) {
    MakeDatasetFile(app.DataFolder(), name, modified);
  }

  // The stored setting, read without storing anything.
  QString Stored(const QString& key) { return PeekIniString(kIniSection, key, IniFileName()); }

  // While an entry's window is open, reception stored as on is paused in memory only: the user's
  // "1" stays in the file, the start timer is stopped, the indicator says so.
  void ExpectReceptionPaused() {
    EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中<暂停>");
    EXPECT_TRUE(IsGsmPaused);
    EXPECT_EQ(Stored("GsmUseCheck"), "1");
    EXPECT_FALSE(win->GsmStratTimer->isActive());
  }
  // Once it has closed, reception starts again.
  void ExpectReceptionResumed() {
    EXPECT_FALSE(IsGsmPaused);
    EXPECT_EQ(Stored("GsmUseCheck"), "1");
    EXPECT_EQ(win->Lab_GsmUseing->text(), "◆短信接收功能启用中");
    EXPECT_TRUE(win->GsmStratTimer->isActive());
  }

  template <class T>
  T* Find(const QString& name) {
    T* w = win->findChild<T*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }

  // Column `col` of every row as shown.
  QStringList Column(int col);

  TempAppFolder app;
  ScriptedUi ui;
  ManualClock clock;
  ScopedClock useClock{&clock};
  RecordingScreenSaver screenSaver;
  std::unique_ptr<frmMain> win;
  int ended = 0;
  bool trayAvailable = true;
};

}  // namespace qz::testing
