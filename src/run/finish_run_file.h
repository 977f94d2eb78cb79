// The end of a run's result file (TMainForm::FinishRunResultFile): when the comments or sample
// names were changed during the run, the operator is asked, the protocol is stored on the
// instrument again and the header rewritten, keeping every measurement line.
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

// True when the header was written again.
bool FinishRunResultFile(bool ask, InstrumentLink& link, RunningResultFile& resultFile, platform::Registry& registry,
                         const std::filesystem::path& appDir, const FinishRunHooks& hooks);

}  // namespace lumora
