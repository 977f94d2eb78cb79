// The jobs of the command line that follow the load of a result file given as argument
// ("/SaveAs", "/Convert", "/ExportAfterOpen", "/Exit", and the import that a result file given
// with "/TestInfo" and "/Import" asks for) and the exit status of such a start.
#pragma once

#include <functional>
#include <string>

namespace lumora {

// Exit code of a start whose job failed (a job after the load, or the external test file that
// could not be copied), "/Exit" or not.
inline constexpr int kJobFailedExitCode = 4;

struct FollowUpRequest {
    bool SaveAs = false;
    std::string SaveAsFile;
    bool Convert = false;
    bool ExportAfterOpen = false;
    bool Exit = false;
    bool Combined = false;    // a result file, "/TestInfo" and "/Import" together
    bool ResultFile = false;  // a result file was given (its flag is cleared by the combined import)
    bool Any() const { return SaveAs || Convert || ExportAfterOpen || Exit; }
};

struct FollowUpActions {
    std::function<bool(const std::string& file)> SaveAs;  // WriteResultFile; false when it failed
    std::function<bool()> Convert;                        // xml_protocolClick
    std::function<bool()> ExportAfterOpen;                // ExportQuorvexLIS_ButtonClick
    // The combined start: page 0, the protocol cleared, the tests read again, the XML plate
    // import; false when it failed.
    std::function<bool()> ImportCombined;
    std::function<void()> ShowAnalysisPage;               // page 3 after the combined import
    std::function<void(int exitCode)> Close;              // the main window closes, the process ends
};

struct FollowUpResult {
    bool Ran = false;       // the jobs ran (the load succeeded)
    bool Failed = false;    // the load or a job failed
    bool Closed = false;    // the program was asked to end
    int ExitCode = 0;
};

// After a failed load no job runs: the jobs would work on the run loaded before (or on none)
// and report success. A start that asked for jobs then ends with kJobFailedExitCode. After a
// successful load: "/Convert" alone (not combined) converts; a combined start imports; else the
// combined start returns to the analysis page and "/SaveAs", "/Convert" and "/ExportAfterOpen"
// run in order. "/Exit" (not combined) then ends the program, with kJobFailedExitCode when a
// job failed. The request's flags are cleared as the jobs are taken.
FollowUpResult RunCommandLineFollowUps(FollowUpRequest& request, bool loadOk, const FollowUpActions& actions);

}  // namespace lumora
