// A USB read that fails part-way, or a logger whose record count is unknown, never replaces or
// creates a dataset as if the read-out were complete.
#include "UsbFixture.h"

#include "device/DatasetFile.h"
#include "device/QzCommands.h"
#include "device/UsbDownload.h"
#include "device/UsbDownloadModel.h"
#include "device/SdImport.h"
#include "platform/Paths.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <functional>
#include <stdexcept>

inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '"' << l.join("\" \"").toStdString() << '"'; }

namespace qz::testing {
namespace {

using sim::Failure;
constexpr int kConnect = UsbDownloadModel::kConnect;
constexpr int kRead = UsbDownloadModel::kRead;
constexpr int kSave = UsbDownloadModel::kSave;

const QDateTime kReadout(QDate(2025, 2, 3), QTime(9, 15, 42));

// Lets a test act when the download reaches a page.
struct PageWatch : OperationStatus {
  std::function<void(const QString&)> onFirst;
  void First(const QString& text) override {
    if (onFirst) onFirst(text);
  }
};

class UsbIncompleteSaveTest : public UsbFixture {
 protected:
  UsbIncompleteSaveTest() {
    UsbLink().QzSn.clear();
    // 8 channels, 300 records: 22 bytes each, seven pages; the first page holds 46 whole records.
    EXPECT_TRUE(
        Model().LoadRecords(8, 1, sim::LoggerModel::SampleRecords(8, 300, QDateTime(QDate(2024, 1, 1), QTime()), 10)));
  }

  // Connect and read; with `failing`, the logger stops answering from the second page on.
  void ConnectAndRead(UsbDownloadModel& m, bool failing) {
    m.Cmd_Click(kConnect);
    watch.onFirst = [this, failing](const QString& text) {
      if (failing && text.contains("正读取[00]片区")) Model().SetFailure(Failure::StallAlways, 10);
    };
    m.Cmd_Click(kRead);
    Model().SetFailure(Failure::None);
    watch.onFirst = nullptr;
  }
  void Save(UsbDownloadModel& m) {
    clock.SetNow(kReadout);
    m.Cmd_Click(kSave);
  }
  QString Dataset() const { return app.DataFolder() + "SN_12345678_SD202502030908.mdb"; }
  QStringList DataFiles() const { return QDir(app.DataFolder()).entryList(QDir::Files); }

  TempAppFolder app;
  ScriptedUi ui;
  PageWatch watch;
};

TEST_F(UsbIncompleteSaveTest, AFailedReadNeverPassesForAComplete) {
  const QString question =
      "计算机中已经存在同名数据库文件，是否覆盖？\n\n注意：本次读取的数据不完整，只有46条记录（设备中有300条），"
      "原有的文件中有300条记录。覆盖后原有的记录将被替换。";
  const QString closing =
      "共复制处理了46条有效记录。\n读取的数据不完整：设备中有300条记录，只保存了46条。请重新读取数据后再保存。";
  const struct {
    const char* name;
    bool existing;      // a complete dataset of the same read-out is there
    Answer answer;      // to the overwrite question
    size_t rows;        // in the dataset afterwards
    const char* label;  // LabHasReadBytes after the save
  } cases[] = {
      {"existing, No", true, Answer::No, 300, "数据没有保存：已有同名的数据库文件，您选择了不覆盖。"},
      {"existing, Yes", true, Answer::Yes, 46, "数据只保存了46条记录（设备中有300条），请重新读取数据后再保存。"},
      {"new dataset", false, Answer::Yes, 46, "数据只保存了46条记录（设备中有300条），请重新读取数据后再保存。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(app.DataFolder()).removeRecursively();
    UsbDownloadModel m(false, watch);
    m.Load();
    if (c.existing) {
      ConnectAndRead(m, false);
      Save(m);
      ASSERT_EQ(m.LabHasReadBytes.text, "数据已保存。");
      ASSERT_EQ(DatasetRows(Dataset()).size(), 300u);
    }

    ConnectAndRead(m, true);
    ASSERT_EQ(m.lastDownload->outcome, QzDownloadResult::Outcome::Failed);
    EXPECT_EQ(m.LabHasReadBytes.text, "读取数据失败：第[01]片区多次重传仍未成功，请检查USB适配线和设备后重新读取。");
    ui.calls.clear();
    ui.answers = {c.answer};
    Save(m);

    QStringList expected;
    if (c.existing) {
      const UiCall& asked = ui.calls.at(0);
      EXPECT_EQ(asked.text, question);
      EXPECT_EQ(asked.buttons, Buttons::YesNo);
      EXPECT_EQ(asked.defaultButton, 1);  // No
      expected << question;
    }
    if (c.answer == Answer::Yes) {
      expected << closing;
      EXPECT_EQ(ui.Last(UiCall::Message).title, "数据不完整：");
    }
    EXPECT_EQ(ui.Messages(), expected);
    for (const UiCall& call : ui.calls) EXPECT_NE(call.title, "已经完成复制和处理：");
    EXPECT_EQ(m.LabHasReadBytes.text, c.label);
    EXPECT_EQ(DatasetRows(Dataset()).size(), c.rows);
    EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202502030908.mdb"}));
  }
}

// The program killed while the first save of a read-out is being written: no dataset of that
// read-out stands in the list until a save has committed its rows.
TEST_F(UsbIncompleteSaveTest, AKilledFirstSaveLeavesNoEmptyDataset) {
  GTEST_FLAG_SET(death_test_style, "fast");
  UsbDownloadModel m(false, watch);
  m.Load();
  ConnectAndRead(m, false);
  ASSERT_EQ(m.lastDownload->outcome, QzDownloadResult::Outcome::Completed);
  const auto saveAndDie = [&] {
    watch.onFirst = [this](const QString& text) {
      clock.Advance(kImportPumpSliceMs);  // every line shows its progress
      if (text == "正在处理200条") std::raise(SIGKILL);
    };
    Save(m);
  };
  EXPECT_EXIT(saveAndDie(), ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(ListFiles(app.DataFolder(), "Sn_*.mdb").isEmpty());
  EXPECT_FALSE(DataFiles().isEmpty());  // the killed save's work file

  RemoveInterruptedWrites(QDateTime::currentDateTimeUtc().addSecs(1));  // the next start
  EXPECT_TRUE(DataFiles().isEmpty());
  ui.calls.clear();
  Save(m);
  EXPECT_EQ(m.LabHasReadBytes.text, "数据已保存。");
  EXPECT_EQ(ui.Messages(), QStringList({"共复制处理了300条有效记录。"}));
  EXPECT_EQ(DatasetRows(Dataset()).size(), 300u);
  EXPECT_EQ(DataFiles(), QStringList({"SN_12345678_SD202502030908.mdb"}));
}

TEST_F(UsbIncompleteSaveTest, AnUnknownRecordCountIsNeverReadOrSaved) {
  Model().SetFailure(Failure::NoLastRecordBlock);
  {
    UsbDownloadModel m(false, watch);
    m.Load();
    m.Cmd_Click(kConnect);
    EXPECT_EQ(m.LBL_Huikui[4].text, "通讯失败,请重试！");
    EXPECT_FALSE(m.enabled[kRead]);
    EXPECT_EQ(m.arrow, kConnect);
    Model().ClearLog();
    m.Cmd_Click(kRead);
    EXPECT_TRUE(Received().filter("240,241,24,").isEmpty());
  }
  {
    // The service form starts with every step enabled: the connect disables the read, and the save
    // (still enabled) stores nothing.
    UsbDownloadModel m(true, watch);
    m.Load();
    m.Cmd_Click(kConnect);
    EXPECT_EQ(m.LBL_Huikui[4].text, "通讯失败,请重试！");
    EXPECT_FALSE(m.enabled[kRead]);
    EXPECT_TRUE(m.enabled[kSave]);
    Model().ClearLog();
    m.Cmd_Click(kRead);
    EXPECT_TRUE(Received().filter("240,241,24,").isEmpty());
    ui.calls.clear();
    Save(m);
    EXPECT_EQ(m.LabHasReadBytes.text,
              "数据没有保存：没有可保存的记录（设备的记录次数为0或没有得到），没有建立数据库文件。");
    EXPECT_EQ(m.lastSave->outcome, QzSaveResult::Outcome::NoData);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_TRUE(DataFiles().isEmpty());
  }
}

// A step of the import that throws: the save ends as a failure that names the reason.
TEST(UsbSaveTest, AnUnexpectedErrorIsToldWithItsReason) {
  struct ThrowingStatus : OperationStatus {
    void Busy() override { throw std::runtime_error("out of handles"); }
    void First(const QString&) override { throw std::runtime_error("out of handles"); }
  } status;
  TempAppFolder app;
  ScriptedUi ui;
  const SdImportResult r = SaveAsSd(DeviceFixture("kind2011_8ch.txt"), &status);
  EXPECT_EQ(r.outcome, SdImportResult::Outcome::Failed);
  EXPECT_EQ(r.reason, "导入时发生意外错误：out of handles");
}

}  // namespace
}  // namespace qz::testing
