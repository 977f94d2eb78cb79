// The end of a run's result file (TMainForm::FinishRunResultFile): when the comments or sample
// names were changed during the run, the operator is asked, the protocol is stored on the
// instrument again and the header rewritten, keeping every measurement line; and the whole run
// is kept where it can be, named when that is not the chosen file.
#pragma once

#include <functional>
#include <string>

#include "device/instrument_link.h"
#include "platform/registry.h"
#include "run/run_start.h"

namespace lumora {

struct FinishRunHooks {
    std::function<bool()> SaveProtocolToArrays;
    // The on-line comments, copied into the main window's Comments by the comparison.
    std::function<std::string()> OnLineComments;
    std::function<void(const std::string&)> SetComments;
    std::function<std::string()> OperatorName;
    std::function<std::string()> ProtocolFileName;
    std::function<std::vector<std::string>()> RunProgram;
    // The RewriteProtocol_str question (Yes true).
    std::function<bool(const std::string& text)> Ask;
    std::function<void(const std::string& caption, const std::string& text)> Warning;
    std::function<void(const std::string& caption, const std::string& text)> Error;
};

// True when the header was written again. Either way the run's files are settled: a file
// that lacks lines is tried once more, and then KeepWholeRun.
bool FinishRunResultFile(bool ask, InstrumentLink& link, RunningResultFile& resultFile, platform::Registry& registry,
                         const std::filesystem::path& appDir, const FinishRunHooks& hooks);

// The end of a run whose chosen file (RunResultPath) does not hold it whole: the whole run goes
// to the program folder's fallback copy, which becomes RunResultPath, and the warning names it
// and the file that lacks measurements; when no copy can be written, the working file, which
// holds the most of the run, becomes RunResultPath under the run's name beside it (out of the
// way of the next start of the instrument), and the error names it, or says that no file holds
// the whole run. Nothing when the chosen file holds the whole run or the end was settled.
void KeepWholeRun(RunningResultFile& resultFile, const std::filesystem::path& appDir, const std::string& ext,
                  const MainFormMessages& m, const FinishRunHooks& hooks);

}  // namespace lumora
