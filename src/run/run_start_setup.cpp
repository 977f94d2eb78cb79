// The run start's second half: run arrays and on-line page, the measurements a continued run
// already made, the protocol copy, thermal reset and exposures of a fresh start, upload and
// program start, and the hand-over to the polling thread.
#include <chrono>
#include <cstdio>

#include "analysis/crosstalk.h"
#include "device/command_set.h"
#include "optics/crosstalk_tables.h"
#include "optics/optical_parameters.h"
#include "platform/file_io.h"
#include "programs/program_text.h"
#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"
#include "resultfile/load_procedure.h"
#include "resultfile/protocol_card.h"
#include "run/device_run_parameters.h"
#include "run/measurement_kinds.h"
#include "run/measurement_readout.h"
#include "run/run_messages.h"
#include "run/run_setup.h"
#include "run/run_start_steps.h"
#include "shell/analysis_items.h"
#include "shell/date_time_text.h"
#include "shell/language_file.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/value_text.h"
#include "testdefs/test_info.h"

namespace lumora::run_start {

using std::chrono::milliseconds;

namespace {

// Builds the tables from scratch for this run: the matrices are reset, filled for each test's dyes
// from the spectral table, then completed for the tubes. They come back shared and read-only
// because the read-back of a continued run and the polling thread's setup use the same object.
std::shared_ptr<const CrosstalkMatrices> BuildRunCrosstalk(const RunningArrays& arrays, int tubeCount) {
    auto matrices = std::make_shared<CrosstalkMatrices>();
    ResetCrosstalkMatrices(*matrices);
    std::vector<std::array<std::string, 5>> dyes;
    // One entry per row in table order, so the position in dyes is the row number in Test_Table.
    for (int k = 0; k < Count_Test; ++k) dyes.push_back(Test_Table[k].Name_Fluor);
    BuildTestCrosstalk(*matrices, CrossTalkData().SpectralTable, dyes, tubeCount, Run_TypeTest.data(), Run_TypePump.data(),
                       arrays.Repeats, arrays.FluorHeader.data(), OtherPreferences().DependOnExpo);
    BuildTubeCrosstalk(*matrices, CrossTalkData().CrossTalkMatrix, tubeCount);
    return matrices;
}

// The lines of the run's camera-frame folder file: the device type, the corner wells and the
// spot radii.
void WriteCoordinatesFile(const std::filesystem::path& folder, int deviceType, int tubes, int columns) {
    const OpticsTables& t = Optics();
    auto well = [&](int i) {
        // The clamp keeps the index within 0 to 383; should tubes - columns come out negative,
        // well 0 is written in its place.
        const WellPoint& p = t.WellCoordinates[static_cast<std::size_t>(std::clamp(i, 0, 383))];
        return std::to_string(p.X) + " " + std::to_string(p.Y) + "\n";
    };
    // The four wells are the two ends of the first row and the two ends of the last. With 96 tubes
    // in 12 columns they are indices 0, 11, 84 and 95.
    const std::string text = std::to_string(deviceType) + "\n" + well(0) + well(columns - 1) + well(tubes - columns) +
                             well(tubes - 1) + std::to_string(t.Rx) + " " + std::to_string(t.Ry);
    try {
        platform::WriteFileAtomically(folder / "CoordinatesSize.dat", text);
    } catch (const platform::FileError&) {
        // Nothing is written when the file cannot be made.
    }
}

}  // namespace

// Both kinds of start share the array set-up at the top and the hand-over at the end. Between
// them, a continued run only reads back what the instrument holds, while a fresh one writes the
// protocol, resets the thermal controller, sets the exposures and starts the program. The polling
// thread is resumed late, because it works on the arrays, counters and result file prepared here.
RunStartOutcome Starter::SetUpAndHandOver() {
    InstrumentState& state = c.Link.State();
    const TMainFormState& form = c.Link.MainFormState();
    const int tubes = form.TubeCount;
    const int repeats = ExposureCount;
    std::string answer;

    // Run arrays and on-line page.
    bool none = false;
    v.RunCapacity = RunCapacityOf(SelectedProgramInfo.MeasurementCount, none);
    if (none) {
        Message(RunIcon::Warning, m.Attention_str, m.WarningAbsentMeasure_str);
        // The count is brought in line with the arrays before SelectedProgramInfo is copied to
        // RunProgramInfo below; the copy would otherwise keep a number that differs from the
        // capacity.
        SelectedProgramInfo.MeasurementCount = v.RunCapacity;
    }
    // A failure here ends the start before this routine has sent the instrument any command, so
    // only the page has to be put back.
    if (!PrepareRunArrays(c.Run, tubes, repeats, v.RunCapacity, v.ChannelMask, Optics().OpticalChannelTable.Exposure)) {
        Message(RunIcon::Error, "Error", "Error when creating the array Fluor[]");
        ProgramClick();
        return RunStartOutcome::Refused;
    }
    // A run with no tube enabled is taken as a run with all of them enabled.
    bool anyEnabled = false;
    for (int t = 0; t < tubes; ++t) anyEnabled = anyEnabled || Run_PumpEnable[static_cast<std::size_t>(t)] != 0;
    if (!anyEnabled)
        for (int t = 0; t < tubes; ++t) Run_PumpEnable[static_cast<std::size_t>(t)] = 1;
    if (h.PrepareOnLine) {
        OnLineStartInfo info;
        info.RunCapacity = v.RunCapacity;
        info.ProgramName = SelectedProgramInfo.Name;
        info.Comments = v.Comments;
        info.RunResultPath = RunResultPath;
        info.NumProtocol = Run_NumProtocol;
        info.Operator = h.OperatorName ? h.OperatorName() : std::string();
        h.PrepareOnLine(info);
    }
    RunProgramLines = h.CurrentProgram ? h.CurrentProgram() : std::vector<std::string>{};
    RunProgramInfo = SelectedProgramInfo;
    const std::shared_ptr<const CrosstalkMatrices> crosstalk = BuildRunCrosstalk(c.Run.Arrays, tubes);

    if (v.ContinueRun) {
        // The measurements the instrument already made.
        int finished = 0;
        // Both the sending and the parsing must succeed. Without a usable count nothing is
        // fetched, and the continued run goes on with the header alone.
        const bool counted = Send("FN", answer, Plate() ? kTargetOptics : kTargetBulk) && ReadAnswerInt(answer, finished);
        if (counted && finished > 0) {
            // The read-optical-data progress, named by the program.
            if (h.BeginProgress) h.BeginProgress(finished, SelectedProgramInfo.Name);
            // The progress runs the event loop, whose views take the arrays' lock: the read
            // holds it only between two steps.
            const int lines = ReadStoredMeasurements(c.Link, c.Run, type, Optics().OpticalChannelTable.Exposure,
                                                     [this](int, int) {
                                                         if (h.StepProgress) h.StepProgress();
                                                     });
            {
                // Held over the whole conversion, so a view that takes the lock cannot find
                // calibrated values whose corrected ones are still missing.
                std::lock_guard lock(c.Run.RunArraysLock);
                RunningArrays& a = c.Run.Arrays;
                for (int line = 0; line < lines; line += a.LinesPerMeasure())
                    ProcessMeasure(a, Optics().CalibrationCoefficients, line);
                // The corrected values start as a copy. Instruments without a plate keep them
                // equal to the calibrated ones; on a plate the crosstalk is applied in place to
                // the copy, which leaves FluorCalibrated as it was.
                a.FluorCorrected = a.FluorCalibrated;
                // The number of measurements is capped at Capacity, since the instrument's count
                // may be larger than what the arrays hold.
                if (Plate())
                    ApplyCrosstalkRaw(*crosstalk, a.FluorCorrected.data(), a.FluorHeader.data(), a.Repeats, a.TubeCount,
                                      std::min(finished, a.Capacity));
            }
            // Total and done are set equal, as every line read back has also been processed.
            // Writing them here relies on the polling thread still waiting.
            c.Run.MeasureLinesDone = lines;
            c.Run.MeasureLinesTotal = lines;
            c.Link.Pause(milliseconds(100));
            if (h.EndProgress) h.EndProgress();
        }
        // The header from the protocol read back, then every line the instrument held. It is
        // written also when there is no line yet, so the working file is this run's.
        WriteHeader();
        const int done = c.Run.MeasureLinesDone;
        bool lid = false;
        if (done > 0) {
            std::lock_guard lock(c.Run.RunArraysLock);
            c.ResultFile.AppendMeasurementLines(RunResultPath, c.Run.Arrays, 0, done);
            // One line with the fault bit in its first header word is enough to show the
            // attention. The second bound keeps Header() inside the arrays if the counter exceeds
            // them.
            for (int l = 0; l < done && l < c.Run.Arrays.LineCount(); ++l)
                lid = lid || (c.Run.Arrays.Header(l)[0] & kLineFaultBit) != 0;
        }
        if (h.ShowLidAttention) h.ShowLidAttention(lid);
        if (h.BoxFluorSelect) h.BoxFluorSelect(-1);
    } else {
        if (h.ShowLidAttention) h.ShowLidAttention(false);
        if (h.Splash) h.Splash(true);
        if (h.EnablePages) h.EnablePages(false);
        c.Link.Pause(milliseconds(500));
        // A refusal in this branch has to leave through here; otherwise the splash would stay up
        // and the pages disabled.
        auto fail = [this] {
            if (h.EnablePages) h.EnablePages(true);
            if (h.Splash) h.Splash(false);
            ProgramClick();
            return RunStartOutcome::Refused;
        };
        if (Plate()) {
            CardRunInfo info;
            info.ProgramVersion = BuildProgramVersion();
            info.WrittenAt = FormatDateTimeText("d_mm_yyyy,h:nn:ss", Now());
            info.Operator = h.OperatorName ? h.OperatorName() : std::string();
            info.Comments = v.Comments;
            info.Program = RunProgramLines;
            const PREFERENCE_RARAM& p = CurrentPreferences;
            // The nine values are told apart by position alone, so a new or moved one has to match
            // the order the receiving member expects.
            info.Preferences = {p.Leng_LinFitting, p.Depth_CheckLinFit, p.Criteria_PCR, p.CoefThreshold_Default,
                                p.Num_Exp_Fit, p.Sts_AmplNorm, p.View_CalibrationData_Analysis,
                                p.Threshold_PositiveResult, p.Threshold_ValidityResult};
            info.ChannelMask = v.ChannelMask;
            info.RunResultPath = RunResultPath.string();
            info.PlateBarcode = v.PlateBarcode;
            CardHooks card{h.BeginProgress, h.StepProgress, h.EndProgress,
                           [this](const std::string& caption, const std::string& text) { Message(RunIcon::Error, caption, text); }};
            const std::string progress = GetMessageText(std::string_view("MainForm"), "Write_DevProtocol_str", form.LanguageFile);
            if (!WriteProtocolToDevice(c.Link, kCardWriteAll, info, NextRunArrays, ProtocolCopy(), progress, card)) {
                Message(RunIcon::Error, m.Error_str, m.Error_WriteSD_str);
                return fail();
            }
        } else {
            // Without a plate the protocol is not sent over the link: it is stored in the registry
            // under the instrument's serial.
            DeviceRunTexts texts{h.OperatorName ? h.OperatorName() : std::string(), v.Comments, RunResultPath.string()};
            WriteDeviceParameters(c.Registry, state.DeviceSerial, NextRunArrays, texts, true, ProtocolCopy());
        }
        ResetThermalController(c.Link, c.Run, type);
        bool failed = false;
        // The loop shows every error before the start is given up, so the operator sees all the
        // failed settings at once. The flag then keeps the program from being loaded.
        for (const std::string& error : WriteExposureSettings(c.Link, type, state.OpticsV4, ActiveChannelMask, v.ChannelMask,
                                                              repeats, Optics().OpticalChannelTable.Exposure,
                                                              Optics().OpticalChannelTable.Active)) {
            Message(RunIcon::Error, "Error", error);
            failed = true;
        }
        // The hook gets its own copy, so RunProgramLines keeps the text whatever the hook does to
        // its argument.
        std::vector<std::string> program = RunProgramLines;
        // The order of the tests matters: the program is started only after it was loaded, and a
        // hook that is not set counts as a failure.
        if (failed || !h.BootCodeProgram || !h.BootCodeProgram(program) || !h.StartProgram || !h.StartProgram())
            return fail();
        if (h.Splash) h.Splash(false);
        if (h.EnablePages) h.EnablePages(true);
        // Only a fresh start notifies here; a run taken over does not announce its start a second
        // time.
        if (h.LisNotify) h.LisNotify(0);
    }

    // Hand-over.
    if (h.DrawRunningProgram) h.DrawRunningProgram();
    // StopRun relies on this flag: when the instrument reports state 0, it decides whether there
    // is a run to close or nothing at all.
    state.RunActive = true;
    ShowSaturationWarning = true;
    // For a continued run this is the moment of the take-over, not of the original start.
    RunStartTime = std::chrono::system_clock::now();
    if (h.PrepareRunControls) h.PrepareRunControls();
    Send("FMODE 0", answer, kTargetOptics);
    // Without an answer the gauge is not set and v.GaugeMaximum keeps its earlier value, which the
    // end time and the polling setup below then use.
    if (const auto seconds = ReadProgramDuration(c.Link, type)) {
        if (*seconds < 0) {
            Message(RunIcon::Error, "Error", "Attention! Error during runing protocol (TI = ?\?\?)");
            if (h.StopOnLine) h.StopOnLine();
            return RunStartOutcome::Refused;
        }
        int maximum = *seconds;
        // A fresh start stores the duration under the serial so that a later continuation finds
        // it. A continued run prefers that stored value and falls back on the instrument's answer
        // when there is none.
        if (!v.ContinueRun) WriteFullTimeProgram(c.Registry, state.DeviceSerial, maximum);
        else if (const auto stored = ReadFullTimeProgram(c.Registry, state.DeviceSerial)) maximum = *stored;
        v.GaugeMaximum = maximum;
        if (h.SetGauge) h.SetGauge(maximum, true);
    }
    if (Plate()) {
        bool supported = false, checked = false;
        int value = -1;
        // Only 0 and 1 count as support for switching off, and 1 also means it is already chosen.
        // Any other number, or no answer, leaves both flags false.
        if (Send("TGNS", answer, kTargetThermal) && ReadAnswerInt(answer, value)) {
            supported = value == 0 || value == 1;
            checked = value == 1;
        }
        bool hold = false;
        for (int kind : RunProgramInfo.BlockKinds) hold = hold || kind == kBlockHold;
        // The last argument needs both the support and at least one hold block in the running
        // program.
        if (h.SetOffDevice) h.SetOffDevice(supported, checked, supported && hold);
    }
    if (h.Splash) h.Splash(false);
    if (h.ClearLoadedResult) h.ClearLoadedResult();
    // The protocol's plate code stays with the protocol (until the next plate reading or the
    // protocol's deletion): started again, the protocol is checked against the plate again.

    // From here on the program runs on the instrument: nothing refuses any more. The polling
    // thread was found idle before anything was sent, and only this routine wakes it.
    const std::tm now = Now();
    char clock[48];
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    RunStartTimeText = clock;
    // The end is cut down to the whole minute. A start at 10:15:40 with a gauge of 3600 s gives
    // 36940 + 3600 = 40540, cut to 40500, which is 11:15:00. A run past midnight gives more than
    // 86400; nothing wraps it here.
    const int end = ((now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec + v.GaugeMaximum) / 60) * 60;
    RunEndTimeText = SecondsToTimeText(end);
    if (h.OpenDeviceLog) h.OpenDeviceLog();
    if (h.MakeRunVideoDir) {
        const std::filesystem::path folder = h.MakeRunVideoDir(c.AppDir / ("VIDEO_" + state.DeviceSerial));
        // An empty path from the hook means there is no frame folder, so no coordinates are
        // written.
        if (!folder.empty()) WriteCoordinatesFile(folder, type, tubes, form.PlateColumns);
    }
    // CloseRun sends the counterpart "DSAV 1" when the run is closed.
    if (Plate()) Send("DSAV 0", answer, kTargetDisplaySave);
    // The status timer rests while the screen and the polling change over, and is started again as
    // the last step.
    if (h.StatusTimer) h.StatusTimer(false);
    if (h.ShowRunScreen) h.ShowRunScreen();
    // Cleared after its last use in this routine, so the next start is a fresh one unless the flag
    // is set again.
    v.ContinueRun = false;
    if (c.Polling) {
        PollingRunSetup setup;
        setup.DeviceType = type;
        setup.Calibration = Optics().CalibrationCoefficients;
        setup.Exposures = Optics().OpticalChannelTable.Exposure;
        // Other instruments leave this member at its default, matching the read-back above, which
        // corrects crosstalk for plates only.
        if (Plate()) setup.Crosstalk = crosstalk;
        setup.RunResultPath = RunResultPath;
        setup.GaugeMaximum = v.GaugeMaximum;
        // Setup has to come before Resume, or the thread would wake with settings that are not
        // this run's.
        c.Polling->Setup(std::move(setup));
        c.Polling->Resume();
    }
    c.Link.MainFormState().WorkStep = 2;
    if (h.ShowPage) h.ShowPage(2);
    // Finds the lowest channel of the mask: 12 (binary 01100) gives 2. The search stops at 4, so
    // an empty mask also ends there.
    int lowest = 0;
    while (lowest < 4 && !((v.ChannelMask >> lowest) & 1)) ++lowest;
    if (h.BoxFluorSelect) h.BoxFluorSelect(lowest);
    if (h.StatusTimer) h.StatusTimer(true);
    return RunStartOutcome::Started;
}

}  // namespace lumora::run_start
