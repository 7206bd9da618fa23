// The Excel workbook, read back from the written file: cells, merges, fonts, formats.
#include "reports/ExcelWorkbook.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "reports/ExcelExport.h"
#include "reports/ReportOutput.h"
#include "core/Globals.h"
#include "core/ui/StatusWindow.h"
#include "core/ui/StatusWindowProgress.h"
#include "tests/reports/ReportTestData.h"
#include "tests/reports/XlsxReader.h"
#include "tests/support/AppFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qz {
namespace {

using testing::ScriptedUi;
using testing::UiCall;
using testing::XlsxCell;
using testing::XlsxSheet;

// Writes the dataset's workbook and reads it back from r.path rather than target, as the writer
// moves to another name when the target exists. The checks are EXPECT because gtest's ASSERT can't
// be used in a function that returns a value; after a failed read the caller goes on with the
// sheet as it is.
XlsxSheet Written(const QString& name, const QString& target, WorkbookResult* result = nullptr) {
  const WorkbookResult r = WriteDatasetWorkbook(BeginReportDataset(name), target, "2025/1/31");
  if (result) *result = r;
  EXPECT_EQ(r.status, WorkbookResult::Written);
  XlsxSheet sheet;
  QString error;
  EXPECT_TRUE(testing::ReadXlsx(r.path, &sheet, &error)) << error.toStdString();
  return sheet;
}

// Expects a string cell.
void ExpectText(const XlsxSheet& s, const char* ref, const QString& text, double size, bool bold, const char* align,
                const char* format = "General") {
  // On a const container operator[] gives a default cell for a missing key, so presence is checked
  // first. ASSERT leaves just this helper; the calling test goes on.
  ASSERT_TRUE(s.cells.contains(ref)) << ref;
  const XlsxCell& c = s.cells[ref];
  EXPECT_FALSE(c.isNumber) << ref;
  EXPECT_EQ(c.text, text) << ref;
  EXPECT_EQ(c.fontSize, size) << ref;
  EXPECT_EQ(c.bold, bold) << ref;
  EXPECT_EQ(c.align, align) << ref;
  EXPECT_EQ(c.numberFormat, format) << ref;
}

// Expects a channel cell holding a number, in size 10, right-aligned, format "0.0".
void ExpectValue(const XlsxSheet& s, const char* ref, double value) {
  ASSERT_TRUE(s.cells.contains(ref)) << ref;
  const XlsxCell& c = s.cells[ref];
  // A reading written as text would look much the same in the sheet but would not be a number
  // there, so the cell type is checked apart from the value.
  EXPECT_TRUE(c.isNumber) << ref << " holds " << c.text.toStdString();
  EXPECT_DOUBLE_EQ(c.text.toDouble(), value) << ref;
  EXPECT_EQ(c.fontSize, 10) << ref;
  EXPECT_EQ(c.align, "right") << ref;
  EXPECT_EQ(c.numberFormat, "0.0") << ref;
}

TEST(ExcelWorkbook, ThreeChannelsWithMarkers) {
  testing::TempAppFolder app;
  testing::MakeThreeChannelDataset();
  WorkbookResult r;
  const XlsxSheet s = Written(testing::kThreeChannelName, app.Path() + "报表/a.xlsx", &r);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.path, app.Path() + "报表/a.xlsx");
  EXPECT_FALSE(s.cells.contains("A1"));
  // One column for the time and one for each channel: three channels end at D. The cells under a
  // merge are still written with their style, as D2 shows.
  EXPECT_EQ(s.merges, QStringList({"A2:D2", "A3:D3", "A4:D4"}));
  ExpectText(s, "A2", "大体积混凝土电脑测温数据", 14, true, "center");
  ExpectText(s, "D2", "", 14, true, "center");
  ExpectText(s, "A3", "设备类型：QuorvaneQZ3定时测温记录仪  设备编号：SN_00012345  出表日期：2025/1/31", 10, false,
             "center");
  ExpectText(s, "A4", "数据时段：从[2023-01-01 14:05:00] 到 [2023-01-01 14:15:00]", 10, false, "center");
  ExpectText(s, "A5", "日期和时间", 10, true, "");
  ExpectText(s, "B5", "传感器01", 10, true, "");
  ExpectText(s, "D5", "传感器03", 10, true, "");
  EXPECT_FALSE(s.cells.contains("E5"));

  ExpectText(s, "A6", "2023-01-01 14:05:00  ", 10, false, "right");
  ExpectValue(s, "B6", 23.4);
  ExpectValue(s, "C6", -5.3);
  // A missing reading is text, yet it keeps the right alignment and the "0.0" format of a value;
  // the 0 in B8 is a real reading and a number.
  ExpectText(s, "D6", "---", 10, false, "right", "0.0");
  ExpectText(s, "B7", "---", 10, false, "right", "0.0");
  ExpectValue(s, "C7", 25.3);
  ExpectValue(s, "D7", -5.3);
  ExpectText(s, "A8", "2023-01-01 14:15:00  ", 10, false, "right");
  ExpectValue(s, "B8", 0);
  EXPECT_FALSE(s.cells.contains("A9"));
  EXPECT_FALSE(s.cells.contains("E6"));
  // The stored width counts 14 characters of 7 pixels plus 5 pixels of padding, in units of one
  // character: (14 * 7 + 5) / 7 = 14.71.
  EXPECT_NEAR(s.columnWidths.value(1), 14.71, 0.01);  // 14 characters, as the sheet stores it
  for (const XlsxCell& c : s.cells) EXPECT_FALSE(c.isFormula);
}

TEST(ExcelWorkbook, TwelveChannelsPutABlankBeforeChannelsFromTen) {
  testing::TempAppFolder app;
  testing::MakeTwelveChannelDataset();
  const XlsxSheet s = Written(testing::kTwelveChannelName, app.Path() + "报表/b.xlsx");
  EXPECT_EQ(s.merges, QStringList({"A2:M2", "A3:M3", "A4:M4"}));
  ExpectText(s, "A3", "设备类型：QuorvaneQZ12定时测温记录仪  设备编号：SN_87654321  出表日期：2025/1/31", 10, false,
             "center");
  ExpectText(s, "M5", "传感器12", 10, true, "");
  ExpectValue(s, "B6", 1.1);
  // EXPECT_DOUBLE_EQ takes -0 and 0 as equal, so a kept minus sign would not matter here.
  ExpectValue(s, "D6", 0);  // -00.0
  ExpectValue(s, "E6", 100);
  ExpectText(s, "H6", "---", 10, false, "right", "0.0");
  ExpectValue(s, "K6", 5);  // " 005.0" reads as a number
  ExpectValue(s, "L6", -12.3);
  // Channel 10 is column K. Its leading blank vanishes where the text converts to a number, as in
  // K6, but stays in front of the dashes.
  ExpectText(s, "K7", " ---", 10, false, "right", "0.0");
  ExpectValue(s, "M7", 153);
}

TEST(ExcelWorkbook, SmsDatasetHasNoMergeAndTimeOnlyRows) {
  testing::TempAppFolder app;
  testing::MakeDataset("SN_00000003_SM000000000000.mdb", {{"20230101140500", "3", {"21.5"}}});
  const XlsxSheet s = Written("SN_00000003_SM000000000000.mdb", app.Path() + "报表/c.xlsx");
  // The name gives no channels, so the table is column A alone and the titles have nothing to
  // merge with. The record's 21.5 gets no cell.
  EXPECT_TRUE(s.merges.isEmpty());
  ExpectText(s, "A2", "大体积混凝土电脑测温数据", 14, true, "center");
  ExpectText(s, "A3", "设备类型：QuorvaneQZ0定时测温记录仪  设备编号：SN_00000003  出表日期：2025/1/31", 10, false,
             "center");
  // One record: the same time first and last.
  ExpectText(s, "A4", "数据时段：从[2023-01-01 14:05:00] 到 [2023-01-01 14:05:00]", 10, false, "center");
  ExpectText(s, "A6", "2023-01-01 14:05:00  ", 10, false, "right");
  EXPECT_EQ(s.cells.size(), 5);
}

TEST(ExcelWorkbook, EmptyDatasetWritesNothing) {
  testing::TempAppFolder app;
  testing::MakeDataset("SN_00000001_SD202301011403.mdb", {});
  const QString target = app.Path() + "报表/d.xlsx";
  EXPECT_EQ(WriteDatasetWorkbook(BeginReportDataset("SN_00000001_SD202301011403.mdb"), target, "x").status,
            WorkbookResult::NoData);
  // A dataset that is not there cannot be read, which is not the same as holding no records.
  const WorkbookResult missing =
      WriteDatasetWorkbook(BeginReportDataset("SN_00000009_SD202301011403.mdb"), target, "x");
  EXPECT_EQ(missing.status, WorkbookResult::Unreadable);
  EXPECT_EQ(missing.failure, "数据文件“SN_00000009_SD202301011403.mdb”无法读取：文件不存在。");
  EXPECT_FALSE(QFile::exists(target));
  // A file under another name would slip past the check of target, so the folder must hold no file
  // at all, not even a leftover of an abandoned attempt.
  EXPECT_TRUE(QDir(app.Path() + "报表").entryList(QDir::Files).isEmpty());
}

TEST(ExcelWorkbook, NewFilesNeverReplaceOldOnes) {
  testing::TempAppFolder app;
  testing::MakeThreeChannelDataset();
  const QDateTime now(QDate(2025, 1, 31), QTime(14, 5, 7));
  const QString first = NewWorkbookPath("SN_00012345", now);
  EXPECT_EQ(first, app.Path() + "报表/SN_00012345_20250131140507.xlsx");
  WorkbookResult r;
  Written(testing::kThreeChannelName, first, &r);
  // Asking for a name creates nothing: _2 is still free when the next write finds the first name
  // taken.
  EXPECT_EQ(NewWorkbookPath("SN_00012345", now), app.Path() + "报表/SN_00012345_20250131140507_2.xlsx");
  // A file that appeared under the chosen name meanwhile is kept; the workbook takes the next name.
  Written(testing::kThreeChannelName, first, &r);
  EXPECT_EQ(r.path, app.Path() + "报表/SN_00012345_20250131140507_2.xlsx");
  EXPECT_EQ(QDir(app.Path() + "报表").entryList(QDir::Files).size(), 2);
}

TEST(ExcelWorkbook, ReportsProgressAfterEveryRecord) {
  EXPECT_EQ(ExcelProgressText(50, 200), "进度：50/200=25%");
  // The percentage is cut, not rounded: 199 of 200 is 99.5 and shows as 99, so 100 can't appear
  // before the end.
  EXPECT_EQ(ExcelProgressText(199, 200), "进度：199/200=99%");
  testing::TempAppFolder app;
  testing::MakeThreeChannelDataset();
  QStringList seen;
  EXPECT_EQ(WriteDatasetWorkbook(BeginReportDataset(testing::kThreeChannelName), app.Path() + "报表/p.xlsx", "x",
                                 [&](qint64 r, qint64 n) { seen << ExcelProgressText(r, n); })
                .status,
            WorkbookResult::Written);
  // Three records give three calls, counting from 0; 3/3 is not reported.
  EXPECT_EQ(seen, QStringList({"进度：0/3=0%", "进度：1/3=33%", "进度：2/3=66%"}));
}

class ExcelExportTest : public ::testing::Test {
 protected:
  // Declared first and so destroyed last, after the clock and the scripted dialogs are gone.
  testing::TempAppFolder app;
  ManualClock clock;
  ScopedClock useClock{&clock};
  ScriptedUi ui;
};

TEST_F(ExcelExportTest, WritesANewWorkbookAndOpensIt) {
  testing::MakeThreeChannelDataset();
  // CurMdb2Excel() takes no dataset name; it works on the global CurMdbName, which must be set
  // before the call.
  CurMdbName = testing::kThreeChannelName;
  const WorkbookResult r = CurMdb2Excel(StatusWindowProgress());
  EXPECT_EQ(SensorCount, 3);
  EXPECT_FALSE(StationShowLoaded());
  EXPECT_TRUE(ui.Messages().isEmpty());
  // ManualClock moves on when the code sleeps: 14:05:00 plus that second gives the 140501 in the
  // name, without real waiting.
  const QString path = app.Path() + "报表/SN_00012345_20250131140501.xlsx";  // one second of waiting first
  EXPECT_EQ(r.status, WorkbookResult::Written);
  EXPECT_EQ(r.path, path);
  EXPECT_EQ(ui.Last(UiCall::OpenDoc).text, path);
  XlsxSheet s;
  ASSERT_TRUE(testing::ReadXlsx(path, &s));
  EXPECT_EQ(s.cells.value("A6").text, "2023-01-01 14:05:00  ");
  EXPECT_GE(clock.TotalSleptMs(), 1000);
}

TEST_F(ExcelExportTest, EmptyDatasetOnlySaysSoWithoutTheStatusWindow) {
  testing::MakeDataset("SN_00000001_SD202301011405.mdb", {});
  CurMdbName = "SN_00000001_SD202301011405.mdb";
  // Starts as true so that the check below fails if no message is shown; the callback records
  // whether the status window was still loaded while the message was up.
  bool statusShown = true;
  ui.onMessage = [&](const MessageBoxRequest&) { statusShown = StationShowLoaded(); };
  EXPECT_EQ(CurMdb2Excel(StatusWindowProgress()).status, WorkbookResult::NoData);
  // The 05 at the end of the name sets the count, even with no records.
  EXPECT_EQ(SensorCount, 5);
  ASSERT_EQ(ui.Messages(), QStringList({"该站点在设定的时间段内尚无数据！"}));
  EXPECT_EQ(ui.Last(UiCall::Message).title, "");
  EXPECT_EQ(ui.Last(UiCall::Message).buttons, Buttons::Ok);
  EXPECT_FALSE(statusShown);
  EXPECT_EQ(ui.Count(UiCall::OpenDoc), 0);
  EXPECT_TRUE(QDir(ReportFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExcelExportTest, ASpreadsheetProgramThatCannotOpenItNamesTheSavedFile) {
  testing::MakeThreeChannelDataset();
  CurMdbName = testing::kThreeChannelName;
  ui.shellSucceeds = false;
  // Only the opening fails. The workbook is on disk, so the result stays Written and the message
  // tells the user where to find it.
  EXPECT_EQ(CurMdb2Excel(StatusWindowProgress()).status, WorkbookResult::Written);
  ASSERT_EQ(ui.Messages().size(), 1);
  EXPECT_TRUE(ui.Messages()[0].contains(app.Path() + "报表/SN_00012345_"));
}

}  // namespace
}  // namespace qz
