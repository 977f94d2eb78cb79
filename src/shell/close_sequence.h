// The questions the main window asks before it closes (a running program, unsaved analysis
// results, changed preferences) and what each answer does, in their fixed order; the window
// supplies the boxes and the actions, so the order is tested without one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

enum class CloseAnswer { Yes, No, Cancel };

// What the close looks at.
struct CloseState {
    int DeviceState = 0;           // 0 idle
    bool RunActive = false;
    // The close the instrument's switch-off after the run asks for, confirmed by the operator
    // (or by the box's own timer): the run's file is finished without a further question.
    bool SwitchOffConfirmed = false;
    // A run is open for analysis, whatever step is shown: its unsaved edits are asked about.
    bool RunOpened = false;
    bool ProtocolChanged = false;  // the analysis frame's IsProtocolChanged
    bool ExitAfterExport = false;
    bool PreferencesChanged = false;
    bool InstrumentMode = true;
    int DeviceType = 0;
    int StyleXpCurrent = 0;        // Style_XP of CurrentPreferences
    int StyleXpSaved = 0;          // Style_XP of SavedPreferences
};

// The window's side of the close questions.
class CloseActions {
public:
    virtual ~CloseActions() = default;
    virtual void SetStatusTimer(bool on) = 0;
    // "FormClose_str" with where the run's file is, Yes/No/Cancel, third button default. The
    // switch-off at the run's end the operator confirmed is not asked. The window lets 500 ms pass
    // after the answer before the close goes on (see AskAboutRunningProgram).
    virtual CloseAnswer AskRunningProgram() = 0;
    virtual void StopShowMessageTimer() = 0;
    // Answers are not looked at.
    virtual void SendDeviceCommand(const std::string& command, int target) = 0;
    virtual void FinishRunResultFile() = 0;  // with true
    // The log names the run's file left to the instrument that switches itself off.
    virtual void NoteSwitchOffRunFile() = 0;
    // The on-line frame's ReportDeviceError with the run's ResultFileErrors: the failed writes
    // to the running result file shown and logged (nothing when there were none).
    virtual void ReportResultFileErrors() = 0;
    // Saves the recent-program list; false shows "Impossible write file with text of the programs!".
    virtual bool SaveProgramList() = 0;
    virtual void ShowProgramListWriteError() = 0;
    // "ChangePreRes_str", Yes/No/Cancel, second button default.
    virtual CloseAnswer AskUnsavedAnalysis() = 0;
    virtual void ClearAnalysisChanged() = 0;
    // The analysis frame's Tool_Save: true when the result file was written (false when the
    // save dialog was cancelled or the write failed; the frame has said why).
    virtual bool SaveAnalysisResult() = 0;
    // "ChangePre_str", Yes/No/Cancel, second button default.
    virtual CloseAnswer AskChangedPreferences() = 0;
    virtual void WritePreferences() = 0;
    virtual void UpdateManifest(int styleXp) = 0;
};

inline constexpr const char* kProgramListWriteErrorText = "Impossible write file with text of the programs!";

// Steps 1 to 5 of the close. True: the close goes on (the window then releases its objects);
// false: the user cancelled, or the analysis result to be saved was not saved, and the window
// stays open with its changes (the status timer is on again where the close says so).
bool RunCloseQuestions(const CloseState& state, CloseActions& actions);

// The same in two halves, for a window that lets the pause after the running-program
// question pass on its event loop. The first half stops the status timer and asks about a
// running program when there is one (Cancel: the status timer is on again and the close
// stops); the second acts on that answer and asks the rest.
struct RunningProgramStep {
    bool Asked = false;
    bool SwitchOff = false;  // a run was followed and its switch-off closes the window
    CloseAnswer Answer = CloseAnswer::No;
    bool Cancelled() const { return Asked && Answer == CloseAnswer::Cancel; }
};
RunningProgramStep AskAboutRunningProgram(const CloseState& state, CloseActions& actions);
bool FinishCloseQuestions(const CloseState& state, const RunningProgramStep& running, CloseActions& actions);
// The pause between the running-program answer and the rest of the close.
inline constexpr int kCloseQuestionPauseMs = 500;

// The stop commands for the program on the instrument: ("ST", "XSP 0") to the thermal
// controller (target 3), or "+ST" and "+XSP 0" to the bulk transport (-1) of type 2.
struct StopCommand {
    std::string command;
    int target = 3;
    bool operator==(const StopCommand&) const = default;
};
std::vector<StopCommand> StopProgramCommands(int deviceType);

// Style_XP 0 deletes "\Zentrivo.exe.manifest" of the program folder; 1 copies
// "\XP_manifest.txt" over it; other values change nothing. False when a file operation failed.
bool UpdateManifestFile(const std::string& applicationDir, int styleXp);

// Deletes the XML protocol file and every temporary result file that exist; empties the list.
void DeleteTemporaryFiles(const std::string& xmlProtocolFileName, std::vector<std::string>& tempResultFiles);

}  // namespace lumora
