// The special function against the logger simulator's serial face on a pseudo-terminal, on
// virtual time: the password, the exact frames of the three stages, their retries and waits, the
// status lines and the messages for answering, silent and late loggers.
#include "config/AbnormalRecovery.h"

#include "config/Set2EquipmentModel.h"
#include "core/AccessWord.h"
#include "core/DeviceOwner.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "device/RsFun.h"
#include "platform/Clock.h"
#include "sim/InProcessSerialLogger.h"
#include "tests/config/ServiceFixture.h"

namespace qz::testing {
namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

const QByteArray kStartFrame = Bytes({240, 241, 242, 61, 0, 4, 5, 25, 2, 1, 8, 4, 0});

class SpecialFunctionTest : public ::testing::Test {
 protected:
  SpecialFunctionTest() {
    EXPECT_TRUE(logger.UseAsPort(5));
    in.start = [](QString*) { return SpecialStart{25, 2, 1, 8, 4}; };
    in.pcClock = [] { return SpecialClockNow(); };
    in.channels = 15;
    SensorCount = 8;
  }
  ~SpecialFunctionTest() override { SensorCount = 0; }

  SpecialOutcome Run(std::optional<QString> password = QStringLiteral("40293751")) {
    ui.inputs.push_back(password);
    return RunSpecialFunction(in, status);
  }
  std::vector<QByteArray> Frames() {
    std::vector<QByteArray> out;
    for (const auto& f : logger.Model().SerialLog()) out.push_back(f.bytes);
    return out;
  }
  // Milliseconds between the arrival of frame k - 1 and frame k.
  qint64 Gap(size_t k) {
    const auto& log = logger.Model().SerialLog();
    return log.at(k).elapsedMs - log.at(k - 1).elapsedMs;
  }
  QStringList Messages() const { return ui.TitledMessages(); }

  TempAppFolder app{false};
  ManualClock clock{QDateTime(QDate(2025, 1, 31), QTime(14, 5, 0))};
  ScopedClock useClock{&clock};
  sim::InProcessSerialLogger logger;
  ScriptedUi ui;
  StatusLines status;
  SpecialFunctionInputs in;
};

TEST_F(SpecialFunctionTest, WithoutThePasswordNothingIsSent) {
  EXPECT_TRUE(SetSecret(Secret::SpecialPassword, "Ab12cd34"));
  const std::optional<QString> answers[] = {std::nullopt,
                                            QStringLiteral("00000000"),
                                            QStringLiteral(""),
                                            QStringLiteral("40293751"),
                                            QStringLiteral("ab12cd34"),
                                            QStringLiteral("Ab12cd34 ")};
  for (const auto& a : answers) {
    EXPECT_EQ(Run(a), SpecialOutcome::Refused) << a.value_or("(cancel)").toStdString();
  }
  EXPECT_EQ(Messages(), QStringList(6, "权限不够：|您必须有使用该功能的密码才能继续。"));
  EXPECT_TRUE(logger.Model().SerialLog().empty());
  EXPECT_TRUE(status.lines.isEmpty());

  // The box: masked, its prompt, title and preset answer.
  const UiCall& box = ui.Last(UiCall::Input);
  EXPECT_TRUE(box.masked);
  EXPECT_EQ(box.text, "设备异常情况下才能使用该功能，密码：");
  EXPECT_EQ(box.title, "特殊功能：");
  EXPECT_EQ(box.args, QStringList{"00000000"});

  // The new password is kept only as a hash, and it opens the function.
  const QString stored = Setting(SecretKey(Secret::SpecialPassword), "");
  EXPECT_FALSE(stored.contains("Ab12cd34", Qt::CaseInsensitive));
  EXPECT_EQ(Run(QStringLiteral("Ab12cd34")), SpecialOutcome::Done);
}

TEST_F(SpecialFunctionTest, AnAnsweringLoggerGetsStartClockAndForcedBlock) {
  logger.Model().SetParam(9, 30);
  EXPECT_EQ(Run(), SpecialOutcome::Done);

  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], kStartFrame);
  // The clock as the computer had it just before the try: Friday 14:05:00 plus the first exchange.
  EXPECT_EQ(frames[1], Bytes({240, 241, 242, 71, 25, 1, 5, 31, 14, 5, 0}));
  // Taken with the explicit channel count 15 (SensorCount is 8).
  EXPECT_EQ(frames[2], Bytes({240, 241, 242, 61, 1, 0, 9, 25, 1, 31, 14, 5, 2, 163, 0, 16, 224}));

  EXPECT_EQ(logger.Model().Params(4, 6), (std::vector<uint8_t>{25, 2, 1, 8, 4, 0}));  // FAT pointer 0
  EXPECT_EQ(logger.Model().Params(256, 10), (std::vector<uint8_t>{25, 1, 31, 14, 5, 2, 163, 0, 16, 224}));
  EXPECT_EQ(status.lines,
            (QStringList{"busy", "color:#ff0000", "first:请稍等，正在发送[特殊功能]数据给设备.....",
                         "first:已将数据发送给设备，设备应该显示 Pc.2 字样。", "busy",
                         "first:请稍等，正在校正设备时间.....", "end", "first:正在发送数据，设备应该显示  pc.4  字样。",
                         "busy", "first:请稍等，正在发送强制数据.....", "end"}));
  EXPECT_EQ(Messages(), QStringList{"提示：|发送强制数据成功！"});
  EXPECT_FALSE(DeviceInUse());
}

TEST_F(SpecialFunctionTest, ASilentLoggerGetsThreeStartBlocksTenSecondsApartAndNothingElse) {
  logger.Model().SetFailure(sim::Failure::Silent);
  EXPECT_EQ(Run(), SpecialOutcome::StartFailed);
  EXPECT_EQ(Frames(), std::vector<QByteArray>(3, kStartFrame));
  // Each try waits out ten seconds of silence and one more, then ten seconds pass before the next.
  for (size_t k : {1u, 2u}) {
    EXPECT_GE(Gap(k), 21000);
    EXPECT_LT(Gap(k), 23000);
  }
  EXPECT_EQ(Messages(), (QStringList{"提示|没有收到设备应答，通讯错误！", "|通讯错误！"}));
  EXPECT_EQ(status.lines.last(), "end");
  EXPECT_FALSE(status.lines.contains("first:已将数据发送给设备，设备应该显示 Pc.2 字样。"));
}

TEST_F(SpecialFunctionTest, ALateLoggerIsTriedAgainUntilItAnswers) {
  const struct {
    int silentFrames;
    size_t starts;
  } cases[] = {{1, 2}, {2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.silentFrames);
    sim::InProcessSerialLogger late;
    EXPECT_TRUE(late.UseAsPort(6));
    late.Model().SetFailure(sim::Failure::LateSerial, c.silentFrames);
    ui.calls.clear();
    EXPECT_EQ(Run(), SpecialOutcome::Done);
    const auto& log = late.Model().SerialLog();
    ASSERT_EQ(log.size(), c.starts + 2);
    for (size_t k = 0; k < c.starts; ++k) EXPECT_EQ(log[k].bytes, kStartFrame);
    EXPECT_EQ(static_cast<uint8_t>(log[c.starts].bytes[3]), 71);  // the clock follows at once
    EXPECT_LT(log[c.starts].elapsedMs - log[c.starts - 1].elapsedMs, 1000);
    EXPECT_EQ(static_cast<uint8_t>(log[c.starts + 1].bytes[3]), 61);
    EXPECT_EQ(Messages(), QStringList{"提示：|发送强制数据成功！"});
  }
}

TEST_F(SpecialFunctionTest, ClockThatFailsTwiceEndsWithoutTheForcedBlock) {
  logger.Model().SetFailure(sim::Failure::SerialSilentAfter, 1);
  EXPECT_EQ(Run(), SpecialOutcome::ClockFailed);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], kStartFrame);
  // The clock is taken again for the second try, about five seconds after the first failed.
  EXPECT_EQ(frames[1], Bytes({240, 241, 242, 71, 25, 1, 5, 31, 14, 5, 0}));
  EXPECT_EQ(frames[2], Bytes({240, 241, 242, 71, 25, 1, 5, 31, 14, 5, 16}));
  EXPECT_GE(Gap(2), 16000);
  EXPECT_LT(Gap(2), 18000);
  EXPECT_EQ(Messages(), QStringList{"提示|通讯错误！"});
  EXPECT_EQ(status.lines.last(), "end");
}

TEST_F(SpecialFunctionTest, ForcedBlockIsTriedTwice) {
  logger.Model().SetFailure(sim::Failure::SerialSilentAfter, 2);
  EXPECT_EQ(Run(), SpecialOutcome::ForcedFailed);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(static_cast<uint8_t>(frames[2][3]), 61);
  EXPECT_EQ(static_cast<uint8_t>(frames[3][3]), 61);
  EXPECT_EQ(frames[2].mid(4, 3), Bytes({1, 0, 9}));
  EXPECT_GE(Gap(3), 16000);
  EXPECT_EQ(Messages(), QStringList{"提示|通讯错误！"});
}

TEST_F(SpecialFunctionTest, ToldBusyWithoutATryWhileAReceptionPassHoldsThePort) {
  // The special function is asked for inside the waits of a pass that holds the modem's port.
  const DeviceLease pass(SharedDevice::ModemPort);
  const EventPumpScope insideThePass;
  const qint64 start = clock.ElapsedMs();
  EXPECT_EQ(Run(), SpecialOutcome::Busy);
  EXPECT_TRUE(logger.Model().SerialLog().empty());
  EXPECT_EQ(clock.ElapsedMs() - start, 0);  // no try, no pause
  EXPECT_EQ(Messages(), QStringList{"提示：|设备正在通讯中，请稍后再读取数据。"});
  EXPECT_TRUE(status.lines.isEmpty());
}

TEST_F(SpecialFunctionTest, AStartThatCannotBeSentIsRefusedAfterThePassword) {
  in.start = [](QString* refusal) {
    *refusal = QStringLiteral("开始工作时间不正确");
    return std::optional<SpecialStart>();
  };
  EXPECT_EQ(Run(), SpecialOutcome::Refused);
  EXPECT_EQ(Messages(), QStringList{"提示|开始工作时间不正确"});
  EXPECT_TRUE(logger.Model().SerialLog().empty());
  EXPECT_TRUE(status.lines.isEmpty());
}

TEST_F(SpecialFunctionTest, ThePasswordIsNeverShownOrLogged) {
  EXPECT_EQ(Run(), SpecialOutcome::Done);
  for (const UiCall& c : ui.calls) {
    EXPECT_FALSE(c.text.contains("40293751"));
    EXPECT_FALSE(c.title.contains("40293751"));
  }
  for (const QString& l : status.lines) EXPECT_FALSE(l.contains("40293751"));
}

TEST_F(SpecialFunctionTest, TheConfigurationDialogsHiddenLabelRunsItWithWhatTheDialogShows) {
  Set2EquipmentModel dialog(false, status);
  dialog.Load();
  const char* start[] = {"2026", "5", "1", "8"};
  for (int k = 0; k < 4; ++k) dialog.StDate_Change(k, start[k]);
  dialog.ComB_TimeDist_Click(1);  // "  2分钟(一般用于调试)": code 2
  SensorCount = 16;
  InstallSpecialFunction(status);
  ui.inputs.push_back(QStringLiteral("40293751"));
  dialog.Lbl_QZ15异常_Click();
  SetSpecialFunction(nullptr);

  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], Bytes({240, 241, 242, 61, 0, 4, 5, 26, 5, 1, 8, 2, 0}));
  EXPECT_EQ(frames[1], Bytes({240, 241, 242, 71, 25, 1, 5, 31, 14, 5, 0}));
  EXPECT_EQ(frames[2], Bytes({240, 241, 242, 61, 1, 0, 9, 25, 1, 31, 14, 5, 0, 254, 136, 6, 93}));
  EXPECT_EQ(Messages(), QStringList{"提示：|发送强制数据成功！"});
  EXPECT_FALSE(dialog.Busy());

  // A start the dialog would not send either is refused after the password, nothing sent.
  dialog.StDate_Change(1, "13");
  InstallSpecialFunction(status);
  ui.inputs.push_back(QStringLiteral("40293751"));
  ui.calls.clear();
  dialog.Lbl_QZ15异常_Click();
  SetSpecialFunction(nullptr);
  EXPECT_EQ(Messages(), QStringList{"提示|" + kBadStartText});
  EXPECT_EQ(Frames().size(), 3u);
}

}  // namespace
}  // namespace qz::testing
