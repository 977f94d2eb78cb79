/*
 * Decides whether the main window may close, and carries out the answers through CloseActions.
 * AskAboutRunningProgram comes first and its result is handed to FinishCloseQuestions, which
 * settles the run's file, the program list, unsaved analysis and preferences in that order.
 * RunCloseQuestions runs both halves without a pause. Steps already done are not undone when a
 * later question is cancelled.
 */
#include "shell/close_sequence.h"

#include <system_error>

#include "platform/paths.h"

namespace lumora {

RunningProgramStep AskAboutRunningProgram(const CloseState& state, CloseActions& actions) {
    // The timer stops even when nothing is running; in this half only a Cancel starts it again.
    actions.SetStatusTimer(false);
    RunningProgramStep step;
    if (state.DeviceState != 0 && state.RunActive) {
        if (state.SwitchOffConfirmed) {
            step.SwitchOff = true;
            // Asked stays false, so Cancelled() cannot be true and the second half takes its
            // SwitchOff branch.
            return step;
        }
        step.Asked = true;
        step.Answer = actions.AskRunningProgram();
        if (step.Answer == CloseAnswer::Cancel) actions.SetStatusTimer(true);
    }
    return step;
}

bool RunCloseQuestions(const CloseState& state, CloseActions& actions) {
    const RunningProgramStep running = AskAboutRunningProgram(state, actions);
    if (running.Cancelled()) return false;
    return FinishCloseQuestions(state, running, actions);
}

bool FinishCloseQuestions(const CloseState& state, const RunningProgramStep& running, CloseActions& actions) {
    // Checked here as well, because a window using the two halves calls this function directly.
    if (running.Cancelled()) return false;
    if (running.Asked) {
        // Only Yes stops the program on the instrument. After No it runs on, but the result file
        // is finished either way.
        if (running.Answer == CloseAnswer::Yes) {
            actions.StopShowMessageTimer();
            for (const auto& stop : StopProgramCommands(state.DeviceType)) actions.SendDeviceCommand(stop.command, stop.target);
        }
        actions.FinishRunResultFile();
        actions.ReportResultFileErrors();
    }
    if (running.SwitchOff) {
        // The instrument ends its program itself: nothing is sent to it.
        actions.FinishRunResultFile();
        actions.ReportResultFileErrors();
        actions.NoteSwitchOffRunFile();
    }

    // A failed write is reported but does not hold up the close.
    if (!actions.SaveProgramList()) actions.ShowProgramListWriteError();

    // Refuses the close. The status timer returns only in instrument mode, since the first half
    // stopped it regardless of mode.
    const auto stayOpen = [&] {
        if (state.InstrumentMode) actions.SetStatusTimer(true);
        return false;
    };
    if (state.RunOpened && state.ProtocolChanged && !state.ExitAfterExport) {
        const CloseAnswer answer = actions.AskUnsavedAnalysis();
        if (answer == CloseAnswer::Cancel) return stayOpen();
        // A result that was to be saved and was not keeps the window open with its changes.
        if (answer == CloseAnswer::Yes && !actions.SaveAnalysisResult()) return stayOpen();
        // Reached after No as well as after a successful save.
        actions.ClearAnalysisChanged();
    }

    if (state.PreferencesChanged) {
        const CloseAnswer answer = actions.AskChangedPreferences();
        if (answer == CloseAnswer::Cancel) return stayOpen();
        if (answer == CloseAnswer::Yes) {
            actions.WritePreferences();
            // The manifest is touched only when the style differs from the saved one and the
            // operator chose to keep the preferences.
            if (state.StyleXpCurrent != state.StyleXpSaved) actions.UpdateManifest(state.StyleXpCurrent);
        }
    }
    return true;
}

std::vector<StopCommand> StopProgramCommands(int deviceType) {
    if (deviceType == 2) return {{"+ST", -1}, {"+XSP 0", -1}};
    return {{"ST", 3}, {"XSP 0", 3}};
}

bool UpdateManifestFile(const std::string& applicationDir, int styleXp) {
    const auto manifest = platform::JoinAppPath(applicationDir, "\\Zentrivo.exe.manifest");
    std::error_code ec;
    if (styleXp == 0) {
        std::filesystem::remove(manifest, ec);
        // Removing a file that does not exist sets no error, so an absent manifest counts as
        // success.
        return !ec;
    }
    if (styleXp == 1) {
        const auto source = platform::JoinAppPath(applicationDir, "\\XP_manifest.txt");
        std::filesystem::copy_file(source, manifest, std::filesystem::copy_options::overwrite_existing, ec);
        // An absent source file does set an error and gives false.
        return !ec;
    }
    return true;
}

void DeleteTemporaryFiles(const std::string& xmlProtocolFileName, std::vector<std::string>& tempResultFiles) {
    // The error code overload keeps a locked or missing file from throwing during the close; the
    // code is not looked at, and the list is emptied even if a file could not be deleted.
    std::error_code ec;
    if (!xmlProtocolFileName.empty()) std::filesystem::remove(xmlProtocolFileName, ec);
    for (const auto& file : tempResultFiles) {
        if (!file.empty()) std::filesystem::remove(file, ec);
    }
    tempResultFiles.clear();
}

}  // namespace lumora
