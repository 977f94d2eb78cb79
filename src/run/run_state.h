// Program-wide state of the run in progress that the run start sets and the on-line frame,
// its windows and the status timer read (GUI thread unless marked).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "device/run_pause.h"

namespace lumora {

using RunClock = std::chrono::system_clock;

// The running program's text lines (add-cycles rewrites its block line).
extern std::vector<std::string> RunProgramLines;
// When the run was started, and its start and expected end as the time labels show them.
extern RunClock::time_point RunStartTime;
extern std::string RunStartTimeText, RunEndTimeText;
// The result file chosen at the run start.
extern std::filesystem::path RunResultPath;
// RunPaused: device/run_pause.h.
// Start of the current pause, storage or warm-up phase.
extern RunClock::time_point PauseStartTime;

}  // namespace lumora
