// The USB download end to end against the logger simulator on a manual clock: connect, read and
// save through the dialog's logic, then the converted file byte for byte and the dataset row by
// row; the page requests the logger saw; stalls, damaged pages, unplugging and late reports.
#include "UsbFixture.h"

#include "device/DatasetFile.h"
#include "device/QzCommands.h"
#include "device/UsbDownload.h"
#include "device/UsbDownloadModel.h"
#include "platform/GbkText.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/support/RefusingDisk.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace qz::testing {
namespace {

using sim::Failure;
using sim::SimRecord;

SimRecord Rec(int yy, int mm, int dd, int hh, int mi, std::vector<std::pair<int, int>> channels) {
  SimRecord r;
  r.yy = yy;
  r.mm = mm;
  r.dd = dd;
  r.hh = hh;
  r.mi = mi;
  r.channels = std::move(channels);
  return r;
}

const QDateTime kReadout(QDate(2025, 2, 3), QTime(9, 15, 42));
const QString kPageFirst = "240,241,24,0,0,0,0,129";
const QString kPageSecond = "240,241,24,0,4,0,0,129";
const QString kRestartForPage = "240,241,87,0,0,0,0,1";
const QString kPlugIn =
    "将USB适配线，分别插入到【计算机】和【QZ现场定时记录仪】上，\n"
    "然后按下【QZ现场定时记录仪】的【显示】按钮，其上应该显示“ＵＳＢ.”\n"
    "如果显示的是其他，需要再按一下【复位】按钮，才显示“ＵＳＢ.”\n"
    "\n"
    "然后点击此处的【确定】按钮。";

// Records the status lines of a download.
struct RecordingStatus : OperationStatus {
  QStringList first, second;
  bool ended = false;
  void Begin(const QString& t) override { first << t; }
  void First(const QString& t) override { first << t; }
  void Second(const QString& t) override { second << t; }
  void HideSecond() override {}
  void End() override { ended = true; }
};

class UsbDownloadTest : public UsbFixture {
 protected:
  UsbDownloadTest() { UsbLink().QzSn.clear(); }

  // Connect (the plug-in box answered OK), read, and save at kReadout.
  void ConnectReadSave() {
    model.Load();
    model.Cmd_Click(UsbDownloadModel::kConnect);
    model.Cmd_Click(UsbDownloadModel::kRead);
    clock.SetNow(kReadout);
    model.Cmd_Click(UsbDownloadModel::kSave);
  }

  // The page requests and restarts the logger received, in order.
  QStringList PageTraffic() const {
    QStringList out;
    for (const QString& r : Received()) {
      if (r.startsWith("240,241,24,") || r.startsWith("240,241,87,")) out << r;
    }
    return out;
  }

  QString DatasetPath(int channels) const {
    return app.DataFolder() + QStringLiteral("SN_12345678_SD2025020309%1.mdb").arg(channels, 2, 10, QLatin1Char('0'));
  }

  // The converted file's lines (split at CR LF after GBK decoding); fails on a bare LF.
  QStringList ConvertedLines() const {
    const QByteArray bytes = FileBytes(app.File("12345678.txt"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    QStringList lines = DecodeGbk(bytes).split("\r\n");
    lines.removeLast();
    return lines;
  }

  TempAppFolder app;
  ScriptedUi ui;
  UsbDownloadModel model{false};
};

// The header lines every converted file of the simulated logger carries, with lines 3 and 7 to 10
// of each case.
QStringList Header(int channels, const QStringList& own) {
  return {
      "★〖设备类型〗: Quorvane(R) - 现场定时测温记录仪QZ-SD系列",
      QStringLiteral("☆〖AD通道数〗：%1").arg(channels),
      own[0],
      "☆〖序列编号〗：12345678",
      "☆〖固件版本〗：1.0.3.2.",
      "☆〖记录开始〗：25-1-31 8:00:00",
      own[1],
      own[2],
      own[3],
      own[4],
      "☆〖转存开始〗：25-02-03 09:15:42",
      QStringLiteral("☆〖格式解析〗：#序#[年-月-日,时:分]第1路温度值|第2路|....第i路|....|第%1路温度值|").arg(channels),
      "",
  };
}

struct Case {
  const char* name;
  int channels, chips, intervalCode;
  std::vector<SimRecord> records;
  QStringList header;               // lines 3, 7, 8, 9, 10
  std::map<int, QString> lines;     // record index -> its line
  std::map<int, QStringList> rows;  // record index -> MyId ... tN of its row
  int pages;
};

std::vector<SimRecord> Concat(std::vector<SimRecord> a, std::initializer_list<SimRecord> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Case> Cases() {
  const QDateTime first(QDate(2024, 1, 1), QTime(0, 0));
  std::vector<Case> cases;
  cases.push_back(
      {"one chip, fractions, signs and faults",
       4,
       1,
       3,
       {Rec(9, 12, 1, 8, 30, {{80, 5}, {233, 3}, {50, 3}, {55, 0}}),
        Rec(9, 12, 1, 8, 40, {{80, 12}, {54, 5}, {231, 7}, {230, 9}}),
        Rec(9, 12, 1, 8, 50, {{255, 0}, {240, 17}, {0, 0}, {89, 99}})},
       {"☆〖设备能力〗：容量:65536,每次:14,最多:4681次", "☆〖定时间隔〗：10分钟", "☆〖最近记录〗：09-12-01 08:50:00",
        "☆〖记录次数〗：3次，占用空间：0%", "☆〖剩余空间〗：32天11小时"},
       {{0, "#0#[2009-12-01,08:30]25.5|E3|-5.3|0.0|"},
        {1, "#1#[2009-12-01,08:40]25.12|-1.5|E7|175.9|"},
        {2, "#2#[2009-12-01,08:50]E0|E1|-55.0|34.99|"}},
       {{0, {"20091201083000", "2", "2009-12-01", "08:30:00", "12345678", "25.5", "E3", "-5.3", "0.0"}},
        {1, {"20091201084000", "3", "2009-12-01", "08:40:00", "12345678", "25.12", "-1.5", "E7", "175.9"}},
        {2, {"20091201085000", "4", "2009-12-01", "08:50:00", "12345678", "E0", "E1", "-55.0", "34.99"}}},
       1});
  cases.push_back({"a year boundary, interval code that reads 通讯错误",
                   1,
                   1,
                   0,
                   {Rec(9, 12, 31, 23, 50, {{60, 1}}), Rec(10, 1, 1, 0, 0, {{61, 2}})},
                   {"☆〖设备能力〗：容量:65536,每次:8,最多:8192次", "☆〖定时间隔〗：通讯错误",
                    "☆〖最近记录〗：10-01-01 00:00:00", "☆〖记录次数〗：2次，占用空间：0%", "☆〖剩余空间〗：0天0小时"},
                   {{0, "#0#[2009-12-31,23:50]5.1|"}, {1, "#1#[2010-01-01,00:00]6.2|"}},
                   {{0, {"20091231235000", "2", "2009-12-31", "23:50:00", "12345678", "5.1"}},
                    {1, {"20100101000000", "3", "2010-01-01", "00:00:00", "12345678", "6.2"}}},
                   1});
  // Record 102 lies across the first page boundary (bytes 1020 to 1029); the last page holds six
  // record bytes and erased memory.
  cases.push_back(
      {"a record across a page boundary",
       2,
       1,
       3,
       Concat(sim::LoggerModel::SampleRecords(2, 102, first, 10), {Rec(24, 1, 1, 17, 0, {{100, 25}, {231, 7}})}),
       {"☆〖设备能力〗：容量:65536,每次:10,最多:6553次", "☆〖定时间隔〗：10分钟", "☆〖最近记录〗：24-01-01 17:00:00",
        "☆〖记录次数〗：103次，占用空间：1%", "☆〖剩余空间〗：44天19小时"},
       {{0, "#0#[2024-01-01,00:00]15.0|16.1|"},
        {101, "#101#[2024-01-01,16:50]16.3|17.4|"},
        {102, "#102#[2024-01-01,17:00]45.25|E7|"}},
       {{102, {"20240101170000", "104", "2024-01-01", "17:00:00", "12345678", "45.25", "E7"}}},
       2});
  // Record 6553 lies across the banks (bytes 65530 to 65539): page 0 of bank 1 is read as well.
  cases.push_back(
      {"two chips, a record across the banks",
       2,
       2,
       3,
       Concat(sim::LoggerModel::SampleRecords(2, 6553, first, 10), {Rec(24, 2, 20, 10, 10, {{82, 4}, {83, 5}})}),
       {"☆〖设备能力〗：容量:131072,每次:10,最多:13107次", "☆〖定时间隔〗：10分钟", "☆〖最近记录〗：24-02-20 10:10:00",
        "☆〖记录次数〗：6554次，占用空间：50%", "☆〖剩余空间〗：45天12小时"},
       {{6552, "#6552#[2024-02-15,12:00]27.6|28.7|"}, {6553, "#6553#[2024-02-20,10:10]27.4|28.5|"}},
       {{6552, {"20240215120000", "6554", "2024-02-15", "12:00:00", "12345678", "27.6", "28.7"}},
        {6553, {"20240220101000", "6555", "2024-02-20", "10:10:00", "12345678", "27.4", "28.5"}}},
       65});
  return cases;
}

TEST_F(UsbDownloadTest, MemoryImagesToConvertedFileToDataset) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Model().LoadRecords(c.channels, c.chips, c.records));
    Model().SetParam(qzmem::kInterval, static_cast<uint8_t>(c.intervalCode));
    Model().ClearLog();
    QDir(app.DataFolder()).removeRecursively();
    ui.calls.clear();
    model = UsbDownloadModel(false);

    ConnectReadSave();
    ASSERT_TRUE(model.lastDownload);
    EXPECT_EQ(model.lastDownload->outcome, QzDownloadResult::Outcome::Completed);
    EXPECT_EQ(model.lastDownload->pages, c.pages);
    EXPECT_EQ(PageTraffic().size(), c.pages);
    EXPECT_EQ(PageTraffic().last(), QzPageRequest((c.pages - 1) / 64, (c.pages - 1) % 64));
    // The temporary file: the pages read, as one line of values.
    EXPECT_EQ(FileBytes(app.File("TmpDat000.txt")), QzValuesFileText(Model().DataBytes(0, 1024 * c.pages)));

    const QStringList lines = ConvertedLines();
    const int n = static_cast<int>(c.records.size());
    ASSERT_EQ(lines.size(), 13 + n);
    EXPECT_EQ(lines.mid(0, 13), Header(c.channels, c.header));
    for (const auto& [i, line] : c.lines) EXPECT_EQ(lines[13 + i], line) << i;

    EXPECT_EQ(model.LabHasReadBytes.text, "数据已保存。");
    EXPECT_EQ(ui.Messages(), (QStringList{kPlugIn, QStringLiteral("共复制处理了%1条有效记录。").arg(n)}));
    const auto rows = DatasetRows(DatasetPath(c.channels));
    ASSERT_EQ(static_cast<int>(rows.size()), n);
    for (const auto& [i, row] : c.rows) {
      EXPECT_EQ(rows[i].mid(0, row.size()), row) << i;
      EXPECT_EQ(rows[i].mid(row.size()), Repeated("---", 37 - static_cast<int>(row.size()))) << i;
    }
  }
}

TEST_F(UsbDownloadTest, ConnectAndReadRequestSequence) {
  ASSERT_TRUE(
      Model().LoadRecords(2, 1, sim::LoggerModel::SampleRecords(2, 103, QDateTime(QDate(2024, 1, 1), QTime()), 10)));
  model.Load();
  model.Cmd_Click(UsbDownloadModel::kConnect);
  model.Cmd_Click(UsbDownloadModel::kRead);
  // FAT pointer 30: the last-record block at 286, read twice, then the next eight bytes.
  EXPECT_EQ(Received(), (QStringList{"240,241,10,0,0,0,0,1", "240,241,60,0,0,0,0,33", "240,241,62,0,60,0,0,2",
                                     "240,241,62,1,30,0,0,2", "240,241,62,1,30,0,0,2", "240,241,62,1,38,0,0,2",
                                     "240,241,70,0,0,0,0,2", kPageFirst, kPageSecond}));
  EXPECT_EQ(model.LabHasReadBytes, (LabelState{"已成功上传数据，请点击“保存数据”按钮。", QzRed(), true}));
}

// A logger of 103 records of two channels: two pages, the second holding six record bytes.
class UsbDownloadFailureTest : public UsbDownloadTest {
 protected:
  UsbDownloadFailureTest() {
    EXPECT_TRUE(
        Model().LoadRecords(2, 1, sim::LoggerModel::SampleRecords(2, 103, QDateTime(QDate(2024, 1, 1), QTime()), 10)));
    model.Load();
    model.Cmd_Click(UsbDownloadModel::kConnect);
    Model().ClearLog();
  }
  QzDownloadResult Download(Failure f, int k) {
    Model().SetFailure(f, k);
    return GetAt24512Dates(model.Facts(), &status);
  }
  RecordingStatus status;
};

TEST_F(UsbDownloadFailureTest, PagesAskedForAgainAndTakenWhole) {
  const struct {
    const char* name;
    Failure failure;
    int k;
    QStringList traffic;
    const char* second;  // a status text the download showed
  } cases[] = {
      {"no failure", Failure::None, 0, {kPageFirst, kPageSecond}, "数据传输过程中请不要操作电脑！估计还有：0分6秒"},
      {"stalled page",
       Failure::StallOnce,
       64,
       {kPageFirst, kPageFirst, kPageSecond},
       "数据传输中丢失，重传中...,请不要操作电脑。"},
      {"damaged page",
       Failure::DamagedPageOnce,
       0,
       {kPageFirst, kRestartForPage, kPageFirst, kPageSecond},
       "数据传输过程出现错误片段，重传中..."},
      {"unplugged mid-page",
       Failure::UnplugMidPage,
       40,
       {kPageFirst, kPageFirst, kPageSecond},
       "数据传输中丢失，重传中...,请不要操作电脑。"},
      {"late reports of a stalled request",
       Failure::PausePageOnce,
       64,
       {kPageFirst, kPageFirst, kPageSecond},
       "数据传输中丢失，重传中...,请不要操作电脑。"},
      {"a report of the previous reply first",
       Failure::LateExtraReport,
       0,
       {kPageFirst, kPageSecond},
       "数据传输过程中请不要操作电脑！估计还有：0分6秒"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Model().ClearLog();
    status = {};
    const QzDownloadResult r = Download(c.failure, c.k);
    EXPECT_EQ(r.outcome, QzDownloadResult::Outcome::Completed);
    EXPECT_EQ(r.text, "已成功上传数据，请点击“保存数据”按钮。");
    EXPECT_EQ(PageTraffic(), c.traffic);
    EXPECT_TRUE(status.second.contains(c.second));
    EXPECT_TRUE(status.ended);
    EXPECT_EQ(FileBytes(app.File("TmpDat000.txt")), QzValuesFileText(Model().DataBytes(0, 2048)));
    // Let the simulator's pending events (the replug, the paused rest) pass before the next case.
    WaitMs(2000);
    ClearUsbRecv();
  }
}

TEST_F(UsbDownloadFailureTest, TimingOfStallAndDamagedPageRecovery) {
  EXPECT_EQ(Download(Failure::StallOnce, 64).outcome, QzDownloadResult::Outcome::Completed);
  auto log = Model().Log();
  ASSERT_EQ(log.size(), 3u);
  // The repeat follows about a second without a byte, not before.
  EXPECT_GE(log[1].elapsedMs - log[0].elapsedMs, 1000);
  EXPECT_LT(log[1].elapsedMs - log[0].elapsedMs, 1200);

  Model().ClearLog();
  EXPECT_EQ(Download(Failure::DamagedPageOnce, 0).outcome, QzDownloadResult::Outcome::Completed);
  log = Model().Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_GE(log[2].elapsedMs - log[1].elapsedMs, 5000);
}

TEST_F(UsbDownloadFailureTest, PageThatNeverComesEndsWithAVisibleFailure) {
  Model().SetFailure(Failure::StallAlways, 64);
  model.Cmd_Click(UsbDownloadModel::kRead);
  EXPECT_EQ(PageTraffic(), Repeated("240,241,24,0,0,0,0,129", 1 + usb::kPageRetries));
  ASSERT_TRUE(model.lastDownload);
  EXPECT_EQ(model.lastDownload->outcome, QzDownloadResult::Outcome::Failed);
  EXPECT_EQ(model.LabHasReadBytes,
            (LabelState{"读取数据失败：第[00]片区多次重传仍未成功，请检查USB适配线和设备后重新读取。", QzRed(), true}));
  EXPECT_EQ(FileBytes(app.File("TmpDat000.txt")), QByteArray());
  // Nothing of this logger was read: the save writes no dataset.
  model.Cmd_Click(UsbDownloadModel::kSave);
  EXPECT_EQ(model.LabHasReadBytes.text, "数据没有保存：没有读取到设备中的记录，请先读取数据。");
  EXPECT_FALSE(QDir(app.DataFolder()).exists() && !QDir(app.DataFolder()).isEmpty());
  EXPECT_EQ(ui.Count(UiCall::Message), 1);  // the plug-in instruction only
}

TEST_F(UsbDownloadFailureTest, AdapterGoneForGoodEndsWithTheFailure) {
  logger.Unplug();
  PumpEvents();
  const QzDownloadResult r = GetAt24512Dates(model.Facts(), &status);
  EXPECT_EQ(r.outcome, QzDownloadResult::Outcome::Failed);
  EXPECT_EQ(r.requests, 0);
  EXPECT_TRUE(Received().isEmpty());
}

TEST_F(UsbDownloadTest, RefusedBeforeAnyPage) {
  QzReadoutFacts good;
  good.channels = 2;
  good.records = 3;
  good.serial = "12345678";
  good.capacity = "65536";
  const struct {
    const char* name;
    int channels, records;
    const char* serial;
    const char* text;
  } cases[] = {
      {"no channels", 0, 3, "12345678", "不能读取数据：设备的通道数为0，不在1到32之间，请重新联机。"},
      {"33 channels", 33, 3, "12345678", "不能读取数据：设备的通道数为33，不在1到32之间，请重新联机。"},
      {"more records than the memory holds", 2, 6554, "12345678",
       "不能读取数据：记录次数6554超出了设备的容量（65536字节），请重新联机。"},
      {"no serial", 2, 3, "", "不能读取数据：没有得到设备的序列号，请重新联机。"},
  };
  for (const auto& c : cases) {
    QzReadoutFacts f = good;
    f.channels = c.channels;
    f.records = c.records;
    f.serial = c.serial;
    const QzDownloadResult r = GetAt24512Dates(f);
    EXPECT_EQ(r.outcome, QzDownloadResult::Outcome::Refused) << c.name;
    EXPECT_EQ(r.text, c.text) << c.name;
  }
  EXPECT_TRUE(Received().isEmpty());
  EXPECT_FALSE(QFile::exists(app.File("TmpDat000.txt")));
}

TEST_F(UsbDownloadTest, SavedOnlyWhenTheImportSucceeded) {
  ASSERT_TRUE(Model().LoadRecords(1, 1, {Rec(9, 12, 31, 23, 50, {{60, 1}})}));
  ConnectReadSave();
  EXPECT_EQ(model.LabHasReadBytes.text, "数据已保存。");
  EXPECT_EQ(model.lastSave->outcome, QzSaveResult::Outcome::Saved);

  // The same read-out again, declined.
  ui.answers = {Answer::No};
  model.Cmd_Click(UsbDownloadModel::kSave);
  EXPECT_EQ(ui.Messages().last(), "计算机中已经存在同名数据库文件，是否覆盖？");
  EXPECT_EQ(model.LabHasReadBytes.text, "数据没有保存：已有同名的数据库文件，您选择了不覆盖。");
  EXPECT_EQ(DatasetRows(DatasetPath(1)).size(), 1u);

  // Without the template.
  QFile::remove(app.File("砼温QZ_记录2K.mdb"));
  clock.SetNow(kReadout.addSecs(3600));
  model.Cmd_Click(UsbDownloadModel::kSave);
  EXPECT_EQ(model.LabHasReadBytes.text,
            "找不到数据库模板文件“砼温QZ_记录2K.mdb”，没有保存任何数据。请重新安装本软件。");
  EXPECT_EQ(model.arrow, UsbDownloadModel::kNextDevice);
}

// An outcome whose text names a file or a cause (a file the read or the save cannot write, a
// read-out file not found, an import that failed): the label says so in a short text, a message
// gives the whole text; the dialog goes on to the next step as after any outcome.
TEST_F(UsbDownloadTest, AnOutcomeNamingAFileOrACauseIsToldWholeInAMessage) {
  ASSERT_TRUE(Model().LoadRecords(1, 1, {Rec(9, 12, 31, 23, 50, {{60, 1}})}));
  const QString folder = QStringLiteral("（同名的文件夹占用了文件名）");
  const struct {
    const char* name;
    int step;
    std::function<QString(const std::function<QString()>&)> refuse;  // runs the step where it is refused
    QString label;
    QString message;
    int arrow;
    QString behind = {};  // the label behind the message, when not `label`
  } cases[] = {
      {"read, a folder in the temporary file's place", UsbDownloadModel::kRead,
       [&](const std::function<QString()>& step) {
         const QString tmp = app.File("TmpDat000.txt");
         const QByteArray read = FileBytes(tmp);
         QFile::remove(tmp);
         EXPECT_TRUE(QDir().mkpath(tmp));
         const QString told = step();
         QDir(tmp).removeRecursively();
         EXPECT_TRUE(WriteFileAtomically(tmp, read));  // the memory read before, for the saves
         return told;
       },
       "读取数据失败：不能写入临时文件。",
       "读取数据失败：不能写入临时文件“" + app.File("TmpDat000.txt") + "”" + folder + "。", UsbDownloadModel::kSave},
      {"save, a full disk", UsbDownloadModel::kSave,
       [&](const std::function<QString()>& step) { return OnRefusingDisk(0, step); }, "数据没有保存：不能写入文件。",
       "数据没有保存：不能写入文件“" + app.File("12345678.txt") + "”（磁盘已满）。", UsbDownloadModel::kNextDevice},
      {"save, a folder in the converted file's place", UsbDownloadModel::kSave,
       [&](const std::function<QString()>& step) {
         EXPECT_TRUE(QDir().mkpath(app.File("12345678.txt")));
         const QString told = step();
         QDir(app.File("12345678.txt")).removeRecursively();
         return told;
       },
       "数据没有保存：不能写入文件。", "数据没有保存：不能写入文件“" + app.File("12345678.txt") + "”" + folder + "。",
       UsbDownloadModel::kNextDevice},
      {"save, no read-out file", UsbDownloadModel::kSave,
       [&](const std::function<QString()>& step) {
         const QString tmp = app.File("TmpDat000.txt");
         const QByteArray read = FileBytes(tmp);
         QFile::remove(tmp);
         const QString told = step();
         EXPECT_TRUE(WriteFileAtomically(tmp, read));
         return told;
       },
       "数据没有保存：没有找到读取的数据，请先读取数据。",
       "数据没有保存：没有找到读取的数据（" + app.File("TmpDat000.txt") + "），请先读取数据。",
       UsbDownloadModel::kNextDevice},
      // The disk takes the converted file but not the new dataset: the disk is the cause, not the
      // template. The import tells it whole, while the save runs, and nothing tells it twice.
      {"save, no room for the new dataset", UsbDownloadModel::kSave,
       [&](const std::function<QString()>& step) {
         return OnRefusingDisk(QFileInfo(app.File("砼温QZ_记录2K.mdb")).size() - 1, step);
       },
       "数据没有完全保存：导入数据库时出错。",
       "数据处理未能完成：不能在数据文件夹中建立工作文件（磁盘已满）。\n已保存0条记录。", UsbDownloadModel::kNextDevice,
       "正在保存数据..."},
  };
  model.Load();
  model.Cmd_Click(UsbDownloadModel::kConnect);
  model.Cmd_Click(UsbDownloadModel::kRead);
  clock.SetNow(kReadout);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    const QString told = c.refuse([&] {
      // What the label shows behind the message, and the message.
      QString label;
      ui.onMessage = [&](const MessageBoxRequest&) { label = model.LabHasReadBytes.text; };
      model.Cmd_Click(c.step);
      ui.onMessage = nullptr;
      const UiCall& m = ui.Last(UiCall::Message);
      return QStringList{label,
                         model.LabHasReadBytes.text,
                         m.title + "|" + m.text,
                         m.icon == Icon::Critical ? "critical" : "other",
                         QString::number(ui.Count(UiCall::Message)),
                         QString::number(model.arrow)}
          .join('\n');
    });
    EXPECT_EQ(told.toStdString(), QStringList({c.behind.isEmpty() ? c.label : c.behind, c.label,
                                               "错误发生：|" + c.message, "critical", "1", QString::number(c.arrow)})
                                      .join('\n')
                                      .toStdString());
  }
  // Nothing was saved; the read-out is still there to be saved.
  EXPECT_FALSE(QFile::exists(DatasetPath(1)));
  model.Cmd_Click(UsbDownloadModel::kSave);
  EXPECT_EQ(model.LabHasReadBytes.text, "数据已保存。");
}

TEST_F(UsbDownloadTest, NextDeviceForgetsTheLogger) {
  ASSERT_TRUE(
      Model().LoadRecords(2, 1, sim::LoggerModel::SampleRecords(2, 5, QDateTime(QDate(2024, 1, 1), QTime()), 10)));
  ConnectReadSave();
  ASSERT_EQ(model.recordCount, 5);
  model.Cmd_Click(UsbDownloadModel::kNextDevice);
  EXPECT_EQ(model.recordCount, 0);
  EXPECT_EQ(model.channels, 0);
  EXPECT_EQ(model.lastRecordTime, "");
  EXPECT_EQ(Received().last(), "240,241,88,0,0,0,0,0");
  EXPECT_FALSE(Model().Powered());
}

TEST_F(UsbDownloadTest, AnotherLoggerIsNeverReadOrSavedWithTheFirstOnesFacts) {
  ASSERT_TRUE(
      Model().LoadRecords(2, 1, sim::LoggerModel::SampleRecords(2, 5, QDateTime(QDate(2024, 1, 1), QTime()), 10)));
  model.Load();
  model.Cmd_Click(UsbDownloadModel::kConnect);
  model.Cmd_Click(UsbDownloadModel::kRead);
  // Another logger on the cable, whose memory status fails: its serial is read, its count not,
  // so the read step is disabled.
  Model().SetSerial(87, 65, 43, 21);
  Model().SetFailure(Failure::NoLastRecordBlock);
  model.Cmd_Click(UsbDownloadModel::kConnect);
  EXPECT_EQ(model.LBL_Huikui[3].text, "87654321");
  EXPECT_EQ(model.LBL_Huikui[4].text, "通讯失败,请重试！");
  EXPECT_FALSE(model.enabled[UsbDownloadModel::kRead]);
  Model().ClearLog();
  model.Cmd_Click(UsbDownloadModel::kSave);
  EXPECT_EQ(model.LabHasReadBytes.text, "数据没有保存：读取的数据不是当前联机的设备的，请重新读取数据。");
  model.Cmd_Click(UsbDownloadModel::kRead);  // disabled: nothing happens
  EXPECT_EQ(model.LabHasReadBytes.text, "数据没有保存：读取的数据不是当前联机的设备的，请重新读取数据。");
  EXPECT_TRUE(PageTraffic().isEmpty());
  EXPECT_FALSE(QFile::exists(app.File("87654321.txt")));
}

}  // namespace
}  // namespace qz::testing
