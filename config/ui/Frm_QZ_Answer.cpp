/*
 * Builds the fixed-size window that shows what the device reported, as a column of captioned value
 * labels above a row of buttons. Clicks go straight to model_, which runs the steps and calls its
 * changed callback; Refresh() then copies the model's state back into the controls. The first show
 * queues one call of Activate(). Leaving takes a fixed path: the exit button asks the model, sets
 * exiting_ and calls accept(), and done() turns away whatever arrives while that flag is clear.
 */
#include "config/ui/Frm_QZ_Answer.h"

#include "config/ui/ConfigWidgets.h"
#include "core/ui/StatusWindowProgress.h"
#include "core/AccessWord.h"
#include "core/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace qz {
namespace {
constexpr int kWidth = 6270;
constexpr int kHeight = 5100;
constexpr int kLeftOnScreen = 200;
constexpr int kCaptionLeft = 240;
constexpr int kCaptionWidth = 1500;
constexpr int kValueLeft = 1800;
constexpr int kValueWidth = 4200;
constexpr int kRowTop = 480;
constexpr int kRowHeight = 330;
}  // namespace

bool CheckWindowServiceForm() { return ServiceMode || MatchesExactly(Secret::AccessWord, CommandLine().toLower()); }

Frm_QZ_Answer::Frm_QZ_Answer(QWidget* parent, const QzCheckEntries& entries)
    : Frm_QZ_Answer(parent, entries, CheckWindowServiceForm()) {}

// The predicate handed to the base captures this and reads model_, which is built after the base,
// so nothing may call it before the member initialisers have run.
Frm_QZ_Answer::Frm_QZ_Answer(QWidget* parent, const QzCheckEntries& entries, bool serviceForm)
    : StepDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
                 [this] { return model_.Busy(); }),
      model_(entries, serviceForm, StatusWindowProgress()) {
  setObjectName(QStringLiteral("Frm_QZ_Answer"));
  setWindowTitle(kCheckCaption);
  setFixedSize(Tw(kWidth), Tw(kHeight));

  // The picture box that holds the labels takes no clicks.
  Picture1 = new QWidget(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(0, 0, Tw(kWidth), Tw(kHeight));
  Picture1->setAttribute(Qt::WA_TransparentForMouseEvents);
  MakeTopLabel(Picture1, QStringLiteral("Label2"), QStringLiteral("-设备回馈信息-"), 2400, 120, 2400, 300);

  for (QLabel*& l : LBL_Huikui) l = nullptr;
  struct Row {
    const char* caption;
    QLabel** value;
    QString name;
  };
  const Row rows[] = {
      {"序列号：", &LBL_Huikui[3], QStringLiteral("LBL_Huikui_3")},
      {"开始巡检时间：", &LBL_Huikui[1], QStringLiteral("LBL_Huikui_1")},
      {"自动巡检间隔：", &LBL_Huikui[2], QStringLiteral("LBL_Huikui_2")},
      {"采样分辨率：", &LBL_Huikui[5], QStringLiteral("LBL_Huikui_5")},
      {"FAT指针：", &LBL_Huikui[6], QStringLiteral("LBL_Huikui_6")},
      {"储存空间：", &LBL_Huikui[4], QStringLiteral("LBL_Huikui_4")},
      {"设备时钟：", &LBL_Huikui[0], QStringLiteral("LBL_Huikui_0")},
      {"计算机时钟：", &Lbl_Pc_Clock, QStringLiteral("Lbl_Pc_Clock")},
  };
  // The table's order is the order on screen, while the index in LBL_Huikui is the model's index,
  // so a row can move without touching the model. Eight rows from 480 in steps of 330 leave y at
  // 3120, where the detail label goes.
  int y = kRowTop;
  int captionNo = 0;
  for (const Row& r : rows) {
    MakeTopLabel(Picture1, QStringLiteral("Label3_%1").arg(captionNo++), QString::fromUtf8(r.caption), kCaptionLeft, y,
                 kCaptionWidth, 300);
    *r.value = MakeTopLabel(Picture1, r.name, QString(), kValueLeft, y, kValueWidth, 300);
    y += kRowHeight;
  }
  Label1 = MakeTopLabel(Picture1, QStringLiteral("Label1"), QStringLiteral("详情"), kValueLeft, y, kValueWidth, 900);
  Label1->setWordWrap(true);

  // The SMS rows are computed and logged, never seen.
  Pic_Gsm = new QWidget(Picture1);
  Pic_Gsm->setObjectName(QStringLiteral("Pic_Gsm"));
  Pic_Gsm->setGeometry(0, Tw(y + 960), Tw(kWidth), Tw(1000));
  MakeTopLabel(Pic_Gsm, QStringLiteral("Label4_0"), QStringLiteral("短信中心："), kCaptionLeft, 0, kCaptionWidth, 300);
  LBL_Huikui[7] = MakeTopLabel(Pic_Gsm, QStringLiteral("LBL_Huikui_7"), QString(), kValueLeft, 0, kValueWidth, 300);
  MakeTopLabel(Pic_Gsm, QStringLiteral("Label4_1"), QStringLiteral("目标手机号："), kCaptionLeft, 330, kCaptionWidth,
               300);
  LBL_Huikui[8] = MakeTopLabel(Pic_Gsm, QStringLiteral("LBL_Huikui_8"), QString(), kValueLeft, 330, kValueWidth, 300);
  Check1 = new QCheckBox(QStringLiteral("短信发送启用设置："), Pic_Gsm);
  Check1->setObjectName(QStringLiteral("Check1"));
  Check1->setGeometry(Tw(kCaptionLeft), Tw(660), Tw(2400), Tw(300));
  Check1Note = MakeTopLabel(Pic_Gsm, QStringLiteral("Check1Note"), QStringLiteral("-"), 2700, 660, 1500, 300);
  // Hiding the container hides its children, yet they must exist: Refresh() writes labels 7 and 8,
  // Check1 and its note on each call.
  Pic_Gsm->hide();

  const int buttonsTop = kHeight - 720;
  CmdSetInfo = MakeButton(this, QStringLiteral("CmdSetInfo"), QStringLiteral("设置信息"), 240, buttonsTop, 1320, 420);
  CmdChk_Fat =
      MakeButton(this, QStringLiteral("CmdChk_Fat"), QStringLiteral("设备分区表"), 1680, buttonsTop, 1320, 420);
  Cmd_Clock = MakeButton(this, QStringLiteral("Cmd_Clock"), QStringLiteral("设备时钟"), 3120, buttonsTop, 1320, 420);
  Command1 = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("退 出"), 4680, buttonsTop, 1320, 420);
  // Just beyond the right edge, as the service form has it.
  AutoCmd =
      MakeButton(this, QStringLiteral("AutoCmd"), QStringLiteral("自动执行以上按钮"), 6360, buttonsTop, 1800, 420);
  AutoCmd->setVisible(model_.autoVisible);

  connect(CmdSetInfo, &QPushButton::clicked, this, [this] { model_.CmdSetInfo_Click(); });
  connect(CmdChk_Fat, &QPushButton::clicked, this, [this] { model_.CmdChk_Fat_Click(); });
  connect(Cmd_Clock, &QPushButton::clicked, this, [this] { model_.Cmd_Clock_Click(); });
  connect(AutoCmd, &QPushButton::clicked, this, [this] { model_.AutoCmd_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] {
    if (!model_.Command1_Click()) return;
    // Has to be set before accept(), which ends in done(); with the flag clear, done() would
    // return and the window would stay open.
    exiting_ = true;
    accept();
  });

  // Hooked up once the controls exist, because Refresh() writes through their pointers; the direct
  // call then shows the model's initial state.
  model_.changed = [this] { Refresh(); };
  Refresh();
}

// The callback captures this, so it is dropped before the members and child widgets go.
Frm_QZ_Answer::~Frm_QZ_Answer() { model_.changed = nullptr; }

void Frm_QZ_Answer::Refresh() {
  for (int k = 0; k < 9; ++k) ApplyLabel(LBL_Huikui[k], model_.LBL_Huikui[static_cast<size_t>(k)]);
  LBL_Huikui[4]->setProperty("Tag", model_.storageTag);
  ApplyLabel(Lbl_Pc_Clock, model_.Lbl_Pc_Clock);
  ApplyLabel(Label1, model_.Label1);
  Check1->setChecked(model_.Check1);
  ApplyTextColor(Check1, model_.Check1Color);
  ApplyLabel(Check1Note, model_.Check1Note);
  // A step in progress disables all five buttons; when idle, the first three also follow the
  // model's own flags.
  const bool idle = !model_.Busy();
  CmdSetInfo->setEnabled(model_.buttonsEnabled[0] && idle);
  CmdChk_Fat->setEnabled(model_.buttonsEnabled[1] && idle);
  Cmd_Clock->setEnabled(model_.buttonsEnabled[2] && idle);
  Command1->setEnabled(idle);
  AutoCmd->setEnabled(idle);
}

void Frm_QZ_Answer::Place() {
  if (QScreen* s = screen()) {
    const QRect g = s->availableGeometry();
    // The frame's height counts, title bar included: with 1040 pixels available from 0 and a frame
    // of 380, the top goes to 330.
    move(g.x() + Tw(kLeftOnScreen), g.y() + (g.height() - frameGeometry().height()) / 2);
  }
}

void Frm_QZ_Answer::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Place();
  if (activated_) return;
  activated_ = true;
  // Queued so that the show finishes first and the check runs from the event loop; activated_
  // keeps a later show from starting it again.
  QTimer::singleShot(0, this, [this] { model_.Activate(); });
}

void Frm_QZ_Answer::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Place();
}

void Frm_QZ_Answer::keyPressEvent(QKeyEvent* e) {
  // Only the exit button closes the window.
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

// QDialog's accept(), reject() and close handling all come through here, so one test covers them
// together.
void Frm_QZ_Answer::done(int r) {
  if (!exiting_) return;
  StepDialog::done(r);
}

}  // namespace qz
