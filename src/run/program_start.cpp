/*
 * Starts the program and reports success only after the instrument confirms it. The start command
 * is followed by polling for a run state and, except on the bulk device, by a query of the optics'
 * measurement count. RunStarted is set between these last two steps, so a failure in the optics
 * check has to take it back. Failures after the start command send a stop before the error is
 * shown.
 */
#include "run/program_start.h"

#include <chrono>

#include "device/command_set.h"

namespace lumora {

using std::chrono::milliseconds;

namespace {

// Hooks are optional, and calling an empty std::function would throw, hence the test here and
// before each progress call.
void Error(const ProgramStartHooks& hooks, const std::string& caption, const std::string& text) {
    if (hooks.ShowError) hooks.ShowError(caption, text);
}

void Stop(InstrumentLink& link, bool bulk) {
    std::string answer;
    link.SendDeviceCommand(bulk ? "+ST" : "ST", answer, bulk ? kTargetBulk : kTargetThermal);
}

}  // namespace

ProgramStartOutcome StartProgram(InstrumentLink& link, int deviceType, const ProgramStartTexts& texts,
                                 const ProgramStartHooks& hooks) {
    InstrumentState& state = link.State();
    // Leaves before anything is sent, with RunStarted unchanged. A device that is not ready still
    // goes on from thermo version 6.01.
    if (!state.DeviceReady && !(state.ThermoVersion >= 6.01)) return ProgramStartOutcome::Deferred;

    const bool bulk = deviceType == kDeviceType32;
    const bool plate = deviceType == 0 || deviceType == 1 || deviceType == kDeviceType48 || deviceType == kDeviceType192;
    std::string answer;
    // Other device types get no start command and go straight to the polling.
    if (plate || bulk) {
        const bool answered = link.SendDeviceCommand(bulk ? "+RN" : "RN", answer, bulk ? kTargetBulk : kTargetThermal);
        if (!(answered && !answer.empty() && answer[0] == '0')) {
            int code = 10;
            ReadAnswerInt(answer, code);
            // Code 2 puts the start off: neither a stop nor an error message follows, unlike for
            // the other codes.
            if (code == 2) {
                state.RunStarted = false;
                return ProgramStartOutcome::Deferred;
            }
            Stop(link, bulk);
            Error(hooks, "Error", "Error when starting the program! (code error: " + std::to_string(code) + ")");
            return ProgramStartOutcome::Failed;
        }
    }

    if (hooks.BeginProgress) hooks.BeginProgress(20, texts.Progress);
    bool confirmed = false;
    // The pauses alone allow 25 * 200 ms = 5 s for the confirmation.
    for (int poll = 0; poll < kStartStatePolls && !confirmed; ++poll) {
        if (hooks.StepProgress) hooks.StepProgress();
        link.Pause(milliseconds(200));
        answer.clear();
        if (bulk) {
            // A failed exchange ends the wait at once on the bulk device, whereas on the others it
            // merely uses up one poll.
            if (!link.SendDeviceCommand("+XGS\r", answer, kTargetBulk)) break;
            confirmed = answer.find('*') == std::string::npos;
        } else {
            int s = 0;
            confirmed = link.SendDeviceCommand("XGS", answer, kTargetThermal) && ReadAnswerInt(answer, s) && s >= 1 &&
                        s <= 4;
        }
    }
    if (hooks.EndProgress) hooks.EndProgress();
    if (!confirmed) {
        Stop(link, bulk);
        Error(hooks, "Error", "Error when starting the program!");
        return ProgramStartOutcome::Failed;
    }
    state.RunStarted = true;

    if (!bulk) {
        link.Pause(milliseconds(1000));
        answer.clear();
        if (link.SendDeviceCommand("FN", answer, kTargetOptics)) {
            // Starting at -1 keeps an answer without a readable number from passing as a count of
            // 0. If the command itself fails, the check is skipped and the start stands.
            int count = -1;
            ReadAnswerInt(answer, count);
            if (count != 0) {
                Stop(link, false);
                Error(hooks, texts.Error_str, texts.StartProgramError_str + " (FN = " + std::to_string(count) + ")");
                state.RunActive = false;
                state.RunStarted = false;
                return ProgramStartOutcome::Failed;
            }
        }
    }
    return ProgramStartOutcome::Started;
}

}  // namespace lumora
