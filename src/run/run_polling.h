// Following the run on the instrument (TBackGround_OnLine): one worker thread that asks for the
// block temperature, the optical-measurement state and the measurement count, fetches every
// new whole measurement into the run arrays, processes it, appends it to the running result
// file, watches the lines for an open lid and repeated readings, and hands what the screen
// shows to the GUI thread through hooks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/crosstalk.h"
#include "device/instrument_link.h"
#include "run/measurement_readout.h"
#include "run/running_arrays.h"
#include "run/running_result_file.h"
#include "shell/suspendable_thread.h"

namespace lumora {

// FluorFlag: the colour of the next temperature point, red while the instrument measures.
inline constexpr int kFluorMeasuring = 255;
inline constexpr int kFluorIdle = 0x8000;

// What one run fixes for the whole of its following (set by the run start before Resume).
struct PollingRunSetup {
    int DeviceType = 0;
    std::vector<double> Calibration = std::vector<double>(5 * 384, 1.0);  // channel x tubes + tube
    ExposureTableT Exposures{};
    // The crosstalk correction of the on-line values; none when empty (and never on the
    // 32-position instrument).
    std::shared_ptr<const CrosstalkMatrices> Crosstalk;
    // The result file chosen at the run start (RunResultPath), kept in step with the working file.
    std::filesystem::path RunResultPath;
    // The run gauge's maximum: the program's duration the run start read ("TI").
    int GaugeMaximum = 0;
};

// ShowTemperature's values.
struct TemperatureShow {
    double BlockTemperature = 20.0;
    int FluorFlag = kFluorIdle;
    // The chart point is drawn (0 < temperature <= 150).
    bool InRange = false;
    // "TI" was answered: seconds left, seconds elapsed, and the gauge's progress (-1: kept).
    bool TimeKnown = false;
    int TimeLeft = 0, Elapsed = 0, GaugeProgress = -1;
};

// ShowNewMeasures' values: amplification lines among the lines done before (A0) and now (A1).
struct NewMeasuresShow {
    int AmplificationBefore = 0, AmplificationNow = 0;
    int LinesDone = 0, LinesTotal = 0;
    int LinesPerMeasure = 5;
};

// Every hook is called on the polling thread; the owner carries what touches a control to the
// GUI thread (queued). An empty hook does nothing.
struct PollingHooks {
    // TMainForm::StartProgram (the program start when the run start left it to the thread).
    std::function<void()> StartProgram;
    std::function<void(int seconds)> SetGaugeMaximum;
    // The program is not started: Timer_Fluor stopped, Image_Fluor hidden.
    std::function<void()> FluorNotStarted;
    // Timer_Fluor started (true) or stopped (false).
    std::function<void(bool)> SetFluorTimer;
    std::function<void(const TemperatureShow&)> ShowTemperature;
    // The delayed "device does not answer" box: armed (true) unless one is open, or stopped.
    std::function<void(bool arm)> DeviceNotAnswering;
    // Fluor_Panel and GroupBox2 of the on-line frame.
    std::function<void(bool enabled)> SetRunControlsEnabled;
    std::function<void(const NewMeasuresShow&)> ShowNewMeasures;
    std::function<void(bool warning)> ShowLidWarning;
    // End of a pass without a followed run: Label_Temperature hidden, Timer_ShowMessage stopped.
    std::function<void()> RunNotFollowed;
    // The manual measurement thread: -1 unknown, 0 waiting, 1 taking frames; whether the video
    // window asks for frames (Manual_createImage); and its resume.
    std::function<int()> ManualMeasureState;
    std::function<bool()> ManualFramesWanted;
    std::function<void()> ResumeManualMeasure;
};

// Pauses between passes.
struct PollingPeriods {
    std::chrono::milliseconds Normal{500};
    std::chrono::milliseconds WhileFrames{2500};
};

// Measurement lines the instrument holds by its count: 5 x R per measurement; the 32-position
// instrument counts two channels per measurement and lacks the other three.
int MeasureLinesOfCount(int deviceType, int count, int repeats);

class RunPolling {
public:
    // Passes that may ask again for a measurement whose blocks did not all come.
    static constexpr int kFetchAttempts = 3;

    RunPolling(InstrumentLink& link, RunningRun& run, RunningResultFile& resultFile, PollingHooks hooks,
               PollingPeriods periods = {});
    ~RunPolling() = default;
    RunPolling(const RunPolling&) = delete;
    RunPolling& operator=(const RunPolling&) = delete;

    // The run to follow; the run start sets it before it resumes the thread (a pass under way
    // keeps the setup it began with).
    void Setup(PollingRunSetup setup);

    // One pass of the loop without its pause (the thread calls it; tests call it directly).
    void Pass();
    // The measurement part of a pass alone ("FN" and the whole new measurements), for the
    // stop of a run once the thread waits: what the instrument took since the last pass is
    // fetched and appended before the file is finished. Not while the thread runs a pass.
    void FetchRemaining();

    // The thread: made waiting; Resume wakes it (the first resume starts it). A pass that finds
    // no run followed sends it back to waiting.
    void Resume() { thread_.Resume(); }
    bool Waiting() const { return thread_.Waiting(); }
    // Asks the thread to end and waits up to the limit; true when it ended (or never ran).
    // One still inside an exchange ends after it; the destructor waits for that.
    bool Terminate(std::chrono::milliseconds limit) { return thread_.Terminate(limit); }

    // The values the thread keeps (program-wide in the design).
    double BlockTemperature() const { return blockTemperature_; }
    double Temperature() const { return blockTemperature_; }
    int FluorFlag() const { return fluorFlag_; }
    int RunTimeLeft() const { return runTimeLeft_; }
    int RunTimeElapsed() const { return runTimeElapsed_; }
    int GaugeMaximum() const { return gaugeMaximum_; }
    bool LidWarning() const { return lidWarning_; }

private:
    bool Send(const std::string& command, std::string& answer, int target);
    void FetchCounted(const PollingRunSetup& setup);
    void ReadTemperature(const PollingRunSetup& setup, const std::string& prefix, int target);
    // Fetches the whole new measurements up to line `total` (within the arrays).
    void FetchNewMeasures(const PollingRunSetup& setup, int total);
    bool CheckLines(unsigned& code);
    // One round of the thread: the pause, then a pass; false when no run is followed.
    bool Round();
    std::chrono::milliseconds Period();

    InstrumentLink& link_;
    RunningRun& run_;
    RunningResultFile& resultFile_;
    PollingHooks hooks_;
    PollingPeriods periods_;
    std::mutex setupMutex_;
    std::shared_ptr<const PollingRunSetup> setup_ = std::make_shared<PollingRunSetup>();

    std::atomic<double> blockTemperature_{20.0};
    std::atomic<int> fluorFlag_{kFluorIdle};
    std::atomic<int> runTimeLeft_{0}, runTimeElapsed_{0}, gaugeMaximum_{0};
    std::atomic<bool> lidWarning_{false};
    unsigned passCounter_ = 0;
    // Passes in a row in which the next measurement did not come complete.
    std::atomic<int> fetchAttempts_{0};
    int checkChannel_ = 0;

    // Last: ended before anything its rounds use.
    SuspendableThread thread_{[this] { return Round(); }};
};

}  // namespace lumora
