// Starting the uploaded program on the instrument (TMainForm::StartProgram): the start command,
// the wait for a run state, and the check that the optics kept no measurement of an earlier
// run. Boxes and the progress display go through hooks, so the polling thread can call it too.
#pragma once

#include <functional>
#include <string>

#include "device/instrument_link.h"

namespace lumora {

struct ProgramStartHooks {
    std::function<void(int maximum, const std::string& text)> BeginProgress;
    std::function<void()> StepProgress;
    std::function<void()> EndProgress;
    std::function<void(const std::string& caption, const std::string& text)> ShowError;
};

struct ProgramStartTexts {
    std::string Progress = "Запуск программы...";  // StartProgram_str outside Russian
    std::string Error_str = "Ошибка!";
    std::string StartProgramError_str;
};

enum class ProgramStartOutcome { Started, Deferred, Failed };

inline constexpr int kStartStatePolls = 25;

// Sets RunStarted (and clears RunActive when the optics still holds measurements). Started and
// Deferred are the routine's true, Failed its false.
ProgramStartOutcome StartProgram(InstrumentLink& link, int deviceType, const ProgramStartTexts& texts,
                                 const ProgramStartHooks& hooks);

}  // namespace lumora
