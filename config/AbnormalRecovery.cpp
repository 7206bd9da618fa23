#include "config/AbnormalRecovery.h"

#include "config/ConfigRules.h"
#include "config/Set2EquipmentModel.h"
#include "core/AccessWord.h"
#include "core/BusyScope.h"
#include "core/Globals.h"
#include "core/Waits.h"
#include "device/QzConnection.h"
#include "device/RsFun.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

namespace qz {
namespace {

const QString kTipTitle = QStringLiteral("提示");

// `steps` sleeps of 100 ms, pumping events after each.
void Pause(int steps) {
  for (int k = 0; k < steps; ++k) {
    TheClock().SleepMs(kSpecialPauseStepMs);
    PumpEvents();
  }
}

// Up to `tries` tries with a pause of `pauseSteps` before each repeat; `before` runs before every
// try. The run holds the serial link, so each command's own lease (RsSendCmd) is its holder's.
bool Tries(int tries, int pauseSteps, const std::function<bool()>& command,
           const std::function<void()>& before = nullptr) {
  for (int k = 0; k < tries; ++k) {
    if (k > 0) Pause(pauseSteps);
    if (before) before();
    if (command()) return true;
  }
  return false;
}

// The three stages, with the serial link held.
SpecialOutcome RunStages(const SpecialFunctionInputs& in, const SpecialStart& s, OperationStatus& status) {
  // Stage 1: the start block, with FAT pointer 0.
  status.Busy();
  status.FirstColor(QzRed());
  status.First(kSpecialSendingText);
  if (!Tries(kSpecialStartTries, kSpecialStartPauseSteps,
             [&] { return RsSetQzStart(s.yy, s.mm, s.dd, s.hh, s.code, 0); })) {
    status.End();
    status.Message(kSpecialNoAnswerText, kTipTitle);
    status.Message(kSpecialCommErrorText);
    return SpecialOutcome::StartFailed;
  }
  status.First(kSpecialStartSentText);

  // Stage 2: the clock, taken from the computer before every try.
  status.Busy();
  status.First(kSpecialClockText);
  SpecialClock c;
  const auto takeClock = [&] { c = in.pcClock ? in.pcClock() : SpecialClockNow(); };
  if (!Tries(
          kSpecialClockTries, kSpecialRetryPauseSteps,
          [&] { return RsSetQzClock(c.yy, c.mm, c.ww, c.dd, c.hh, c.nn, c.ss); }, takeClock)) {
    status.End();
    status.Message(kSpecialCommErrorText, kTipTitle);
    return SpecialOutcome::ClockFailed;
  }

  // Stage 3: the forced last-record block.
  status.End();
  status.First(kSpecialPc4Text);
  status.Busy();
  status.First(kSpecialForcingText);
  const bool forced =
      Tries(kSpecialForcedTries, kSpecialRetryPauseSteps, [&] { return RsSendForcedData(in.channels); });
  status.End();
  if (!forced) {
    status.Message(kSpecialCommErrorText, kTipTitle);
    return SpecialOutcome::ForcedFailed;
  }
  status.Message(kSpecialDoneText, QStringLiteral("提示："));
  return SpecialOutcome::Done;
}

}  // namespace

SpecialClock SpecialClockNow() {
  const QDateTime now = TheClock().Now();
  SpecialClock c;
  c.yy = static_cast<uint8_t>(now.date().year() % 100);
  c.mm = static_cast<uint8_t>(now.date().month());
  c.ww = static_cast<uint8_t>(now.date().dayOfWeek());
  c.dd = static_cast<uint8_t>(now.date().day());
  c.hh = static_cast<uint8_t>(now.time().hour());
  c.nn = static_cast<uint8_t>(now.time().minute());
  c.ss = static_cast<uint8_t>(now.time().second());
  return c;
}

SpecialFunctionInputs SpecialInputsOf(Set2EquipmentModel& dialog) {
  SpecialFunctionInputs in;
  in.start = [&dialog](QString* refusal) -> std::optional<SpecialStart> {
    const std::optional<ParamBlock> block = BuildParamBlock(dialog.SendInputs(), refusal);
    if (!block) return std::nullopt;
    const auto b = [&](int address) {
      return static_cast<uint8_t>(block->at(static_cast<size_t>(address - kParamBlockFirst)));
    };
    return SpecialStart{b(4), b(5), b(6), b(7), b(8)};
  };
  in.pcClock = [&dialog] {
    dialog.GetPcClock();
    return SpecialClock{dialog.sYY, dialog.sMM, dialog.sWW, dialog.sDD, dialog.sHH, dialog.sNN, dialog.sSS};
  };
  in.channels = SensorCount;
  return in;
}

void InstallSpecialFunction(OperationStatus& status) {
  // The special function tells every outcome itself, through `status`.
  SetSpecialFunction([&status](Set2EquipmentModel& dialog) {
    static_cast<void>(RunSpecialFunction(SpecialInputsOf(dialog), status));
  });
}

SpecialOutcome RunSpecialFunction(const SpecialFunctionInputs& in, OperationStatus& status) {
  const std::optional<QString> answer = Ui().PasswordBox(kSpecialPrompt, kSpecialTitle, kSpecialPreset);
  if (!answer || !MatchesExactly(Secret::SpecialPassword, *answer)) {
    status.Message(kSpecialDeniedText, kSpecialDeniedTitle);
    return SpecialOutcome::Refused;
  }
  QString refusal;
  const std::optional<SpecialStart> start = in.start ? in.start(&refusal) : std::nullopt;
  if (!start) {
    status.Message(refusal, kTipTitle);
    return SpecialOutcome::Refused;
  }

  // The serial link is held from the first try to the last, so no reception pass starts in the
  // pauses between them. Refused it (another exchange is waiting), nothing is tried.
  SpecialOutcome outcome = SpecialOutcome::Busy;
  if (RunWithDevice(SharedDevice::SerialLink, [&] { outcome = RunStages(in, *start, status); }) == StepRun::Refused) {
    TellDeviceBusy(status);
  }
  return outcome;
}

}  // namespace qz
