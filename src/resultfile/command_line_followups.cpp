/*
 * Runs the jobs a start's command line asked for, once its result file has loaded or failed to
 * load. A combined start needs two calls with the same request. The first imports, clears
 * ResultFile and leaves Combined set; the second then shows the analysis page, clears Combined and
 * runs the remaining jobs.
 */
#include "resultfile/command_line_followups.h"

namespace lumora {

namespace {

// An action that was not supplied counts as a failed job.
bool Run(const std::function<bool()>& action) { return action ? action() : false; }

}  // namespace

FollowUpResult RunCommandLineFollowUps(FollowUpRequest& request, bool loadOk, const FollowUpActions& actions) {
    FollowUpResult result;
    if (!loadOk) {
        result.Failed = true;
        if (request.Any()) {
            request = FollowUpRequest{};
            result.Closed = true;
            result.ExitCode = kJobFailedExitCode;
            if (actions.Close) actions.Close(kJobFailedExitCode);
        }
        return result;
    }
    result.Ran = true;
    bool ok = true;
    if (request.Convert && !request.Combined) {
        request.Convert = false;
        ok = Run(actions.Convert);
    } else if (request.ResultFile && request.Combined) {
        request.ResultFile = false;
        ok = Run(actions.ImportCombined);
    } else {
        if (request.Combined) {
            if (actions.ShowAnalysisPage) actions.ShowAnalysisPage();
            request.Combined = false;
        }
        if (request.SaveAs) {
            request.SaveAs = false;
            // The call stands to the left of "&& ok", so this job and the later ones run even
            // after a failure, and one failure is enough to clear ok.
            ok = (actions.SaveAs ? actions.SaveAs(request.SaveAsFile) : false) && ok;
        }
        if (request.Convert) {
            request.Convert = false;
            ok = Run(actions.Convert) && ok;
        }
        if (request.ExportAfterOpen) {
            request.ExportAfterOpen = false;
            ok = Run(actions.ExportAfterOpen) && ok;
        }
    }
    result.Failed = !ok;
    // After the import Combined is still set, so the exit waits for the second call.
    if (request.Exit && !request.Combined) {
        request.Exit = false;
        result.Closed = true;
        result.ExitCode = ok ? 0 : kJobFailedExitCode;
        if (actions.Close) actions.Close(result.ExitCode);
    }
    return result;
}

}  // namespace lumora
