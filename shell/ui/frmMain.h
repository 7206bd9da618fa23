#pragma once
// The main window: the dataset list, the menus and the two pop-up menus that open every dialog of
// the program, the GSM reception panel, the clock strip, the tray icon and the orderly shut-down.
//
// Rules without widgets live in DatasetList and MainWindowModel. Menu entries whose windows are
// provided by other parts of the program are connected in one place, ConnectEntries(); an entry
// that is not connected there stays disabled, and one that opens a window runs outside any
// reception pass (RunOutsidePass).
#include "shell/DatasetList.h"
#include "core/MainWindowPort.h"

#include <QMainWindow>
#include <QSet>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qz {

class frmMain : public QMainWindow, public MainWindowPort {
  Q_OBJECT
 public:
  frmMain();
  ~frmMain() override;

  // The load steps: screen saver off, service menu, pop-ups hidden from the bar, the list, the GSM
  // state.
  void Form_Load();

  // MainWindowPort.
  void ListMdb() override;
  void ShowNewDataLabel() override;
  void SetUsbStateText(const QString& text) override;
  // The GSM panel shows reception paused while a due pass is held back.
  void ShowPassHeldBack(bool held) override;
  QWidget* Window() override { return this; }

  // Shows the reception state from the settings and arms or stops the reception engine.
  void ShowGsmWhileUsing();
  // Opens the GSM settings dialog with reception held off, then loads the reception engine.
  void SettingForGsm();
  // The GSM settings entry from the label (fromMenu false) or the menu: refused with a tip while a
  // reception pass runs.
  void GsmSettingsEntry(bool fromMenu);
  // Adds the window's notification-area icon and hides the window (minimises normally when the
  // desktop has no notification area); removes exactly that icon.
  void PlaceMeInSystemTray();
  void UnloadSysTray();
  // The icon's notifications: a left click brings the window back.
  void TrayActivated(QSystemTrayIcon::ActivationReason reason);
  // Whether the window's own tray icon is present.
  bool HasTrayIcon() const { return tray_ != nullptr; }

  // Shows `showChooser` with SMS reception paused (IsGsmPaused, when reception is on): the panel
  // says so while the chooser is open, and reception goes on afterwards in every case. The
  // settings file is not touched. With `refreshAfter` the list is rebuilt at once and again one
  // second later.
  void RunWithGsmPaused(const std::function<void()>& showChooser, bool refreshAfter);

  // The question before an Excel export; true unless the user cancels.
  [[nodiscard]] static bool ConfirmExcelExport();

  // What a menu entry does with respect to a reception pass: one that opens a window (a message box
  // included) runs outside it (RunOutsidePass); one that opens nothing runs at once, as a list
  // refresh, or decides itself (the immediate pass is dropped during a pass, the GSM settings are
  // refused with a tip, the exit's close ends the pass first).
  enum class EntryKind { OpensWindow, OpensNothing };
  // Connects a menu entry to what it does and enables it.
  void ConnectEntry(QAction* entry, std::function<void()> action, EntryKind kind = EntryKind::OpensWindow);
  // Runs `entry` at once with no reception pass running; during a pass (or the new-message
  // pop-up's rest), ends it first and runs `entry` once it has returned (gsm/FrmGsmReceiving.h,
  // RunOutsideReception).
  void RunOutsidePass(const std::function<void()>& entry);
  bool IsConnected(QAction* entry) const { return connected_.contains(entry); }

  // Timer steps (public so the program's clock need not run real seconds in tests).
  void TimerMov_Timer();
  void Timer2_Timer();
  void GsmStratTimer_Timer();
  void Timer1_Timer();

  // What the window does outside itself, filled by ConnectEntries() from the parts that provide
  // them. An empty one does nothing.
  struct Links {
    std::function<void()> loadGsmReceiving;    // load the reception engine (nothing when loaded)
    std::function<void()> unloadGsmReceiving;  // unload it (nothing when not loaded)
    std::function<void()> showGsmSettings;     // the GSM settings dialog, modal
    std::function<void()> disconnectUsb;       // the USB link's disconnect, at shut-down
    std::function<void()> unloadSerialLink;    // the serial link form, at shut-down
    // Shows a tip balloon with `text` at screen place (twips) left, top; `modal` waits until it
    // closes. `tipHeight` gives the balloon's height in twips for the placement.
    std::function<void(const QString& text, int left, int top, bool modal)> showTip;
    std::function<int()> tipHeight;
    std::function<bool()> trayAvailable;  // the desktop has a notification area
    std::function<void()> endProgram;     // the last step of the shut-down
  } links;

  // Controls, each named by its control name (the object name tests find it by).
  QLabel* Label1_0;
  QTreeWidget* ListView1;
  QLabel* LabNews;
  QLabel* StatusBar1_Panel[4];
  QGroupBox* Frame1;
  QLabel* Lab_GsmUseing;
  QLabel* Image6;
  QLabel* Label5;
  QLabel* Lbl_SignalQuality;
  QProgressBar* ProgressBar1;
  QLabel* Lab_Last;
  QTimer* TimerMov;
  QTimer* GsmStratTimer;
  QWidget* Picture1;
  QLabel* Txt_date[7];
  QLabel* Label1_[7];  // 1..6 in the clock strip
  QTimer* Timer2;
  QWidget* Picture2;
  QLabel* Label2_[3];
  QLabel* Image_icon;
  QTimer* Timer1;

  // Menus of the menu bar and their items.
  QMenu* MenuFile;
  QAction* menu_refalshTab;
  QAction* MenuExit;
  QMenu* Menu_Settings;
  QAction* Menu_Set2Equipment;
  QAction* Menu_ReceiveData;
  QAction* Menu_Service;
  QMenu* menu_Gsm;
  QAction* menuGsmSettings;
  QAction* menuReceiveImmediately;
  QAction* menu_Gsm_Center;
  QMenu* menu_bak;
  QAction* menu_数据回收站;
  QAction* menu_mdb_handle;
  QMenu* Menu_UpD;
  QAction* menu_VerInfo;
  QAction* menu_Update;
  QAction* menu_History;
  QAction* Menu_web;
  QMenu* mnuHelp;
  QAction* mnuHelpContents;
  QAction* mnuHelpSearchForHelpOn;
  QAction* mnuHelpBar1;
  QAction* mnuHelpOnLine;
  QAction* MENU_LOG_UP;
  QAction* menu_about;
  // The dataset menu.
  QMenu* Right_button_Menu;
  QMenu* Menu_TB;
  QAction* Htm_温度报表;
  QAction* RbM_温度报表;
  QAction* Excel_温度报表;
  QAction* RbM_温度曲线;
  QAction* menu_copyMdb;
  QAction* menu_SendMdbEmail;
  QAction* Menu_del_This;
  QAction* menu_list_renew;
  // The list menu.
  QMenu* menu_renew;
  QAction* MenuReFlash;
  QAction* menu_KILL_ALL_MDB;
  QAction* menu_KILL_ALL_Qz_MDB;
  QAction* menu_KILL_ALL_Gsm_MDB;

  // The rows in the order shown.
  const std::vector<DatasetRow>& Rows() const { return rows_; }
  // A header click on column `column` (sorts, or refreshes for "数据刷新").
  void ColumnClick(int column);
  // A click on a row: selects its dataset and opens the dataset menu at `globalPos`.
  void ItemClick(QTreeWidgetItem* item, const QPoint& globalPos);
  // The right mouse button pressed in the list: opens the list menu at `globalPos`.
  void ListRightButton(const QPoint& globalPos);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The form's parts in the order they are made (the focus order), then the status bar.
  void BuildControls();
  QWidget* BuildForm();
  void BuildDeviceSummary(QWidget* form);
  void BuildDatasetList(QWidget* form);
  void BuildGsmPanel(QWidget* form);
  void BuildGsmTimers();
  void BuildClockStrip(QWidget* form);
  void BuildContactLines(QWidget* form);
  void BuildStatusBar();
  void BuildMenus();
  void ConnectEntries();
  void FillList();
  void SetGsmLabel(const QString& text, unsigned color);
  // The panel's on, paused (a due pass held back) or off state from the setting.
  void ShowGsmLook();
  void SetGsmLabelText(const QString& text);
  void ShowTip(const QString& text, bool fromMenu, bool modal);
  void OpenTransferChooser();

  std::vector<DatasetRow> rows_;
  QSet<QAction*> connected_;
  QAction* sepBeforeService_ = nullptr;
  QIcon normalIcon_;
  QIcon receivingIcon_;
  bool showingReceivingIcon_ = false;
  bool passHeldBack_ = false;  // the reception engine holds back a due pass
  QSystemTrayIcon* tray_ = nullptr;
  bool centred_ = false;
  bool closing_ = false;
};

}  // namespace qz
