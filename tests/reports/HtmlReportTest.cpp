// The HTML table report: markup as kept and saved, paging, and the window.
#include "reports/HtmlReport.h"

#include "platform/Clock.h"
#include "platform/GbkText.h"
#include "reports/ui/FormTable.h"
#include "core/Globals.h"
#include "tests/reports/ReportTestData.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::ScriptedUi;
using testing::UiCall;

// The page head for three channels, compared character for character, so a single changed blank
// fails the tests. It ends after the second head row with the table and the outer div still open;
// rows are appended straight after it.
const QString kHeadThree =
    "<div align='center'><table id='table0' width='90%' border='1' cellpadding='0' bordercolor='#0099FF' "
    "style='border-collapse: collapse'>  <tr bgcolor='#006699'>     <td width='22' height='22' rowspan='2'> "
    "<p align='center'><font color='#FFFFFF' size='2'>序</font></td>      <td width='134' height='22' rowspan='2'> "
    "<div align='center'>     <font color='#FFFFFF' size='2'>测量日期时间</font></div></td>  "
    "<td width='57' height='22' rowspan='2'> <div align='center'>       <font color='#FFFFFF' "
    "size='2'>设备序列号</font></div></td>    <td width='650' colspan='3'> <font color='#FFFFFF' "
    "size='2'>各传感器温度值：</font></td> "
    "<TD rowspan='2' >  <p align='center'><font color='#FFFFFF' size='2'>备注</font></TD>     </tr>  <tr>"
    "<td width='33' bgcolor='#006699'><palign='center'><font color='#FFFFFF'size='2'>01#</font></td>"
    "<td width='33' bgcolor='#006699'><palign='center'><font color='#FFFFFF'size='2'>02#</font></td>"
    "<td width='33' bgcolor='#006699'><palign='center'><font color='#FFFFFF'size='2'>03#</font></td>"
    "</tr>";

// One stored row of the page, as the report appends it.
QString Row(const QString& number, const QString& date, const QString& time, const QString& serial,
            const QStringList& cells) {
  // Spells the row out rather than calling HtmlRowTemplate(), since an expectation built by the
  // code under test would prove nothing. Date and time are joined without a blank, and number
  // brings its own leading one, as in " 1".
  QString r =
      "<font size='2'><tr onmouseover=\"this.bgColor='#D0F3FF';\" onmouseout=\"this.bgColor='#FFFFFF';\">"
      "<td height='23'><div align='center'><font size='2'>" +
      number +
      "</font></div></td>"
      "<td height='23'><div align='center'><font size='2'>" +
      date + time +
      "</a></font></div></td>"
      "<td height='23'><div align='center'> <font size='2'>" +
      serial + "</font></div></td>";
  // Each value opens a cell, a div and a font that stay open; the tail below closes those of the
  // last one. With no values it closes the serial cell a second time.
  for (const QString& c : cells) r += "<td align='center'><div align='center'><font size='2'>" + c;
  return r + "</font></div></td>  </tr></div></font>";
}

TEST(HtmlReportMarkup, HeadAndRowsAsStored) {
  testing::TempAppFolder app;
  testing::MakeThreeChannelDataset();
  const HtmlPage page = BuildHtmlPage(BeginReportDataset(testing::kThreeChannelName), 1, 20, {});
  ASSERT_TRUE(page.hasData);
  EXPECT_EQ(page.total, 3);
  EXPECT_EQ(page.body, kHeadThree + Row(" 1", "2023-01-01", "14:05:00", "12345", {"023.40", "-005.30", "-----"}) +
                           Row(" 2", "2023-01-01", "14:10:00", "12345", {"-----", "025.30", "-005.30"}) +
                           Row(" 3", "2023-01-01", "14:15:00", "12345", {"000.00", "-----", "-----"}) +
                           "<p align='center'>第1页,共1页</p>");
  EXPECT_EQ(page.startDate, "2023-01-01");
  EXPECT_EQ(page.endDate, "2023-01-01");

  testing::MakeTwelveChannelDataset();
  const HtmlPage twelve = BuildHtmlPage(BeginReportDataset(testing::kTwelveChannelName), 1, 20, {});
  EXPECT_TRUE(twelve.body.startsWith(HtmlTableHead(12)));
  EXPECT_TRUE(HtmlTableHead(12).contains("colspan='12'"));
  EXPECT_TRUE(HtmlTableHead(12).contains("size='2'>12#</font></td></tr>"));
  EXPECT_TRUE(twelve.body.contains(Row(" 1", "2025-02-02", "09:12:00", "87654321",
                                       {"001.10", "010.00", "000.00", "100.00", "153.00", "000.00", "-----", "-----",
                                        "000.00", "005.00", "-012.30", "007.50"})));
  EXPECT_TRUE(twelve.body.contains(Row(" 2", "2025-02-02", "09:22:00", "87654321",
                                       {"020.10", "020.20", "020.30", "020.40", "020.50", "020.60", "020.70", "020.80",
                                        "020.90", " -----", "-099.90", "153.00"})));
}

// The first table of the viewer's document.
QTextTable* FirstTable(const QTextDocument& doc) {
  QTextTable* table = nullptr;
  // currentTable() is null for a block outside a table, so the loop runs on to the first block
  // inside one; a document without a table gives null. The table belongs to doc and is gone with
  // it.
  for (QTextBlock b = doc.begin(); b.isValid() && !table; b = b.next()) table = QTextCursor(b).currentTable();
  return table;
}

TEST(HtmlReportMarkup, TheViewerShowsEveryRowInTheTable) {
  testing::TempAppFolder app;
  testing::MakeThreeChannelDataset();
  const HtmlPage page = BuildHtmlPage(BeginReportDataset(testing::kThreeChannelName), 1, 20, {});
  QTextDocument doc;
  doc.setHtml(HtmlViewMarkup(page.body));
  QTextTable* table = FirstTable(doc);
  ASSERT_TRUE(table);
  // The head takes two rows. A record that the parser left outside the table would lower the
  // count.
  EXPECT_EQ(table->rows(), 2 + 3);
  // Row 2 is the first record; columns 0 to 2 are number, time and serial, so column 4 is channel
  // 2.
  EXPECT_EQ(table->cellAt(2, 4).firstCursorPosition().block().text(), "-005.30");
  EXPECT_TRUE(doc.toPlainText().endsWith("第1页,共1页"));
  EXPECT_TRUE(HtmlViewMarkup(kHeadThree).endsWith("</tr></table></div>"));
}

// An SMS dataset's name gives no channel count: its rows have no value cells, and the row's closing
// tags then close one cell more than it opened. The viewer still shows every record in the table;
// the saved page keeps the markup as written.
TEST(HtmlReportMarkup, TheViewerShowsTheRowsOfADatasetWithoutChannelColumns) {
  testing::TempAppFolder app;
  testing::MakeDataset("SN_00000003_SM000000000000.mdb", {{"20230101140500", "3", {"21.5"}},
                                                          {"20230101143000", "3", {"21.7"}},
                                                          {"20230101150000", "3", {"21.9"}}});
  const HtmlPage page = BuildHtmlPage(BeginReportDataset("SN_00000003_SM000000000000.mdb"), 1, 20, {});
  EXPECT_TRUE(page.body.contains("</div></td></font></div></td>  </tr>"));
  QTextDocument doc;
  doc.setHtml(HtmlViewMarkup(page.body));
  QTextTable* table = FirstTable(doc);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows(), 2 + 3);
  // Two head rows and two earlier records come before, so row 4 is the third record.
  EXPECT_EQ(table->cellAt(4, 1).firstCursorPosition().block().text(), "2023-01-0115:00:00");
  EXPECT_TRUE(doc.toPlainText().endsWith("第1页,共1页"));
}

TEST(HtmlReportMarkup, SmsAndEmptyDatasetsAndEscapedKeys) {
  testing::TempAppFolder app;
  testing::MakeDataset("SN_00000003_SM000000000000.mdb", {{"20230101140500", "3", {"21.5"}}});
  const HtmlPage sms = BuildHtmlPage(BeginReportDataset("SN_00000003_SM000000000000.mdb"), 1, 20, {});
  EXPECT_TRUE(sms.body.contains("colspan='0'"));
  EXPECT_FALSE(sms.body.contains("#</font></td>"));
  EXPECT_TRUE(sms.body.contains("<font size='2'>3</font></div></td></font></div></td>  </tr></div></font>"));

  testing::MakeDataset("SN_00000001_SD202301011403.mdb", {});
  const HtmlPage empty = BuildHtmlPage(BeginReportDataset("SN_00000001_SD202301011403.mdb"), 1, 20, {});
  EXPECT_FALSE(empty.hasData);
  // The 03 in the name still gives three columns. Without records there are no rows and no page
  // footer either.
  EXPECT_EQ(empty.body, kHeadThree);

  const ReportCells cells{};
  // The key is cut at fixed places before it is escaped: characters 1 to 4, 5 to 6 and 7 to 8 make
  // the date, 9 to 10 and 11 to 12 the hour and minute, and the seconds read 00. Escaping first
  // would turn one bracket into four characters and shift the later cuts.
  const QString row = HtmlRow(HtmlRowTemplate(0), 1, "20<b>101[xuhao]", 7, cells, 0);
  EXPECT_TRUE(row.contains("<font size='2'>20&lt;b-&gt;1-01[x:uh:00</a>"));
  EXPECT_FALSE(row.contains("<b>"));
}

TEST(HtmlReportPaging, PageListFollowsRowsPerPageAndRecordTotal) {
  TablePaging p;
  p.SetRecordTotal(45);
  EXPECT_EQ(p.rowsPerPage, "20");
  EXPECT_EQ(p.pageTotal, "3");
  EXPECT_EQ(p.pages, QStringList({"1", "2", "3"}));
  EXPECT_EQ(p.page, "1");

  // rows is the text kept as rows per page. 200 records at 60 need 4 pages. 2.5 stays as typed but
  // counts as 2, and 45 / 2 = 22.5 gives 23. Zero, negative and non-numeric input leaves the 3
  // pages of the default 20 in place.
  const struct {
    qint64 total;
    const char* typed;
    const char* rows;
    const char* pageTotal;
    int pages;
  } cases[] = {
      {45, "100", "45", "1", 1},  // above 60 gives 60, above the total gives the total
      {15, "100", "15", "1", 1},  {200, "100", "60", "4", 4},
      {45, "7", "7", "7", 7},     {45, "2.5", "2.5", "23", 23},  // a half goes to the even number
      {45, "", "", "3", 3},                                      // empty: nothing changes
      {45, "0", "0", "3", 3},     {45, "-5", "-5", "3", 3},
      {45, "abc", "abc", "3", 3}, {0, "20", "0", "000", 0},  // before any data a typed count follows the total of 0
  };
  for (const auto& c : cases) {
    TablePaging q;
    // The total must come first, because the typed count is limited by it.
    q.SetRecordTotal(c.total);
    q.SetRowsPerPage(c.typed);
    EXPECT_EQ(q.rowsPerPage, c.rows) << c.total << " " << c.typed;
    EXPECT_EQ(q.pageTotal, c.pageTotal) << c.total << " " << c.typed;
    EXPECT_EQ(q.pages.size(), c.pages) << c.total << " " << c.typed;
  }
}

TEST(HtmlReportPaging, PagesShowTheirRowsAndStayWithinThePageList) {
  testing::TempAppFolder app;
  testing::MakeSequenceDataset("SN_00000042_SD202403010002.mdb", 45, 2);
  const ReportDataset d = BeginReportDataset("SN_00000042_SD202403010002.mdb");
  // A page past the end shows the last one, and 0 or below the first. Without a positive row count
  // the page is 1, with no rows or dates. start and end tell whether the page holds the first and
  // the last record: page 3 at 20 rows has 41 to 45, so just end is true.
  const struct {
    qint64 page;
    qint64 rows;
    qint64 shown;
    int first;  // first row number, 0 for none
    int count;
    bool start;
    bool end;
  } cases[] = {
      {1, 20, 1, 1, 20, true, false}, {2, 20, 2, 21, 20, false, false}, {3, 20, 3, 41, 5, false, true},
      {7, 20, 3, 41, 5, false, true}, {0, 20, 1, 1, 20, true, false},   {-4, 20, 1, 1, 20, true, false},
      {1, 0, 1, 0, 0, false, false},  {2, -5, 1, 0, 0, false, false},   {1, 60, 1, 1, 45, true, true},
  };
  for (const auto& c : cases) {
    // The callback gets the record total and returns the page-total text of the footer; handing
    // the total back makes the footer say 45 whatever the rows per page.
    const HtmlPage p = BuildHtmlPage(d, c.page, c.rows, [](qint64 total) { return QString::number(total); });
    EXPECT_EQ(p.page, c.shown) << c.page << "/" << c.rows;
    EXPECT_EQ(p.body.count("<tr onmouseover"), c.count) << c.page << "/" << c.rows;
    if (c.first > 0) {
      // The closing tag is part of the text so that 1 can't match 10 or 11. The number before must
      // be absent, which fixes where the page begins.
      EXPECT_TRUE(p.body.contains(QStringLiteral("<font size='2'> %1</font>").arg(c.first))) << c.page;
      EXPECT_FALSE(p.body.contains(QStringLiteral("<font size='2'> %1</font>").arg(c.first - 1))) << c.page;
    }
    EXPECT_EQ(p.startDate.isEmpty(), !c.start) << c.page << "/" << c.rows;
    EXPECT_EQ(p.endDate.isEmpty(), !c.end) << c.page << "/" << c.rows;
    EXPECT_TRUE(p.body.endsWith(QStringLiteral("<p align='center'>第%1页,共45页</p>").arg(c.shown)));
  }
}

class FormTableTest : public ::testing::Test {
 protected:
  testing::TempAppFolder app;
  ManualClock clock;
  ScopedClock useClock{&clock};
  ScriptedUi ui;
};

TEST_F(FormTableTest, ShowsPagesChosenInTheList) {
  testing::MakeSequenceDataset("SN_00000042_SD202403010002.mdb", 45, 2);
  CurMdbName = "SN_00000042_SD202403010002.mdb";
  FormTable w;
  // The window opens with a placeholder text and an armed timer; here the button, not the timer,
  // starts the first build.
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_EQ(w.WebBrowser1->toPlainText(), "正在生成网页格式...");
  EXPECT_EQ(w.Lbl_Sn->text(), "SN_00000042");
  w.Cmd_刷新->click();
  EXPECT_EQ(w.Label3[0]->text(), "45");
  EXPECT_EQ(w.Label3[1]->text(), "3");
  EXPECT_EQ(w.Combo1->count(), 3);
  EXPECT_EQ(w.Text1->toPlainText(), "操作结果：\n该站点在设定的时间段内有数据存在！");
  EXPECT_EQ(w.Lab_Sensor[0]->text(), "02");
  EXPECT_EQ(w.Lab_Sensor[1]->text(), "0.1℃");
  EXPECT_EQ(w.Label1[0]->text(), "2024-03-01");
  EXPECT_EQ(w.Label1[1]->text(), "");
  EXPECT_EQ(w.Body().count("<tr onmouseover"), 20);

  // The refresh button picks up the page typed into the box. Page 3 lacks the first record, so the
  // start date is cleared and the end date appears.
  w.Combo1->setEditText("3");
  w.Cmd_刷新->click();
  EXPECT_TRUE(w.Body().contains("<font size='2'> 41</font>"));
  EXPECT_TRUE(w.Body().endsWith("<p align='center'>第3页,共3页</p>"));
  EXPECT_EQ(w.Label1[0]->text(), "");
  EXPECT_EQ(w.Label1[1]->text(), "2024-03-01");
  EXPECT_TRUE(w.WebBrowser1->toPlainText().contains("41"));

  // Changing the text is enough, no button is needed. 100 is above both 60 and the 45 records, so
  // the box is rewritten to 45, the list shrinks to one page and the choice falls from 3 to 1.
  w.Text4->setText("100");
  EXPECT_EQ(w.Text4->text(), "45");
  EXPECT_EQ(w.Label3[1]->text(), "1");
  EXPECT_EQ(w.Combo1->count(), 1);
  EXPECT_EQ(w.Combo1->currentText(), "1");
}

TEST_F(FormTableTest, SavesTheKeptMarkupAndOpensIt) {
  testing::MakeThreeChannelDataset();
  CurMdbName = testing::kThreeChannelName;
  FormTable w;
  w.Cmd_刷新->click();
  // The dialog's answer has no extension; .htm is added on saving, as the file opened below shows.
  ui.files = {app.Path() + "报表/page"};
  w.Cmd2Htm->click();
  const UiCall& dialog = ui.Last(UiCall::Save);
  EXPECT_EQ(dialog.text, "输出数据到网页格式文件：");
  EXPECT_EQ(dialog.title, app.Path() + "报表/报表_SN_00012345.htm");
  QFile saved(app.Path() + "报表/page.htm");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The file holds the markup as kept, without the closing tags added for the viewer, in GBK and
  // with one line end. It was opened without QIODevice::Text, so CR and LF are compared as
  // written.
  EXPECT_EQ(saved.readAll(), EncodeGbk(w.Body()) + "\r\n");
  EXPECT_TRUE(w.Body().startsWith(kHeadThree));
  EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, app.Path() + "报表/page.htm");

  w.Cmd2Printer->click();  // printer dialog cancelled: nothing else happens
  EXPECT_EQ(ui.Count(UiCall::Print), 1);
}

TEST_F(FormTableTest, ButtonsWaitForNothingWhileAPageIsBuilt) {
  testing::MakeThreeChannelDataset();
  CurMdbName = testing::kThreeChannelName;
  FormTable w;
  // Both dialogs have an answer ready, so the zero counts below mean that they were not opened,
  // not that they were cancelled.
  ui.files = {app.Path() + "报表/early.htm"};
  ui.prints = {true};
  // Clicked while the page is being read: the page is built once, nothing is saved or printed.
  QTimer::singleShot(0, &w, [&] {
    // These clicks run inside the click() below, when events are processed during the build. The
    // nested refresh must not add its rows to the page, so the count stays 3.
    w.Cmd2Htm->click();
    w.Cmd2Printer->click();
    w.Cmd_刷新->click();
  });
  w.Cmd_刷新->click();
  EXPECT_EQ(ui.Count(UiCall::Save), 0);
  EXPECT_EQ(ui.Count(UiCall::Print), 0);
  EXPECT_EQ(w.Body().count("<tr onmouseover"), 3);
}

TEST_F(FormTableTest, EmptyDatasetShowsTheHeadAndKeepsTheTotals) {
  testing::MakeDataset("SN_00000001_SD202301011403.mdb", {});
  CurMdbName = "SN_00000001_SD202301011403.mdb";
  FormTable w;
  w.Cmd_刷新->click();
  EXPECT_EQ(w.Text1->toPlainText(), "操作结果：\n该站点在设定的时间段内尚无数据！");
  EXPECT_EQ(w.Body(), kHeadThree);
  // With no records the totals keep their initial 000, while SensorCount is still taken from the
  // 03 in the name.
  EXPECT_EQ(w.Label3[0]->text(), "000");
  EXPECT_EQ(SensorCount, 3);
}

}  // namespace
}  // namespace qz
