/*
 * Gives the run's shared variables their single definitions; times start at the epoch.
 */
#include "run/run_state.h"

namespace lumora {

std::vector<std::string> RunProgramLines;
RunClock::time_point RunStartTime{};
std::string RunStartTimeText, RunEndTimeText;
std::filesystem::path RunResultPath;
RunClock::time_point PauseStartTime{};

}  // namespace lumora
