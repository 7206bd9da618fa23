/*
 * Shows the backup folders and restores the files ticked in one of them. The constructor fills
 * Combo1; choosing an entry fills List1, and a tick, click or key there updates the button, the
 * three information lines and the pointer drawn towards them. BakDirList runs parallel to Combo1's
 * entries, List1's "Tag" holds the chosen folder, and the window's own "Tag" holds the last mouse
 * height over the list in twips. The restore itself is left to RestoreFiles, whose result is shown
 * as a message.
 */
#include "maintenance/ui/Frm_dataBak.h"

#include "device/DatasetFile.h"
#include "gsm/ui/StepOutsideReception.h"
#include "platform/Clock.h"
#include "platform/ui/Controls.h"
#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "maintenance/DatasetMaintenance.h"
#include "maintenance/DatasetRestore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace qz {
namespace {

constexpr unsigned kBackColor = 0xC0E0FF;
constexpr unsigned kLineColor = 0x800000;
constexpr int kLineWidthPx = 2;
// The pointer: from the clicked line of List1 to Frame2 (twips in Frame1).
constexpr int kListRight = 3840;
// The slanted part ends here, at the tip's height; from here to kTipX the pointer runs level.
constexpr int kBendX = 4080;
constexpr int kTipX = 4800;
constexpr int kTipY = 2640;
constexpr int kArrowX = 4560;
// The arrowhead's strokes start at (4560, 2520) and (4560, 2760) and meet at the tip (4800, 2640).
constexpr int kArrowHalf = 120;

constexpr int kListTop = 1080;

}  // namespace

LineControl::LineControl(QWidget* parent, const QString& name, unsigned bgr, int widthPx)
    : QWidget(parent), color_(VbColor(bgr)), width_(widthPx) {
  setObjectName(name);
  // The widget covers its whole parent, so without this it would take the clicks meant for the
  // list and the button beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // The parent's size is read only once, so the parent must have its final size before a line is
  // made.
  setGeometry(parent->rect());
}

// The ends are kept in twips of the parent and turned into pixels at painting.
void LineControl::SetEnds(int x1, int y1, int x2, int y2) {
  a_ = QPoint(x1, y1);
  b_ = QPoint(x2, y2);
  update();
}

void LineControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(color_, width_));
  p.drawLine(QPoint(Tw(a_.x()), Tw(a_.y())), QPoint(Tw(b_.x()), Tw(b_.y())));
}

Frm_dataBak::Frm_dataBak(QWidget* parent)
    : StepDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Frm_dataBak"));
  setWindowTitle(QStringLiteral("数据备份及恢复"));
  setFixedSize(Tw(8520), Tw(6300));
  PaintBackground(this, kBackColor);

  Frame1 = MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("从已经被删除的数据中恢复："), 120, 120, 8280, 5400,
                     kBackColor);
  Label1 = MakeLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("删除数据的日期和时间："), 240, 360, 3600, 255);

  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  // Editable only so that the box can show a prompt that is not one of its entries; nothing can be
  // typed.
  Combo1->lineEdit()->setReadOnly(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setGeometry(Tw(240), Tw(660), Tw(3600), Tw(315));
  // `activated` comes from a user's choice, not from setCurrentIndex, so filling the box in
  // Get_Bak_Dir loads no files.
  connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });

  List1 = new QListWidget(Frame1);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(Tw(240), Tw(kListTop), Tw(kListRight - 240), Tw(3420));
  List1->setMouseTracking(true);
  // Mouse events arrive at the viewport, not at the list, and tracking reports moves with no
  // button held down.
  List1->viewport()->setMouseTracking(true);
  List1->viewport()->installEventFilter(this);
  // A click on a line's check box does not reach the list's own current-line handling: the ticked
  // line is made the current one here, so the information always describes the line clicked.
  connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Changing the current item already runs List1_Click through currentRowChanged. The call below
    // is still needed when the ticked line was current before; a second run only sets the same
    // state again.
    if (List1->currentItem() != item) List1->setCurrentItem(item);
    List1_Click();
  });
  connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { List1_Click(); });
  connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) List1_Click();
  });
  connect(List1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { List1_Scroll(); });

  Cmd_Restore = MakeButton(Frame1, QStringLiteral("Cmd_Restore"), QStringLiteral("将选定数据进行恢复"), 240, 4680,
                           kListRight - 240, 495);
  Cmd_Restore->setEnabled(false);
  connect(Cmd_Restore, &QPushButton::clicked, this, &Frm_dataBak::Cmd_Restore_Click);

  Frame2 = MakeFrame(Frame1, QStringLiteral("Frame2"), QStringLiteral("对应的文件信息："), kTipX, kListTop, 3240, 3420,
                     kBackColor);
  const char* const titles[3] = {"设备名称：", "开始记录时间：", "数据上传时间："};
  for (int i = 0; i < 3; ++i) {
    // The titles stand at 420, 1420 and 2420, each value 300 below its title.
    const int y = 420 + 1000 * i;
    Label3[i] = MakeLabel(Frame2, QStringLiteral("Label3_%1").arg(i), QString::fromUtf8(titles[i]), 180, y, 2880, 255);
    LabInfo[i] = MakeLabel(Frame2, QStringLiteral("LabInfo_%1").arg(i), QString(), 180, y + 300, 2880, 375, true);
    LabInfo[i]->setAutoFillBackground(true);
  }

  Line1 = new LineControl(Frame1, QStringLiteral("Line1"), kLineColor, kLineWidthPx);
  for (int i = 0; i < 3; ++i)
    Line2[i] = new LineControl(Frame1, QStringLiteral("Line2_%1").arg(i), kLineColor, kLineWidthPx);
  // Only Line1 is moved later, at its list end; the level part and the arrowhead stay as set here.
  Line1->SetEnds(kListRight, kTipY, kBendX, kTipY);
  Line2[0]->SetEnds(kBendX, kTipY, kTipX, kTipY);
  Line2[1]->SetEnds(kArrowX, kTipY - kArrowHalf, kTipX, kTipY);
  Line2[2]->SetEnds(kArrowX, kTipY + kArrowHalf, kTipX, kTipY);
  ShowPointer(false);

  Cmd_Exit = MakeButton(this, QStringLiteral("Cmd_Exit"), QStringLiteral("退 出"), 7080, 5640, 1215, 495);
  connect(Cmd_Exit, &QPushButton::clicked, this, &Frm_dataBak::Cmd_Exit_Click);

  // PointerHeight reads this as a number before the mouse has ever crossed the list.
  setProperty("Tag", QStringLiteral("0"));
  Get_Bak_Dir();
}

void Frm_dataBak::Get_Bak_Dir() {
  BakDirList.clear();
  Combo1->clear();
  for (const BackupEntry& e : BackupFolders(DataFolder())) {
    Combo1->addItem(e.caption);
    // The separator follows every path, so entry i of Combo1 is piece i of the split: two folders
    // give "A|B|", split into "A", "B" and an empty last piece.
    BakDirList += e.path + u'|';
  }
  // Adding the first entry makes it current, so the choice is undone here. The prompt comes after
  // it because a change of index rewrites the edit text.
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(kChooseBackupText);
}

void Frm_dataBak::Get_Files_FromDir() {
  // Signals are blocked while the list is emptied and filled: setting a check state reports
  // itemChanged, which would make each new line current and show the pointer.
  List1->blockSignals(true);
  List1->clear();
  List1->blockSignals(false);
  ShowPointer(false);
  ClearInfo();
  Cmd_Restore->setEnabled(false);
  const int index = Combo1->currentIndex();
  const QStringList folders = BakDirList.split(u'|');
  // The last piece of the split is empty and no folder: with two folders there are three pieces,
  // and only 0 and 1 pass.
  if (index < 0 || !BakDirList.contains(u'|') || index >= folders.size() - 1) return;
  const QString& folder = folders[index];
  List1->blockSignals(true);
  for (const QString& name : BackupFiles(folder)) {
    auto* item = new QListWidgetItem(name, List1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  List1->setCurrentRow(-1);
  List1->blockSignals(false);
  // List1_Click and Cmd_Restore_Click take the folder from here, so it must match the names
  // listed.
  List1->setProperty("Tag", folder);
}

void Frm_dataBak::Combo1_Click() { Get_Files_FromDir(); }

// Works everything out afresh from the list's state, so ticks, clicks and keys can share it and it
// may run repeatedly.
void Frm_dataBak::List1_Click() {
  bool anyTicked = false;
  for (int i = 0; i < List1->count(); ++i) anyTicked = anyTicked || List1->item(i)->checkState() == Qt::Checked;
  Cmd_Restore->setEnabled(anyTicked);

  const QListWidgetItem* current = List1->currentItem();
  // The height counts from the list's top, the line's ends from Frame1's: a click at 600 starts
  // the line at 1680.
  Line1->SetEnds(kListRight, kListTop + PointerHeight(current), kBendX, kTipY);
  ShowPointer(true);

  const QString name = current ? current->text() : QString();
  const QString folder = List1->property("Tag").toString();
  LabInfo[0]->setText(DeviceLabel(name));
  LabInfo[1]->setText(StartLabel(name));
  // Without a name the path would be that of the folder itself.
  LabInfo[2]->setText(name.isEmpty() ? QString() : ModifiedLabel(folder + u'/' + name));
}

int Frm_dataBak::PointerHeight(const QListWidgetItem* current) const {
  // Where the mouse last was over the list, when that is on the current line (a click); the
  // middle of the current line when it was chosen otherwise (keys), so pointer and information
  // always name the same line.
  const int mouse = property("Tag").toString().toInt();
  if (!current) return mouse;
  const QRect row = List1->visualItemRect(current);
  // QRect::bottom() is the last pixel inside the row, so 1 is added to reach where the next row
  // begins.
  if (mouse >= PxToTw(row.top()) && mouse < PxToTw(row.bottom() + 1)) return mouse;
  return PxToTw(row.center().y());
}

void Frm_dataBak::List1_MouseMove(int yTwips) { setProperty("Tag", QString::number(yTwips)); }

// The rows have moved away from under the pointer; the ticks and the button's state stay.
void Frm_dataBak::List1_Scroll() {
  ShowPointer(false);
  ClearInfo();
}

void Frm_dataBak::Cmd_Restore_Click() {
  // The files ticked when the user asked, whenever the restore runs.
  QStringList ticked;
  for (int i = 0; i < List1->count(); ++i)
    if (List1->item(i)->checkState() == Qt::Checked) ticked << List1->item(i)->text();
  const QString folder = List1->property("Tag").toString();
  // The step holds copies of the folder and names and uses none of the window's controls. The time
  // is read when it runs, and names the folder for replaced datasets.
  RunStepOutsideReception(*this, [folder, ticked] {
    const RestoreResult r = RestoreFiles(folder, ticked, DataFolder(), TheClock().Now());
    Ui().Message(RestoreMessage(r), kQuestionTitle);
  });
}

void Frm_dataBak::Cmd_Exit_Click() { close(); }

// isHidden() tells what ShowPointer last set, even while the window itself is not on screen;
// isVisible() would then be false.
bool Frm_dataBak::PointerShown() const { return !Line1->isHidden(); }

void Frm_dataBak::ShowPointer(bool show) {
  Line1->setVisible(show);
  for (LineControl* l : Line2) l->setVisible(show);
  // Raised so that no sibling in Frame1, such as the list or Frame2, covers the lines.
  if (show) {
    Line1->raise();
    for (LineControl* l : Line2) l->raise();
  }
}

void Frm_dataBak::ClearInfo() {
  for (QLabel* l : LabInfo) l->clear();
}

void Frm_dataBak::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred at the first showing only, so a later one leaves the window where the user moved it.
  if (centred_) return;
  centred_ = true;
  CentreOnScreen(this);
}

bool Frm_dataBak::eventFilter(QObject* watched, QEvent* e) {
  // Only notes the height, in the viewport coordinates visualItemRect uses too; the event still
  // goes on to the list.
  if (watched == List1->viewport() && e->type() == QEvent::MouseMove)
    List1_MouseMove(PxToTw(static_cast<QMouseEvent*>(e)->position().toPoint().y()));
  return QDialog::eventFilter(watched, e);
}

// Returns once the window is closed. Each opening builds a new window and so lists the backup
// folders afresh.
void OpenRestoreWindow(QWidget* parent) {
  Frm_dataBak w(parent);
  w.exec();
}

}  // namespace qz
