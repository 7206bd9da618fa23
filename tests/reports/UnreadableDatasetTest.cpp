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
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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
    {"wrong schema",
     [](const QString& p) {
       QFile::remove(p);
       ASSERT_TRUE(Database::CreateFromScript(p, "CREATE TABLE [其他] ([x] TEXT);"));
     },
     "文件中没有所需的数据表"},
};

class UnreadableDatasetTest : public ::testing::Test {
 protected:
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
    qint16 days = 31, hourW = 200;
    quint8 channels = 3;
    QDateTime start(QDate(2000, 1, 1), QTime());
    DrawCurvePic({CurMdbName, CurveSensorFlags}, "SN_00012345", 20, 0, days, pic, true, hourW, start, channels,
                 [&](const QString& s) { statuses << s; });
    EXPECT_EQ(statuses, QStringList({expected}));
  }

  testing::TempAppFolder app;
  testing::ScriptedUi ui;
  ManualClock clock;  // the workbook's one-second wait and the waits for a lock
  ScopedClock useClock{&clock};
};

TEST_F(UnreadableDatasetTest, EveryReaderSaysWhyTheFileCannotBeRead) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.spoil(MakeBigDataset());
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
}

TEST_F(UnreadableDatasetTest, TheWindowsShowWhyInTheirResultBox) {
  WriteAll(MakeBigDataset(), QByteArray(8192, 'x'));
  CurMdbName = kName;
  const QString shown = "数据文件“SN_00012345_SD202301011403.mdb”无法读取：不是数据库文件。";

  frm温度报表 text;
  text.Refresh();
  EXPECT_EQ(text.Text1->toPlainText(), "操作结果：\n" + shown);
  EXPECT_EQ(text.Txt_Dats->toPlainText(), "——测量日期和时间——设备序列号-传感器1-传感器2-传感器3-\n");

  FormTable table;
  table.Cmd_刷新->click();
  EXPECT_EQ(table.Text1->toPlainText(), "操作结果：\n" + shown);
  EXPECT_EQ(table.Label3[0]->text(), "000");

  frm温度曲线 curves;
  curves.Cmd_刷新->click();
  EXPECT_EQ(curves.Text1->toPlainText(), shown);
}

}  // namespace
}  // namespace qz
