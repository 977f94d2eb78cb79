// The run start's steps shared by its two halves (run_start.cpp: the checks, the continuation's
// read-back and the result file; run_start_setup.cpp: the arrays, the instrument set-up and the
// hand-over).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "run/run_start.h"
#include "shell/main_state.h"

namespace lumora::run_start {

struct Starter {
    RunStartContext& c;
    const RunStartHooks& h;
    const MainFormMessages& m;
    RunStartValues& v;
    int type;
    std::string ext;
    // The result file this start made empty for its run (result_naming.h); empty when none.
    std::filesystem::path Claimed;
    // A run taken over: the date, the operator and the additional-standards file of its
    // file's header as its start wrote them (the date empty, the others unset otherwise; the
    // standards empty when the run's file was not found).
    std::string RunDate;
    std::optional<std::string> RunOperator;
    std::optional<std::string> RunStandards;

    bool Plate() const;
    bool Send(const std::string& command, std::string& answer, int target);
    void Message(RunIcon icon, const std::string& caption, const std::string& text);
    RunAnswer Ask(RunIcon icon, const std::string& text, bool withCancel = false, bool defaultNo = true);
    void ProgramClick();
    std::tm Now() const;

    // The result-file header from the next run's arrays and the connected instrument; with
    // `why`, a start refused when it fails, which is told there why (RunningResultFile).
    bool WriteHeader(std::string* why = nullptr);
    // Second half (run arrays to hand-over); the outcome of the whole start.
    RunStartOutcome SetUpAndHandOver();
};

// Waits (with the window alive) up to PollingIdleWait for the polling thread to be idle; false
// after telling the operator when it is not.
bool AwaitPollingIdle(Starter& s);

}  // namespace lumora::run_start
