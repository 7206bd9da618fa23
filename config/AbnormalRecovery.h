#pragma once
// The password-guarded special function of the configuration dialog: over the serial command link
// (device/RsFun.h), not the USB adapter, it rewrites the logger's start block (start time, interval
// code, FAT pointer 0), sets its clock from the computer and writes a forced last-record block, so
// that a logger that no longer works normally restarts its bookkeeping from a known state.
//
// Three stages, each with its retries and waits (the waits pump events); a stage that fails ends
// the run. The run holds the serial link from its first try to its last; asked inside another
// exchange's waits (a reception pass holds the port) it is refused the link, tries nothing and
// tells "设备正在通讯中，请稍后再读取数据。". The password is a setting kept as a salted hash
// (core/AccessWord.h) and asked for in a masked box.
#include "core/OperationStatus.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qz {

class Set2EquipmentModel;

// The start block's values: year mod 100, month, day, hour, interval code (the FAT pointer is 0).
struct SpecialStart {
  uint8_t yy = 0, mm = 0, dd = 0, hh = 0, code = 0;
};

// The computer's clock as the logger takes it: year mod 100, month, weekday (Monday 1), day, hour,
// minute, second.
struct SpecialClock {
  uint8_t yy = 0, mm = 0, ww = 0, dd = 0, hh = 0, nn = 0, ss = 0;
};

struct SpecialFunctionInputs {
  // The start time and interval shown by the dialog, or the reason they cannot be sent.
  std::function<std::optional<SpecialStart>(QString* refusal)> start;
  // The computer's clock, taken again before every clock try.
  std::function<SpecialClock()> pcClock;
  // The channel count that decides the forced block's values.
  int channels = 0;
};

enum class SpecialOutcome {
  Refused,       // wrong or no password, or a start that cannot be sent: nothing was sent
  StartFailed,   // three start-block tries without an answer
  ClockFailed,   // two clock tries without an answer
  ForcedFailed,  // two forced-block tries without an answer
  Busy,          // the serial link was refused (another exchange is waiting): nothing was tried
  Done,
};

// Runs the special function: the password box, then the three stages; lines and messages go to
// `status`.
[[nodiscard]] SpecialOutcome RunSpecialFunction(const SpecialFunctionInputs& in, OperationStatus& status);

// The clock now as SpecialClock.
SpecialClock SpecialClockNow();

// What the configuration dialog gives the function: the start time and interval it shows (checked
// as its send step checks them), its GetPcClock, and SensorCount for the forced block.
SpecialFunctionInputs SpecialInputsOf(Set2EquipmentModel& dialog);
// Puts the special function behind the configuration dialog's ">>" label; its status lines and
// messages go to `status`.
void InstallSpecialFunction(OperationStatus& status);

// Tries and waits.
inline constexpr int kSpecialStartTries = 3;
inline constexpr int kSpecialClockTries = 2;
inline constexpr int kSpecialForcedTries = 2;
inline constexpr int kSpecialPauseStepMs = 100;
inline constexpr int kSpecialStartPauseSteps = 100;  // about 10 s before another start try
inline constexpr int kSpecialRetryPauseSteps = 50;   // about 5 s before another clock or forced try

// Texts.
inline const QString kSpecialPrompt = QStringLiteral("设备异常情况下才能使用该功能，密码：");
inline const QString kSpecialTitle = QStringLiteral("特殊功能：");
inline const QString kSpecialPreset = QStringLiteral("00000000");
inline const QString kSpecialDeniedText = QStringLiteral("您必须有使用该功能的密码才能继续。");
inline const QString kSpecialDeniedTitle = QStringLiteral("权限不够：");
inline const QString kSpecialSendingText = QStringLiteral("请稍等，正在发送[特殊功能]数据给设备.....");
inline const QString kSpecialStartSentText = QStringLiteral("已将数据发送给设备，设备应该显示 Pc.2 字样。");
inline const QString kSpecialNoAnswerText = QStringLiteral("没有收到设备应答，通讯错误！");
inline const QString kSpecialCommErrorText = QStringLiteral("通讯错误！");
inline const QString kSpecialClockText = QStringLiteral("请稍等，正在校正设备时间.....");
inline const QString kSpecialPc4Text = QStringLiteral("正在发送数据，设备应该显示  pc.4  字样。");
inline const QString kSpecialForcingText = QStringLiteral("请稍等，正在发送强制数据.....");
inline const QString kSpecialDoneText = QStringLiteral("发送强制数据成功！");

}  // namespace qz
