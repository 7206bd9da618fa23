/*
 * Runs one cycle: read the chosen page of the dataset, turn it into markup, show it, then allow
 * printing and saving. The constructor lays out the controls and starts a timer whose first tick
 * asks for a page; the refresh button goes the same way, through ShowChosenPage to GetData.
 * paging_ keeps the paging texts: the boxes write into it, and ShowPaging writes it back with
 * their signals blocked. body_ is the markup shown and saved, and made_ gates both outputs.
 * GetData pumps events while it works, so building_ turns away a second call that arrives inside
 * the first.
 */
#include "reports/ui/FormTable.h"

#include "platform/Twips.h"
#include "platform/UiServices.h"
#include "reports/ReportRules.h"
#include "reports/ui/ReportWidgets.h"
#include "core/Globals.h"
#include "core/Waits.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>

namespace qz {
namespace {
constexpr unsigned kWindowColor = 0xFFC0C0;
constexpr unsigned kFrameColor = 0xC0E0FF;
// Ends 225 twips above the two frames, whose top is at 7800.
constexpr int kBrowserHeightTw = 7575;
}  // namespace

FormTable::FormTable(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormTable"));
  setWindowTitle(QStringLiteral("报表"));
  PaintBackground(this, kWindowColor);
  // resizeEvent uses Label5 and WebBrowser1, which do not exist yet. Qt holds the resize event of
  // a hidden window back until it is shown, so sizing it here is possible.
  resize(Tw(14745), Tw(10230));

  Label5 = MakeLabel(this, QStringLiteral("Label5"), QString(), -120, 120, 14655, 7095);
  PaintBackground(Label5, 0xFFFFFF);
  WebBrowser1 = new QTextBrowser(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  // A clicked link is not followed, so the browser keeps showing the page that body_ holds.
  WebBrowser1->setOpenLinks(false);
  WebBrowser1->setOpenExternalLinks(false);

  Frame1 = MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("图形开始日期和图形持续天数设置："), 240, 7800,
                     8655, 2295, kFrameColor);
  Label2[6] = MakeLabel(Frame1, QStringLiteral("Label2_6"), QStringLiteral("记录总数："), 3480, 360);
  Label3[0] = MakeLabel(Frame1, QStringLiteral("Label3_0"), paging_.recordTotal, 4560, 360, 735, 240, true);
  Label2[7] = MakeLabel(Frame1, QStringLiteral("Label2_7"), QStringLiteral("每页记录数："), 3360, 600);
  Text4 = new QLineEdit(paging_.rowsPerPage, Frame1);
  Text4->setObjectName(QStringLiteral("Text4"));
  Text4->setGeometry(Tw(4560), Tw(600), Tw(735), Tw(270));
  // The page total's line starts under the records-per-page box.
  Label2[8] = MakeLabel(Frame1, QStringLiteral("Label2_8"), QStringLiteral("总页数："), 3720, 870);
  Label3[1] = MakeLabel(Frame1, QStringLiteral("Label3_1"), paging_.pageTotal, 4560, 870, 735, 255, true);
  Label2[9] = MakeGapCaption(Frame1, QStringLiteral("Label2_9"), QStringLiteral("转到第             页"), 3360, 1200);
  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  // A page number typed and confirmed with Enter is not added to the list, which stays equal to
  // paging_.pages.
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setGeometry(Tw(4080), Tw(1200), Tw(975), Tw(300));
  Combo1->setEditText(paging_.page);
  // Needs the combo box's final place and width, so it follows setGeometry.
  FitGap(Label2[9], Combo1);
  // The captions of the paging lines keep to their 240-twip rows.
  for (QLabel* l : {Label2[6], Label2[7]}) l->resize(l->width(), Tw(240));
  Cmd_刷新 = MakeButton(Frame1, QStringLiteral("Cmd_刷新"), QStringLiteral("刷 新"), 3360, 1680, 2055, 495);
  Text1 = MakeResultBox(Frame1, 5880, 480, 2415, 1695, 240, &Label2[3]);
  MakeDatasetLabels(Frame1, Label2, &Lbl_Sn, Label1);
  // Widened before the separators are placed, because the first one is set from Lbl_Sn's right
  // edge.
  for (QLabel* l : {Lbl_Sn, Label1[0], Label1[1]})
    WidenFor(l, {QStringLiteral("设备序列号显示"), QStringLiteral("yyyy年mm月dd日")});
  Label2[4] = MakeLabel(Frame1, QStringLiteral("Label2_4"), QStringLiteral("传感器个数："), 360, 1440);
  Lab_Sensor[0] = MakeLabel(Frame1, QStringLiteral("Lab_Sensor_0"), QString(), 1560, 1440, 720, 240, true);
  Label2[5] = MakeLabel(Frame1, QStringLiteral("Label2_5"), QStringLiteral("使用的分辨率："), 120, 1800);
  Lab_Sensor[1] = MakeLabel(Frame1, QStringLiteral("Lab_Sensor_1"), QString(), 1560, 1800, 720, 240, true);
  for (int i = 0; i < 2; ++i) {
    Line2[i] = new QFrame(Frame1);
    Line2[i]->setObjectName(QStringLiteral("Line2_%1").arg(i));
    Line2[i]->setFrameShape(QFrame::VLine);
    Line2[i]->setLineWidth(2);
    Line2[i]->setGeometry(Tw(i == 0 ? 3120 : 5640), Tw(240), 3, Tw(2160 - 240));
  }
  // The first separator stays right of the dataset boxes, which are as wide as their values.
  Line2[0]->move(std::max(Line2[0]->x(), Lbl_Sn->x() + Lbl_Sn->width() + 1), Line2[0]->y());
  Combo1->raise();

  Frame2 = MakeFrame(this, QStringLiteral("Frame2"), QStringLiteral("输出："), 9120, 7800, 2895, 2175, kFrameColor);
  Cmd2Htm =
      MakeButton(Frame2, QStringLiteral("Cmd2Htm"), QStringLiteral("输出当前报表到网页文件"), 120, 360, 2535, 495);
  Cmd2Printer = MakeButton(Frame2, QStringLiteral("Cmd2Printer"), QStringLiteral("打  印"), 120, 1320, 2535, 495);
  cmdExit = MakeButton(this, QStringLiteral("cmdExit"), QStringLiteral("退 出"), 12840, 8520, 975, 1095);
  // Nothing to print or save before the first page is made.
  OfferOutputs(false);

  // The result box holds a quoted file name and each whole result on a line; its frame, the output
  // frame and the exit button move along as far as it grows.
  WidenResultBox(Text1, {kNoDataText, kHasDataText});
  // The frame grows only by what the box lacks, not by all the box grew: it ends at 5880 + 2415 =
  // 8295 twips, and with the 240 margin at 8535 of 8655, so about 120 twips of growth are taken up
  // first.
  const int frameGrown = std::max(0, Text1->x() + Text1->width() + Tw(240) - Frame1->width());
  Frame1->resize(Frame1->width() + frameGrown, Frame1->height());
  for (QWidget* w : std::initializer_list<QWidget*>{Frame2, cmdExit}) w->move(w->x() + frameGrown, w->y());
  resize(std::max(width(), cmdExit->x() + cmdExit->width() + Tw(240)), height());

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] {
    // Stopping first makes this a single tick. GetData pumps events, so a timer still running
    // could fire again during a long build.
    Timer1->stop();
    // Label5 and the browser get the same height, because resizeEvent copies Label5's height to
    // the browser.
    Label5->resize(Label5->width(), Tw(kBrowserHeightTw));
    WebBrowser1->resize(WebBrowser1->width(), Tw(kBrowserHeightTw));
    ShowChosenPage();
  });

  // Typing here changes the state and then rewrites the paging boxes; ShowPaging's blockers keep
  // that from coming back as another change.
  connect(Text4, &QLineEdit::textChanged, this, [this](const QString& text) {
    paging_.SetRowsPerPage(text);
    ShowPaging();
  });
  connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString& text) { paging_.page = text; });
  connect(Cmd_刷新, &QPushButton::clicked, this, [this] { ShowChosenPage(); });
  connect(Cmd2Printer, &QPushButton::clicked, this, [this] { Print(); });
  connect(Cmd2Htm, &QPushButton::clicked, this, [this] { SaveAsHtm(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });

  WebBrowser1->setPlainText(QStringLiteral("正在生成网页格式..."));
  Timer1->start();
  GetMdbInfo();
}

// Widths follow the window while the height stays Label5's. The browser is 200 twips wider than
// the window, so its right edge lies beyond the border.
void FormTable::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Label5->setGeometry(Label5->x(), 0, width(), Label5->height());
  WebBrowser1->setGeometry(0, 0, width() + Tw(200), Label5->height());
}

void FormTable::GetMdbInfo() { Lbl_Sn->setText(ReportDeviceName(CurMdbName)); }

void FormTable::ShowPaging() {
  // setText would move the cursor to the end, so a text that already matches is left alone while
  // the user types in the middle of it.
  if (Text4->text() != paging_.rowsPerPage) {
    const QSignalBlocker block(Text4);
    Text4->setText(paging_.rowsPerPage);
  }
  Label3[0]->setText(paging_.recordTotal);
  Label3[1]->setText(paging_.pageTotal);
  QStringList shown;
  for (int i = 0; i < Combo1->count(); ++i) shown << Combo1->itemText(i);
  // Without the block, clear and addItems would send their own texts to the handler that stores
  // paging_.page, and the last line would then restore the wrong page.
  const QSignalBlocker block(Combo1);
  if (shown != paging_.pages) {
    Combo1->clear();
    Combo1->addItems(paging_.pages);
  }
  Combo1->setEditText(paging_.page);
}

// Takes what stands in the boxes at this moment, including a typed page that is not in the list.
void FormTable::ShowChosenPage() { GetData(WholeNumberOf(Combo1->currentText()), WholeNumberOf(Text4->text())); }

void FormTable::GetData(qint64 page, qint64 rowsPerPage) {
  // PumpEvents below can deliver another click on refresh; that call ends here instead of
  // overwriting body_ halfway through the first.
  if (building_) return;
  building_ = true;
  OfferOutputs(false);
  WebBrowser1->setPlainText(QStringLiteral("           正在读取数据，请稍等……"));
  WebBrowser1->show();
  // Lets the waiting text be painted before the read occupies the thread.
  PumpEvents();

  const ReportDataset dataset = BeginReportDataset(CurMdbName);
  UseReportDataset(dataset);
  Lab_Sensor[0]->setText(dataset.countText);
  Lab_Sensor[1]->setText(kResolutionText);
  // The head goes up first, so it is what stays on show when the dataset has no records or cannot
  // be read.
  body_ = HtmlTableHead(dataset.channels);
  WebBrowser1->setHtml(HtmlViewMarkup(body_));

  // The builder calls back with the record total and gets the page total's text in return, so the
  // paging boxes are brought up to date from inside the build. With zero or fewer rows per page no
  // division into pages is asked for and the earlier page total stays.
  const HtmlPage result = BuildHtmlPage(dataset, page, rowsPerPage, [this](qint64 total) {
    ShowResult(Text1, kHasDataText);
    paging_.SetRecordTotal(total);
    const qint64 rows = WholeNumberOf(paging_.rowsPerPage);
    if (rows > 0) paging_.pageTotal = QString::number(HtmlPageTotal(total, rows));
    ShowPaging();
    return paging_.pageTotal;
  });
  if (!result.hasData) {
    ShowResult(Text1, result.failure.isEmpty() ? kNoDataText : result.failure);
    // A dataset without records is shown whole by the head alone; one that could not be read is not.
    OfferOutputs(result.failure.isEmpty());
    // This early way out must clear the flag too, or later refreshes would be ignored.
    building_ = false;
    return;
  }
  body_ = result.body;
  WebBrowser1->setHtml(HtmlViewMarkup(body_));
  Label1[0]->setText(result.startDate);
  Label1[1]->setText(result.endDate);
  OfferOutputs(true);
  building_ = false;
}

// Flag and buttons change together; Print and SaveAsHtm test the flag again because they are
// public and can be called without a button.
void FormTable::OfferOutputs(bool made) {
  made_ = made;
  Cmd2Htm->setEnabled(made);
  Cmd2Printer->setEnabled(made);
}

void FormTable::Print() {
  if (!made_) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  if (!Ui().PrintDialog(printer)) return;
  // Prints the browser's laid-out document, whereas SaveAsHtm hands on the markup in body_.
  WebBrowser1->document()->print(&printer);
}

void FormTable::SaveAsHtm() {
  if (!made_) return;
  SaveHtmlReport(Lbl_Sn->text(), body_);
}

}  // namespace qz
