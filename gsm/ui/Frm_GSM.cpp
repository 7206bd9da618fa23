/*
 * Builds the dialog from a table of controls and keeps it in step with a settings model. User
 * input goes through the connections made in Wire into model_, either as a plain value or as a
 * call of one of its handlers. The model reports back through its changed hook, and Refresh then
 * copies its whole state into the controls. While that copy runs, refreshing_ stops the combo
 * boxes from writing their texts back. The constructor needs its order: controls first, then the
 * wiring and hooks, then Load.
 */
#include "gsm/ui/Frm_GSM.h"

#include "core/IniFile.h"
#include "core/ui/FrmMyTip.h"
#include "gsm/KeyFilter.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <type_traits>

namespace qz {
namespace {

// Twips, like the positions in the table, and turned into pixels by Tw. The size follows from the
// table: a group at 120 with width 4920 plus a margin of 120 gives 5160, and the bottom row at
// 8280 with height 420 plus 120 gives 8820.
constexpr int kFormWidthTw = 5160;
constexpr int kFormHeightTw = 8820;
constexpr int kText1WidthTw = 4215;
constexpr int kText1HeightTw = 1305;
const QString kLine = QStringLiteral("9600,n,8,1");

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w, int h) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  c->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return c;
}

GsmNumberBox* NumberBox(QWidget* parent, const QString& name, int x, int y, int w, int h) {
  auto* b = new GsmNumberBox(parent);
  b->setObjectName(name);
  b->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return b;
}

// The controls in the order they are made (the tab order); the parent is named, "" for the window.
// Twips; the forwarding interval's box is placed in its label's text afterwards.
enum class GsmKind { Frame, Label, Combo, Button, Check, Number, Note, StatusBar };
// One row of the table. The position is relative to the parent, not to the window. The caption is
// used only for frames, labels, buttons and check boxes.
struct GsmControl {
  GsmKind kind;
  const char* parent;
  const char* name;
  QString caption;
  int x, y, w, h;
};

// A group must stand above the controls inside it, because MakeControl looks the parent up among
// the widgets already made. Names must be unique, as TakeControls finds the controls by them.
const GsmControl kGsmControls[] = {
    // 1: the port.
    {GsmKind::Frame, "", "Frame2", QStringLiteral("1、通讯参数设定:"), 120, 120, 4920, 2400},
    {GsmKind::Label, "Frame2", "Label3", QStringLiteral("USB数据适配线驱动程序"), 240, 300, 4440, 300},
    {GsmKind::Label, "Frame2", "Label1", QStringLiteral("通讯端口(&C):"), 240, 720, 1300, 300},
    {GsmKind::Combo, "Frame2", "Com_x", {}, 1560, 680, 1100, 330},
    {GsmKind::Label, "Frame2", "LabCOM", QStringLiteral("<-"), 2760, 720, 2040, 300},
    {GsmKind::Label, "Frame2", "Label2", QStringLiteral("发送参数(&S):"), 240, 1110, 1300, 300},
    {GsmKind::Combo, "Frame2", "send_bps", {}, 1560, 1070, 1800, 330},
    {GsmKind::Label, "Frame2", "Label4", QStringLiteral("接收参数(&S):"), 240, 1500, 1300, 300},
    {GsmKind::Combo, "Frame2", "rcv_bps", {}, 1560, 1460, 1800, 330},
    {GsmKind::Button, "Frame2", "CmdTestForGsmOn", QStringLiteral("自动检查GSM-MODEM"), 240, 1890, 4440, 390},
    // 2: the test message.
    {GsmKind::Frame, "", "Frame1", QStringLiteral("2、测试："), 120, 2640, 4920, 1260},
    {GsmKind::Label, "Frame1", "Label5", QStringLiteral("发送测试短信到："), 240, 300, 1800, 300},
    {GsmKind::Label, "Frame1", "LabNote", QStringLiteral("<-提示"), 3600, 690, 1200, 300},
    {GsmKind::Number, "Frame1", "Txt_MibolCode", {}, 240, 660, 3240, 330},
    {GsmKind::Button, "Frame1", "CmdSendTestSmS", QStringLiteral("发测试短信"), 3480, 270, 1320, 390},
    // 3: reception on this computer.
    {GsmKind::Frame, "", "Frame3", QStringLiteral("3、本计算机上短信接收设置："), 120, 4020, 4920, 2520},
    {GsmKind::Label, "Frame3", "Label6", QStringLiteral("短信接收的自动巡检时间间隔："), 240, 300, 4440, 300},
    {GsmKind::Combo, "Frame3", "Combo_Timedist", {}, 240, 640, 1560, 330},
    {GsmKind::Button, "Frame3", "CmdDefault", QStringLiteral("恢复默认值"), 1920, 610, 1440, 390},
    {GsmKind::Frame, "Frame3", "FrameMore", QStringLiteral("当收到短信时："), 240, 1100, 4440, 660},
    {GsmKind::Check, "FrameMore", "Check1_0", QStringLiteral("声音提示"), 120, 300, 1800, 300},
    {GsmKind::Check, "FrameMore", "Check1_1", QStringLiteral("即时显示内容"), 2040, 300, 2280, 300},
    {GsmKind::Check, "Frame3", "GsmUseCheck", QStringLiteral("启用本机短信接收功能"), 240, 1860, 4440, 300},
    {GsmKind::Check, "Frame3", "Check_ifDele", QStringLiteral("读取后保留TC35i模块内的短信"), 240, 2160, 4440, 300},
    // 4: forwarding.
    {GsmKind::Frame, "", "Frame4", QStringLiteral("4、短信转发设置："), 120, 6660, 4920, 1500},
    {GsmKind::Label, "Frame4", "Label7", QStringLiteral("短信转发到："), 240, 330, 1200, 300},
    {GsmKind::Number, "Frame4", "FwGsmCode", {}, 1440, 300, 3240, 330},
    {GsmKind::Label, "Frame4", "Label8", QStringLiteral("短信转发行为：每一次。"), 240, 750, 4440, 300},
    {GsmKind::Combo, "Frame4", "Combo_FwGsm", {}, 0, 710, 1800, 330},
    {GsmKind::Check, "Frame4", "Check1_2", QStringLiteral("启用短信转发功能"), 240, 1110, 4440, 300},
    // The busy note lies over the groups; its size is set once the window is built.
    {GsmKind::Note, "", "Text1", {}, 0, 0, 0, 0},
    {GsmKind::Button, "", "cmd_date_time", QStringLiteral("调整PC日期时间"), 120, 8280, 1800, 420},
    {GsmKind::StatusBar, "", "StatusBar1", {}, 2040, 8280, 1560, 420},
    {GsmKind::Button, "", "CmdExit", QStringLiteral("确定"), 3720, 8280, 1320, 420},
};

void MakeControl(QWidget* window, const GsmControl& c) {
  // The search goes through all levels, so FrameMore is found although it lies inside Frame3. An
  // unknown parent name would give a null parent.
  QWidget* parent = *c.parent ? window->findChild<QWidget*>(QString::fromLatin1(c.parent)) : window;
  const QString name = QString::fromLatin1(c.name);
  switch (c.kind) {
    case GsmKind::Frame: MakeFrame(parent, name, c.caption, c.x, c.y, c.w, c.h); break;
    case GsmKind::Label: MakeLabel(parent, name, c.caption, c.x, c.y, c.w, c.h); break;
    case GsmKind::Combo: MakeCombo(parent, name, c.x, c.y, c.w, c.h); break;
    case GsmKind::Button: MakeButton(parent, name, c.caption, c.x, c.y, c.w, c.h); break;
    case GsmKind::Check: Check(parent, name, c.caption, c.x, c.y, c.w, c.h); break;
    case GsmKind::Number: NumberBox(parent, name, c.x, c.y, c.w, c.h); break;
    // Gets no geometry here: the constructor sets its size and Refresh its position.
    case GsmKind::Note: (new QLabel(parent))->setObjectName(name); break;
    case GsmKind::StatusBar: {
      auto* bar = new QStatusBar(parent);
      bar->setObjectName(name);
      bar->setGeometry(Tw(c.x), Tw(c.y), Tw(c.w), Tw(c.h));
      break;
    }
  }
}

// The busy note: centred white text on the highlight colour, 12 points, hidden until a step runs.
void StyleBusyNote(QLabel* note) {
  // Plain text keeps a message with angle brackets from being read as markup.
  note->setTextFormat(Qt::PlainText);
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  // A label paints no background of its own, so without this the groups under the note would show
  // through.
  note->setAutoFillBackground(true);
  QPalette notePalette = note->palette();
  // The colour is taken from the active group and set for all groups, so the note looks the same
  // while the window is inactive.
  notePalette.setColor(QPalette::Window, notePalette.color(QPalette::Active, QPalette::Highlight));
  notePalette.setColor(QPalette::WindowText, Qt::white);
  note->setPalette(notePalette);
  QFont noteFont = note->font();
  noteFont.setPointSize(12);
  note->setFont(noteFont);
  note->hide();
}

// The focus goes or comes with the whole window (or a pop-up menu), not from one control to another.
bool WithItsWindow(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

void Apply(QLabel* label, const GsmLabelState& state) {
  label->setText(state.text);
  QPalette p = label->palette();
  // Without a colour in the state the application's default comes back, so a colour from an
  // earlier state does not linger.
  p.setColor(QPalette::WindowText, state.color ? VbColor(*state.color) : QPalette().color(QPalette::WindowText));
  label->setPalette(p);
}

// Replaces the entries only when they differ. Clearing the box empties its text and filling it
// again selects the first entry, so the text is saved before and put back after.
void SetList(QComboBox* c, const QStringList& items) {
  QStringList now;
  for (int i = 0; i < c->count(); ++i) now << c->itemText(i);
  if (now == items) return;
  const QString text = c->currentText();
  c->clear();
  c->addItems(items);
  c->setEditText(text);
}

// Writes only a different text: setting it again would move the cursor to the end while the user
// is typing in the middle.
void SetEditText(QComboBox* c, const QString& text) {
  if (c->currentText() != text) c->setEditText(text);
}

// Skips an equal text for the same reason as SetEditText.
void SetLineText(QLineEdit* e, const QString& text) {
  if (e->text() != text) e->setText(text);
}

}  // namespace

// textEdited comes from the user's edits and not from setText, so a prompt set by the program is
// not cut to digits. This connection is made before those in Wire and so runs first, which lets
// them read the cut text.
GsmNumberBox::GsmNumberBox(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, &GsmNumberBox::KeepDigits);
}

void GsmNumberBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // False only when the focus returns with the window or after a menu and the box already held it.
  // Tabbing in from another control calls gotFocus; switching to another program and back does
  // not.
  const bool movedHere = !WithItsWindow(e->reason()) || !holdsFocus_;
  holdsFocus_ = true;
  if (movedHere && gotFocus) gotFocus();
}

void GsmNumberBox::focusOutEvent(QFocusEvent* e) {
  // Losing the focus with the window (or to a pop-up menu) keeps it the window's focus widget.
  if (!WithItsWindow(e->reason())) holdsFocus_ = false;
  QLineEdit::focusOutEvent(e);
}

void GsmNumberBox::keyPressEvent(QKeyEvent* e) {
  // Typed characters, backspace and Return go through the key filter; shortcuts and editing keys
  // pass.
  const QString typed = e->text();
  // Codes below 0x20 other than 8 and 13, such as Tab (9), skip the filter, and so do keys held
  // with Ctrl, Alt or Meta, so that Ctrl+V still pastes.
  if (!typed.isEmpty() && (typed[0].unicode() >= 0x20 || typed[0].unicode() == 8 || typed[0].unicode() == 13) &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    // A result of 0 means the key is refused. The event stays accepted, so it does not travel on
    // to the dialog.
    if (FilterKeyAscii(typed[0].unicode(), kGsmNumberChars, true) == 0) return;
  }
  QLineEdit::keyPressEvent(e);
}

// Cuts the text to its allowed characters and keeps the cursor behind the same digit, since
// setText alone would put it at the end. With "12ab3" and the cursor at 4, the part before it,
// "12ab", keeps 2 characters: the text becomes "123" with the cursor at 2. The setText here does
// not emit textEdited, so the method does not call itself again.
void GsmNumberBox::KeepDigits() {
  const QString kept = KeepAllowedChars(text(), kGsmNumberChars);
  if (kept == text()) return;
  const int cursor = static_cast<int>(KeepAllowedChars(text().left(cursorPosition()), kGsmNumberChars).size());
  setText(kept);
  setCursorPosition(cursor);
}

// The base class is built before model_, so the busy callback only captures this and must not be
// called until model_ exists.
Frm_GSM::Frm_GSM(QWidget* parent, GsmSettingsModel::Sources sources)
    : StepDialog(parent,
                 Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                 [this] { return model_.Busy(); }),
      model_(std::move(sources)) {
  setObjectName(QStringLiteral("Frm_GSM"));
  setWindowTitle(QStringLiteral("接收短信-通讯参数配置:"));
  setFixedSize(Tw(kFormWidthTw), Tw(kFormHeightTw));
  BuildControls();
  // Wired after the controls have their starting texts, so that those texts ("1" for the port, for
  // example) are not written into the model.
  Wire();
  // Set before Load, so that a change reported while loading already reaches the controls.
  model_.changed = [this] { Refresh(); };
  model_.focusTestNumber = [this] { Txt_MibolCode->setFocus(Qt::OtherFocusReason); };
  model_.Load();
  Text1->resize(Tw(kText1WidthTw), Tw(kText1HeightTw));
  // The focus starts on a button, so no number box is emptied by opening the dialog.
  CmdExit->setFocus(Qt::OtherFocusReason);
}

// The hooks use this window's controls, so they are taken away before the members and child
// widgets are destroyed.
Frm_GSM::~Frm_GSM() {
  model_.changed = nullptr;
  model_.focusTestNumber = nullptr;
}

// The steps after TakeControls use the member pointers, which hold nothing usable until it has
// run.
void Frm_GSM::BuildControls() {
  for (const GsmControl& c : kGsmControls) MakeControl(this, c);
  TakeControls();
  SetUpPortGroup();
  SetUpTestGroup();
  SetUpReceptionGroup();
  PlaceForwardingInterval();
  StyleBusyNote(Text1);
  StatusBar1->setSizeGripEnabled(false);
  // No default button: Return acts only on the button that holds the focus (keyPressEvent).
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  // The typed boxes complete nothing: Return in one keeps its text as shown (a completer would
  // replace a loaded text by its first entry).
  for (QComboBox* c : {Com_x, Combo_Timedist, Combo_FwGsm}) c->setCompleter(nullptr);
}

// Fills the member pointers from the names in the table. A name that is missing there, or whose
// widget has another type, leaves a null pointer, and later code uses the pointers without testing
// them, so the table and this list must change together.
void Frm_GSM::TakeControls() {
  const auto take = [this](auto*& member, const char* name) {
    // The widget type comes from the member itself: for Check1[0] the search is for a QCheckBox
    // named "Check1_0".
    member = findChild<std::remove_reference_t<decltype(member)>>(QString::fromLatin1(name));
  };
  take(Frame2, "Frame2");
  take(Label3, "Label3");
  take(Com_x, "Com_x");
  take(LabCOM, "LabCOM");
  take(send_bps, "send_bps");
  take(rcv_bps, "rcv_bps");
  take(CmdTestForGsmOn, "CmdTestForGsmOn");
  take(Frame1, "Frame1");
  take(LabNote, "LabNote");
  take(Txt_MibolCode, "Txt_MibolCode");
  take(CmdSendTestSmS, "CmdSendTestSmS");
  take(Frame3, "Frame3");
  take(Combo_Timedist, "Combo_Timedist");
  take(CmdDefault, "CmdDefault");
  take(FrameMore, "FrameMore");
  take(Check1[0], "Check1_0");
  take(Check1[1], "Check1_1");
  take(GsmUseCheck, "GsmUseCheck");
  take(Check_ifDele, "Check_ifDele");
  take(Frame4, "Frame4");
  take(FwGsmCode, "FwGsmCode");
  take(Combo_FwGsm, "Combo_FwGsm");
  take(Check1[2], "Check1_2");
  take(Text1, "Text1");
  take(cmd_date_time, "cmd_date_time");
  take(StatusBar1, "StatusBar1");
  take(CmdExit, "CmdExit");
}

// 1: the port and the fixed line settings, each with its caption as the buddy (the caption's "&"
// marks its access key), and the detection's timer.
void Frm_GSM::SetUpPortGroup() {
  PaintText(Label3, kGsmRed);
  findChild<QLabel*>(QStringLiteral("Label1"))->setBuddy(Com_x);
  findChild<QLabel*>(QStringLiteral("Label2"))->setBuddy(send_bps);
  findChild<QLabel*>(QStringLiteral("Label4"))->setBuddy(rcv_bps);
  Com_x->setEditText(QStringLiteral("1"));
  // Both boxes only display the line settings: they are read-only and disabled, and Wire connects
  // nothing to them.
  for (QComboBox* c : {send_bps, rcv_bps}) {
    c->setEditText(kLine);
    c->lineEdit()->setReadOnly(true);
    c->setEnabled(false);
  }
  // Refresh starts and stops it as the model asks. It is not single-shot, so it keeps ticking
  // until the model clears Timer1Enabled or the dialog closes.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kGsmDetectDelayMs);
}

// 2: the test message.
void Frm_GSM::SetUpTestGroup() {
  LabNote->setCursor(Qt::PointingHandCursor);
  Txt_MibolCode->setText(QStringLiteral("在此输入接收“测试短信”的手机号"));
  Txt_MibolCode->setToolTip(QStringLiteral("提示：建议输入您自己的手机号码"));
}

// 3: reception on this computer.
void Frm_GSM::SetUpReceptionGroup() {
  Combo_Timedist->setEditText(QStringLiteral("15分钟"));
  // Stays hidden until Refresh finds Check_ifDeleVisible set in the model.
  Check_ifDele->hide();
}

// 4: forwarding. The interval box sits in the gap of its label's text.
void Frm_GSM::PlaceForwardingInterval() {
  FwGsmCode->setProperty("Tag", QStringLiteral("在此输入手机号"));
  const QString before = QStringLiteral("短信转发行为：每");
  const QString after = QStringLiteral("一次。");
  auto* behaviour = findChild<QLabel*>(QStringLiteral("Label8"));
  // Blanks are measured as the label draws them (their widths are fractional).
  const QFontMetrics fm(behaviour->font());
  // Pixels from here on. If the text before the gap is 100 wide and the box 120, the box starts at
  // 104 and the text after it may start at 228 at the earliest.
  const int comboWidth = Tw(1800);
  const int gap = 4;
  const int comboLeft = fm.horizontalAdvance(before) + gap;
  // Blanks are added until the text reaches past the box and both gaps. In that example, blanks 4
  // pixels wide would take 32 of them: 100 + 128 = 228.
  QString blanks;
  while (fm.horizontalAdvance(before + blanks) < comboLeft + comboWidth + gap) blanks += QLatin1Char(' ');
  behaviour->setText(before + blanks + after);
  // The label and the box share the parent Frame4, so the label's position can be used directly.
  // This replaces the 0 given as x in the table; y stays as it was.
  Combo_FwGsm->move(behaviour->x() + behaviour->contentsRect().left() + comboLeft, Combo_FwGsm->y());
}

// Check boxes are connected through clicked, which setChecked does not emit, so Refresh cannot set
// off their handlers. The combo boxes' editTextChanged also comes from changes by the program and
// therefore needs the refreshing_ test.
void Frm_GSM::Wire() {
  connect(Timer1, &QTimer::timeout, this, [this] { model_.Timer1_Timer(); });
  connect(CmdTestForGsmOn, &QPushButton::clicked, this, [this] { model_.CmdTestForGsmOn_Click(); });
  connect(CmdSendTestSmS, &QPushButton::clicked, this, [this] { model_.CmdSendTestSmS_Click(); });
  connect(CmdDefault, &QPushButton::clicked, this, [this] { model_.CmdDefault_Click(); });
  connect(cmd_date_time, &QPushButton::clicked, this, [this] { model_.cmd_date_time_Click(); });
  connect(CmdExit, &QPushButton::clicked, this, [this] {
    // Refresh disables this button while the model is busy; the test also covers a busy state that
    // has not been shown yet.
    if (model_.Busy()) return;
    // Settings that could not be stored are told, and the dialog stays open.
    if (!model_.MymySaveSettg()) {
      Ui().MessageBox(SettingsNotSavedMessage());
      return;
    }
    accept();
  });

  connect(Com_x, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!refreshing_) model_.Com_x = t;
  });
  connect(Combo_Timedist, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!refreshing_) model_.Combo_Timedist = t;
  });
  connect(Combo_FwGsm, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!refreshing_) model_.Combo_FwGsm = t;
  });
  // The boxes' own texts: a pasted text has been cut to its digits by then.
  connect(Txt_MibolCode, &QLineEdit::textEdited, this, [this] { model_.Txt_MibolCode = Txt_MibolCode->text(); });
  connect(FwGsmCode, &QLineEdit::textEdited, this, [this] { model_.FwGsmCode = FwGsmCode->text(); });
  Txt_MibolCode->gotFocus = [this] { model_.Txt_MibolCode_GotFocus(); };
  FwGsmCode->gotFocus = [this] { model_.FwGsmCode_GotFocus(); };

  connect(GsmUseCheck, &QCheckBox::clicked, this, [this](bool on) { model_.GsmUseCheck_Click(on); });
  // Only the first two are plain values. The third switches forwarding and goes through a handler
  // of the model, so it is connected apart.
  for (int i = 0; i < 2; ++i) {
    connect(Check1[i], &QCheckBox::clicked, this, [this, i](bool on) { model_.Check1[static_cast<size_t>(i)] = on; });
  }
  connect(Check1[2], &QCheckBox::clicked, this, [this](bool on) { model_.Check1_2_MouseUp(on); });
  connect(Check_ifDele, &QCheckBox::clicked, this, [this](bool on) { model_.Check_ifDele = on; });

  // A label has no clicked signal, so eventFilter watches for the mouse release.
  LabNote->installEventFilter(this);
}

// Copies everything, whatever has changed, so the model needs just one hook. Each list goes before
// its text: SetList keeps the old text, and SetEditText then puts in the model's.
void Frm_GSM::Refresh() {
  refreshing_ = true;
  SetList(Combo_Timedist, model_.Combo_TimedistList);
  SetEditText(Combo_Timedist, model_.Combo_Timedist);
  SetLineText(FwGsmCode, model_.FwGsmCode);
  SetList(Combo_FwGsm, model_.Combo_FwGsmList);
  SetEditText(Combo_FwGsm, model_.Combo_FwGsm);
  for (size_t i = 0; i < 3; ++i) Check1[i]->setChecked(model_.Check1[i]);
  SetList(Com_x, model_.Com_xList);
  SetEditText(Com_x, model_.Com_x);
  Apply(LabCOM, model_.LabCOM);
  // One refusal per line; with none the tooltip is empty and does not appear.
  LabCOM->setToolTip(model_.portRefusals.join(QLatin1Char('\n')));
  GsmUseCheck->setChecked(model_.GsmUseCheck);
  FrameMore->setEnabled(model_.FrameMoreEnabled);
  Apply(Label3, model_.Label3);
  Check_ifDele->setChecked(model_.Check_ifDele);
  Check_ifDele->setVisible(model_.Check_ifDeleVisible);
  SetLineText(Txt_MibolCode, model_.Txt_MibolCode);

  Text1->setText(model_.Text1.text);
  Text1->move(Tw(model_.Text1.left), Tw(model_.Text1.top));
  Text1->setVisible(model_.Text1.visible);
  // The bottom buttons and the status bar are made after the note and would otherwise be drawn
  // over it.
  if (model_.Text1.visible) Text1->raise();

  // Starting a running timer would begin its interval again, so frequent refreshes could put off
  // the tick without end.
  if (model_.Timer1Enabled && !Timer1->isActive()) Timer1->start();
  if (!model_.Timer1Enabled) Timer1->stop();
  CmdExit->setEnabled(!model_.Busy());
  refreshing_ = false;
}

// Adds up in twips and turns the sum into screen pixels at the end. With the window at 3000,
// Frame1 at 120 and a number box 3240 wide, left is 3000 + 120 + 1620 = 4740. Taking off half the
// balloon's height centres it on the top edge of Frame1.
void Frm_GSM::LabNote_Click() {
  FrmMyTip* tip = MyTip();
  tip->Text1->setPlainText(GsmSettingsModel::NumberHint());
  const int left = PxToTw(frameGeometry().x()) + PxToTw(Frame1->x()) + PxToTw(Txt_MibolCode->width()) / 2;
  const int top = PxToTw(frameGeometry().y()) + PxToTw(Frame1->y()) - PxToTw(tip->height()) / 2;
  tip->move(Tw(left), Tw(top));
  tip->Show(true);
}

// Keeps a pending tick from starting a detection step in the model after the close.
void Frm_GSM::Closing() { Timer1->stop(); }

void Frm_GSM::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this, CentreOver::WholeScreen, CentreBox::InsideSizeAtFrame);
}

// Catches Escape and Return before QDialog can turn them into a reject or a click on a default
// button. With autoDefault off, a focused button leaves Return to the dialog.
void Frm_GSM::keyPressEvent(QKeyEvent* e) {
  // No cancel button: Escape does not close the dialog.
  if (e->key() == Qt::Key_Escape) return;
  // No default button: Return in a box does nothing; on a button it presses that button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // The cast gives null for a combo or number box, so Return is swallowed there.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isEnabled() && button->window() == this) button->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Any mouse button released on the label opens the hint; returning true ends the event there.
bool Frm_GSM::eventFilter(QObject* watched, QEvent* e) {
  if (watched == LabNote && e->type() == QEvent::MouseButtonRelease) {
    LabNote_Click();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// The result of exec is not needed, because the settings are stored by the CmdExit handler before
// it accepts.
void ShowFrmGsm(QWidget* parent) {
  Frm_GSM dialog(parent);
  dialog.exec();
}

}  // namespace qz
