/*
 * Builds the main window in code and turns clicks, menu entries and timers into calls on the rest
 * of the program. ListMdb collects the datasets into `rows_` and FillList shows them; a click on a
 * row stores its file name in CurMdbName, on which the dataset menu works. IsGsmReceiving,
 * IsGsmSetting and IsGsmPaused are shared state that decides what the GSM panel shows, and entries
 * that open windows wait for a reception pass to return. Form_Load has to follow the constructor;
 * closeEvent runs the shut-down and ends the program.
 */
#include "shell/ui/frmMain.h"

#include "config/AbnormalRecovery.h"
#include "config/ui/Frm_Service.h"
#include "device/Frm_usb.h"
#include "device/rec_send_frm.h"
#include "gsm/FrmGsmReceiving.h"
#include "gsm/ui/Frm_GSM.h"
#include "gsm/ui/GsmReceptionWindow.h"
#include "platform/ui/Controls.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "reports/ui/CurveWindow.h"
#include "reports/ui/ReportEntries.h"
#include "shell/ui/FrmSelectSty2Pc.h"
#include "config/ui/FrmSelectSettingSty.h"
#include "shell/MainWindowModel.h"
#include "shell/ScreenSaver.h"
#include "update/ui/UpdateEntries.h"
#include "maintenance/ui/Frm_dataBak.h"
#include "maintenance/ui/MaintenanceEntries.h"
#include "maintenance/ui/frm_sendEmail.h"
#include "core/AccessWord.h"
#include "core/ui/FrmMyTip.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ui/StatusWindow.h"
#include "core/ui/StatusWindowProgress.h"
#include "core/TrayIcon.h"
#include "core/Waits.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <exception>

namespace qz {
namespace {

// The receive picture changes between shown and hidden at this interval, so a full blink takes 600
// ms.
constexpr int kTimerMovMs = 300;
// One minute between ShowGsmWhileUsing starting the timer and the loading of reception.
constexpr int kGsmStartDelayMs = 60000;
constexpr int kClockMs = 1000;
// The delay before the second list refresh that RunWithGsmPaused asks for.
constexpr int kSecondRefreshMs = 1000;

// A small round picture in one colour, for the window icon, the receive indicator and the rows.
QIcon MakeIcon(const QColor& fill, const QColor& mark) {
  // On the 32 x 32 canvas the outer disc spans 2 to 30 and the inner one 11 to 21, so both are
  // centred on 16.
  QPixmap pm(32, 32);
  // A new pixmap's content is undefined; without this fill the corners around the disc could show
  // anything.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(fill);
  p.setPen(Qt::NoPen);
  p.drawEllipse(2, 2, 28, 28);
  p.setBrush(mark);
  p.drawEllipse(11, 11, 10, 10);
  return QIcon(pm);
}

// A step that failed in a way nobody foresaw: its reason goes to the log and to the user, and the
// caller carries on restoring what it changed.
void TellUnexpectedFailure(const QString& step, const QString& reason) {
  qWarning("%s: %s", qUtf8Printable(step), qUtf8Printable(reason));
  // Both texts go into one arg() call, so a "%1" inside the reason is shown as it stands and not
  // replaced.
  Ui().Message(QStringLiteral("%1时发生意外错误：%2").arg(step, reason), {}, Buttons::Ok, Icon::Critical);
}

// Runs `step`; an exception it throws is told (TellUnexpectedFailure) instead of ending the program.
void RunTelling(const QString& what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    TellUnexpectedFailure(what, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    // Something not derived from std::exception carries no text that could be read here, so a
    // fixed one is told.
    TellUnexpectedFailure(what, QStringLiteral("未知错误"));
  }
}

// Changes one role in a copy of the widget's palette and leaves the others alone. A Window colour
// shows on a child widget when it fills its own background, which is why callers setting that role
// also call setAutoFillBackground.
void SetColor(QWidget* w, QPalette::ColorRole role, unsigned bgr) {
  QPalette p = w->palette();
  p.setColor(role, VbColor(bgr));
  w->setPalette(p);
}

QAction* Item(QMenu* menu, const QString& name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setEnabled(false);  // enabled when connected to what it does
  return a;
}

QMenu* SubMenu(QWidget* parent, const QString& name, const QString& caption) {
  auto* m = new QMenu(caption, parent);
  m->setObjectName(name);
  // A menu's entry in its parent is an action of its own; the suffix keeps its object name apart
  // from the menu's.
  m->menuAction()->setObjectName(name + QStringLiteral("_item"));
  // Qt would otherwise hide separators at the edges of a menu and merge neighbouring ones;
  // MenuFile, for one, begins with a separator.
  m->setSeparatorsCollapsible(false);
  return m;
}

// Asks for the setting at each call, so a change made in the settings dialog counts from the next
// call on. The exact text "1" means on; any other value means off.
bool UseCheckOn() { return Setting(kGsmUseCheck, kGsmUseCheckDefault) == QLatin1String("1"); }

}  // namespace

frmMain::frmMain() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Quorvane-QZ系列数据处理软件 —— “Quorvane(R)”开发组"));
  normalIcon_ = MakeIcon(QColor(0, 102, 204), Qt::white);
  receivingIcon_ = MakeIcon(QColor(220, 0, 0), Qt::yellow);
  setWindowIcon(normalIcon_);

  // What the window needs from outside is held as replaceable functions. These two are the
  // defaults, and ConnectEntries adds the others; most callers test a link before using it.
  links.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  links.endProgram = [] { QCoreApplication::quit(); };

  // The order matters: ConnectEntries attaches actions to the entries that BuildMenus has created.
  BuildControls();
  BuildMenus();
  ConnectEntries();

  // Fixed size, as the menu bar, the form and the status bar make it; no maximise button.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  // The shut-down sequence ends the program; hiding the window in the notification area must not.
  QApplication::setQuitOnLastWindowClosed(false);
  // Other code reaches the window through TheMainWindow() from here on, until the destructor
  // withdraws it.
  SetTheMainWindow(this);
}

frmMain::~frmMain() {
  UnloadSysTray();
  // Cleared when it still points here, so another window registered in the meantime is left in
  // place.
  if (TheMainWindow() == this) SetTheMainWindow(nullptr);
}

void frmMain::BuildControls() {
  // The form comes first, because the parts built after it become its children.
  QWidget* form = BuildForm();
  BuildDeviceSummary(form);
  BuildDatasetList(form);
  BuildGsmPanel(form);
  BuildGsmTimers();
  BuildClockStrip(form);
  BuildContactLines(form);
  // Created but not started: RunWithGsmPaused sets the interval and starts it, and Timer1_Timer
  // stops it again.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
  BuildStatusBar();
  // Called once by hand so that clock and date are filled before the first tick a second later. It
  // writes to the labels of BuildClockStrip and the panels of BuildStatusBar, so both must have
  // been built.
  Timer2_Timer();
}

// The white form between the menu bar and the status bar.
QWidget* frmMain::BuildForm() {
  auto* form = new QWidget(this);
  form->setObjectName(QStringLiteral("Form"));
  form->setFixedSize(Tw(13020), Tw(7950));
  form->setAutoFillBackground(true);
  SetColor(form, QPalette::Window, 0xFFFFFF);
  setCentralWidget(form);
  return form;
}

// The fixed device summary: one line each, the headings with a red bullet.
void frmMain::BuildDeviceSummary(QWidget* form) {
  Picture2 = new QWidget(form);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setGeometry(0, 0, Tw(3480), Tw(3840));
  const struct {
    const char* text;
    bool bullet;
  } summary[] = {{"本软件支持以下设备：", false}, {"现场定时自动测温记录仪：", true},
                 {"⊙ QZ08-USB", false},           {"⊙ QZ16-USB", false},
                 {"⊙ QZ32-USB", false},           {"数据转存方式：", true},
                 {"◇ minSD卡支持", false},        {"ＧＳＭ短信收发器：", true},
                 {"◇ GSM-MODEM", false}};
  int y = 240;
  int n = 0;
  for (const auto& s : summary) {
    // The lines stand 380 twips apart (240, 620, 1000 and so on), so y == 240 marks the first
    // line, which is indented by 120. Headings start at 360 to leave room for the bullet at 120;
    // the other lines start at 600.
    const int indent = s.bullet ? 360 : (y == 240 ? 120 : 600);
    MakeLabel(Picture2, QStringLiteral("Picture2_Label%1").arg(n++), QString::fromUtf8(s.text), indent, y, 3000, 300);
    if (s.bullet) {
      // `n` has already been raised for the label, so the bullet beside Picture2_Label1 is named
      // Picture2_Bullet2.
      QLabel* dot =
          MakeLabel(Picture2, QStringLiteral("Picture2_Bullet%1").arg(n), QStringLiteral("●"), 120, y, 240, 300);
      SetColor(dot, QPalette::WindowText, kRed);
    }
    y += 380;
  }
}

// The list of the uploaded datasets, its caption and the red "new data" note under it.
void frmMain::BuildDatasetList(QWidget* form) {
  Label1_0 = MakeLabel(form, QStringLiteral("Label1_0"), QStringLiteral("设备已经上传的数据："), 4080, 360, 4000, 330);
  QFont song;
  // The families are in order of preference; Qt turns to the second when the first is not
  // installed.
  song.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  song.setPointSizeF(10.5);
  Label1_0->setFont(song);

  ListView1 = new QTreeWidget(form);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setGeometry(Tw(4080), Tw(720), Tw(8415), Tw(5655));
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setItemsExpandable(false);
  // The order comes from SortRows working on `rows_`. Qt's own sorting would rearrange the items
  // by their displayed text.
  ListView1->setSortingEnabled(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setIconSize(QSize(16, 16));
  // The header sends sectionClicked for clickable sections; ColumnClick depends on that signal.
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->setSectionsMovable(false);
  // "Tag" holds the present sort as text: ColumnClick reads it to find the next sort and writes
  // the new one back. Empty means that no column has been chosen yet.
  ListView1->setProperty("Tag", QString());
  // Mouse events of an item view arrive at its viewport, so a filter on the view itself would miss
  // the right button.
  ListView1->viewport()->installEventFilter(this);
  // The signal carries no mouse position, so the cursor's present one decides where the dataset
  // menu opens.
  connect(ListView1, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { ItemClick(item, QCursor::pos()); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this, &frmMain::ColumnClick);

  LabNews = MakeLabel(form, QStringLiteral("LabNews"), QStringLiteral("有新数据。"), 4080, 6360, 1500, 300);
  LabNews->setAutoFillBackground(true);
  SetColor(LabNews, QPalette::Window, kRed);
  SetColor(LabNews, QPalette::WindowText, 0xFFFFFF);
  LabNews->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal; eventFilter takes the release of a mouse button over the note as
  // the click.
  LabNews->installEventFilter(this);
  LabNews->hide();
}

// The GSM panel: its controls from their table, then the clickable ones and the signal box.
void frmMain::BuildGsmPanel(QWidget* form) {
  Frame1 = new QGroupBox(QStringLiteral("特定功能关启状态："), form);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(Tw(100), Tw(3960), Tw(3135), Tw(2175));
  const struct {
    QLabel** label;  // null for the signal's bar, the one control that is no label
    const char* name;
    QString caption;
    int x, y, w, h;
  } controls[] = {
      {&Lab_GsmUseing, "Lab_GsmUseing", {}, 120, 420, 2400, 300},
      {&Image6, "Image6", {}, 3135 - 480 - 60, 180, 480, 480},
      {&Label5, "Label5", QStringLiteral("信号强度"), 120, 1020, 900, 300},
      {&Lbl_SignalQuality, "Lbl_SignalQuality", {}, 1020, 1020, 900, 300},
      {nullptr, "ProgressBar1", {}, 2040, 1095, 855, 150},
      {&Lab_Last, "Lab_Last", QStringLiteral("上次查询时间"), 120, 1560, 2900, 300},
  };
  // Each new label is stored in the member its row points to, so the lines after the loop can use
  // them. Image6 gets x = 3135 - 480 - 60 = 2595, which leaves 60 twips to the right edge of the
  // frame.
  for (const auto& c : controls) {
    const QString name = QString::fromLatin1(c.name);
    if (c.label) {
      *c.label = MakeLabel(Frame1, name, c.caption, c.x, c.y, c.w, c.h);
      continue;
    }
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(name);
    ProgressBar1->setGeometry(Tw(c.x), Tw(c.y), Tw(c.w), Tw(c.h));
  }

  Lab_GsmUseing->setCursor(Qt::PointingHandCursor);
  Lab_GsmUseing->installEventFilter(this);
  Image6->setPixmap(receivingIcon_.pixmap(Tw(480), Tw(480)));
  // Watched for the pointer entering the picture, which brings up the "receiving" tip.
  Image6->installEventFilter(this);
  Image6->hide();
  Lbl_SignalQuality->setAlignment(Qt::AlignCenter);
  Lbl_SignalQuality->setFrameShape(QFrame::Box);
  // TimerMov_Timer hands this maximum to SignalBarValue, so the bar's scale is set here alone.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  Lab_Last->hide();
}

// The GSM panel's timers: the receive indicator's blinking, and the delayed start of reception.
void frmMain::BuildGsmTimers() {
  TimerMov = new QTimer(Frame1);
  TimerMov->setObjectName(QStringLiteral("TimerMov"));
  TimerMov->setInterval(kTimerMovMs);
  connect(TimerMov, &QTimer::timeout, this, &frmMain::TimerMov_Timer);
  // Runs from here on, whether or not a pass is under way: its slot polls IsGsmReceiving and
  // GsmSignalQuality to bring them to the screen.
  TimerMov->start();
  GsmStratTimer = new QTimer(Frame1);
  GsmStratTimer->setObjectName(QStringLiteral("GsmStratTimer"));
  // Only prepared here; ShowGsmWhileUsing starts it when reception is switched on.
  GsmStratTimer->setInterval(kGsmStartDelayMs);
  connect(GsmStratTimer, &QTimer::timeout, this, &frmMain::GsmStratTimer_Timer);
}

// The clock strip: year 年 month 月 day 日,星期 weekday hour 时 minute 分 second 秒, and its timer.
void frmMain::BuildClockStrip(QWidget* form) {
  Picture1 = new QWidget(form);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(Tw(4080), Tw(7440), Tw(4575), Tw(495));
  auto* strip = new QHBoxLayout(Picture1);
  strip->setContentsMargins(Tw(60), 0, Tw(60), 0);
  strip->setSpacing(Tw(30));
  // The index is that of Label1_. Index 0 has no unit, so Label1_[0] stays null and must not be
  // used.
  static const char* const units[7] = {nullptr, "月", "日,星期", "时", "分", "秒", "年"};
  for (int i = 0; i < 7; ++i) {
    Txt_date[i] = MakeLabel(Picture1, QStringLiteral("Txt_date_%1").arg(i), QString(), 0, 0, 400, 300);
    SetColor(Txt_date[i], QPalette::WindowText, kOrange);
    Label1_[i] = nullptr;
    if (units[i]) {
      Label1_[i] = MakeLabel(Picture1, QStringLiteral("Label1_%1").arg(i), QString::fromUtf8(units[i]), 0, 0, 400, 300);
      SetColor(Label1_[i], QPalette::WindowText, kDarkBlue);
    }
  }
  // Pairs of value and unit in the order shown: 6 year, 5 month, 3 day, 4 weekday, 2 hour, 1
  // minute, 0 second. Unit 0 means that none follows, as after the weekday, whose prefix stands in
  // the unit of the day. ClockStripTexts has to fill its values by the same indices.
  for (auto [value, unit] : {std::pair{6, 6}, {5, 1}, {3, 2}, {4, 0}, {2, 3}, {1, 4}, {0, 5}}) {
    strip->addWidget(Txt_date[value]);
    if (unit > 0) strip->addWidget(Label1_[unit]);
  }
  strip->addStretch();
  Timer2 = new QTimer(Picture1);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(kClockMs);
  connect(Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
  Timer2->start();
}

// The maker's contact lines, and the icon that stands for the program in the notification area.
void frmMain::BuildContactLines(QWidget* form) {
  const char* contact[3] = {"技术支持电话：见产品说明书", "传真：见产品说明书", "E-mail：见产品说明书"};
  // The three lines stand at 6480, 6810 and 7140 twips.
  for (int i = 0; i < 3; ++i)
    Label2_[i] = MakeLabel(form, QStringLiteral("Label2_%1").arg(i), QString::fromUtf8(contact[i]), 8760,
                           6480 + 330 * i, 4200, 300);

  Image_icon = MakeLabel(form, QStringLiteral("Image_icon"), QString(), 3600, 120, 480, 480);
  Image_icon->setPixmap(normalIcon_.pixmap(Tw(480), Tw(480)));
  // Stays hidden, but its place still counts: ShowTip measures the position of tips opened from
  // the menu from it.
  Image_icon->hide();
}

// Status bar: the USB adapter state, an empty panel, the date and the time.
void frmMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    StatusBar1_Panel[i] = new QLabel(bar);
    // Object names count from 1 and the array from 0: the date in StatusBar1_Panel[2] is named
    // StatusBar1_Panel3.
    StatusBar1_Panel[i]->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i + 1));
    StatusBar1_Panel[i]->setTextFormat(Qt::PlainText);
    StatusBar1_Panel[i]->setFrameShape(QFrame::StyledPanel);
  }
  // The stretch factor gives this panel the width the others leave over.
  bar->addWidget(StatusBar1_Panel[0], 1);
  StatusBar1_Panel[1]->setMinimumWidth(Tw(1500));
  bar->addWidget(StatusBar1_Panel[1]);
  bar->addPermanentWidget(StatusBar1_Panel[2]);
  bar->addPermanentWidget(StatusBar1_Panel[3]);
}

void frmMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));

  MenuFile = SubMenu(bar, QStringLiteral("MenuFile"), QStringLiteral("文件(&F)"));
  MenuFile->addSeparator();
  menu_refalshTab = Item(MenuFile, QStringLiteral("menu_refalshTab"), QStringLiteral("刷新已上传的数据列表"));
  MenuFile->addSeparator();
  MenuExit = Item(MenuFile, QStringLiteral("MenuExit"), QStringLiteral("退出(&E)"));

  Menu_Settings = SubMenu(bar, QStringLiteral("Menu_Settings"), QStringLiteral("QZ现场定时测温记录仪设备(&S)"));
  Menu_Set2Equipment =
      Item(Menu_Settings, QStringLiteral("Menu_Set2Equipment"), QStringLiteral("QZ现场设备参数配置(&E)"));
  Menu_Settings->addSeparator();
  Menu_ReceiveData = Item(Menu_Settings, QStringLiteral("Menu_ReceiveData"), QStringLiteral("QZ现场设备数据获取(&R)"));
  sepBeforeService_ = Menu_Settings->addSeparator();
  Menu_Service = Item(Menu_Settings, QStringLiteral("Menu_Service"), QStringLiteral("Qz-SD系列 设备调试"));
  // Hidden until Form_Load decides. The separator before it is hidden as well, since SubMenu
  // turned the collapsing of separators off and it would remain as a stray line.
  Menu_Service->setVisible(false);
  sepBeforeService_->setVisible(false);

  menu_Gsm = SubMenu(bar, QStringLiteral("menu_Gsm"), QStringLiteral("GSM短信接收(&G)"));
  menuGsmSettings = Item(menu_Gsm, QStringLiteral("menuGsmSettings"), QStringLiteral("参数设置"));
  menuReceiveImmediately = Item(menu_Gsm, QStringLiteral("menuReceiveImmediately"), QStringLiteral("立即接收(测试)"));
  menu_Gsm->addSeparator();
  menu_Gsm_Center = Item(menu_Gsm, QStringLiteral("menu_Gsm_Center"), QStringLiteral("短信中心在线查询"));

  menu_bak = SubMenu(bar, QStringLiteral("menu_bak"), QStringLiteral("数据库维护(&B)"));
  menu_数据回收站 = Item(menu_bak, QStringLiteral("menu_数据回收站"), QStringLiteral("数据恢复"));
  menu_mdb_handle = Item(menu_bak, QStringLiteral("menu_mdb_handle"), QStringLiteral("数据库压缩"));

  Menu_UpD = SubMenu(bar, QStringLiteral("Menu_UpD"), QStringLiteral("升级信息(&U)"));
  menu_VerInfo = Item(Menu_UpD, QStringLiteral("menu_VerInfo"), QStringLiteral("版本信息(&I)"));
  menu_Update = Item(Menu_UpD, QStringLiteral("menu_Update"), QStringLiteral("在线升级(&U)"));
  Menu_UpD->addSeparator();
  menu_History = Item(Menu_UpD, QStringLiteral("menu_History"), QStringLiteral("历史升级(&H)"));
  Menu_UpD->addSeparator();
  Menu_web = Item(Menu_UpD, QStringLiteral("Menu_web"), QStringLiteral("作者网站(&W)"));

  mnuHelp = SubMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("帮助(&H)"));
  mnuHelpContents = Item(mnuHelp, QStringLiteral("mnuHelpContents"), QStringLiteral("目录(&C)"));
  mnuHelpSearchForHelpOn =
      Item(mnuHelp, QStringLiteral("mnuHelpSearchForHelpOn"), QStringLiteral("搜索帮助主题(&S)..."));
  mnuHelp->addSeparator();
  mnuHelpBar1 = Item(mnuHelp, QStringLiteral("mnuHelpBar1"), QStringLiteral("网上在线帮助主题(&N)..."));
  mnuHelpOnLine = Item(mnuHelp, QStringLiteral("mnuHelpOnLine"), QStringLiteral("在线协助(&A)"));
  mnuHelp->addSeparator()->setVisible(false);
  MENU_LOG_UP = Item(mnuHelp, QStringLiteral("MENU_LOG_UP"), QStringLiteral("用户操作过程分析"));
  MENU_LOG_UP->setVisible(false);
  mnuHelp->addSeparator();
  menu_about = Item(mnuHelp, QStringLiteral("menu_about"), QStringLiteral("关于(&A)..."));

  // The dataset menu, opened by a click on a row.
  Right_button_Menu = SubMenu(bar, QStringLiteral("Right_button_Menu"), QStringLiteral("数据"));
  Menu_TB = SubMenu(Right_button_Menu, QStringLiteral("Menu_TB"), QStringLiteral("温度报表"));
  // SubMenu creates a menu without inserting it anywhere; this call makes it appear in the dataset
  // menu.
  Right_button_Menu->addMenu(Menu_TB);
  Htm_温度报表 = Item(Menu_TB, QStringLiteral("Htm_温度报表"), QStringLiteral("网页格式(&H)"));
  RbM_温度报表 = Item(Menu_TB, QStringLiteral("RbM_温度报表"), QStringLiteral("文本格式(&T)"));
  Excel_温度报表 = Item(Menu_TB, QStringLiteral("Excel_温度报表"), QStringLiteral("Excel表格格式(&E)"));
  Right_button_Menu->addSeparator();
  RbM_温度曲线 = Item(Right_button_Menu, QStringLiteral("RbM_温度曲线"), QStringLiteral("温度曲线(&D)"));
  Right_button_Menu->addSeparator();
  menu_copyMdb = Item(Right_button_Menu, QStringLiteral("menu_copyMdb"), QStringLiteral("将数据复制到..."));
  menu_SendMdbEmail =
      Item(Right_button_Menu, QStringLiteral("menu_SendMdbEmail"), QStringLiteral("将数据通过Email发送给..."));
  Right_button_Menu->addSeparator();
  Menu_del_This = Item(Right_button_Menu, QStringLiteral("Menu_del_This"), QStringLiteral("删除本项数据"));
  Right_button_Menu->addSeparator();
  menu_list_renew = Item(Right_button_Menu, QStringLiteral("menu_list_renew"), QStringLiteral("刷新列表"));

  // The list menu, opened by the right mouse button in the list.
  menu_renew = SubMenu(bar, QStringLiteral("menu_renew"), QStringLiteral("列表"));
  MenuReFlash = Item(menu_renew, QStringLiteral("MenuReFlash"), QStringLiteral("刷新列表(&F)"));
  menu_renew->addSeparator();
  menu_KILL_ALL_MDB = Item(menu_renew, QStringLiteral("menu_KILL_ALL_MDB"), QStringLiteral("删除所有数据"));
  menu_renew->addSeparator();
  menu_KILL_ALL_Qz_MDB = Item(menu_renew, QStringLiteral("menu_KILL_ALL_Qz_MDB"), QStringLiteral("删除所有QZ数据"));
  menu_KILL_ALL_Gsm_MDB = Item(menu_renew, QStringLiteral("menu_KILL_ALL_Gsm_MDB"), QStringLiteral("删除所有GSM数据"));

  // The dataset and list menus go into the bar too; Form_Load hides their entries there.
  for (QMenu* m : {MenuFile, Menu_Settings, menu_Gsm, menu_bak, Menu_UpD, mnuHelp, Right_button_Menu, menu_renew})
    bar->addMenu(m);
}

// The one place where menu entries are connected to what they do. An entry not connected here
// stays disabled. Entries whose windows other parts of the program provide, and what each does
// when connected:
//   Menu_Service          RunWithGsmPaused(Frm_Service modal, false) (config/ui/Frm_Service.h)
// The configuration dialog's hidden ">>" label runs the special function (config/AbnormalRecovery.h).
//   menuGsmSettings       via links.showGsmSettings (Frm_GSM modal), below
//   menuReceiveImmediately  ReceiveImmediately of the reception engine
//   menu_数据回收站        Frm_dataBak modal, then ListMdb() (maintenance/ui/Frm_dataBak.h)
//   menu_mdb_handle       dataset compaction (maintenance/ui/MaintenanceEntries.h)
//   Htm_温度报表          OpenTableReport(this), errors ignored (reports/ReportEntries.h)
//   RbM_温度报表          OpenTextReport(this) (reports/ReportEntries.h)
//   Excel_温度报表        if (ConfirmExcelExport()) ExportCurrentToExcel(this) (reports/ReportEntries.h)
//   menu_copyMdb, Menu_del_This, menu_KILL_ALL_*  copy, deletion (maintenance/ui/MaintenanceEntries.h)
//   menu_SendMdbEmail     frm_sendEmail modal (maintenance/ui/frm_sendEmail.h)
// The USB link writes its adapter state through SetUsbStateText (shell/core/MainWindowPort.h) and
// is disconnected at shut-down (device/Frm_usb.h); the serial link's form is unloaded then too
// (device/rec_send_frm.h).
void frmMain::ConnectEntries() {
  // The links come before the entries, because the last entry is connected on condition that
  // links.showGsmSettings is set.
  links.disconnectUsb = [] { HidDisconnect(); };
  links.unloadSerialLink = [] { UnloadRecSendFrm(); };
  // `left` and `top` arrive in twips, as ShowTip works them out, and become pixels here.
  links.showTip = [](const QString& text, int left, int top, bool modal) {
    FrmMyTip* tip = MyTip();
    tip->Text1->setPlainText(text);
    tip->move(Tw(left), Tw(top));
    tip->Show(modal);
  };
  links.tipHeight = [] { return PxToTw(MyTip()->height()); };
  links.showGsmSettings = [this] { ShowFrmGsm(this); };
  InstallSpecialFunction(StatusWindowProgress());
  InstallGsmReceptionWindow();
  links.loadGsmReceiving = [] { LoadGsmReceiving(); };
  links.unloadGsmReceiving = [] { UnloadGsmReceiving(); };
  ConnectEntry(
      menuReceiveImmediately,
      [] {
        // The engine is fetched at the moment of the click; when there is none, the click does
        // nothing.
        if (FrmGsmReceiving* engine = LoadGsmReceiving()) engine->ReceiveImmediately();
      },
      EntryKind::OpensNothing);

  ConnectEntry(
      menu_refalshTab, [this] { ListMdb(); }, EntryKind::OpensNothing);
  // close() leads to closeEvent, which does its own waiting for a pass and asks the exit question,
  // so the entry needs no waiting here.
  ConnectEntry(
      MenuExit, [this] { close(); }, EntryKind::OpensNothing);
  // The `true` asks for a refresh afterwards, as a transfer can bring new datasets. The two device
  // entries below pass false.
  ConnectEntry(Menu_ReceiveData, [this] { RunWithGsmPaused([this] { OpenTransferChooser(); }, true); });
  ConnectEntry(Menu_Set2Equipment, [this] { RunWithGsmPaused([this] { OpenSettingChooser(this); }, false); });
  ConnectEntry(Menu_Service, [this] { RunWithGsmPaused([this] { OpenServiceWindow(this); }, false); });
  ConnectEntry(
      menu_list_renew, [this] { ListMdb(); }, EntryKind::OpensNothing);
  ConnectEntry(
      MenuReFlash, [this] { ListMdb(); }, EntryKind::OpensNothing);
  ConnectEntry(Htm_温度报表, [this] { OpenTableReport(this); });
  ConnectEntry(RbM_温度报表, [this] { OpenTextReport(this); });
  ConnectEntry(Excel_温度报表, [this] {
    if (ConfirmExcelExport()) ExportCurrentToExcel(this);
  });
  ConnectEntry(RbM_温度曲线, [this] { OpenCurveWindow(this); });
  ConnectEntry(menu_VerInfo, [] { ShowVersionInfo(); });
  ConnectEntry(menu_Update, [this] { ShowFrmUpdate(this); });
  ConnectEntry(menu_History, [] { ShowUpdateHistory(); });
  ConnectEntry(Menu_web, [] { OpenWebEntryFromMenu(WebEntry::Home); });
  ConnectEntry(menu_Gsm_Center, [] { OpenWebEntryFromMenu(WebEntry::SmsCentre); });
  ConnectEntry(mnuHelpBar1, [] { OpenWebEntryFromMenu(WebEntry::HelpTopics); });
  ConnectEntry(mnuHelpOnLine, [] { OpenWebEntryFromMenu(WebEntry::Assistance); });
  ConnectEntry(menu_about, [this] { ShowAbout(this); });
  ConnectEntry(menu_copyMdb, [] { CopySelectedDataset(); });
  ConnectEntry(menu_SendMdbEmail, [this] { OpenSendEmail(this); });
  ConnectEntry(Menu_del_This, [this] { DeleteSelectedDataset(*this); });
  ConnectEntry(menu_KILL_ALL_MDB, [this] { DeleteAllDatasetsOf(DeleteKind::All, *this); });
  ConnectEntry(menu_KILL_ALL_Qz_MDB, [this] { DeleteAllDatasetsOf(DeleteKind::Qz, *this); });
  ConnectEntry(menu_KILL_ALL_Gsm_MDB, [this] { DeleteAllDatasetsOf(DeleteKind::Gsm, *this); });
  // A restore can add or replace datasets, so the list is read again once the window has closed.
  ConnectEntry(menu_数据回收站, [this] {
    OpenRestoreWindow(this);
    ListMdb();
  });
  ConnectEntry(menu_mdb_handle, [] { CompactAllDatasets(); });

  // Connected as opening nothing although a dialog follows: GsmSettingsEntry must see the click
  // during a pass in order to refuse it, and does its own waiting otherwise.
  if (links.showGsmSettings)
    ConnectEntry(
        menuGsmSettings, [this] { GsmSettingsEntry(true); }, EntryKind::OpensNothing);
}

// Connects an entry, then enables and records it. Window-opening actions take the way through
// RunOutsidePass; the others run straight from the signal. Call it once for an entry: a second
// call would add a second action, not replace the first. With the window as the connection's
// context, the action can no longer run after the window is destroyed.
void frmMain::ConnectEntry(QAction* entry, std::function<void()> action, EntryKind kind) {
  if (kind == EntryKind::OpensWindow)
    connect(entry, &QAction::triggered, this, [this, action = std::move(action)] { RunOutsidePass(action); });
  else
    connect(entry, &QAction::triggered, this, [action = std::move(action)] { action(); });
  entry->setEnabled(true);
  connected_.insert(entry);
}

void frmMain::RunOutsidePass(const std::function<void()>& entry) {
  // The window may be gone by the time a pass has returned.
  const QPointer<frmMain> self(this);
  // The answer Now means that no pass is in the way, and the entry runs here. With another answer
  // it is left to the callback, which therefore holds its own copy of `entry`: the reference would
  // not outlive this call.
  if (RunOutsideReception([self, entry] {
        if (self) entry();
      }) == EntryRun::Now)
    entry();
}

void frmMain::Form_Load() {
  // closeEvent is the counterpart that switches the screen saver on again.
  ScreenSaver().SwitchOff();
  const bool service = ServiceMode || CommandLineIsAccessWord();
  Menu_Service->setVisible(service);
  sepBeforeService_->setVisible(service);
  // Hides the entries in the menu bar alone; the menus still open through popup() in ItemClick and
  // ListRightButton.
  Right_button_Menu->menuAction()->setVisible(false);
  menu_renew->menuAction()->setVisible(false);
  ListMdb();
  ShowGsmWhileUsing();
  IsGsmReceiving = false;
  IsGsmSetting = false;
  // An empty text here clears the signal box at the next tick of TimerMov.
  GsmSignalQuality.clear();
  Lbl_SignalQuality->setFrameShape(QFrame::NoFrame);
}

void frmMain::ListMdb() {
  // The note is hidden before the reading, so one that is raised while events are pumped below is
  // not wiped out by this method.
  LabNews->hide();
  ShowBusy();
  StationShow()->Label1->setText(kRefreshingText);
  // Lets the status window paint before the collecting keeps the thread busy. A refresh started by
  // one of these events finishes first, and its rows are then replaced by the ones collected
  // below.
  PumpEvents();
  rows_ = CollectDatasets();
  static_cast<void>(RewriteFileList(rows_));  // scratch table only; a failure changes nothing shown
  FillList();
  UnloadStationShow();
}

void frmMain::FillList() {
  // Deletes the old items as well, so a pointer to a row must not be kept across a refresh or a
  // sort.
  ListView1->clear();
  ListView1->setColumnCount(kListColumns);
  QStringList headers;
  for (const QString& h : ListHeaders()) headers << h;
  ListView1->setHeaderLabels(headers);
  for (int i = 0; i < kListColumns; ++i) ListView1->setColumnWidth(i, Tw(ListColumnWidths()[i]));
  // Made at the first call and shared by the rows of later calls too; a QIcon needs the running
  // application, so it cannot be a global.
  static const QIcon rowIcon = MakeIcon(QColor(0, 153, 51), Qt::white);
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows_.size()));
  for (const DatasetRow& r : rows_) {
    auto* item = new QTreeWidgetItem();
    for (int i = 0; i < kListColumns; ++i) item->setText(i, r.columns[i]);
    item->setIcon(0, rowIcon);
    // The file name travels with the row as hidden data. ItemClick reads it from there, so the
    // visible columns need not contain it.
    item->setData(0, Qt::UserRole, r.fileName);
    items << item;
  }
  // The rows are inserted in one call, so the view does not have to deal with them one at a time.
  ListView1->addTopLevelItems(items);
  // A column is at least as wide as its heading and its values need ("GSM短信" in "来源").
  WidenColumnsToContents(ListView1);
}

void frmMain::ShowNewDataLabel() { LabNews->show(); }

void frmMain::SetUsbStateText(const QString& text) { StatusBar1_Panel[0]->setText(text); }

void frmMain::ColumnClick(int column) {
  // This column's heading works as a refresh button and is no sort key, so the sort tag is left
  // unchanged.
  if (column == kRefreshColumn) {
    ListMdb();
    return;
  }
  // The next sort follows from the stored tag and the clicked column. It rearranges the rows in
  // memory, so the data folder is not read again.
  const ListSort s = NextSort(ListView1->property("Tag").toString(), column);
  SortRows(rows_, s);
  ListView1->setProperty("Tag", SortTag(s));
  FillList();
}

void frmMain::ItemClick(QTreeWidgetItem* item, const QPoint& globalPos) {
  if (!item) return;
  // Has to be set before the menu opens: the copy and delete entries take their dataset from
  // CurMdbName, not from the list's selection.
  CurMdbName = item->data(0, Qt::UserRole).toString();
  Right_button_Menu->popup(globalPos);
}

void frmMain::ListRightButton(const QPoint& globalPos) {
  // Judged again at each opening, because datasets come and go. An entry without an action stays
  // disabled even when there are datasets.
  menu_KILL_ALL_MDB->setEnabled(IsConnected(menu_KILL_ALL_MDB) && DataFolderHasDatasets());
  menu_renew->popup(globalPos);
}

void frmMain::SetGsmLabel(const QString& text, unsigned color) {
  Lab_GsmUseing->setText(text);
  SetColor(Lab_GsmUseing, QPalette::WindowText, color);
}

// Leaves the colour as it is, unlike SetGsmLabel; SettingForGsm uses it while the settings dialog
// is open.
void frmMain::SetGsmLabelText(const QString& text) { Lab_GsmUseing->setText(text); }

void frmMain::ShowGsmLook() {
  // Setting and held-back state together decide text and colour, so a change of either has to be
  // followed by this call to become visible.
  const GsmLook look = GsmLookFor(Setting(kGsmUseCheck, kGsmUseCheckDefault), passHeldBack_);
  SetGsmLabel(look.text, look.color);
}

void frmMain::ShowPassHeldBack(bool held) {
  // Stored even when the label is left alone, so that the next ShowGsmLook shows the right state.
  passHeldBack_ = held;
  // The settings dialog and a device window's pause show their own state until they close.
  if (!IsGsmSetting && !IsGsmPaused) ShowGsmLook();
}

void frmMain::ShowGsmWhileUsing() {
  ShowGsmLook();
  // Brings reception in line with the setting: on arms the delayed start, off unloads the
  // reception form at once.
  if (UseCheckOn()) {
    // A running timer is left alone, since start() would begin the minute again and repeated calls
    // could put reception off without end.
    if (!GsmStratTimer->isActive()) GsmStratTimer->start();
  } else if (links.unloadGsmReceiving) {
    links.unloadGsmReceiving();
  }
}

void frmMain::GsmStratTimer_Timer() {
  // A QTimer repeats by default. It is stopped before the loading, so no further tick can fall
  // into it.
  GsmStratTimer->stop();
  if (links.loadGsmReceiving) links.loadGsmReceiving();
}

void frmMain::GsmSettingsEntry(bool fromMenu) {
  if (!links.showGsmSettings) return;
  // During a pass the click is refused with a tip; RunOutsidePass would instead keep it and open
  // the dialog later.
  if (IsGsmReceiving) {
    ShowTip(kTipRefused, fromMenu, false);
    return;
  }
  // Not while another entry's window is about to open after a pass.
  RunOutsidePass([this] { SettingForGsm(); });
}

void frmMain::SettingForGsm() {
  // Keeps the delayed start from loading reception while the dialog is open.
  GsmStratTimer->stop();
  SetGsmLabelText(kGsmSettingText);
  // While this is true, ShowPassHeldBack notes a change but leaves the label with the text set
  // above. It must fall back to false once the dialog has returned.
  IsGsmSetting = true;
  links.showGsmSettings();
  IsGsmSetting = false;
  // The setting may have been changed in the dialog, so label and timer are worked out again from
  // its present value.
  ShowGsmWhileUsing();
  if (links.loadGsmReceiving) links.loadGsmReceiving();
}

void frmMain::ShowTip(const QString& text, bool fromMenu, bool modal) {
  if (!links.showTip) return;
  // The sums below are in twips: window and control positions come in pixels and go through PxToTw
  // first. Without a height link the tip counts as having no height.
  const int tipHeight = links.tipHeight ? links.tipHeight() : 0;
  const int winLeft = PxToTw(frameGeometry().x());
  const int winTop = PxToTw(frameGeometry().y());
  int left, top;
  if (fromMenu) {
    // Places the tip to the right of the hidden icon and lifts it above the window's upper edge,
    // by half its height and 400 twips.
    left = PxToTw(Image_icon->x()) + winLeft + 300;
    top = winTop - tipHeight / 2 - 400;
  } else {
    // Image6 lies inside Frame1, so both offsets are added. With the frame at 3960, the window at
    // 500 and a tip 1000 high, the top is 3960 + 500 - 500 - 150 = 3810.
    left = PxToTw(Frame1->x()) + winLeft + PxToTw(Image6->x()) + 300;
    top = PxToTw(Frame1->y()) + winTop - tipHeight / 2 - 150;
  }
  links.showTip(text, left, top, modal);
}

void frmMain::RunWithGsmPaused(const std::function<void()>& showChooser, bool refreshAfter) {
  // The pause is held in memory only: the settings file keeps the user's "1" whatever happens to
  // the program while the chooser is open.
  const bool wasPaused = IsGsmPaused;
  // With reception off there is nothing to pause, and label, timer and flag stay as they are.
  if (UseCheckOn()) {
    SetGsmLabel(kGsmPausedText, kRed);
    GsmStratTimer->stop();
    IsGsmPaused = true;
  }
  // Whatever the chooser does, the list is refreshed and reception goes on.
  RunTelling(QStringLiteral("处理"), showChooser);
  if (refreshAfter) {
    RunTelling(QStringLiteral("刷新数据文件列表"), [this] { ListMdb(); });
    // Timer1 repeats the refresh once, a second after this one.
    Timer1->setInterval(kSecondRefreshMs);
    Timer1->start();
  }
  // Goes back to the value found at the start and not simply to false, so a call inside another
  // pause does not end the outer one.
  IsGsmPaused = wasPaused;
  // Starts the timer that was stopped above, so the delayed load comes a full minute after the
  // window has closed.
  ShowGsmWhileUsing();
}

void frmMain::OpenTransferChooser() {
  FrmSelectSty2Pc chooser(this);
  // exec() returns when the chooser has closed, and that happens after the window it opened; the
  // pause in RunWithGsmPaused thus covers the whole transfer.
  chooser.exec();
}

bool frmMain::ConfirmExcelExport() {
  // Compared with Cancel, so another answer than that starts the export.
  return Ui().Message(ExcelQuestionText(), kExcelTitle, Buttons::OkCancel) != Answer::Cancel;
}

void frmMain::Timer1_Timer() {
  ListMdb();
  Timer1->stop();
}

void frmMain::TimerMov_Timer() {
  // Read once, so that picture and window icon follow the same value within one tick.
  const bool receiving = IsGsmReceiving;
  if (receiving) {
    // Turns the picture over at each tick. isHidden() reports the picture's own setting, so the
    // blinking also works while the main window is minimised or hidden; isVisible() would be false
    // then.
    Image6->setHidden(!Image6->isHidden());
    // Rewritten at each tick of a pass and left alone afterwards, so what remains is the time at
    // which the last pass was seen running.
    Lab_Last->setText(LastQueryText(TheClock().Now()));
    Lab_Last->show();
  } else {
    Image6->hide();
  }
  // The icon is set on a change of state and not at each tick: for false, true, true, false it
  // changes at the second and the fourth tick.
  if (receiving != showingReceivingIcon_) {
    setWindowIcon(receiving ? receivingIcon_ : normalIcon_);
    showingReceivingIcon_ = receiving;
  }
  Lbl_SignalQuality->setText(GsmSignalQuality);
  ProgressBar1->setValue(SignalBarValue(GsmSignalQuality, ProgressBar1->maximum()));
}

void frmMain::Timer2_Timer() {
  const QDateTime now = TheClock().Now();
  const ClockTexts c = ClockStripTexts(now);
  for (int i = 0; i < 7; ++i) Txt_date[i]->setText(c.values[i]);
  // Txt_date[4] is the weekday. Its colour is set at each tick in both cases, so it also changes
  // back when a weekend ends while the program runs.
  SetColor(Txt_date[4], QPalette::WindowText, c.weekend ? kRed : kOrange);
  StatusBar1_Panel[2]->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
  StatusBar1_Panel[3]->setText(now.toString(QStringLiteral("hh:mm")));
}

void frmMain::PlaceMeInSystemTray() {
  // Hiding the window without an icon would leave the user no way to bring it back.
  if (!links.trayAvailable || !links.trayAvailable()) return;  // stays minimised as usual
  // An icon that is still there is used again, so repeated minimising does not add a second one.
  if (!tray_) {
    TrayIcon.hIcon = windowIcon();
    TrayIcon.szTip = kTrayTip;
    tray_ = new QSystemTrayIcon(TrayIcon.hIcon, this);
    tray_->setObjectName(QStringLiteral("TrayIcon"));
    tray_->setToolTip(TrayIcon.szTip);
    connect(tray_, &QSystemTrayIcon::activated, this, &frmMain::TrayActivated);
    tray_->show();
  }
  hide();
  // A minimise that is still under way may show the window again after this: hide it once more
  // when the events have run, as long as the icon stands for it.
  QTimer::singleShot(0, this, [this] {
    if (tray_) hide();
  });
}

void frmMain::UnloadSysTray() {
  if (!tray_) return;
  tray_->hide();
  delete tray_;
  // Null is the sign that no icon exists: the next minimise makes a new one, and a delayed hide
  // still waiting does nothing.
  tray_ = nullptr;
}

void frmMain::TrayActivated(QSystemTrayIcon::ActivationReason reason) {
  // Trigger is the plain click; a double click, a middle click and the request for a context menu
  // are ignored.
  if (reason != QSystemTrayIcon::Trigger) return;
  showNormal();
  raise();
  activateWindow();
}

void frmMain::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  // Never maximised or full screen, whoever asks.
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    // Setting the state raises another WindowStateChange. That call finds both bits cleared and
    // goes on to the handling of the notification area below.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    return;
  }
  // The notification area is used while reception is switched on; otherwise minimising works as in
  // other programs.
  if (!UseCheckOn()) return;
  if (windowState() & Qt::WindowMinimized)
    PlaceMeInSystemTray();
  else
    UnloadSysTray();
}

void frmMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Centred at the first showing alone: coming back from the notification area keeps the place the
  // user gave the window.
  if (centred_) return;
  centred_ = true;
  CentreOnScreen(this);
}

void frmMain::closeEvent(QCloseEvent* e) {
  // A further close request that arrives during the shut-down is ignored, so its steps do not run
  // twice.
  if (closing_) {
    e->ignore();
    return;
  }
  // A reception pass on the modem (or the pop-up's rest) ends first, at its next step; the close
  // comes back once it has returned, and only then is the question asked.
  const QPointer<frmMain> self(this);
  // With another answer than Now this close is dropped. The callback later closes again, and that
  // call starts from the top of this method.
  if (RunOutsideReception([self] {
        if (self) self->close();
      }) != EntryRun::Now) {
    e->ignore();
    return;
  }
  ScreenSaver().SwitchOn();
  if (UseCheckOn()) {
    // Cancel leaves the window as it is. No minimises it, and changeEvent then moves it to the
    // notification area where there is one, so reception goes on. Yes continues with the
    // shut-down.
    const Answer a = Ui().Message(ExitQuestionText(), kExitTitle, Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Cancel) {
      e->ignore();
      return;
    }
    if (a == Answer::No) {
      e->ignore();
      showMinimized();
      return;
    }
  }
  // Set after the last way back, since nothing resets it: from here on the program is bound to
  // end.
  closing_ = true;
  if (links.disconnectUsb) links.disconnectUsb();
  ShowBusy();
  StationShow()->Label1->setText(kExitBusyText);
  WaitSecs(1);
  if (links.unloadSerialLink) links.unloadSerialLink();
  UnloadSysTray();
  e->accept();
  // Closing the window does not end the event loop, because the constructor switched off quitting
  // with the last window; this call does.
  if (links.endProgram) links.endProgram();
}

// One filter serves four widgets, told apart by `watched`. The two labels' clicks end here with
// true; the right button in the list and the pointer entering Image6 go on to the base class, so
// those widgets still get their events.
bool frmMain::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ListView1->viewport() && e->type() == QEvent::MouseButtonPress) {
    // The cast rests on the type tested above: a MouseButtonPress is delivered as a QMouseEvent.
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::RightButton) ListRightButton(me->globalPosition().toPoint());
  } else if (watched == LabNews && e->type() == QEvent::MouseButtonRelease) {
    ListMdb();
    LabNews->hide();
    return true;
  } else if (watched == Lab_GsmUseing && e->type() == QEvent::MouseButtonRelease) {
    GsmSettingsEntry(false);
    return true;
  } else if (watched == Image6 && e->type() == QEvent::Enter && !Image6->isHidden()) {
    // During a pass the tip opens no loop of its own: the pass's waits would run inside it.
    ShowTip(kTipReceiving, false, !IsGsmReceiving);
  }
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace qz
