/*
 * Builds the window that takes a logger through its setting-up step by step, from connecting to
 * hanging up, with the start time, the interval and the estimated capacity in between. The
 * constructor lays out the controls block by block, sets the model's two callbacks and then loads
 * it. User input goes through Wire() and eventFilter() into model_; Refresh() brings the model's
 * state back, and refreshing_ keeps the two directions apart. The model opens the check window
 * through showCheck. When it reports the hang-up, the window narrows once.
 */
#include "config/ui/Frm_Set2Equipment.h"

#include "config/ui/ConfigWidgets.h"
#include "core/ui/StatusWindowProgress.h"
#include "config/ui/Frm_QZ_Answer.h"
#include "core/AccessWord.h"
#include "core/Globals.h"
#include "gsm/KeyFilter.h"
#include "platform/ui/Controls.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <initializer_list>

namespace qz {
namespace {
constexpr int kWidth = 9000;        // the blue line across the top
// 240 on either side plus 8415 gives 8895.
constexpr int kHungUpWidth = 8895;  // twice Frame1's left margin plus its width
constexpr int kHeight = 8760;
// The bytes stand as blue, green, red, where 0xFF0000 is blue; read as Qt's RGB it would be red.
constexpr int kBlueLine = 0xFF0000;  // &H00FF0000

QLineEdit* MakeBox(QWidget* parent, const QString& name, int x, int y, int w, int h) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return e;
}

// Entries, index and text are applied in this order because each step disturbs the next: refilling
// selects an entry, and selecting one overwrites the edit text. With entry 8 selected but 10
// typed, the index shows 8 and the last line puts 10 back. Unchanged parts are left alone, so a
// refresh does not disturb typing.
void ApplyCombo(QComboBox* c, const ComboState& s) {
  QStringList now;
  for (int k = 0; k < c->count(); ++k) now << c->itemText(k);
  if (now != s.items) {
    c->clear();
    c->addItems(s.items);
  }
  if (c->currentIndex() != s.index) c->setCurrentIndex(s.index);
  if (c->isEditable() && c->currentText() != s.text) c->setEditText(s.text);
}

// A label of the window's own kind (MakeTopLabel): where the window keeps it (nullptr: nowhere),
// its name, its caption and its place (twips).
struct TopLabel {
  QLabel** slot;
  const char* name;
  QString caption;
  int x, y, w, h;
};

// Makes the labels in the order given (the focus order).
void MakeTopLabels(QWidget* parent, std::initializer_list<TopLabel> labels) {
  for (const TopLabel& l : labels) {
    QLabel* made = MakeTopLabel(parent, QString::fromUtf8(l.name), l.caption, l.x, l.y, l.w, l.h);
    if (l.slot) *l.slot = made;
  }
}

// A plain caption whose run of blanks is drawn as a gap that holds a value label ("QZ32").
class GapCaption : public QLabel {
 public:
  explicit GapCaption(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
  // Where the gap begins, and its width.
  int GapStart() const { return fontMetrics().horizontalAdvance(Before()); }
  // The gap depends on the font and not on the number of blanks in the text: the width of QZ32 and
  // a blank on either side.
  int GapWidth() const {
    return fontMetrics().horizontalAdvance(QStringLiteral("QZ32")) + 2 * fontMetrics().horizontalAdvance(u' ');
  }
  // Counts the gap at its drawn width, where QLabel's own hint would count the blanks;
  // BuildConnectionRow() sizes the caption and places the capacity label by it.
  QSize sizeHint() const override {
    return {GapStart() + GapWidth() + fontMetrics().horizontalAdvance(After()), fontMetrics().height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const int base = fontMetrics().ascent();
    p.drawText(0, base, Before());
    p.drawText(GapStart() + GapWidth(), base, After());
  }

 private:
  // First and last field between blanks, however many there are; a text without a blank would give
  // the whole text for both and be drawn twice.
  QString Before() const { return text().section(u' ', 0, 0); }
  QString After() const { return text().section(u' ', -1); }
};

// Indexed by step, in the order of Cmd_ and of the captions in BuildStepButtons(), so all three
// have to change together and cover kSteps entries.
const char* const kStepTips[] = {"查找设备，并联机。",
                                 "删除设备内数据，为储存新数据腾岀空间。",
                                 "设置设备：自动开始工作时刻；自动巡检定时间隔等配置。",
                                 "使设备和计算机时钟同步。",
                                 "检查设备是否被正确设置。",
                                 "关闭设备电源，并终止联机。"};
}  // namespace

Frm_Set2Equipment::Frm_Set2Equipment(QWidget* parent)
    : Frm_Set2Equipment(parent, ServiceMode || CommandLineIsAccessWord()) {}

Frm_Set2Equipment::Frm_Set2Equipment(QWidget* parent, bool serviceForm)
    : StepDialog(parent,
                 Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint,
                 [this] { return model_.Busy(); }),
      model_(serviceForm, StatusWindowProgress()) {
  setObjectName(QStringLiteral("Frm_Set2Equipment"));
  // Build() comes first because the callbacks work with its controls, and they are set before
  // Load() so that a report from it has somewhere to go.
  Build();
  model_.changed = [this] { Refresh(); };
  // The check window is modal, so the model's call returns when that window has closed; each call
  // makes a new one from the entries.
  model_.showCheck = [this](const QzCheckEntries& entries) {
    Frm_QZ_Answer check(this, entries);
    check.exec();
  };
  model_.Load();
  setWindowTitle(kSet2EquipmentCaption);
  Timer1->start();
}

Frm_Set2Equipment::~Frm_Set2Equipment() {
  // Both callbacks capture this and are dropped before the window's parts go. End() is called here
  // as well as in Closing(), so a window destroyed without closing also ends the status display.
  model_.changed = nullptr;
  model_.showCheck = nullptr;
  StatusWindowProgress().End();
}

void Frm_Set2Equipment::Build() {
  setFixedSize(Tw(kWidth), Tw(kHeight));
  for (QLabel*& l : Lbl_Sn) l = nullptr;
  for (QPushButton*& b : Cmd_) b = nullptr;
  for (QLabel*& l : Label5) l = nullptr;
  for (QLabel*& l : Label1) l = nullptr;
  // The order of the blocks matters. BuildStepButtons() relies on Cmd_[0] from
  // BuildConnectionRow(), and the loop over Label1 below needs its slots filled: 0 to 5 by the
  // clock frame, 6 to 10 by the start time, 11 and 12 by the SMS frame.
  BuildHead();
  BuildConnectionRow();
  BuildClockFrame();
  BuildStartTime();
  BuildIntervalAndEstimate();
  BuildSmsFrame();
  BuildStepButtons();
  // The SMS-centre query menu, asked for by a click on any label of Label1.
  menu_Sms_Info = new QMenu(QStringLiteral("短信中心号码查询"), this);
  menu_Sms_Info->setObjectName(QStringLiteral("menu_Sms_Info"));
  menu_Gsm_Center = menu_Sms_Info->addAction(QStringLiteral("短信中心号码在线查询"));
  menu_Gsm_Center->setObjectName(QStringLiteral("menu_Gsm_Center"));
  for (QLabel* l : Label1) l->installEventFilter(this);
  Wire();
}

// The blue line, the device type and its two warnings, the notes and the adapter.
void Frm_Set2Equipment::BuildHead() {
  Image1_0 = new QLabel(this);
  Image1_0->setObjectName(QStringLiteral("Image1_0"));
  Image1_0->setGeometry(0, 0, Tw(kWidth), Tw(60));
  PaintBackground(Image1_0, kBlueLine);
  // The two warning marks at the right end at 8880, within the 8895 to which the window is
  // narrowed later.
  MakeTopLabels(
      this,
      {
          {nullptr, "Label2", QStringLiteral("设备类型："), 240, 150, 1200, 300},
          {&Lab_show_QZ_DevStyle, "Lab_show_QZ_DevStyle", {}, 1440, 150, 4200, 300},
          {&Lbl_QZ15异常, "Lbl_QZ15异常", QStringLiteral(">>"), 8280, 150, 300, 300},
          {&Lbl_QZ8异常, "Lbl_QZ8异常", QStringLiteral(">>"), 8580, 150, 300, 300},
          {&Lbl_Sn[4], "Lbl_Sn_4", QStringLiteral("请注意："), 240, 480, 8500, 300},
          {&Lbl_Sn[2], "Lbl_Sn_2",
           QStringLiteral("1、在设备初始参数设置前，请确保主力碱性干电池、时钟电池已经安装好。"), 480, 780, 8300, 300},
          {&Lbl_Sn[3], "Lbl_Sn_3", QStringLiteral("2、在设备初始参数设置后直到测温过程结束前，请不要拿掉时钟电池。"),
           480, 1080, 8300, 300},
          {&Lbl_Sn[5], "Lbl_Sn_5", QStringLiteral("3、测温过程中允许更换主力碱性干电池。"), 480, 1380, 8300, 300},
          {&Lbl_Sn[6], "Lbl_Sn_6", QStringLiteral("当前使用的USB通讯适配线："), 240, 1710, 3300, 300},
          {&Label4, "Label4", {}, 3540, 1710, 3600, 300},
      });
  // QLabel has no click signal, so eventFilter() takes the mouse release for one.
  Lbl_QZ15异常->installEventFilter(this);
}

// The connect button, the serial and the version, and the channel count and capacity.
void Frm_Set2Equipment::BuildConnectionRow() {
  Cmd_[0] = MakeButton(this, QStringLiteral("Cmd__0"), QStringLiteral("设备联机(&C)"), 240, 2070, 1800, 420);
  MakeTopLabels(this, {
                          {&Lbl_Sn[0], "Lbl_Sn_0", QStringLiteral("当前设备序列号："), 2160, 2130, 1850, 300},
                          {&Lbl_Sn[1], "Lbl_Sn_1", {}, 4010, 2130, 1500, 300},
                          {&Label5[10], "Label5_10", QStringLiteral("设备固件版本："), 5520, 2130, 1650, 300},
                          {&Ver_Label, "Ver_Label", {}, 7170, 2130, 1800, 300},
                      });
  // The channel text sits in the caption's run of blanks, which is drawn wide enough to hold it.
  auto* caption = new GapCaption(this);
  caption->setObjectName(QStringLiteral("Label5_1"));
  caption->setText(QStringLiteral("传感器通道数：      容量："));
  caption->move(Tw(2160), Tw(2490));
  caption->resize(caption->sizeHint());
  Label5[1] = caption;
  // Label6[0] is made after the caption, so it lies above it and covers just the gap. With a gap
  // beginning at 90 pixels and 40 wide, the label is 40 wide at the caption's x plus 90.
  Label6[0] = MakeTopLabel(this, QStringLiteral("Label6_0"), QString(), 0, 0, 800, 300);
  Label6[1] = MakeTopLabel(this, QStringLiteral("Label6_1"), QString(), 0, 0, 1300, 300);
  Label6[0]->move(caption->x() + caption->GapStart(), caption->y());
  Label6[0]->resize(caption->GapWidth(), Label6[0]->height());
  Label6[1]->move(caption->x() + caption->sizeHint().width(), caption->y());
  FitConnectionRow();
}

// The computer's clock: a read-only box and a unit per field, the note and the adjusting button.
void Frm_Set2Equipment::BuildClockFrame() {
  Frame1 = new QGroupBox(QStringLiteral("当前计算机时间："), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(Tw(240), Tw(2880), Tw(8415), Tw(1140));
  struct ClockField {
    int box;
    int unit;
    const char* unitText;
    int width;
    int unitWidth;
  };
  // Listed as shown from left to right, while the box numbers are the model's indexes: the year is
  // box 6, the second box 0. The year's box starts at 180, its unit at 180 + 720 + 30 = 930 and
  // the month's box at 930 + 300 = 1230. The weekday has unit -1, meaning no label after it.
  const ClockField fields[] = {{6, 0, "年", 720, 300}, {5, 1, "月", 480, 300}, {3, 2, "日", 480, 300},
                               {2, 3, "时", 480, 300}, {1, 4, "分", 480, 300}, {0, 5, "秒,星期", 480, 1200},
                               {4, -1, "", 420, 0}};
  int x = 180;
  for (const ClockField& f : fields) {
    Txt_date[f.box] = MakeBox(Frame1, QStringLiteral("Txt_date_%1").arg(f.box), x, 330, f.width, 330);
    Txt_date[f.box]->setReadOnly(true);
    x += f.width + 30;
    if (f.unit >= 0) {
      Label1[f.unit] = MakeTopLabel(Frame1, QStringLiteral("Label1_%1").arg(f.unit), QString::fromUtf8(f.unitText), x,
                                    370, f.unitWidth, 300);
      x += f.unitWidth;
    }
  }
  MakeTopLabel(Frame1, QStringLiteral("Label3"), QStringLiteral("请确保您的计算机日期和时间是正确的!"), 180, 780, 4200,
               300);
  // The button starts under the clock's boxes (the weekday box reaches down to 660).
  SetPcDate =
      MakeButton(Frame1, QStringLiteral("SetPcDate"), QStringLiteral("调整计算机系统日期时间"), 5400, 690, 2800, 420);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
}

// The logger's start: a drop-down list and a unit per field, the minute's list greyed.
void Frm_Set2Equipment::BuildStartTime() {
  MakeTopLabel(this, QStringLiteral("Label7"), QStringLiteral("现场定时记录仪开始工作时间设置："), 240, 4170, 4200,
               300);
  struct StartField {
    int unit;
    const char* unitText;
    int width;
  };
  // The units share Label1 with the clock frame, which took 0 to 5. The year's list starts at 240,
  // its unit at 240 + 960 + 30 = 1230 and the month's list at 1230 + 330 = 1560.
  const StartField starts[] = {{9, "年", 960}, {8, "月", 720}, {7, "日", 720}, {6, "时", 720}, {10, "分", 720}};
  int x = 240;
  for (int k = 0; k < 5; ++k) {
    StDate[k] = MakeCombo(this, QStringLiteral("StDate_%1").arg(k), x, 4470, starts[k].width, 330, k < 4);
    x += starts[k].width + 30;
    Label1[starts[k].unit] = MakeTopLabel(this, QStringLiteral("Label1_%1").arg(starts[k].unit),
                                          QString::fromUtf8(starts[k].unitText), x, 4500, 300, 300);
    x += 330;
  }
  StDate[4]->setEnabled(false);
  MakeTopLabel(this, QStringLiteral("Label8"), QStringLiteral("该日期时间应该比计算机系统时间晚。"), 240, 4890, 4800,
               300);
}

// The interval and the resolution, and the estimate of the logger's capacity beside them.
void Frm_Set2Equipment::BuildIntervalAndEstimate() {
  MakeTopLabel(this, QStringLiteral("Label9"), QStringLiteral("设定自动巡检定时间隔："), 240, 5310, 2600, 300);
  ComB_TimeDist = MakeCombo(this, QStringLiteral("ComB_TimeDist"), 2840, 5250, 2200, 330, true);
  MakeTopLabel(this, QStringLiteral("Label10"), QStringLiteral("采集分辨率："), 240, 5730, 1400, 300);
  ComB_fbl = MakeCombo(this, QStringLiteral("ComB_fbl"), 1640, 5670, 1200, 330, false);
  ComB_fbl->addItem(QStringLiteral("0.1℃"));
  ComB_fbl->setCurrentIndex(0);

  MakeTopLabels(this, {
                          {&Lbl_ShebeiRongliang[2], "Lbl_ShebeiRongliang_2", {}, 5160, 5280, 3800, 300},
                          {&Lbl_ShebeiRongliang[1], "Lbl_ShebeiRongliang_1", {}, 5160, 5580, 3800, 300},
                          {&Lbl_ShebeiRongliang[0], "Lbl_ShebeiRongliang_0", {}, 5160, 5880, 3800, 300},
                      });
  Cmd_计算 = MakeButton(this, QStringLiteral("Cmd_计算"), QStringLiteral("计算"), 7800, 4890, 900, 360);
  Cmd_计算->hide();
}

// The SMS block of the settings, shown greyed.
void Frm_Set2Equipment::BuildSmsFrame() {
  FrameGSM = new QGroupBox(QStringLiteral("该记录仪发送短信的配置参数："), this);
  FrameGSM->setObjectName(QStringLiteral("FrameGSM"));
  FrameGSM->setGeometry(Tw(240), Tw(6240), Tw(8415), Tw(1020));
  Label1[11] = MakeTopLabel(FrameGSM, QStringLiteral("Label1_11"), QStringLiteral("短信中心："), 180, 330, 1200, 300);
  TextCSCA = MakeBox(FrameGSM, QStringLiteral("TextCSCA"), 1380, 270, 2400, 330);
  Label1[12] = MakeTopLabel(FrameGSM, QStringLiteral("Label1_12"), QStringLiteral("目标号码："), 4080, 330, 1200, 300);
  TextTargetCode = MakeBox(FrameGSM, QStringLiteral("TextTargetCode"), 5280, 270, 2400, 330);
  for (QLineEdit* e : {TextCSCA, TextTargetCode}) {
    e->setMaxLength(kSmsNumberMax);
    e->installEventFilter(this);
  }
  TextCSCA->setText(QStringLiteral("+8613800999000"));
  TextTargetCode->setText(QStringLiteral("13700000000"));
  TextCSCA->setToolTip(QStringLiteral("只能输入“+”号和数字,例如：+8613800999000 "));
  TextTargetCode->setToolTip(QStringLiteral("用来接收短信的号码,例如：13700000000 "));
  CheckGSM = new QCheckBox(QStringLiteral("启用短信发送"), FrameGSM);
  CheckGSM->setObjectName(QStringLiteral("CheckGSM"));
  CheckGSM->setGeometry(Tw(180), Tw(660), Tw(2400), Tw(300));
  FrameGSM->setEnabled(false);
  // Disabling the frame already greys its children. Disabling each of them as well means that
  // enabling the frame alone would not bring them back. The menu test in eventFilter() also goes
  // by this state.
  for (QWidget* w :
       {static_cast<QWidget*>(TextCSCA), static_cast<QWidget*>(TextTargetCode), static_cast<QWidget*>(CheckGSM),
        static_cast<QWidget*>(Label1[11]), static_cast<QWidget*>(Label1[12])})
    w->setEnabled(false);
}

// The steps' buttons in a row (the connect button is in its own row), each with its tip, then the
// whole sequence's button and the exit.
void Frm_Set2Equipment::BuildStepButtons() {
  // Slot 0 stays empty because the connect button is made in BuildConnectionRow(). The others run
  // from 180 in steps of 1740; the fifth starts at 7140 and ends at 8860, within the narrowed
  // width.
  const char* captions[] = {nullptr,        "清空设备(&A)", "发送参数(&S)", "校对设备时钟(&C)",
                            "检查校验(&T)", "挂断设备(&H)"};
  for (int k = 1; k < Set2EquipmentModel::kSteps; ++k) {
    Cmd_[k] = MakeButton(this, QStringLiteral("Cmd__%1").arg(k), QString::fromUtf8(captions[k]), 180 + 1740 * (k - 1),
                         7410, 1720, 420);
  }
  // Starts at 0, unlike the loop above, so that the connect button gets its tip and its handler
  // too.
  for (int k = 0; k < Set2EquipmentModel::kSteps; ++k) {
    Cmd_[k]->setToolTip(QString::fromUtf8(kStepTips[k]));
    connect(Cmd_[k], &QPushButton::clicked, this, [this, k] { model_.Cmd_Click(k); });
  }
  AutoCmd = MakeButton(this, QStringLiteral("AutoCmd"), QStringLiteral("自动依次执行这些操作"), 240, 7980, 3240, 420);
  CmdExit = MakeButton(this, QStringLiteral("CmdExit"), QStringLiteral("退出(&E)"), 7080, 7980, 1680, 420);
}

// The controls' signals to the model.
void Frm_Set2Equipment::Wire() {
  connect(AutoCmd, &QPushButton::clicked, this, [this] { model_.AutoCmd_Click(); });
  connect(CmdExit, &QPushButton::clicked, this, [this] {
    // A false answer from the model leaves the window open.
    if (model_.CmdExit_Click()) accept();
  });
  connect(SetPcDate, &QPushButton::clicked, this, [this] { model_.SetPcDate_Click(); });
  connect(Cmd_计算, &QPushButton::clicked, this, [this] {
    model_.Show_容量();
    Refresh();
  });
  connect(menu_Gsm_Center, &QAction::triggered, this, [this] { model_.menu_Gsm_Center_Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { model_.Timer1_Timer(); });
  for (int k = 0; k < 5; ++k) {
    // activated comes for the user's choice, editTextChanged for any change of the text, including
    // those ApplyCombo() makes. The flag keeps the latter from reaching the model as if the user
    // had typed them.
    connect(StDate[k], &QComboBox::activated, this, [this, k](int entry) {
      if (!refreshing_) model_.StDate_Click(k, entry);
    });
    connect(StDate[k], &QComboBox::editTextChanged, this, [this, k](const QString& text) {
      if (!refreshing_) model_.StDate_Change(k, text);
    });
  }
  connect(ComB_TimeDist, &QComboBox::activated, this, [this](int entry) {
    if (!refreshing_) model_.ComB_TimeDist_Click(entry);
  });
  connect(ComB_TimeDist, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!refreshing_) model_.ComB_TimeDist_Change(text);
  });
}

void Frm_Set2Equipment::FitConnectionRow() {
  // The serial's caption, the serial box and the version caption give up what their texts do not
  // need; the version box takes it, so that its longest text (the unrecognised-version message)
  // shows whole. The row ends inside the dialog also once it is narrowed after the hang-up.
  const QFontMetrics fm(Ver_Label->font());
  // In twips, the smaller of the row's laid-out end, 7170 + 1800 = 8970, and the narrowed window's
  // 8895.
  const int rowRight = std::min(Ver_Label->x() + Ver_Label->width(), Tw(kHungUpWidth));
  int lack = fm.horizontalAdvance(QStringLiteral("不可识别的版本号,请重新联机。")) + 2 - (rowRight - Ver_Label->x());
  const int serialNeed =
      std::max(fm.horizontalAdvance(QStringLiteral("正在获取中")), fm.horizontalAdvance(QStringLiteral("00000000"))) +
      2;
  const struct {
    QLabel* label;
    int need;
  } row[] = {{Lbl_Sn[0], Lbl_Sn[0]->sizeHint().width()},
             {Lbl_Sn[1], serialNeed},
             {Label5[10], Label5[10]->sizeHint().width()}};
  // Each label gives up its spare width until the lack is met, and those after it move left by
  // what was cut so far. With 50 pixels lacking and 20, 40 and 10 to spare, the cuts are 20, 30
  // and 0 and the version box starts 50 further left. A label with nothing to spare keeps its
  // width.
  int shift = 0;
  for (const auto& r : row) {
    const int cut = std::clamp(r.label->width() - r.need, 0, std::max(lack, 0));
    r.label->setGeometry(r.label->x() - shift, r.label->y(), r.label->width() - cut, r.label->height());
    shift += cut;
    lack -= cut;
  }
  const int versionLeft = Label5[10]->x() + Label5[10]->width();
  Ver_Label->setGeometry(versionLeft, Ver_Label->y(), rowRight - versionLeft, Ver_Label->height());
}

void Frm_Set2Equipment::Refresh() {
  // The flag serves twice: it drops a nested call, and the combo handlers in Wire() ignore the
  // signals that these writes cause.
  if (refreshing_) return;
  refreshing_ = true;
  for (int k = 0; k < 7; ++k) Txt_date[k]->setText(model_.Txt_date[static_cast<size_t>(k)]);
  for (int k = 0; k < 5; ++k) ApplyCombo(StDate[k], model_.StDate[static_cast<size_t>(k)]);
  ApplyCombo(ComB_TimeDist, model_.ComB_TimeDist);
  Label4->setText(model_.Label4);
  Lbl_Sn[1]->setText(model_.Lbl_Sn1);
  Ver_Label->setText(model_.Ver_Label);
  Label6[0]->setText(model_.Label6[0]);
  Label6[1]->setText(model_.Label6[1]);
  for (int k = 0; k < 3; ++k) {
    Lbl_ShebeiRongliang[k]->setText(model_.Lbl_ShebeiRongliang[static_cast<size_t>(k)]);
    Lbl_ShebeiRongliang[k]->setToolTip(Lbl_ShebeiRongliang[k]->text());
  }
  TextCSCA->setText(model_.TextCSCA);
  TextTargetCode->setText(model_.TextTargetCode);
  CheckGSM->setChecked(model_.CheckGSM != 0);
  Lab_show_QZ_DevStyle->setText(model_.Lab_show_QZ_DevStyle);
  // A running step disables all the buttons set here; when idle, the steps and the sequence button
  // follow the model's flags, while the exit is free.
  const bool idle = !model_.Busy();
  for (int k = 0; k < Set2EquipmentModel::kSteps; ++k)
    Cmd_[k]->setEnabled(model_.enabled[static_cast<size_t>(k)] && idle);
  AutoCmd->setEnabled(model_.autoEnabled && idle);
  CmdExit->setEnabled(idle);
  if (model_.hungUp && !narrowed_) {
    // Set before resizing and not cleared again, so the window goes from 9000 to 8895 once,
    // however many refreshes follow.
    narrowed_ = true;
    setFixedWidth(Tw(kHungUpWidth));
    Centre(true);
  }
  refreshing_ = false;
}

void Frm_Set2Equipment::Centre(bool horizontallyOnly) {
  // Read before centring; with horizontallyOnly the old top is put back, so a window the user has
  // moved up or down stays at that level.
  const int top = y();
  CentreOnScreen(this);
  if (horizontallyOnly) move(x(), top);
}

void Frm_Set2Equipment::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Centre(false);
  StDate[3]->setFocus();
}

bool Frm_Set2Equipment::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && (watched == TextCSCA || watched == TextTargetCode)) {
    // Only digits, "+" and backspace reach the number boxes.
    auto* k = static_cast<QKeyEvent*>(e);
    // Backspace becomes 8, and a key without text, such as an arrow, becomes 0, which skips the
    // filter. A 5 arrives as 53 and passes; an a arrives as 97 and is refused, and returning true
    // keeps it from the box.
    const int code = k->key() == Qt::Key_Backspace ? 8 : (k->text().isEmpty() ? 0 : k->text().at(0).unicode());
    if (code != 0 && FilterKeyAscii(code, QStringLiteral("0123456789+"), true) == 0) return true;
  }
  if (e->type() == QEvent::MouseButtonRelease) {
    if (watched == Lbl_QZ15异常) {
      model_.Lbl_QZ15异常_Click();
      return true;
    }
    for (QLabel* l : Label1) {
      // The filter sees the release even for a disabled label, so the greyed ones in the SMS frame
      // have to be excluded here.
      if (watched == l && l->isEnabled()) {
        emit SmsMenuRequested();
        menu_Sms_Info->popup(QCursor::pos());
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

void Frm_Set2Equipment::Closing() {
  Timer1->stop();
  StatusWindowProgress().End();
}

void OpenSet2Equipment(QWidget* parent) {
  // exec() returns when the window has closed; the window and its model are then destroyed.
  Frm_Set2Equipment dialog(parent);
  dialog.exec();
}

}  // namespace qz
