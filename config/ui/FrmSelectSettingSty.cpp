/*
 * Asks whether the logger is to be set up from the PC over USB or by its own keys, and opens the
 * window for that choice. OpenSettingChooser runs the dialog modally; Cmd_Next_Click reads the
 * radio buttons, opens the window and then ends the dialog. Hovering over an option colours it
 * through eventFilter, and moving over the bare dialog takes the colour off again.
 */
#include "config/ui/FrmSelectSettingSty.h"

#include "config/ui/Frm_Set2Equipment.h"
#include "config/ui/Frm_Set2EquipmentByHand.h"
#include "platform/ui/Controls.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qz {
namespace {
// The bytes run blue, green, red: 0x0080FFFF is blue 80, green FF, red FF.
constexpr unsigned kOrange = 0x0080C0FF;  // &H0080C0FF
constexpr unsigned kBlue = 0x00FF0000;    // &H00FF0000
constexpr unsigned kHover = 0x0080FFFF;   // &H80FFFF, light yellow
constexpr unsigned kBlack = 0x00000000;
}  // namespace

FrmSelectSettingSty::FrmSelectSettingSty(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmSelectSettingSty"));
  setWindowTitle(QStringLiteral("请选择QZ内参数设置的方式："));
  setFixedSize(Tw(9960), Tw(3000));
  PaintBackground(this, kOrange);
  // Without tracking, mouseMoveEvent would come only while a button is held down.
  setMouseTracking(true);

  Label1_0 = MakeLabel(this, QStringLiteral("Label1_0"),
                       QStringLiteral("“Quorvane(R)”开发组，提供了多种设置QZ设备内参数的方法，供您选择："), 240, 180,
                       9480, 600);
  Label1_0->setWordWrap(true);
  PaintText(Label1_0, kBlue);

  Option1[0] =
      new QRadioButton(QStringLiteral("通过“USB数据适配线”连接QZ设备和电脑，用ＰＣ软件设置的方式(强烈建议)"), this);
  Option1[1] = new QRadioButton(QStringLiteral("通过ＱＺ设备上的按键进行设置(可脱离ＰＣ的备用方式)"), this);
  for (int i = 0; i < 2; ++i) {
    Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    Option1[i]->setGeometry(Tw(480), Tw(960 + 480 * i), Tw(9240), Tw(360));
    // Makes Qt send hover events to the option, which the filter installed next picks up.
    Option1[i]->setAttribute(Qt::WA_Hover);
    Option1[i]->installEventFilter(this);
    PaintText(Option1[i], kBlack);
  }
  Option1[0]->setChecked(true);

  Cmd_Next = MakeButton(this, QStringLiteral("Cmd_Next"), QStringLiteral("下一步"), 8280, 2280, 1320, 450);
  Cmd_Next->setDefault(true);
  connect(Cmd_Next, &QPushButton::clicked, this, &FrmSelectSettingSty::Cmd_Next_Click);
}

void FrmSelectSettingSty::showEvent(QShowEvent* e) {
  // Centred on the screen, not over the window that opens it.
  QDialog::showEvent(e);
  // A later show keeps the position the user has moved the dialog to.
  if (centred_) return;
  centred_ = true;
  CentreOnScreen(this);
}

void FrmSelectSettingSty::Highlight(QRadioButton* option) {
  // A null option matches no button, so both turn black.
  for (QRadioButton* o : Option1) PaintText(o, o == option ? kHover : kBlack);
}

bool FrmSelectSettingSty::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Enter || e->type() == QEvent::HoverMove || e->type() == QEvent::MouseMove) {
    for (QRadioButton* o : Option1) {
      if (watched == o) Highlight(o);
    }
  }
  // Highlighting does not consume the event; the option still handles it.
  return QDialog::eventFilter(watched, e);
}

void FrmSelectSettingSty::mouseMoveEvent(QMouseEvent* e) {
  Highlight(nullptr);
  QDialog::mouseMoveEvent(e);
}

void FrmSelectSettingSty::Cmd_Next_Click() {
  if (Option1[0]->isChecked()) {
    OpenSet2Equipment(this);
  } else {
    OpenKeypadHelp(this);
  }
  accept();
}

void OpenSettingChooser(QWidget* parent) {
  FrmSelectSettingSty chooser(parent);
  chooser.exec();
}

}  // namespace qz
