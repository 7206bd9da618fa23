/*
 * Builds the two-page service window and keeps its controls in step with model_. Button clicks
 * call the model's handlers, and typed text, combo choices and list ticks are stored in the model
 * as they happen; the model answers through changed, which runs Refresh(). Because Refresh()
 * itself fires some of the same signals, refreshing_ marks that time and the handlers that would
 * write back ignore them. The list and the table are brought up to date by difference instead of
 * being rebuilt each time. Timer1 ticks the model once a second until Closing() stops it.
 */
#include "config/ui/Frm_Service.h"

#include "config/ui/Frm_Set2Equipment.h"
#include "core/ui/StatusWindow.h"
#include "core/ui/StatusWindowProgress.h"
#include "platform/Twips.h"
#include "platform/ui/Controls.h"

#include <QComboBox>
#include <algorithm>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace qz {
namespace {

QLineEdit* TextBox(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h) {
  auto* t = new QLineEdit(text, parent);
  t->setObjectName(name);
  t->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return t;
}

// Writing only a different text matters because setText() moves the cursor to the end and drops
// the selection: a refresh in the middle of typing finds the typed text already in the model and
// leaves the box alone.
void SetText(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

}  // namespace

Frm_Service::Frm_Service(QWidget* parent)
    : StepDialog(parent,
                 Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
                 [this] { return model_.Busy(); }),
      model_(StatusWindowProgress()) {
  setObjectName(QStringLiteral("Frm_Service"));
  setFixedSize(Tw(12450), Tw(10755));
  // The order is fixed: Refresh() needs the controls from Build(), changed is set before Load() so
  // that a report from it reaches them, the caption is read after Load(), and the timer starts
  // last.
  Build();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { model_.Timer1_Timer(); });

  model_.changed = [this] { Refresh(); };
  model_.Load();
  setWindowTitle(model_.caption);
  Refresh();
  Timer1->start();
}

Frm_Service::~Frm_Service() {
  model_.changed = nullptr;
  UnloadStationShow();
}

void Frm_Service::Build() {
  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->setGeometry(Tw(120), Tw(120), Tw(12210), Tw(10515));
  // The pages are made without a parent; addTab() hands them to the tab widget, which then owns
  // them.
  auto* test = new QWidget;
  test->setObjectName(QStringLiteral("SSTab1_Page0"));
  auto* eeprom = new QWidget;
  eeprom->setObjectName(QStringLiteral("SSTab1_Page1"));
  SSTab1->addTab(test, QStringLiteral("QZ 测试1"));
  SSTab1->addTab(eeprom, QStringLiteral("Qz_Eeprom"));
  BuildTestPage(test);
  BuildEepromPage(eeprom);
}

void Frm_Service::BuildTestPage(QWidget* page) {
  // A placeholder for the check labels; the Refresh() at the end of construction replaces it with
  // the model's texts.
  const QString q = QStringLiteral("?");

  Frame6 = MakeFrame(page, QStringLiteral("Frame6"), QStringLiteral("联机:(测USB通讯)"), 120, 120, 5800, 2040);
  Cmd_Conn[0] = MakeButton(Frame6, QStringLiteral("Cmd_Conn_0"), QStringLiteral("仅仅联机"), 240, 360, 2400, 420);
  Cmd_Conn[1] = MakeButton(Frame6, QStringLiteral("Cmd_Conn_1"), QStringLiteral("自动联机并自动向下执行  ↓"), 2760, 360,
                           2880, 420);
  MakeLabel(Frame6, QStringLiteral("Label2_0"), QStringLiteral("读出的QZ设备的VER："), 240, 1020, 2100, 300);
  Lbl_QzVer = MakeLabel(Frame6, QStringLiteral("Lbl_QzVer"), QString(), 2400, 1020, 2800, 300);
  LabChk[0] = MakeLabel(Frame6, QStringLiteral("LabChk_0"), q, 5340, 1020, 300, 300);
  MakeLabel(Frame6, QStringLiteral("Label2_1"), QStringLiteral("读出的QZ设备的SN："), 240, 1500, 2100, 300);
  Lbl_Sn = MakeLabel(Frame6, QStringLiteral("Lbl_Sn"), QString(), 2400, 1500, 2800, 300);

  Frame4_1 =
      MakeFrame(page, QStringLiteral("Frame4_1"), QStringLiteral("设备时钟：（测PCF8563）"), 120, 2280, 5800, 1560);
  Lbl_Pc_Clock = MakeLabel(Frame4_1, QStringLiteral("Lbl_Pc_Clock"), QString(), 240, 420, 3000, 300);
  Txt_Clock_0 = TextBox(Frame4_1, QStringLiteral("Txt_Clock_0"), QString(), 240, 900, 3000, 360);
  Cmd_Clock_Write =
      MakeButton(Frame4_1, QStringLiteral("Cmd_Clock_Write"), QStringLiteral("校正"), 3360, 360, 1080, 420);
  Cmd_Clock_Write->setEnabled(false);
  Cmd_Clock_Read = MakeButton(Frame4_1, QStringLiteral("Cmd_Clock_Read"), QStringLiteral("读取"), 3360, 870, 1080, 420);
  LabChk[1] = MakeLabel(Frame4_1, QStringLiteral("LabChk_1"), q, 4620, 930, 300, 300);

  FrameSetSn =
      MakeFrame(page, QStringLiteral("FrameSetSn"), QStringLiteral("设置序列号：(测x5045:)"), 120, 3960, 5800, 2280);
  CmdAutoMakeOne = MakeButton(FrameSetSn, QStringLiteral("CmdAutoMakeOne"), QStringLiteral("自动产生一个序列号"), 240,
                              360, 2400, 420);
  CmdAutoMakeOne->setEnabled(false);
  NewSn = TextBox(FrameSetSn, QStringLiteral("NewSn"), QString(), 2760, 390, 2160, 360);
  CmdSendNewSN2Dev = MakeButton(FrameSetSn, QStringLiteral("CmdSendNewSN2Dev"),
                                QStringLiteral("通过m8-usb,向QZ发送新序列号到设备"), 240, 900, 4680, 420);
  CMD_GetSN = MakeButton(FrameSetSn, QStringLiteral("CMD_GetSN"), QStringLiteral("读取序列号"), 240, 1500, 2400, 420);
  LabSN = MakeLabel(FrameSetSn, QStringLiteral("LabSN"), QString(), 2760, 1500, 2160, 420, true);
  LabChk[2] = MakeLabel(FrameSetSn, QStringLiteral("LabChk_2"), q, 5040, 1560, 300, 300);

  Frame1 = MakeFrame(page, QStringLiteral("Frame1"), QStringLiteral("设置传感器通道数和AT24C512芯片个数:"), 120, 6360,
                     5800, 2040);
  MakeLabel(Frame1, QStringLiteral("Label3_0"), QStringLiteral("QZ上传感器通道数:"), 240, 420, 2100, 300);
  Combo1[0] = MakeCombo(Frame1, QStringLiteral("Combo1_0"), 2400, 360, 1200, 360);
  MakeLabel(Frame1, QStringLiteral("Label3_1"), QStringLiteral("AT24C512芯片个数:"), 240, 900, 2100, 300);
  Combo1[1] = MakeCombo(Frame1, QStringLiteral("Combo1_1"), 2400, 840, 1200, 360);
  Cmd_qzXx_At24c512Num =
      MakeButton(Frame1, QStringLiteral("Cmd_qzXx_At24c512Num"), QStringLiteral("发送参数"), 3840, 360, 1680, 840);
  LabChk[3] = MakeLabel(Frame1, QStringLiteral("LabChk_3"), q, 240, 1440, 2580, 300);
  LabChk[4] = MakeLabel(Frame1, QStringLiteral("LabChk_4"), q, 2880, 1440, 2760, 300);

  Frame7 = MakeFrame(page, QStringLiteral("Frame7"), QStringLiteral("测试：命令关闭设备电源"), 6120, 120, 5700, 1080);
  Cmd_QzResetup =
      MakeButton(Frame7, QStringLiteral("Cmd_QzResetup"), QStringLiteral("命令QZ设备重启"), 240, 420, 2520, 420);
  CMD_PwDown =
      MakeButton(Frame7, QStringLiteral("CMD_PwDown"), QStringLiteral("命令设备关闭电源"), 2880, 420, 2520, 420);

  Cmd_GoSettingFrm =
      MakeButton(page, QStringLiteral("Cmd_GoSettingFrm"), QStringLiteral("进入“参数设置”界面"), 6120, 1320, 5700, 480);
  List1 = new QListWidget(page);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(Tw(6120), Tw(1920), Tw(5700), Tw(6480));

  connect(Cmd_Conn[0], &QPushButton::clicked, this, [this] { model_.Cmd_Conn_Click(0); });
  connect(Cmd_Conn[1], &QPushButton::clicked, this, [this] { model_.Cmd_Conn_Click(1); });
  connect(Cmd_Clock_Read, &QPushButton::clicked, this, [this] { model_.Cmd_Clock_Read_Click(); });
  connect(CmdSendNewSN2Dev, &QPushButton::clicked, this, [this] { model_.CmdSendNewSN2Dev_Click(); });
  connect(CMD_GetSN, &QPushButton::clicked, this, [this] { model_.CMD_GetSN_Click(); });
  connect(Cmd_qzXx_At24c512Num, &QPushButton::clicked, this, [this] { model_.Cmd_qzXx_At24c512Num_Click(); });
  connect(Cmd_QzResetup, &QPushButton::clicked, this, [this] { model_.Cmd_QzResetup_Click(); });
  connect(CMD_PwDown, &QPushButton::clicked, this, [this] { model_.CMD_PwDown_Click(); });
  // The settings window is modal, so this handler does not return until it is closed; the test
  // keeps it from opening during an exchange of this window.
  connect(Cmd_GoSettingFrm, &QPushButton::clicked, this, [this] {
    if (!model_.Busy()) OpenSet2Equipment(this);
  });
  // textEdited is sent for the user's typing and not for setText(), so these two handlers need no
  // refreshing_ test.
  connect(NewSn, &QLineEdit::textEdited, this, [this](const QString& t) { model_.NewSn = t; });
  connect(Txt_Clock_0, &QLineEdit::textEdited, this, [this](const QString& t) { model_.Txt_Clock0 = t; });
  for (int k = 0; k < 2; ++k) {
    // currentTextChanged is also sent for changes made by code. Without the test, the clear() in
    // Refresh() would store an empty text in the model, and the text meant for the box would be
    // lost before it was written.
    connect(Combo1[k], &QComboBox::currentTextChanged, this, [this, k](const QString& t) {
      if (!refreshing_) model_.Combo1[static_cast<size_t>(k)].text = t;
    });
  }
  connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = List1->row(item);
    // The signal also comes when RefreshList() creates or changes items, which must not write
    // back. The bounds test covers an item that is not in the list, for which row() gives -1, and
    // a model list that has become shorter than the one shown.
    if (refreshing_ || row < 0 || row >= static_cast<int>(model_.List1.size())) return;
    model_.List1[static_cast<size_t>(row)].checked = item->checkState() == Qt::Checked;
  });
}

void Frm_Service::BuildEepromPage(QWidget* page) {
  Frame3 = MakeFrame(page, QStringLiteral("Frame3"), QStringLiteral("获取Qz-Eeprom地址0~255/256~512的有用数据"), 120,
                     120, 5800, 1560);
  Cmd_Dump = MakeButton(Frame3, QStringLiteral("Cmd_Dump"),
                        QStringLiteral("获取Qz-Eeprom内1～50地址内的数据,及FAT记录"), 240, 480, 5320, 600);

  Frame2 = MakeFrame(page, QStringLiteral("Frame2"), QStringLiteral("置QZ-EEPROM内指定地址范围内的数值："), 6120, 120,
                     5700, 1560);
  TXT_SetVal = TextBox(Frame2, QStringLiteral("TXT_SetVal"), QString(), 240, 660, 1200, 360);
  // The filter adds the key release to textEdited: the text reaches the model while the key goes
  // down, so it is already stored when TXT_SetVal_KeyUp() is called.
  TXT_SetVal->installEventFilter(this);
  Cmd_ClsEeprom0to255 = MakeButton(Frame2, QStringLiteral("Cmd_ClsEeprom0to255"),
                                   QStringLiteral("置QZ-EEPROM_ADD【0-255】内所有数"), 1560, 360, 3960, 420);
  Cmd_ClsEeprom256to512 = MakeButton(Frame2, QStringLiteral("Cmd_ClsEeprom256to512"),
                                     QStringLiteral("置QZ-EEPROM_ADD【256-511】内所有数"), 1560, 900, 3960, 420);

  Frame5 = MakeFrame(page, QStringLiteral("Frame5"), QString(), 120, 1800, 11700, 7920);
  Label1 = MakeLabel(Frame5, QStringLiteral("Label1"), QString(), 240, 300, 11220, 360, true);
  ListView1 = new QTreeWidget(Frame5);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setGeometry(Tw(240), Tw(780), Tw(11220), Tw(6420));
  // Three labels side by side: lefts 240, 3960 and 7680, each 3600 wide with 120 between them.
  for (int k = 0; k < 3; ++k) {
    Label4[k] = MakeLabel(Frame5, QStringLiteral("Label4_%1").arg(k), QString(), 240 + 3720 * k, 7380, 3600, 300);
  }

  connect(Cmd_Dump, &QPushButton::clicked, this, [this] { model_.Cmd_Dump_Click(); });
  connect(Cmd_ClsEeprom0to255, &QPushButton::clicked, this, [this] { model_.Cmd_ClsEeprom0to255_Click(); });
  connect(Cmd_ClsEeprom256to512, &QPushButton::clicked, this, [this] { model_.Cmd_ClsEeprom256to512_Click(); });
  connect(TXT_SetVal, &QLineEdit::textEdited, this, [this](const QString& t) { model_.TXT_SetVal = t; });
}

// Watches without consuming: the event is passed on to the base whether or not the model was
// called.
bool Frm_Service::eventFilter(QObject* watched, QEvent* e) {
  if (watched == TXT_SetVal && e->type() == QEvent::KeyRelease) model_.TXT_SetVal_KeyUp();
  return QDialog::eventFilter(watched, e);
}

void Frm_Service::Refresh() {
  // Stays set until the end so that the combo and list handlers ignore the signals these writes
  // cause; a return in between would leave them ignoring the user too.
  refreshing_ = true;
  Lbl_QzVer->setText(model_.Lbl_QzVer);
  Lbl_Sn->setText(model_.Lbl_Sn);
  Lbl_Pc_Clock->setText(model_.Lbl_Pc_Clock);
  SetText(Txt_Clock_0, model_.Txt_Clock0);
  SetText(NewSn, model_.NewSn);
  LabSN->setText(model_.LabSN);
  for (int k = 0; k < 5; ++k) LabChk[k]->setText(model_.LabChk[static_cast<size_t>(k)]);
  for (int k = 0; k < 2; ++k) {
    const ServiceCombo& c = model_.Combo1[static_cast<size_t>(k)];
    // The entries are compared first, because refilling would reset an unchanged combo at each
    // refresh. Filling an emptied combo selects its first entry, so the text comes afterwards:
    // with entries 1 and 2 and the text 2, an editable box shows 1 after addItems() and 2 after
    // setEditText().
    QStringList shown;
    for (int i = 0; i < Combo1[k]->count(); ++i) shown << Combo1[k]->itemText(i);
    if (shown != c.items) {
      Combo1[k]->clear();
      Combo1[k]->addItems(c.items);
    }
    if (Combo1[k]->currentText() != c.text) Combo1[k]->setEditText(c.text);
  }
  SetText(TXT_SetVal, model_.TXT_SetVal);
  Label1->setText(model_.Label1);
  for (int k = 0; k < 3; ++k) Label4[k]->setText(model_.Label4[static_cast<size_t>(k)]);
  RefreshList();
  RefreshListView();

  // One exchange at a time: every button waits while one runs; two never work at all.
  const bool idle = !model_.Busy();
  // The search goes through all descendants, so a button added to either page is covered without
  // being listed.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setEnabled(idle);
  // Must follow the loop, which has just enabled these two with the others when idle.
  Cmd_Clock_Write->setEnabled(false);
  CmdAutoMakeOne->setEnabled(false);
  refreshing_ = false;
}

void Frm_Service::RefreshList() {
  // Surplus rows go from the end, the rest are updated in place and lacking ones appended: five
  // rows shown against three lines lose the last two. takeItem() gives up ownership, so the item
  // has to be deleted here.
  const auto& lines = model_.List1;
  while (List1->count() > static_cast<int>(lines.size())) delete List1->takeItem(List1->count() - 1);
  for (size_t k = 0; k < lines.size(); ++k) {
    QListWidgetItem* item = static_cast<int>(k) < List1->count() ? List1->item(static_cast<int>(k)) : nullptr;
    if (!item) {
      item = new QListWidgetItem(List1);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    if (item->text() != lines[k].text) item->setText(lines[k].text);
    const Qt::CheckState state = lines[k].checked ? Qt::Checked : Qt::Unchecked;
    if (item->checkState() != state) item->setCheckState(state);
  }
}

void Frm_Service::RefreshListView() {
  if (model_.columns != shownColumns_) {
    shownColumns_ = model_.columns;
    ListView1->clear();
    ListView1->setColumnCount(static_cast<int>(shownColumns_.size()));
    QStringList titles;
    for (const ServiceColumn& c : shownColumns_) titles << c.title;
    ListView1->setHeaderLabels(titles);
    for (int k = 0; k < static_cast<int>(shownColumns_.size()); ++k) {
      ListView1->setColumnWidth(k, Tw(shownColumns_[static_cast<size_t>(k)].width));
    }
    // The clear() above removed the items, so the record of shown rows has to go too; otherwise
    // equal rows would pass the next test as shown and the table would stay empty.
    shownRows_.clear();
  }
  if (model_.rows == shownRows_) return;
  // Rows are only ever added after a clear, so keep what is shown when it is a prefix.
  const bool prefix =
      shownRows_.size() <= model_.rows.size() && std::equal(shownRows_.begin(), shownRows_.end(), model_.rows.begin());
  // The size test in front keeps std::equal, which reads as many model rows as are shown, from
  // running past the model's end.
  if (!prefix) {
    ListView1->clear();
    shownRows_.clear();
  }
  // Starts after the rows already shown. With A and B shown and A, B, C in the model, only C is
  // added; with just C in the model there is no prefix, the table has been cleared and filling
  // starts at 0.
  for (size_t k = shownRows_.size(); k < model_.rows.size(); ++k) {
    const auto& r = model_.rows[k];
    new QTreeWidgetItem(ListView1, QStringList{r[0], r[1], r[2]});
  }
  shownRows_ = model_.rows;
  WidenColumnsToContents(ListView1);
}

void Frm_Service::Closing() {
  Timer1->stop();
  UnloadStationShow();
}

void Frm_Service::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this, CentreOver::WholeScreen, CentreBox::InsideSizeAtFrame);
}

void OpenServiceWindow(QWidget* parent) {
  // Lives on the stack, so the window and its model are destroyed once exec() has returned.
  Frm_Service window(parent);
  window.exec();
}

}  // namespace qz
