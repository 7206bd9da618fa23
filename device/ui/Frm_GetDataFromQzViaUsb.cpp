/*
 * Puts a UsbDownloadModel on screen and holds no download logic itself. Button clicks and a
 * one-second timer go into the model; the model answers through its changed callback, and Refresh
 * then copies its whole state into the controls. Because Refresh touches every label and button,
 * the constructor must create them all before it sets the callback and calls Load. Closing stops
 * the timer, and the destructor detaches the callback before the members go.
 */
#include "device/ui/Frm_GetDataFromQzViaUsb.h"

#include "device/ui/DeviceWidgets.h"
#include "platform/Twips.h"
#include "platform/ui/Controls.h"
#include "core/AccessWord.h"
#include "core/ui/StatusWindow.h"
#include "core/ui/StatusWindowProgress.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace qz {
namespace {

// A state without a colour takes the application's default text colour explicitly. The label keeps
// its palette between calls, so skipping this case would leave the colour of an earlier message in
// place.
void Apply(QLabel* label, const LabelState& state) {
  label->setText(state.text);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, state.color ? *state.color : QPalette().color(QPalette::WindowText));
  label->setPalette(p);
  label->setVisible(state.visible);
}

// The feedback column: caption and value label of each row, in twips inside the panel.
constexpr int kRowTop = 300;
constexpr int kRowHeight = 330;
// Captions end at 120 + 1500 = 1620, which leaves a gap of 60 before the values. These end at 1680
// + 3000 = 4680, inside the 4860 wide panel.
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 1500;
constexpr int kValueLeft = 1680;
constexpr int kValueWidth = 3000;

}  // namespace

// Takes the service flag from the command line; the other constructor accepts it directly, so
// either form can be opened whatever the command line says.
Frm_GetDataFromQzViaUsb::Frm_GetDataFromQzViaUsb(QWidget* parent)
    : Frm_GetDataFromQzViaUsb(parent, CommandLineIsAccessWord()) {}

// The base class receives the lambda before model_ is constructed. It may therefore be stored
// during construction but not called until the members exist.
Frm_GetDataFromQzViaUsb::Frm_GetDataFromQzViaUsb(QWidget* parent, bool serviceForm)
    : StepDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
                 [this] { return model_.Busy(); }),
      model_(serviceForm, StatusWindowProgress()) {
  setObjectName(QStringLiteral("Frm_GetDataFromQzViaUsb"));
  setWindowTitle(QStringLiteral("从QZ设备中获取数据(通过USB数据线方式)："));
  setFixedSize(Tw(8340), Tw(6120));

  MakeDeviceLabel(this, QStringLiteral("Label1"), QStringLiteral("USB适配线与计算机连接状态："), 240, 150, 2760, 300);
  LabUSB = MakeDeviceLabel(this, QStringLiteral("LabUSB"), QString(), 3000, 150, 1800, 300);

  // The feedback column takes no clicks.
  Frame2 = new QGroupBox(QStringLiteral("-设备回馈信息-"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(Tw(120), Tw(540), Tw(4860), Tw(5040));
  Frame2->setAttribute(Qt::WA_TransparentForMouseEvents);
  struct Row {
    const char* caption;
    QLabel** value;
    QString name;
    int lines;
  };
  for (int k = 0; k < 7; ++k) LBL_Huikui[k] = nullptr;
  // The order of this table is the order on screen and is independent of the LBL_Huikui indexes.
  // Each entry holds the address of the member that the loop below fills, and all seven indexes
  // must appear because Refresh uses each one.
  const Row rows[] = {
      {"当前ＱＺ序列号：", &LBL_Huikui[3], QStringLiteral("LBL_Huikui_3"), 1},
      {"QZ设备类型：", &Lbl_QZ_DevStyle, QStringLiteral("Lbl_QZ_DevStyle"), 1},
      {"容量：", &LabRsLd, QStringLiteral("LabRsLd"), 1},
      {"设备固件版本：", &Ver_Label, QStringLiteral("Ver_Label"), 1},
      {"开始巡检时间：", &LBL_Huikui[1], QStringLiteral("LBL_Huikui_1"), 1},
      {"自动巡检间隔：", &LBL_Huikui[2], QStringLiteral("LBL_Huikui_2"), 1},
      {"采样分辨率：", &LBL_Huikui[5], QStringLiteral("LBL_Huikui_5"), 1},
      {"FAT指针：", &LBL_Huikui[6], QStringLiteral("LBL_Huikui_6"), 1},
      {"储存空间：", &LBL_Huikui[4], QStringLiteral("LBL_Huikui_4"), 3},
      {"QZ设备时钟：", &LBL_Huikui[0], QStringLiteral("LBL_Huikui_0"), 1},
      {"计算机时钟：", &Lbl_Pc_Clock, QStringLiteral("Lbl_Pc_Clock"), 1},
  };
  // Single-line rows advance by 330. The storage row is the ninth, at 300 + 8 * 330 = 2940; its
  // three lines and the extra 60 put the device clock at 2940 + 990 + 60 = 3990 and the computer
  // clock at 4320.
  int y = kRowTop;
  int captionNo = 0;
  for (const Row& r : rows) {
    MakeDeviceLabel(Frame2, QStringLiteral("Label2_%1").arg(captionNo++), QString::fromUtf8(r.caption), kCaptionLeft, y,
                    kCaptionWidth, 300);
    *r.value = MakeDeviceLabel(Frame2, r.name, QString(), kValueLeft, y, kValueWidth, kRowHeight * r.lines - 30);
    y += kRowHeight * r.lines + (r.lines > 1 ? 60 : 0);
  }
  // The only value with three lines of room, so it is the one allowed to wrap.
  LBL_Huikui[4]->setWordWrap(true);

  // Steps 0, 2, 3 and 4 in the frame, step 1 beside the clock labels.
  Frame1 = new QGroupBox(QStringLiteral("请依次操作："), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(Tw(5160), Tw(540), Tw(3000), Tw(2880));
  // Indexed by step number, so the order must match UsbDownloadModel::Step. The letter after & is
  // the Alt shortcut.
  const char* captions[] = {"设 备 联 机(&C)", "获取设备时钟(&I)", "读取数据(&R)", "保存数据(&S)", "下一设备(&N)"};
  for (int k = 0; k < UsbDownloadModel::kSteps; ++k) {
    const QString name = QStringLiteral("Cmd__%1").arg(k);
    if (k == UsbDownloadModel::kDeviceClock) {
      // The top of 0 is provisional; the button is moved once its place beside the clock labels
      // can be worked out.
      Cmd_[k] = MakeButton(this, name, QString::fromUtf8(captions[k]), 5160, 0, 3000, 420);
    } else {
      // Closes the gap left by step 1: steps 0, 2, 3 and 4 take slots 0 to 3, with tops at 360,
      // 960, 1560 and 2160.
      const int slot = k == 0 ? 0 : k - 1;
      Cmd_[k] = MakeButton(Frame1, name, QString::fromUtf8(captions[k]), 720, 360 + 600 * slot, 2160, 480);
    }
    // k is captured by value, because the loop variable is gone by the time a click arrives.
    connect(Cmd_[k], &QPushButton::clicked, this, [this, k] { model_.Cmd_Click(k); });
  }
  // Step 1 sits beside the two clock labels, level with the middle of them.
  {
    // The clock labels are placed relative to Frame2 but the button relative to the window, so the
    // frame's top is added. In twips the labels span 4530 to 5160, their middle is 4845, and the
    // 420 high button starts at 4635.
    const int top = Frame2->y() + LBL_Huikui[0]->y();
    const int bottom = Frame2->y() + Lbl_Pc_Clock->y() + Lbl_Pc_Clock->height();
    QPushButton* clock = Cmd_[UsbDownloadModel::kDeviceClock];
    clock->move(clock->x(), (top + bottom - clock->height()) / 2);
  }
  Image1 = new QLabel(Frame1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(Tw(450), Tw(450)));
  Image1->setGeometry(Tw(120), Cmd_[0]->y(), Tw(480), Tw(480));

  LabHasReadBytes = MakeDeviceLabel(this, QStringLiteral("LabHasReadBytes"), QString(), 5160, 3540, 3000, 960);
  LabHasReadBytes->setWordWrap(true);

  CmdMcuShutDown =
      MakeButton(this, QStringLiteral("CmdMcuShutDown"), QStringLiteral("关闭设备(&P)"), 5160, 5160, 1440, 420);
  CmdExit = MakeButton(this, QStringLiteral("CmdExit"), QStringLiteral("退 出(&E)"), 6720, 5160, 1440, 420);
  connect(CmdMcuShutDown, &QPushButton::clicked, this, [this] { model_.CmdMcuShutDown_Click(); });
  connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { model_.Timer1_Timer(); });

  // Set before Load so that the state Load produces reaches the controls. The timer starts last,
  // so its first tick finds a loaded model.
  model_.changed = [this] { Refresh(); };
  model_.Load();
  Timer1->start();
}

Frm_GetDataFromQzViaUsb::~Frm_GetDataFromQzViaUsb() {
  // The model is a member and outlives this body, so the callback is cut first and no late change
  // can call Refresh on a window being destroyed.
  model_.changed = nullptr;
  UnloadStationShow();
}

// Copies everything on each call instead of tracking what changed, so a new model field that
// should be visible needs a line here.
void Frm_GetDataFromQzViaUsb::Refresh() {
  Apply(LabUSB, model_.LabUSB);
  for (int k = 0; k < 7; ++k) Apply(LBL_Huikui[k], model_.LBL_Huikui[k]);
  LBL_Huikui[4]->setProperty("Tag", model_.storageTag);
  Apply(Lbl_QZ_DevStyle, model_.Lbl_QZ_DevStyle);
  Apply(LabRsLd, model_.LabRsLd);
  Apply(Ver_Label, model_.Ver_Label);
  Apply(Lbl_Pc_Clock, model_.Lbl_Pc_Clock);
  Apply(LabHasReadBytes, model_.LabHasReadBytes);
  for (int k = 0; k < UsbDownloadModel::kSteps; ++k) Cmd_[k]->setEnabled(model_.enabled[k]);
  // Only the height changes. The step 1 button belongs to the window and not to Frame1, so its y
  // would be wrong for the arrow, which stays at button 0 during that step.
  Image1->move(Image1->x(), Cmd_[model_.arrow == UsbDownloadModel::kDeviceClock ? 0 : model_.arrow]->y());
}

void Frm_GetDataFromQzViaUsb::Closing() {
  // Stopped at closing, not only at destruction, so that no further tick asks a closed dialog's
  // model for the adapter state.
  Timer1->stop();
  UnloadStationShow();
}

void Frm_GetDataFromQzViaUsb::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this, CentreOver::WholeScreen, CentreBox::InsideSizeAtFrame);
}

// Escape is swallowed because QDialog would treat it as a rejection; the remaining keys go on to
// the base class.
void Frm_GetDataFromQzViaUsb::keyPressEvent(QKeyEvent* e) {
  // No control box: the dialog closes only through its exit button.
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

void OpenUsbDownload(QWidget* parent) {
  // Each opening builds a new dialog and model, so nothing kept between the steps carries over to
  // the next opening.
  Frm_GetDataFromQzViaUsb dialog(parent);
  dialog.exec();
}

}  // namespace qz
