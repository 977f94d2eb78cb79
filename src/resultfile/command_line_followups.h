// The jobs of the command line that follow the load of a result file given as argument
// ("/SaveAs", "/Convert", "/ExportAfterOpen", "/Exit") and the exit status of such a start.
#pragma once

#include <functional>
#include <string>

namespace lumora {

struct FollowUpRequest {
    bool SaveAs = false;
    std::string SaveAsFile;
    bool Convert = false;
    bool ExportAfterOpen = false;
    bool Exit = false;
    bool Combined = false;  // a result file, "/TestInfo" and "/Import" together
    bool Any() const { return SaveAs || Convert || ExportAfterOpen || Exit; }
};

struct FollowUpActions {
    std::function<bool(const std::string& file)> SaveAs;  // WriteResultFile; false when it failed
    std::function<bool()> Convert;                        // xml_protocolClick
    std::function<bool()> ExportAfterOpen;                // ExportQuorvexLIS_ButtonClick
    std::function<void(int exitCode)> Close;              // the main window closes, the process ends
};

struct FollowUpResult {
    bool Ran = false;       // the jobs ran (the load succeeded)
    bool Failed = false;    // the load or a job failed
    bool Closed = false;    // the program was asked to end
    int ExitCode = 0;
};

// After a failed load no job runs: the jobs would work on the run loaded before (or on none)
// and report success. A start that asked for jobs then ends with exit code 1. After a
// successful load the jobs run in order; "/Exit" (not combined) ends the program, with exit
// code 1 when a job failed. The request's flags are cleared as the jobs are taken.
FollowUpResult RunCommandLineFollowUps(FollowUpRequest& request, bool loadOk, const FollowUpActions& actions);

}  // namespace lumora
