/*
 * Builds the chooser from two radio buttons and one push button, placed in twips that Tw converts
 * to pixels. Nothing is stored when the selection changes: Cmd_Next_Click reads the buttons at the
 * moment of the click.
 */
#include "shell/ui/FrmSelectSty2Pc.h"

#include "device/ui/Frm_GetDataFromQzViaSdCard.h"
#include "device/ui/Frm_GetDataFromQzViaUsb.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qz {

FrmSelectSty2Pc::FrmSelectSty2Pc(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmSelectSty2Pc"));
  setWindowTitle(QStringLiteral("请选择QZ内数据上传到PC的方式："));
  setFixedSize(Tw(7200), Tw(3000));

  Label1 =
      new QLabel(QStringLiteral("“Quorvane(R)”开发组，提供了多种将QZ设备内的数据转存(或传输)到PC中的方法，供您选择："),
                 this);
  Label1->setObjectName(QStringLiteral("Label1"));
  // Plain text keeps Qt from examining the caption for markup.
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(true);
  Label1->setGeometry(Tw(240), Tw(180), Tw(6720), Tw(600));

  Option1[0] = new QRadioButton(QStringLiteral("通过SD卡转存的方式 (默认的主要方式)；"), this);
  Option1[1] = new QRadioButton(QStringLiteral("通过专用“USB数据适配线”直接连接QZ设备和电脑的方式 (仅作备用)"), this);
  // The loop puts the two buttons 480 twips apart, at 960 and 1440.
  for (int i = 0; i < 2; ++i) {
    Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    Option1[i]->setGeometry(Tw(480), Tw(960 + 480 * i), Tw(6480), Tw(360));
  }
  // Radio buttons with the same parent exclude one another, so one of the two is checked from here
  // on, and Cmd_Next_Click may take "not the first" as the second.
  Option1[0]->setChecked(true);

  Cmd_Next = new QPushButton(QStringLiteral("下一步"), this);
  Cmd_Next->setObjectName(QStringLiteral("Cmd_Next"));
  Cmd_Next->setGeometry(Tw(5520), Tw(2280), Tw(1320), Tw(450));
  Cmd_Next->setDefault(true);
  connect(Cmd_Next, &QPushButton::clicked, this, &FrmSelectSty2Pc::Cmd_Next_Click);
}

void FrmSelectSty2Pc::Cmd_Next_Click() {
  if (Option1[0]->isChecked()) {
    OpenSdCardImport(this);
  } else {
    OpenUsbDownload(this);
  }
  // The opened window has this dialog as its parent, so the chooser closes after the call has come
  // back.
  accept();
}

}  // namespace qz
