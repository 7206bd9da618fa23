// A dataset that cannot be read is never shown as a dataset without records: the reports, the
// workbook and the curves say which file cannot be read and why.
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/GbkText.h"
#include "reports/CurveDrawing.h"
#include "reports/ExcelExport.h"
#include "reports/ExcelWorkbook.h"
#include "reports/HtmlReport.h"
#include "reports/ReportRules.h"
#include "reports/TextReport.h"
#include "reports/ui/CurveWindow.h"
#include "reports/ui/FormTable.h"
#include "reports/ui/frm温度报表.h"
#include "core/Globals.h"
#include "core/OperationStatus.h"
#include "tests/reports/ReportTestData.h"
#include "tests/support/AppFolder.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace qz {
namespace {

const QString kName = QStringLiteral("SN_00012345_SD202301011403.mdb");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A dataset with enough records to span many pages.
QString MakeBigDataset() { return testing::MakeSequenceDataset(kName, 2000, 3); }

struct Case {
  const char* name;
  std::function<void(const QString& path)> spoil;  // turns a good dataset at `path` into a bad one
  const char* reason;
};

const Case kCases[] = {
    {"zero-length", [](const QString& p) { WriteAll(p, {}); }, "文件是空的（0字节）"},
    {"random bytes",
     [](const QString& p) {
       QByteArray b(8192, '\0');
       quint32 x = 12345;
       for (char& c : b) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
       WriteAll(p, b);
     },
     "不是数据库文件"},
    {"truncated", [](const QString& p) { WriteAll(p, ReadAll(p).left(ReadAll(p).size() / 2)); }, "文件已损坏"},
    {"damaged page",
     [](const QString& p) {
       QByteArray b = ReadAll(p);
       b.replace(b.size() - 4096, 4096, QByteArray(4096, '\xff'));  // the last page holds records
       WriteAll(p, b);
     },
     "文件已损坏"},
    // The header and schema read, the records do not.
    {"table pages damaged", [](const QString& p) { testing::DamagePages(p, "测量数据", testing::Damage::WholeTable); },
     "文件已损坏"},
    {"table behind an intact index",
     [](const QString& p) { testing::DamagePages(p, "测量数据", testing::Damage::TableBehindIndex, {"MyId"}); },
     "文件已损坏"},
    {"records behind an intact index of their dates and keys",
     [](const QString& p) {
       testing::DamagePages(p, "测量数据", testing::Damage::TableBehindIndex, {"接收日期", "MyId"});
     },
     "文件已损坏"},
    {"table damaged part-way", [](const QString& p) { testing::DamagePages(p, "测量数据", testing::Damage::PartWay); },
     "文件已损坏"},
    {"wrong schema",
     [](const QString& p) {
       QFile::remove(p);
       ASSERT_TRUE(Database::CreateFromScript(p, "CREATE TABLE [其他] ([x] TEXT);"));
     },
     "文件中没有所需的数据表"},
};

class UnreadableDatasetTest : public ::testing::Test {
 protected:
  // Each report window and the curve window show `shown` in their result box and offer nothing to
  // print or save.
  void ExpectWindowsShow(const QString& shown);
  // Opens each report window and the curve window on CurMdbName and refreshes it; `check` looks
  // at its result box and the caption line the box starts with. Returns a line per window: which
  // of its print and save buttons can be clicked, and how many file and printer dialogs its print
  // and save steps open when run directly (each cancelled).
  QStringList RefreshEachWindow(const std::function<void(QPlainTextEdit* box, const QString& caption)>& check);
  // Runs every entry point on the dataset and checks that each says `expected` and none "no data".
  void ExpectEveryReaderSays(const QString& expected) {
    const ReportDataset dataset = BeginReportDataset(kName);

    const QString work = app.File("txt.tmp");
    const TextReportResult text = WriteTextReport(work, dataset);
    EXPECT_EQ(text.failure, expected);
    EXPECT_FALSE(text.hasData);
    // The working file holds the heading alone.
    EXPECT_EQ(ReadAll(work), EncodeGbk(QStringLiteral("——测量日期和时间——设备序列号-传感器1-传感器2-传感器3-\r\n")));

    const HtmlPage page = BuildHtmlPage(dataset, 1, 20, {});
    EXPECT_EQ(page.failure, expected);
    EXPECT_FALSE(page.hasData);
    EXPECT_EQ(page.body, HtmlTableHead(3));

    const QString book = app.File("报表/d.xlsx");
    const WorkbookResult workbook = WriteDatasetWorkbook(dataset, book, "x");
    EXPECT_EQ(workbook.status, WorkbookResult::Unreadable);
    EXPECT_EQ(workbook.failure, expected);
    EXPECT_TRUE(QDir(app.Path() + "报表").entryList(QDir::Files).isEmpty());

    ui.calls.clear();
    CurMdbName = kName;
    EXPECT_EQ(CurMdb2Excel(NoStatus()).status, WorkbookResult::Unreadable);
    EXPECT_EQ(ui.Messages(), QStringList({expected}));
    EXPECT_EQ(ui.Count(testing::UiCall::OpenDoc), 0);

    RecordingSurface pic;
    QStringList statuses;
    DrawCurvePic({.source = {CurMdbName, CurveSensorFlags},
                  .devNo = "SN_00012345",
                  .leftUnits = 20,
                  .topY = 0,
                  .days = 31,
                  .hourW = 200,
                  .startDate = QDateTime(QDate(2000, 1, 1), QTime()),
                  .chCount = 3,
                  .withLegend = true,
                  .status = [&](const QString& s) { statuses << s; }},
                 pic);
    // Whatever the curves said before, they end saying why, never "no data".
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.back(), expected);
    EXPECT_FALSE(statuses.contains(kCurveNoDataText));
  }

  testing::TempAppFolder app;
  testing::ScriptedUi ui;
  ManualClock clock;  // the workbook's one-second wait and the waits for a lock
  ScopedClock useClock{&clock};
};

TEST_F(UnreadableDatasetTest, EveryReaderSaysWhyTheFileCannotBeRead) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.spoil(MakeBigDataset()));
    ExpectEveryReaderSays(
        QStringLiteral("数据文件“SN_00012345_SD202301011403.mdb”无法读取：%1。").arg(QString::fromUtf8(c.reason)));
  }
}

TEST_F(UnreadableDatasetTest, AFileLockedByAnotherConnectionIsInUse) {
  const QString path = MakeBigDataset();
  auto holder = Database::Open(path, Database::Mode::Exclusive);
  ASSERT_TRUE(holder);
  ExpectEveryReaderSays(QStringLiteral("数据文件“SN_00012345_SD202301011403.mdb”无法读取：文件正被其他程序使用。"));
  // The waits for the lock ran on the program's clock.
  EXPECT_GE(clock.TotalSleptMs(), 3000);
}

TEST_F(UnreadableDatasetTest, ADatasetWithoutRecordsStillSaysNoData) {
  testing::MakeDataset(kName, {});
  const ReportDataset dataset = BeginReportDataset(kName);
  const TextReportResult text = WriteTextReport(app.File("txt.tmp"), dataset);
  EXPECT_EQ(text.failure, "");
  EXPECT_FALSE(text.hasData);
  EXPECT_EQ(BuildHtmlPage(dataset, 1, 20, {}).failure, "");
  EXPECT_EQ(WriteDatasetWorkbook(dataset, app.File("报表/d.xlsx"), "x").status, WorkbookResult::NoData);

  // The windows show the heading or an empty sheet as the whole of it, and offer them.
  CurMdbName = kName;
  EXPECT_EQ(RefreshEachWindow([](QPlainTextEdit* box, const QString& caption) {
              EXPECT_EQ(box->toPlainText(), caption + kNoDataText);
            }),
            QStringList(
                {"text report: on on, 2 dialogs", "HTML report: on on, 2 dialogs", "curves: on on on, 3 dialogs"}));
}

// The result box shows `text` whole: its lines are those of `text`, broken further only between
// phrases (after a closing mark, before an opening quote), so the quoted file name stays on one
// line; no line is broken by the box or wider than it.
void ExpectShownWhole(QPlainTextEdit* box, const QString& text) {
  const QString shown = box->toPlainText();
  EXPECT_EQ(QString(shown).remove('\n'), QString(text).remove('\n')) << shown.toStdString();
  const QStringList lines = shown.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QChar before = lines[i - 1].back(), after = lines[i].front();
    EXPECT_TRUE(after == u'“' || QStringLiteral("：，。！；”、").contains(before))
        << lines[i - 1].toStdString() << " / " << lines[i].toStdString();
  }
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const QString& l) { return l.contains("“SN_00012345_SD202301011403.mdb”"); }));
  box->window()->show();
  QApplication::processEvents();
  const QFontMetrics fm(box->font());
  const int room = box->viewport()->width() - 2 * static_cast<int>(box->document()->documentMargin());
  EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
  for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
    EXPECT_LE(fm.horizontalAdvance(b.text()), room)
        << b.text().toStdString() << " in " << box->window()->objectName().toStdString();
  box->window()->hide();
}

TEST_F(UnreadableDatasetTest, TheWindowsShowWhyInTheirResultBox) {
  // Random bytes; records behind an index that the curves' first query reads whole.
  const Case cases[] = {kCases[1], kCases[6]};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.spoil(MakeBigDataset()));
    ExpectWindowsShow(
        QStringLiteral("数据文件“SN_00012345_SD202301011403.mdb”无法读取：%1。").arg(QString::fromUtf8(c.reason)));
  }
}

void UnreadableDatasetTest::ExpectWindowsShow(const QString& shown) {
  CurMdbName = kName;
  // The heading or an empty sheet is no report of this dataset: nothing to print or save.
  EXPECT_EQ(RefreshEachWindow(
                [&](QPlainTextEdit* box, const QString& caption) { ExpectShownWhole(box, caption + shown); }),
            QStringList({"text report: off off, 0 dialogs", "HTML report: off off, 0 dialogs",
                         "curves: off off off, 0 dialogs"}));
}

QStringList UnreadableDatasetTest::RefreshEachWindow(
    const std::function<void(QPlainTextEdit* box, const QString& caption)>& check) {
  QStringList offered;
  const auto offers = [&](const char* window, std::initializer_list<const QPushButton*> buttons,
                          const std::function<void()>& steps) {
    QStringList on;
    for (const QPushButton* b : buttons) on << (b->isEnabled() ? "on" : "off");
    const int before = ui.Count(testing::UiCall::Save) + ui.Count(testing::UiCall::Print);
    steps();
    const int asked = ui.Count(testing::UiCall::Save) + ui.Count(testing::UiCall::Print) - before;
    offered << QStringLiteral("%1: %2, %3 dialogs").arg(QString::fromUtf8(window), on.join(' ')).arg(asked);
  };

  frm温度报表 text;
  text.Refresh();
  check(text.Text1, "操作结果：\n");
  EXPECT_EQ(text.Txt_Dats->toPlainText(), "——测量日期和时间——设备序列号-传感器1-传感器2-传感器3-\n");
  offers("text report", {text.Cmd2Printer, text.Cmd2txt}, [&] {
    text.Print();
    text.SaveAsTxt();
  });

  FormTable table;
  table.Cmd_刷新->click();
  check(table.Text1, "操作结果：\n");
  EXPECT_EQ(table.Body(), HtmlTableHead(3));
  EXPECT_EQ(table.Label3[0]->text(), "000");
  offers("HTML report", {table.Cmd2Printer, table.Cmd2Htm}, [&] {
    table.Print();
    table.SaveAsHtm();
  });

  frm温度曲线 curves;
  curves.Cmd_刷新->click();
  check(curves.Text1, "");
  offers("curves", {curves.CmdPrn, curves.cmdPrnHalf, curves.cmd2Bmp}, [&] {
    curves.CmdPrn_Click();
    curves.cmdPrnHalf_Click();
    curves.cmd2Bmp_Click();
  });
  return offered;
}

}  // namespace
}  // namespace qz
