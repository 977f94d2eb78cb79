// The run start (TMainForm::RunProgram_ButtonClick) without its window: every check that can
// refuse a start, the continuation of a run the instrument is executing, the naming and the
// header of the result file, the run arrays, the protocol copy and exposures written into the
// instrument, the upload and program start, and the hand-over to the polling thread. One long
// routine of the GUI thread; a refusal anywhere ends it and nothing after it runs. What the
// windows do (boxes, dialogs, the protocol frame, the Program page, the on-line page) comes
// through hooks.
#pragma once

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/instrument_link.h"
#include "platform/registry.h"
#include "run/run_polling.h"
#include "run/running_arrays.h"
#include "run/run_state.h"
#include "run/running_result_file.h"
#include "shell/medic_info.h"

namespace lumora {

// The values of a run start that the rest of the program reads (program-wide in the design).
struct RunStartValues {
    bool ContinueRun = false;
    bool DtNormRun = false;
    std::string PlateBarcode;  // "DRBC" at this start
    // The plate code of the imported protocol is ImportedPlateCode (protocol/protocol_state.h).
    int ChannelMask = 0;          // channels measured in this run
    int TestChannelMask = 0x11111;
    int RunCapacity = 0;
    std::string Comments;  // the comments the on-line page shows
    int GaugeMaximum = 0;
    // The patient records of this run's samples, which its file carries: those of the next
    // run's protocol at a fresh start, those of the run's own file when a run is taken over.
    MedicInfoList SampleInfo;
    // RunResultPath, RunProgramLines, RunStartTime and its texts are in run/run_state.h.
};
RunStartValues& RunStart();

enum class RunAnswer { Yes, No, Cancel };
enum class RunIcon { Warning, Error, Question, Information };

// What the on-line page is given when a run's arrays are made.
struct OnLineStartInfo {
    int RunCapacity = 0;
    std::string ProgramName;
    std::string Comments;
    std::filesystem::path RunResultPath;
    std::string NumProtocol;
    std::string Operator;
};

struct RunStartHooks {
    // Boxes. Ask: Yes/No (with Cancel when asked), the default button No when `defaultNo`.
    std::function<RunAnswer(RunIcon, const std::string& caption, const std::string& text, bool withCancel,
                            bool defaultNo)>
        Ask;
    std::function<void(RunIcon, const std::string& caption, const std::string& text)> Message;
    // The page control: a page shown (and WorkStep where the routine sets it); pages enabled.
    std::function<void(int page)> ShowPage;
    std::function<void(bool)> EnablePages;
    std::function<void()> FocusComments;
    std::function<std::string()> Comments;
    std::function<void(const std::string&)> SetComments;
    std::function<std::string()> VolumeText;
    std::function<void(int)> SetVolume;
    // The protocol frame.
    std::function<void()> LoadProtocolFromArrays;
    std::function<bool()> SaveProtocolToArrays;
    std::function<void()> DisableApply;
    std::function<void()> OpenProtocolTemplate;  // the automatic run's Open_Protocol
    std::function<std::string()> OperatorName;
    std::function<std::string()> ProtocolFileName;
    // A run taken over: its own additional-standards file (empty: none) becomes the frame's.
    std::function<void(const std::string&)> SetProtocolFileName;
    // The Program page.
    std::function<std::vector<std::string>()> CurrentProgram;
    std::function<void(const std::vector<std::string>&)> SetCurrentProgram;
    std::function<int()> ProgramIndex;
    std::function<std::string()> ProgramTitle;  // List_Program's text
    std::function<std::string()> ProgramPath;   // FileName_Program's text
    std::function<void(const std::vector<std::string>& entry)> MoveProgramToTop;
    std::function<bool()> SaveRecentPrograms;
    std::function<void()> List_ProgramClick;
    // Why the current program is not the one the applied protocol asks for (the program of
    // its first test could not be opened and none was chosen since); empty when it is.
    std::function<std::string()> ProgramNotOpened;
    // The result file's save dialog: a path chosen, or empty when cancelled.
    std::function<std::string(const std::string& name, const std::string& filter, const std::string& title,
                              const std::filesystem::path& folder)>
        ChooseResultFile;
    // The instrument's self-check (false: it reported its own failure).
    std::function<bool()> SelfCheck;
    // The wait splash while the instrument is set up.
    std::function<void(bool shown)> Splash;
    // Progress of the card and of the stored-measurement read.
    std::function<void(int maximum, const std::string& text)> BeginProgress;
    std::function<void()> StepProgress;
    std::function<void()> EndProgress;
    // The upload and program start (TMainForm::BootCodeProgram, TMainForm::StartProgram).
    std::function<bool(std::vector<std::string>& program)> BootCodeProgram;
    std::function<bool()> StartProgram;
    // The on-line frame: stop (TOn_Line::StopOnLine), the views reset for a new run, the lid
    // warning, the running program drawn, the channel shown (TOn_Line::Box_FluorSelect).
    std::function<void()> StopOnLine;
    std::function<void(const OnLineStartInfo&)> PrepareOnLine;
    std::function<void(bool)> ShowLidAttention;
    std::function<void()> DrawRunningProgram;
    std::function<void(int channel)> BoxFluorSelect;
    // The hand-over: the pause button a toggle, the manual frames off, the gauge, the
    // switch-off option (supported, checked), the analysis frame's loaded run dropped, the run
    // video folder made (TMainForm::MakeRunVideoDir), the device log opened, the run screen
    // drawn (TMainForm::ShowRunScreen), the status timer stopped or started, the LIS
    // notification (TMainForm::LisNotify).
    std::function<void()> PrepareRunControls;
    std::function<void(int maximum, bool shown)> SetGauge;
    std::function<void(bool supported, bool checked, bool enabled)> SetOffDevice;
    std::function<void()> ClearLoadedResult;
    std::function<std::filesystem::path(const std::filesystem::path& base)> MakeRunVideoDir;
    std::function<void()> OpenDeviceLog;
    std::function<void()> ShowRunScreen;
    std::function<void(bool running)> StatusTimer;
    std::function<void(int kind)> LisNotify;
    // Keeps the window alive while the routine waits for the polling thread to go idle.
    std::function<void()> ProcessEvents;
};

struct RunStartContext {
    InstrumentLink& Link;
    RunningRun& Run;
    RunningResultFile& ResultFile;
    RunPolling* Polling = nullptr;
    platform::Registry& Registry;
    std::filesystem::path AppDir;
    // The automatic run is both enabled and active (the barcode start calls the routine).
    bool AutoRunActive = false;
    std::tm (*Now)() = nullptr;  // local time; the clock's when not set
    // How long the start waits for the polling thread to go idle before it asks anything of
    // the instrument.
    std::chrono::milliseconds PollingIdleWait{20000};
};

enum class RunStartOutcome {
    Refused,         // a check ended the start (it showed why)
    BroughtForward,  // the run was already followed: the on-line page shown
    Started,         // handed over to the polling thread
};

RunStartOutcome RunProgram_ButtonClick(RunStartContext& context, const RunStartHooks& hooks);

// The header of the run's result file: the next run's arrays, the program, the frame's texts
// and the connected instrument's data (its calibration, channels and compensation tables).
// Dated `now`, or `date` (" d.mm.yyyy, h:nn:ss") when one is given: a run taken over keeps the
// date its start gave its file.
std::string RunStartHeader(InstrumentLink& link, const RunStartValues& values, const std::string& operatorName,
                           const std::vector<std::string>& program, const std::string& additionalStandards,
                           const std::tm& now, const std::string& date = {});

// The result-file extension of a device type and the working file of an instrument:
// <program folder>/CURRENT_RESULT/<serial>_result<ext>.
std::filesystem::path WorkingResultFile(const std::filesystem::path& appDir, const std::string& serial, int deviceType);

}  // namespace lumora
