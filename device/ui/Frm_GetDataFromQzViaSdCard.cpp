/*
 * Walks the user through one import: pick a file, show the description found in it for
 * confirmation, then run the shared import with this window as its progress view. The confirm
 * dialog gives its answer through the "Tag" property of the arrow picture, so Image1 is both
 * decoration and shared state. That tag has to be emptied before the dialog opens and read after
 * it has closed. The constructor lays out fixed controls in twips, and the status window is
 * unloaded with the window.
 */
#include "device/ui/Frm_GetDataFromQzViaSdCard.h"

#include "device/ui/DeviceWidgets.h"
#include "device/ui/Frm_SdFileInfo.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "platform/ui/Controls.h"
#include "core/ui/StatusWindow.h"
#include "core/ui/StatusWindowProgress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>

namespace qz {
namespace {

// A filled frame serves as the line: without the auto-fill flag the blue palette entry would not
// be painted. Tw(15) may come to less than one pixel at a coarse scale, so the height is held at 1
// or more.
void MakeBlueLine(QWidget* parent, const char* name, int y) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setAutoFillBackground(true);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, QColor(0, 0, 255));
  f->setPalette(p);
  f->setGeometry(Tw(120), Tw(y), Tw(7080), std::max(1, Tw(15)));
}

// The icon is drawn at 480 twips inside a 540 twip label, which leaves a little room around it.
// The parent owns the label, so nobody has to delete it.
QLabel* MakePicture(QWidget* parent, const char* name, QStyle::StandardPixmap icon, int x, int y) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setPixmap(parent->style()->standardIcon(icon).pixmap(Tw(480), Tw(480)));
  l->setGeometry(Tw(x), Tw(y), Tw(540), Tw(540));
  return l;
}

const QString kOpenTitle = QStringLiteral("指定ＳＤ卡内温度数据文件，然后点击打开：");
// The text-file entry comes first so that it is the one selected; both letter cases are shown.
const QString kOpenFilter = QStringLiteral("Text Files(*.txt *.TXT);;SD卡内的温度数据文件 (*.*)");

}  // namespace

// CustomizeWindowHint drops the default title-bar buttons and WindowTitleHint brings back only the
// caption, so the title bar offers no close button.
Frm_GetDataFromQzViaSdCard::Frm_GetDataFromQzViaSdCard(QWidget* parent)
    : StepDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Frm_GetDataFromQzViaSdCard"));
  setWindowTitle(QStringLiteral("从QZ设备中获取数据："));
  setFixedSize(Tw(7335), Tw(5520));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  MakePicture(this, "Image2", QStyle::SP_DriveHDIcon, 120, 240);
  MakePicture(this, "Image3", QStyle::SP_DriveFDIcon, 120, 1920);

  Label1_0 = MakeDeviceLabel(this, QStringLiteral("Label1_0"),
                             QStringLiteral("在进行本操作前，请确认：\n"
                                            "       １、已将ＱＺ设备内的数据转存到了ＳＤ卡上；\n"
                                            "       ２、已将ＳＤ卡（小卡）插入到ＵＳＢ读卡器内；\n"
                                            "       ３、已将上述ＵＳＢ读卡器插入到本计算机的ＵＳＢ口内；\n"
                                            "      "),
                             840, 240, 6360, 1500);
  MakeBlueLine(this, "Line1_0", 1800);
  Label1_1 = MakeDeviceLabel(this, QStringLiteral("Label1_1"),
                             QStringLiteral("本界面获取QZ设备数据，是指从ＳＤ卡上读取文件格式的数据。\n\n  "), 840,
                             1920, 6360, 600);
  Label1_2 = MakeDeviceLabel(this, QStringLiteral("Label1_2"),
                             QStringLiteral("建议先将本计算机上的其他不相关的Ｕ盘拔除。"), 840, 2520, 6360, 300);
  MakeBlueLine(this, "Line1_1", 2940);
  Label3 = MakeDeviceLabel(this, QStringLiteral("Label3"), QStringLiteral("▼ 点击下面的按钮："), 840, 3060, 4000, 300);

  Image1 = MakePicture(this, "Image1", QStyle::SP_ArrowRight, 240, 3420);
  // Starts as an empty string, which Cmd_open_Click reads as "not confirmed".
  Image1->setProperty("Tag", QString());

  Cmd_open = new QPushButton(QStringLiteral("打开SD卡内的数据文件并复制到计算机中"), this);
  Cmd_open->setObjectName(QStringLiteral("Cmd_open"));
  Cmd_open->setGeometry(Tw(840), Tw(3420), Tw(6360), Tw(540));
  connect(Cmd_open, &QPushButton::clicked, this, &Frm_GetDataFromQzViaSdCard::Cmd_open_Click);

  Picture1 = new QFrame(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setFrameShape(QFrame::Box);
  Picture1->setGeometry(Tw(840), Tw(4080), Tw(6360), Tw(360));
  // A child of Picture1, so its position counts from the box's corner and not from the window's.
  // It stays hidden until ShowProgress is called.
  Label2 = new QLabel(QStringLiteral("进度"), Picture1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setTextFormat(Qt::PlainText);
  QPalette red = Label2->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label2->setPalette(red);
  Label2->setGeometry(Tw(60), Tw(30), Tw(6240), Tw(300));
  Label2->hide();

  MakeBlueLine(this, "Line1_2", 4560);
  CmdExit = new QPushButton(QStringLiteral("退  出"), this);
  CmdExit->setObjectName(QStringLiteral("CmdExit"));
  CmdExit->setGeometry(Tw(5880), Tw(4740), Tw(1320), Tw(480));
  connect(CmdExit, &QPushButton::clicked, this, &Frm_GetDataFromQzViaSdCard::CmdExit_Click);
  MakeBlueLine(this, "Line1_3", 5340);
}

// Unloads here as well as in Closing, which covers a window destroyed without having been closed.
Frm_GetDataFromQzViaSdCard::~Frm_GetDataFromQzViaSdCard() { UnloadStationShow(); }

// Centring is repeated at each show, after the base class has handled the event.
void Frm_GetDataFromQzViaSdCard::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this, CentreOver::WholeScreen, CentreBox::InsideSizeAtFrame);
}

// QDialog would reject the dialog on Escape, so that key is dropped before the base class sees it.
// Other keys still get their normal dialog handling.
void Frm_GetDataFromQzViaSdCard::keyPressEvent(QKeyEvent* e) {
  // The window has no control box: it closes only through its exit button.
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

void Frm_GetDataFromQzViaSdCard::Closing() { UnloadStationShow(); }

QString Frm_GetDataFromQzViaSdCard::Image1Tag() const { return Image1->property("Tag").toString(); }
void Frm_GetDataFromQzViaSdCard::SetImage1Tag(const QString& tag) { Image1->setProperty("Tag", tag); }

void Frm_GetDataFromQzViaSdCard::Cmd_open_Click() {
  // The suggested start may end in a file pattern. Its five characters "*.txt" are cut off so that
  // the chooser opens on the folder: "E:\*.txt" becomes "E:\".
  QString start = TryGetSdLetter();
  if (start.endsWith(QStringLiteral("*.txt"))) start.chop(5);
  // A cancelled chooser gives an empty path and the handler returns before the button or the tag
  // has been touched.
  const QString path = Ui().OpenFileName(kOpenTitle, start, kOpenFilter);
  if (path.isEmpty()) return;

  // Disabled for the whole run, since the dialog and the import may handle events and a second
  // click would start another import inside this one.
  Cmd_open->setEnabled(false);
  // Lives until the handler returns, so it spans both the confirm dialog and the import.
  const Step importing(*this);
  // Clears the answer of an earlier run. Otherwise an old "ok" would still count if this dialog
  // were closed without an answer.
  SetImage1Tag(QString());
  const QString info = InfoinSdCardFile(path);
  {
    // Receives Image1 so that it can leave its answer in the tag. The inner block destroys the
    // dialog before the import starts.
    Frm_SdFileInfo dialog(this, Image1);
    // An empty description means the file was not recognised. The dialog still opens to say so,
    // but with its ok button disabled.
    if (!info.isEmpty()) {
      dialog.Text1->setPlainText(InfoinSdCardFile(path).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      dialog.Cmd_ok->setEnabled(true);
    } else {
      dialog.Text1->setPlainText(QStringLiteral("没有发现对设备的描述。\n\n      该文件不是QZ32设备的测温数据文件。"));
      dialog.Cmd_ok->setEnabled(false);
    }
    dialog.exec();
  }
  // Any non-empty tag counts as consent. It is emptied before the import, so one confirmation
  // serves one import only.
  if (!Image1Tag().isEmpty()) {
    SetImage1Tag(QString());
    // Without the template no dataset can be made: say so rather than end in silence.
    if (处理(path).outcome == SdImportResult::Outcome::NoTemplate)
      Ui().Message(kNoTemplateText, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
  }
  // Reached whether the user declined, the import succeeded or it failed, so another file can be
  // tried without reopening the window.
  Cmd_open->setEnabled(true);
}

void Frm_GetDataFromQzViaSdCard::CmdExit_Click() { close(); }

SdImportResult Frm_GetDataFromQzViaSdCard::处理(const QString& path) {
  // The qz:: prefix is needed because this member hides the free function of the same name. The
  // window passes itself as the view, so progress comes back through ShowProgress and
  // HideProgress.
  return qz::处理(path, this, &StatusWindowProgress());
}

// The text is replaced before the label is shown, so the placeholder from the constructor never
// appears.
void Frm_GetDataFromQzViaSdCard::ShowProgress(const QString& text) {
  Label2->setText(text);
  Label2->show();
}

void Frm_GetDataFromQzViaSdCard::HideProgress() { Label2->hide(); }

void OpenSdCardImport(QWidget* parent) {
  // The window lives on the stack: exec() blocks until it closes, and its destructor then runs
  // here.
  Frm_GetDataFromQzViaSdCard window(parent);
  window.exec();
}

}  // namespace qz
