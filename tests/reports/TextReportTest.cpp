// The text report: working file bytes, printing in pages, saving, and the window.
#include "reports/TextReport.h"

#include "platform/Clock.h"
#include "platform/GbkText.h"
#include "platform/Twips.h"
#include "reports/ui/TextReportPrint.h"
#include "reports/ui/frm温度报表.h"
#include "core/Globals.h"
#include "core/ui/StatusWindow.h"
#include "tests/reports/ReportTestData.h"
#include "tests/support/AppFolder.h"
#include "tests/support/RefusingDisk.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::EmptyCells;
using testing::ScriptedUi;
using testing::UiCall;

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The bytes the report files should hold: GBK text with CR LF after each line, the last one
// included. An empty string at the end of the list therefore adds one more line break.
QByteArray CrLfLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& l : lines) out += EncodeGbk(l) + "\r\n";
  return out;
}

// The expected report of the three-channel dataset, in time order although it is stored otherwise.
// A line is the time, four blanks, the eight-digit serial and then three blanks before each cell.
// In the second record 202 is above the limit and gives dashes, 25.25 rounds to 025.3 and -5.25 to
// -05.3. The last record shows serial "12345abc" as 00012345 and its 59 seconds as 00.
const QStringList kThreeChannelLines = {
    "——测量日期和时间——设备序列号-传感器1-传感器2-传感器3-",
    "2023-01-01 14:05:00    00012345   023.4   -05.3   -----" + EmptyCells(3),
    "2023-01-01 14:10:00    00012345   -----   025.3   -05.3" + EmptyCells(3),
    "2023-01-01 14:15:00    00012345   000.0   -----   -----" + EmptyCells(3),
};

// From channel 10 on, four blanks stand before a cell instead of three, because the cell text
// brings one of its own. This matches the headings, which grow by one digit at the same channel.
const QStringList kTwelveChannelLines = {
    "——测量日期和时间——设备序列号-传感器1-传感器2-传感器3-传感器4-传感器5-传感器6-传感器7-传感器8-"
    "传感器9-传感器10-传感器11-传感器12-",
    "2025-02-02 09:12:00    87654321   001.1   010.0   -00.0   100.0   153.0   000.0   -----   -----   000.0"
    "    005.0    -12.3    007.5" +
        EmptyCells(12),
    "2025-02-02 09:22:00    87654321   020.1   020.2   020.3   020.4   020.5   020.6   020.7   020.8   020.9"
    "    -----    -99.9    153.0" +
        EmptyCells(12),
};

// Both cases write to the same working file, so the second also shows that nothing of the first
// report remains.
TEST(TextReportFile, WritesHeadingAndFixedColumnLines) {
  testing::TempAppFolder app;
  const struct {
    // A function rather than a path, so that the dataset is made inside the loop, just before its
    // report.
    QString (*make)();
    QString name;
    QStringList lines;
    const char* first;
    const char* last;
  } cases[] = {
      {testing::MakeThreeChannelDataset, testing::kThreeChannelName, kThreeChannelLines, "2023-01-01 14:05:00",
       "2023-01-01 14:15:00"},
      {testing::MakeTwelveChannelDataset, testing::kTwelveChannelName, kTwelveChannelLines, "2025-02-02 09:12:00",
       "2025-02-02 09:22:00"},
  };
  for (const auto& c : cases) {
    c.make();
    const TextReportResult r = WriteTextReport(app.File("txt.tmp"), BeginReportDataset(c.name));
    EXPECT_TRUE(r.hasData);
    EXPECT_TRUE(r.written);
    // The heading is not counted: four lines mean three records.
    EXPECT_EQ(r.count, c.lines.size() - 1);
    EXPECT_EQ(r.firstTime, c.first);
    EXPECT_EQ(r.lastTime, c.last);
    EXPECT_EQ(ReadAll(app.File("txt.tmp")), CrLfLines(c.lines)) << c.name.toStdString();
  }
}

// The heading's channel count comes from the file name, so it can be written even when the dataset
// has no rows or does not exist. "No data" is a different result from "not written": hasData is
// false while written stays true.
TEST(TextReportFile, EmptyMissingAndSmsDatasetsWriteTheHeadingAlone) {
  testing::TempAppFolder app;
  testing::MakeDataset("SN_00000001_SD202301011403.mdb", {});
  TextReportResult r = WriteTextReport(app.File("txt.tmp"), BeginReportDataset("SN_00000001_SD202301011403.mdb"));
  EXPECT_FALSE(r.hasData);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(ReadAll(app.File("txt.tmp")), CrLfLines({kThreeChannelLines[0]}));

  r = WriteTextReport(app.File("txt.tmp"), BeginReportDataset("SN_00000002_SD202301011405.mdb"));  // no file
  EXPECT_FALSE(r.hasData);
  EXPECT_EQ(ReadAll(app.File("txt.tmp")),
            CrLfLines({"——测量日期和时间——设备序列号-传感器1-传感器2-传感器3-传感器4-传感器5-"}));

  // An SMS dataset: no channel, every line is time, serial and 31 separators.
  testing::MakeDataset("SN_00000003_SM000000000000.mdb", {{"20230101140500", "3", {"21.5"}}});
  const ReportDataset sms = BeginReportDataset("SN_00000003_SM000000000000.mdb");
  EXPECT_EQ(sms.channels, 0);
  r = WriteTextReport(app.File("txt.tmp"), sms);
  // The heading still names sensor 1 although the count is 0, and the stored 21.5 is not shown.
  // The serial is followed by its three blanks and 31 times three more, 96 in all.
  EXPECT_EQ(ReadAll(app.File("txt.tmp")),
            CrLfLines({"——测量日期和时间——设备序列号-传感器1-", "2023-01-01 14:05:00    00000003   " + EmptyCells(1)}));
}

// The bar positions are sums of measured heading parts, so the measuring function is passed in.
// With one unit per character the results can be counted by hand: 10 for the date part, 7 for the
// serial part, then 5 per sensor up to 9 and 6 per sensor from 10.
TEST(TextReportBars, StandAtTheColumnBoundariesOfTheHeading) {
  // Every character one unit wide: the bars fall on the heading's own boundaries.
  const QVector<int> x = TextReportBarPositions([](const QString& s) { return double(s.size()); });
  EXPECT_EQ(x[0], 10);           // ——测量日期和时间—
  EXPECT_EQ(x[1], 10 + 7);       // —设备序列号-
  EXPECT_EQ(x[2], 17 + 5);       // 传感器1-
  EXPECT_EQ(x[10], 17 + 5 * 9);  // bar k stands where channel k's heading starts
  EXPECT_EQ(x[11], 62 + 5 + 1);  // after channel 10 each heading is one digit wider
  // Channels 10 to 31 are 22 headings of six characters, so the last bar stands where channel 32
  // starts: 62 + 132 = 194.
  EXPECT_EQ(x[32], 62 + 6 * 22);
  // Ties the positions to the heading itself: with 11 channels it is 17 + 45 + 12 = 74 characters
  // long, which is where channel 12 would start.
  EXPECT_EQ(TextReportHeading(11).size(), x[12]);
}

// Records every page the report sends to the printer.
struct PageRecorder : TextPageSink {
  std::vector<TextReportPage> pages;
  // Counts the calls of Finish, so a test can tell one print job from several or none.
  int finished = 0;
  // The printer is left untouched, so the page logic can be tested without any output.
  void Page(QPrinter&, const TextReportPage& page) override { pages.push_back(page); }
  void Finish(QPrinter&) override { ++finished; }
};

// Text as the window holds it: a heading, then numbered lines, each ended by a line break. With 0
// lines the heading is all there is.
QString ReportText(int lines) {
  QString text = "——测量日期和时间——设备序列号-传感器1-\n";
  for (int i = 1; i <= lines; ++i) text += QStringLiteral("line %1\n").arg(i);
  return text;
}

// A full page has 67 lines: six empty ones, the title, three with the margin alone, the heading,
// 54 records and two with the margin alone. The text's own heading is not printed as a record; the
// paper heading made from the count text takes its place on the page.
TEST(TextReportPrint, LaysOutLandscapePagesOf54Lines) {
  const QString title = "设备序列号:[SN_00012345] 大体积砼电脑测温定时记录数据";
  EXPECT_EQ(TextReportTitle("SN_00012345"), title);
  // The indent grows with the width of the paper heading, here from 12 blanks for 8 channels to 34
  // for 16.
  EXPECT_EQ(TextReportTitleIndent(TextReportPaperHeading("08"), title), 12);
  EXPECT_EQ(TextReportTitleIndent(TextReportPaperHeading("16"), title), 34);
  EXPECT_EQ(TextReportPaperHeading("8"), TextReportPaperHeading("08"));
  EXPECT_NE(TextReportPaperHeading("00"), TextReportPaperHeading("08"));

  // The left margin, 15 blanks, put before each line from the title down.
  const QString m(15, ' ');
  const QVector<TextReportPage> pages = TextReportPages(ReportText(55), "08", "SN_00012345");
  ASSERT_EQ(pages.size(), 2);
  QStringList first = {
      "",
      "",
      "",
      "",
      "",
      "",
      m + QString(12 + 15, ' ') + title,
      m,
      m,
      m,
      m + "——测量日期和时间——设备序列号—传感器1-传感器2- 传感器3-传感器4-传感器5-传感器6-传感器7- 传感器8-"};
  for (int i = 1; i <= 54; ++i) first << m + QStringLiteral("line %1").arg(i);
  first << m << m;
  EXPECT_EQ(pages[0].lines, first);
  EXPECT_EQ(pages[0].footer, "- 1 -");
  // Skips the 6 + 1 + 3 + 1 = 11 lines above the records. A page that is not full is not padded:
  // the two closing lines follow the last record directly.
  EXPECT_EQ(pages[1].lines.mid(11), QStringList({m + "line 55", m, m}));
  EXPECT_EQ(pages[1].footer, "- 2 -");

  // The boundary: 54 records fill one page exactly and must not start an empty second one.
  EXPECT_EQ(TextReportPages(ReportText(54), "08", "SN_00012345").size(), 1);
  const QVector<TextReportPage> empty = TextReportPages(ReportText(0), "08", "SN_00012345");
  ASSERT_EQ(empty.size(), 1);  // the first page is always there
  EXPECT_EQ(empty[0].lines.size(), 6 + 1 + 3 + 1 + 2);
}

// The first question chooses between printing everything and asking before each page; in the
// second mode a No ends the job instead of skipping that page. 120 lines need three pages: 54, 54
// and 12.
TEST(TextReportPrint, AsksOnceOrBeforeEveryPage) {
  const struct {
    std::deque<bool> dialog;
    std::deque<Answer> answers;
    int lines;
    int printed;
    QStringList messages;
  } cases[] = {
      {{false}, {}, 120, 0, {}},  // printer dialog cancelled
      {{true}, {Answer::Yes}, 120, 3, {"按下“是”按钮将自动全部打印，按下“否”按钮将逐页提示打印"}},
      {{true},
       {Answer::No, Answer::Yes, Answer::No},
       120,
       1,
       {"按下“是”按钮将自动全部打印，按下“否”按钮将逐页提示打印", "将要打印第1页，是否进行？",
        "将要打印第2页，是否进行？"}},
      {{true},
       {Answer::No, Answer::No},
       120,
       0,
       {"按下“是”按钮将自动全部打印，按下“否”按钮将逐页提示打印", "将要打印第1页，是否进行？"}},
      {{true}, {Answer::Yes}, 0, 1, {"按下“是”按钮将自动全部打印，按下“否”按钮将逐页提示打印"}},
  };
  for (const auto& c : cases) {
    ScriptedUi ui;
    // Queued replies for the printer dialog; the message boxes take theirs from the answers queue.
    ui.prints = c.dialog;
    ui.answers = c.answers;
    PageRecorder rec;
    EXPECT_EQ(PrintTextReport(ReportText(c.lines), "03", "SN_00012345", rec), c.printed);
    EXPECT_EQ(int(rec.pages.size()), c.printed);
    // Finish is called once after the last printed page, and not at all when the user declined
    // before the first.
    EXPECT_EQ(rec.finished, c.printed > 0 ? 1 : 0);
    EXPECT_EQ(ui.Messages(), c.messages);
    // The printer dialog is shown in each case, the cancelled one included.
    EXPECT_EQ(ui.Last(UiCall::Print).text, "输出数据到打印机：");
    for (const UiCall& call : ui.calls) {
      if (call.kind == UiCall::Message) {
        // The title counts pages of records, so it says 0 for a text with the heading alone,
        // although one page is printed.
        EXPECT_EQ(call.title, c.lines == 0 ? "提示：共有0页" : "提示：共有3页");
      }
    }
  }
}

// Uses the real painting sink with a PDF printer, because a new document started for each page
// would overwrite the file and leave one page in it.
TEST(TextReportPrint, PagesPrintedToAFileStayInOneDocument) {
  testing::TempAppFolder app;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(app.File("report.pdf"));
  printer.setPageOrientation(QPageLayout::Landscape);
  PainterPageSink sink;
  for (const TextReportPage& page : TextReportPages(ReportText(120), "03", "SN_00012345")) sink.Page(printer, page);
  // Ends the document, which completes the file; it must come before the file is read.
  sink.Finish(printer);
  const QByteArray pdf = ReadAll(app.File("report.pdf"));
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  // The line break in the pattern keeps "/Type /Pages", the node that groups the pages, out of the
  // count.
  EXPECT_EQ(pdf.count("/Type /Page\n"), 3);
}

TEST(TextReportSave, WritesTitleEmptyLineAndTextThenOpensIt) {
  testing::TempAppFolder app;
  ScriptedUi ui;
  const QString area = "——测量日期和时间——设备序列号-传感器1-\n2023-01-01 14:05:00    00012345   023.4\n";
  // The name the scripted user picks. It has no extension, and the save adds ".txt".
  ui.files = {app.Path() + "报表/mine"};
  const QString saved = SaveTextReport("SN_00012345", area);
  EXPECT_EQ(saved, app.Path() + "报表/mine.txt");
  const UiCall& dialog = ui.Last(UiCall::Save);
  EXPECT_EQ(dialog.text, "输出数据到文本文件：");
  EXPECT_EQ(dialog.title, app.Path() + "报表/报表_SN_00012345.txt");
  // The text ends with a line break and the save ends its last line as well, which gives the empty
  // line at the end.
  EXPECT_EQ(ReadAll(saved),
            CrLfLines({"设备序列号:[SN_00012345] 大体积砼电脑测温定时记录数据", "",
                       "——测量日期和时间——设备序列号-传感器1-", "2023-01-01 14:05:00    00012345   023.4", ""}));
  EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, saved);

  // Cancelled: nothing written, nothing opened.
  EXPECT_TRUE(SaveTextReport("SN_00012345", area).isEmpty());
  EXPECT_EQ(ui.Count(UiCall::OpenDoc), 1);

  // A file that cannot be written is told, not opened.
  ui.files = {app.Path() + "no/such/folder/x.txt"};
  EXPECT_TRUE(SaveTextReport("SN_00012345", area).isEmpty());
  EXPECT_EQ(ui.Count(UiCall::OpenDoc), 1);
  EXPECT_TRUE(ui.Messages().last().startsWith("无法写入文件："));
}

// Gives each window test its own program folder, a clock set by hand and scripted dialogs. As
// fixture members they exist before a test creates its window and are destroyed after it.
class TextReportWindowTest : public ::testing::Test {
 protected:
  testing::TempAppFolder app;
  ManualClock clock;
  // Declared after the clock because it takes its address: members are created in this order and
  // destroyed in reverse.
  ScopedClock useClock{&clock};
  ScriptedUi ui;
};

// Counts with isHidden and not isVisible, since most of these tests do not show the window, and
// the children of a window that is not shown are never visible.
int VisibleBars(const frm温度报表& w) {
  int n = 0;
  for (QWidget* bar : w.Picture1) n += !bar->isHidden();
  return n;
}

// Follows one refresh from end to end: the working file is written, its text fills the text area,
// and labels, sensor count and bars are set to match.
TEST_F(TextReportWindowTest, RefreshShowsTheReportWithLabelsAndBars) {
  testing::MakeThreeChannelDataset();
  CurMdbName = testing::kThreeChannelName;
  frm温度报表 w;
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_EQ(w.Lbl_Sn->text(), "SN_00012345");
  w.Cmd_刷新->click();
  EXPECT_EQ(ReadAll(app.File("txt.tmp")), CrLfLines(kThreeChannelLines));
  // The same lines as in the working file, but with plain line breaks instead of CR LF.
  EXPECT_EQ(w.Txt_Dats->toPlainText(), kThreeChannelLines.join('\n') + '\n');
  EXPECT_EQ(w.Text1->toPlainText(), "操作结果：\n该站点在设定的时间段内有数据存在！");
  EXPECT_EQ(w.Label1[0]->text(), "2023-01-01 14:05:00  ");
  EXPECT_EQ(w.Label1[1]->text(), "2023-01-01 14:15:00  ");
  EXPECT_EQ(w.Lab_Sensor[0]->text(), "03");
  EXPECT_EQ(w.Lab_Sensor[1]->text(), "0.1℃");
  EXPECT_EQ(SensorCount, 3);
  EXPECT_FALSE(StationShowLoaded());
  EXPECT_EQ(w.Picture1.size(), 33);
  // All 33 bars exist whatever the dataset; three channels show bars 0 to 3, one at the start of
  // the serial column and one more than the channels.
  EXPECT_EQ(VisibleBars(w), 4);
  EXPECT_LT(w.Picture1[0]->x(), w.Picture1[1]->x());
  EXPECT_FALSE(w.Image4->isHidden());
  // Image3 begins exactly where the heading strip ends, and the strip lies directly under the text
  // area.
  EXPECT_EQ(w.Image3->x(), w.Image4->x() + w.Image4->width());
  EXPECT_EQ(w.Image4->mapTo(&w, QPoint(0, 0)).y(), w.Txt_Dats->y() + w.Txt_Dats->height());

  w.Cmd_刷新->click();  // a second refresh keeps one set of bars
  // Searched by object name and not in Picture1, so bars left behind by the first refresh would be
  // found too.
  EXPECT_EQ(w.findChildren<QWidget*>(QRegularExpression("^Picture1_\\d+$")).size(), 33);

  // A click in the text moves the row marker under the pointer.
  const QPoint at(20, 40);
  QMouseEvent press(QEvent::MouseButtonPress, at, w.Txt_Dats->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Sent straight to the viewport, so it has been handled when the call returns.
  QApplication::sendEvent(w.Txt_Dats->viewport(), &press);
  // The click is given in viewport coordinates and the marker is placed in those of the text area,
  // hence the mapping before the fixed offset is added.
  EXPECT_EQ(w.Picture2->y(), w.Txt_Dats->viewport()->mapTo(w.Txt_Dats, at).y() + Tw(300));
}

// Runs with few channels and with the full 32, because the text is then much narrower or wider
// than the window.
TEST_F(TextReportWindowTest, CentredWithEveryValueWholeAndNothingPastTheWindowsEdge) {
  for (int channels : {3, 32}) {
    SCOPED_TRACE(channels);
    // Pads the count to two digits, so 3 gives a name ending in "0003.mdb", from which the report
    // reads 3 channels.
    CurMdbName = QStringLiteral("SN_00000042_SD2024030100%1.mdb").arg(channels, 2, 10, QChar('0'));
    testing::MakeSequenceDataset(CurMdbName, 3, channels);
    frm温度报表 w;
    w.show();
    // Lets pending layout and show events run, as the geometry is not final before that; the same
    // is needed after the refresh.
    QApplication::processEvents();
    w.Refresh();
    QApplication::processEvents();

    // Centred on the screen, to within the offscreen frame's 2 px (it places a moved window's
    // frame a frame width off).
    const QRect area = w.screen()->availableGeometry();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - area.center().x()), 2);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - area.center().y()), 2);

    // Every box of the dataset panel shows its whole value, also the longest time text.
    w.Label1[1]->setText("2025-01-20 08:00:00  ");
    // A label narrower than its size hint would cut its text.
    for (QLabel* l : {w.Lbl_Sn, w.Label1[0], w.Label1[1], w.Lab_Sensor[0], w.Lab_Sensor[1]})
      EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString() << " " << l->text().toStdString();
    // The result box shows each of its lines whole, without wrapping or scrolling.
    EXPECT_EQ(w.Text1->toPlainText(), "操作结果：\n该站点在设定的时间段内有数据存在！");
    // More than one layout line in a block would mean that the text was wrapped.
    for (QTextBlock b = w.Text1->document()->begin(); b.isValid(); b = b.next())
      EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
    EXPECT_EQ(w.Text1->verticalScrollBar()->maximum(), 0);

    // The panel's controls stand apart, inside their frame.
    const auto panel = w.Frame1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Compares each control with all others. Hidden controls may overlap, but they too must lie
    // inside the frame.
    for (const QWidget* c : panel) {
      EXPECT_TRUE(w.Frame1->rect().contains(c->geometry())) << c->objectName().toStdString();
      for (const QWidget* d : panel)
        if (c != d && !c->isHidden() && !d->isHidden()) {
          EXPECT_FALSE(c->geometry().intersects(d->geometry()))
              << c->objectName().toStdString() << " / " << d->objectName().toStdString();
        }
    }

    // The text area takes the window's width; nothing shown runs past the window's edge.
    EXPECT_EQ(w.Txt_Dats->width(), w.width());
    for (const QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // Hidden and zero-sized children cannot be seen, so their place does not matter.
      if (c->isHidden() || c->geometry().isEmpty()) continue;
      EXPECT_TRUE(w.rect().contains(c->geometry())) << c->objectName().toStdString();
    }
  }
}

// Where the text's first character stands in the window, as scrolled now.
int TextLeftInWindow(const frm温度报表& w) {
  // Adds the document's inner margin to the viewport's left edge and subtracts the scroll
  // position, so the result becomes negative once the text is scrolled far enough to the right.
  return w.Txt_Dats->viewport()->mapTo(&w, QPoint(0, 0)).x() +
         static_cast<int>(w.Txt_Dats->document()->documentMargin()) - w.Txt_Dats->horizontalScrollBar()->value();
}

// Checks two things about the bars: they keep to the heading's columns at any scroll position, and
// they are drawn behind the characters.
TEST_F(TextReportWindowTest, BarsAndHeadingFollowTheTextAcrossAndLeaveItWhole) {
  CurMdbName = QStringLiteral("SN_00000042_SD202403010032.mdb");
  testing::MakeSequenceDataset(CurMdbName, 3, 32);
  frm温度报表 w;
  w.show();
  QApplication::processEvents();
  w.Refresh();
  QApplication::processEvents();
  QScrollBar* across = w.Txt_Dats->horizontalScrollBar();
  // Without room to scroll, the three positions tried below would all be 0 and the test would
  // prove nothing.
  ASSERT_GT(across->maximum(), 0);  // a 32-channel line is wider than the screen

  QWidget* viewport = w.Txt_Dats->viewport();
  const QFontMetricsF fm(w.Picture1[0]->font());
  // Measures with the bars' own font, so the expected places come from the same function as in the
  // counting test, now in real pixels.
  const QVector<int> x = TextReportBarPositions([&](const QString& s) { return fm.horizontalAdvance(s); });
  for (int scrolled : {0, across->maximum() / 2, across->maximum()}) {
    SCOPED_TRACE(scrolled);
    across->setValue(scrolled);
    QApplication::processEvents();
    // The bars stand on the text's viewport at the heading's column boundaries, so they end above
    // the scroll bar; the heading strip under the text area starts where the text does and is cut
    // only by the viewport's edges.
    for (int k = 0; k <= 32; ++k) {
      EXPECT_EQ(w.Picture1[k]->parentWidget(), viewport);
      EXPECT_EQ(w.Picture1[k]->mapTo(&w, QPoint(0, 0)).x(), TextLeftInWindow(w) + x[k]) << k;
      EXPECT_EQ(w.Picture1[k]->height(), viewport->height());
    }
    EXPECT_EQ(w.Image4->mapTo(&w, QPoint(0, 0)).x(), TextLeftInWindow(w));
    // The strip itself is wide enough for the whole heading; what lies outside is cut by its
    // parent, which has the viewport's left edge and width.
    EXPECT_GE(w.Image4->width(), QFontMetrics(w.Image4->font()).horizontalAdvance(w.Image4->text()));
    EXPECT_EQ(w.Image3->x(), w.Image4->x() + w.Image4->width());
    EXPECT_EQ(w.Image4->parentWidget()->mapTo(&w, QPoint(0, 0)).x(), viewport->mapTo(&w, QPoint(0, 0)).x());
    EXPECT_EQ(w.Image4->parentWidget()->width(), viewport->width());
  }

  // The bars lie beneath the text: every dark pixel of a character stays dark where a bar crosses.
  across->setValue(0);
  QApplication::processEvents();
  // The same view is taken with and without bars, so each pixel under a bar can be compared with
  // the bare text.
  const QImage with = viewport->grab().toImage();
  for (QWidget* bar : w.Picture1) bar->hide();
  const QImage without = viewport->grab().toImage();
  // Three records leave the bottom of the viewport empty, so its last pixel gives the background
  // colour.
  const QRgb paper = without.pixel(without.width() - 1, without.height() - 1);
  int crossings = 0;
  for (int k = 1; k <= 32; ++k) {
    const int bx = w.Picture1[k]->x();
    // Bars outside the visible part have no pixels in the picture.
    if (bx < 0 || bx >= with.width()) continue;
    // There is no text in the bottom row, so a colour other than the background must come from the
    // bar.
    EXPECT_NE(with.pixel(bx, with.height() - 1), paper) << "bar " << k << " is drawn";
    for (int y = 0; y < with.height(); ++y) {
      // Looks at clearly dark pixels only; the soft edges of characters may blend with the bar.
      if (qGray(without.pixel(bx, y)) >= 100) continue;
      ++crossings;
      EXPECT_LT(qGray(with.pixel(bx, y)), 100) << "bar " << k << " covers the text at y " << y;
    }
  }
  EXPECT_GT(crossings, 0);  // the check saw characters where bars cross the text
}

// The name still gives 12 channels, so the heading and 13 bars appear, while the time labels keep
// the placeholder they started with because there is no record to take a time from.
TEST_F(TextReportWindowTest, EmptyDatasetShowsTheHeadingAloneAndKeepsTheLabels) {
  testing::MakeDataset("SN_00000001_SD202301011412.mdb", {});
  CurMdbName = "SN_00000001_SD202301011412.mdb";
  frm温度报表 w;
  w.Refresh();
  EXPECT_EQ(w.Text1->toPlainText(), "操作结果：\n该站点在设定的时间段内尚无数据！");
  EXPECT_EQ(w.Txt_Dats->toPlainText(), TextReportHeading(12) + '\n');
  EXPECT_EQ(w.Label1[0]->text(), "yyyy年mm月dd日");
  EXPECT_EQ(SensorCount, 12);
  EXPECT_EQ(VisibleBars(w), 13);
  EXPECT_FALSE(StationShowLoaded());
}

TEST_F(TextReportWindowTest, ButtonsAreIgnoredWhileARefreshRuns) {
  testing::MakeThreeChannelDataset();
  CurMdbName = testing::kThreeChannelName;
  frm温度报表 w;
  // Replies are ready for both dialogs, so a button that did act would go through and be counted.
  ui.files = {app.Path() + "报表/early.txt"};
  ui.prints = {true};
  int refreshes = 0;
  // Counts the button's signals, not finished refreshes.
  QObject::connect(w.Cmd_刷新, &QPushButton::clicked, [&] { ++refreshes; });
  // Clicked while the working file is being written: neither saved, printed nor refreshed again.
  QTimer::singleShot(0, &w, [&] {
    w.Cmd2txt->click();
    w.Cmd2Printer->click();
    w.Cmd_刷新->click();
  });
  w.Cmd_刷新->click();
  // The click from the timer did send its signal, so the button was not disabled and it is the
  // window that ignored it. Nothing else in this test runs the event loop, which means the timer
  // fired during the first refresh.
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(ui.Count(UiCall::Save), 0);
  EXPECT_EQ(ui.Count(UiCall::Print), 0);
  EXPECT_EQ(ReadAll(app.File("txt.tmp")), CrLfLines(kThreeChannelLines));
}

// What the window shows and offers: its result (line breaks of the box left out), how much text,
// and whether print and save can be clicked.
QString Offered(const frm温度报表& w) {
  return QString(w.Text1->toPlainText()).remove('\n') +
         QStringLiteral(" | %1 lines | print %2, save %3")
             .arg(w.Txt_Dats->document()->isEmpty() ? 0 : w.Txt_Dats->document()->blockCount())
             .arg(w.Cmd2Printer->isEnabled() ? "on" : "off", w.Cmd2txt->isEnabled() ? "on" : "off");
}

// A working file the disk refuses makes no report: the window says why and offers nothing to
// print, save or open, not even when asked directly; once the disk has room again, the next
// refresh makes the report and offers it.
TEST_F(TextReportWindowTest, AWorkingFileTheDiskRefusesMakesNoReportToOffer) {
  testing::MakeThreeChannelDataset();
  CurMdbName = testing::kThreeChannelName;
  const QString saved = app.File("报表/out.txt");
  // The steps are recorded as text while the disk refuses writes, and the whole record is compared
  // afterwards.
  const QString seen = testing::OnRefusingDisk(0, [&] {
    frm温度报表 w;
    QStringList seen = {Offered(w)};
    w.Refresh();
    seen << ui.TitledMessages() << Offered(w);
    ui.files = {saved};
    ui.prints = {true};
    // Called directly, because clicking a disabled button does nothing and would not test the
    // functions' own check.
    w.SaveAsTxt();
    w.Print();
    // The file name queued above is not taken by the refused save, so it is still there for the
    // click on the save button further down.
    seen << QStringLiteral("asked for %1 files, %2 printers, opened %3")
                .arg(ui.Count(UiCall::Save))
                .arg(ui.Count(UiCall::Print))
                .arg(ui.Count(UiCall::OpenDoc));

    testing::DiskHasRoomAgain();
    w.Refresh();
    seen << Offered(w);
    w.Cmd2txt->click();
    seen << "opened " + ui.Last(UiCall::OpenDoc).text;
    return seen.join('\n');
  });
  // The failed refresh leaves the text area empty instead of showing a partial report. After the
  // successful one, five lines are the heading, three records and the empty block after the last
  // line break.
  EXPECT_EQ(seen, QStringList(
                      {
                          "操作结果： | 0 lines | print off, save off",
                          "错误发生：|无法写入文件：" + app.File("txt.tmp") + "（磁盘已满）",
                          "操作结果：报表没有生成：无法写入文件“txt.tmp”（磁盘已满）。 | 0 lines | print off, save off",
                          "asked for 0 files, 0 printers, opened 0",
                          "操作结果：该站点在设定的时间段内有数据存在！ | 5 lines | print on, save on",
                          "opened " + saved,
                      })
                      .join('\n'));
  QStringList report = {"设备序列号:[SN_00012345] 大体积砼电脑测温定时记录数据", ""};
  report << kThreeChannelLines << "";
  EXPECT_EQ(ReadAll(saved), CrLfLines(report));
}

// Without channels just bar 0 remains, between the time and serial columns. The single record is
// both first and last, so the two labels show the same time.
TEST_F(TextReportWindowTest, SmsDatasetShowsOneBar) {
  testing::MakeDataset("SN_00000003_SM000000000000.mdb", {{"20230101140500", "3", {"21.5"}}});
  CurMdbName = "SN_00000003_SM000000000000.mdb";
  frm温度报表 w;
  w.Refresh();
  EXPECT_EQ(VisibleBars(w), 1);
  EXPECT_EQ(w.Lab_Sensor[0]->text(), "00");
  EXPECT_EQ(w.Label1[0]->text(), "2023-01-01 14:05:00  ");
  EXPECT_EQ(w.Label1[1]->text(), "2023-01-01 14:05:00  ");
}

// The suggested file name is built from the device name, and the saved text is the window's text
// with the title and an empty line put before it.
TEST_F(TextReportWindowTest, SavesTheShownTextUnderTheDeviceName) {
  testing::MakeTwelveChannelDataset();
  CurMdbName = testing::kTwelveChannelName;
  frm温度报表 w;
  w.Refresh();
  ui.files = {app.Path() + "报表/out.txt"};
  w.Cmd2txt->click();
  EXPECT_EQ(ui.Last(UiCall::Save).title, app.Path() + "报表/报表_SN_87654321.txt");
  QStringList expected = {"设备序列号:[SN_87654321] 大体积砼电脑测温定时记录数据", ""};
  // The empty string stands for the line after the text's final line break.
  expected << kTwelveChannelLines << "";
  EXPECT_EQ(ReadAll(app.Path() + "报表/out.txt"), CrLfLines(expected));
  EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, app.Path() + "报表/out.txt");
}

}  // namespace
}  // namespace qz
