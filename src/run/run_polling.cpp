/*
 * Follows a running program on the instrument: Round waits, then Pass starts the program if
 * needed, reads temperature and time, and fetches measurements that have become complete. New
 * lines go from the instrument into the run arrays, are calibrated and corrected there, formatted
 * for the result file, and only then counted in MeasureLinesDone, the mark from which the next
 * pass continues. RunArraysLock guards the arrays; the file and the hooks are used outside it. The
 * 32-position instrument takes other targets and prefixed commands on the way.
 */
#include "run/run_polling.h"

#include <algorithm>
#include <cstdio>

#include "device/command_set.h"
#include "run/measurement_kinds.h"

namespace lumora {

using std::chrono::milliseconds;

namespace {

// "%d %d": both 0 when absent.
void ReadTwoInts(const std::string& answer, int& a, int& b) {
    a = 0;
    b = 0;
    (void)std::sscanf(answer.c_str(), "%d %d", &a, &b);
}

}  // namespace

int MeasureLinesOfCount(int deviceType, int count, int repeats) {
    // This instrument's count is converted to lines at 5 per 2 counted: with 1 repeat a count of 4
    // gives 2 * 3 + 4 = 10. An unfinished measurement gives a total between multiples, 3 giving 6,
    // which FetchCounted waits out. `repeats` must not be 0.
    if (deviceType == kDeviceType32) return (count / (2 * repeats)) * repeats * 3 + count;
    return count * repeats * 5;
}

RunPolling::RunPolling(InstrumentLink& link, RunningRun& run, RunningResultFile& resultFile, PollingHooks hooks,
                       PollingPeriods periods)
    : link_(link), run_(run), resultFile_(resultFile), hooks_(std::move(hooks)), periods_(periods) {}

void RunPolling::Setup(PollingRunSetup setup) {
    // Read before `setup` is moved from on the next line.
    gaugeMaximum_ = setup.GaugeMaximum;
    auto next = std::make_shared<const PollingRunSetup>(std::move(setup));
    std::lock_guard lock(setupMutex_);
    // The setup is replaced as a whole and never altered in place; a pass already under way keeps
    // the old one alive through its own shared pointer.
    setup_ = std::move(next);
    fetchAttempts_ = 0;
}

bool RunPolling::Send(const std::string& command, std::string& answer, int target) {
    // Cleared first so that an answer left from an earlier command cannot be taken for this one's.
    answer.clear();
    return link_.SendDeviceCommand(command, answer, target);
}

void RunPolling::Pass() {
    std::shared_ptr<const PollingRunSetup> setupHold;
    {
        std::lock_guard lock(setupMutex_);
        setupHold = setup_;
    }
    const PollingRunSetup& setup = *setupHold;
    InstrumentState& state = link_.State();
    const int type = setup.DeviceType;
    const int target = type == kDeviceType32 ? kTargetBulk : kTargetThermal;
    const std::string prefix = type == kDeviceType32 ? "+" : "";
    std::string answer;

    // The program start the run start left to this thread.
    if (!state.RunStarted) {
        if (state.DeviceReady && hooks_.StartProgram) hooks_.StartProgram();
        // Tested again because the hook above may have started the run. The time left read at this
        // moment is the whole run time, hence the gauge's maximum.
        if (state.RunStarted) {
            int seconds = 0;
            if (Send(prefix + "TI", answer, target) && ReadAnswerInt(answer, seconds)) {
                gaugeMaximum_ = seconds;
                if (hooks_.SetGaugeMaximum) hooks_.SetGaugeMaximum(seconds);
            }
        } else if (hooks_.FluorNotStarted) {
            hooks_.FluorNotStarted();
        }
    }

    // Brings the counter back to 0 long before it could overflow.
    if (passCounter_ > 0x1FFFFFFF) passCounter_ = 0;
    if (++passCounter_ % 10 == 0) Send("RSTS", answer, kTargetThermal);

    ReadTemperature(setup, prefix, target);

    FetchCounted(setup);

    // Comes after the fetch, so measurements finished by the time the run ends are still collected
    // in this pass.
    if (!state.RunActive && hooks_.RunNotFollowed) hooks_.RunNotFollowed();
}

void RunPolling::FetchRemaining() {
    std::shared_ptr<const PollingRunSetup> setupHold;
    {
        std::lock_guard lock(setupMutex_);
        setupHold = setup_;
    }
    FetchCounted(*setupHold);
}

void RunPolling::FetchCounted(const PollingRunSetup& setup) {
    // The measurement count; only whole new measurements are fetched.
    const InstrumentState& state = link_.State();
    const int type = setup.DeviceType;
    std::string answer;
    const int countTarget = type == kDeviceType32 ? kTargetBulk : kTargetOptics;
    const bool counted = Send("FN", answer, countTarget);
    int count = 0;
    // An answer with "-1", or one without a number, is no count; nothing is fetched and the next
    // pass asks again.
    if (counted && state.RunStarted && answer.find("-1") == std::string::npos && ReadAnswerInt(answer, count)) {
        const int repeats = std::max(run_.Arrays.Repeats, 1);
        const int total = MeasureLinesOfCount(type, count, repeats);
        run_.MeasureLinesTotal = total;
        const int done = run_.MeasureLinesDone;
        const int perMeasure = 5 * repeats;
        // Fetches only when the new lines make up whole measurements: with 1 repeat and 10 lines
        // done, a total of 13 waits and 15 is fetched.
        if (total > done && (total - done) % perMeasure == 0) {
            // The instrument's count is taken only as far as the run arrays reach (the
            // add-cycles control grows them); the lines beyond are flagged, not fetched.
            int capacityLines = 0;
            {
                // Held only for this reading, since FetchNewMeasures below takes the same lock
                // itself.
                std::lock_guard lock(run_.RunArraysLock);
                capacityLines = run_.Arrays.LineCount();
            }
            if (total > capacityLines) resultFile_.NoteLinesBeyondArrays();
            // With 195 lines done, room for 200 and a total of 210, the 5 lines that fit are
            // fetched.
            const int bounded = std::min(total, capacityLines);
            if (bounded > done) FetchNewMeasures(setup, bounded);
        }
    }
}

void RunPolling::ReadTemperature(const PollingRunSetup& setup, const std::string& prefix, int target) {
    InstrumentState& state = link_.State();
    const int type = setup.DeviceType;
    std::string answer;
    if (!Send(prefix + "XGT", answer, target)) {
        if (hooks_.DeviceNotAnswering) hooks_.DeviceNotAnswering(true);
        return;
    }
    int block = 0, lid = 0;
    ReadTwoInts(answer, block, lid);
    // Hundredths of a degree, 9500 being 95.0. If either value is 0 or missing, the last known
    // temperature stays.
    if (block != 0 && lid != 0) blockTemperature_ = block * 0.01;

    if (type != kDeviceType32) {
        std::uint8_t status = 0;
        // A status that cannot be read counts as not measuring.
        const bool measuring = ReadDeviceStatus(link_, status) && (status & kStatusMeasuring) != 0;
        if (measuring) {
            // Acts only on the change into measuring, so a manual measurement is not resumed, nor
            // the timer started, again on each pass.
            if (fluorFlag_ != kFluorMeasuring) {
                if (hooks_.ManualFramesWanted && hooks_.ManualFramesWanted() && hooks_.ManualMeasureState &&
                    hooks_.ManualMeasureState() == 0 && hooks_.ResumeManualMeasure)
                    hooks_.ResumeManualMeasure();
                if (hooks_.SetFluorTimer) hooks_.SetFluorTimer(true);
            }
            fluorFlag_ = kFluorMeasuring;
        } else {
            if (fluorFlag_ != kFluorIdle && hooks_.SetFluorTimer) hooks_.SetFluorTimer(false);
            fluorFlag_ = kFluorIdle;
        }
    } else {
        std::string flag;
        int value = 0;
        // Without a usable answer the flag keeps its former value.
        if (Send("+XGF", flag, kTargetBulk) && ReadAnswerInt(flag, value)) {
            if (value != 0) {
                if (hooks_.SetFluorTimer) hooks_.SetFluorTimer(true);
                fluorFlag_ = kFluorMeasuring;
            } else {
                fluorFlag_ = kFluorIdle;
            }
        }
    }

    TemperatureShow show;
    show.BlockTemperature = blockTemperature_;
    show.FluorFlag = fluorFlag_;
    show.InRange = show.BlockTemperature > 0 && show.BlockTemperature <= 150;
    if (show.InRange && state.RunStarted) {
        int seconds = 0;
        if (Send(prefix + "TI", answer, target) && ReadAnswerInt(answer, seconds)) {
            show.TimeKnown = true;
            show.TimeLeft = seconds;
            // With a maximum of 3600 and 3590 seconds left, 10 have elapsed. When the difference
            // is not positive, the elapsed time is shown as 1 and the gauge progress keeps its
            // default.
            int elapsed = gaugeMaximum_ - seconds;
            if (elapsed > 0) show.GaugeProgress = elapsed;
            else elapsed = 1;
            show.Elapsed = elapsed;
            runTimeLeft_ = seconds;
            runTimeElapsed_ = elapsed;
        }
    }
    if (state.RunActive && hooks_.ShowTemperature) hooks_.ShowTemperature(show);
    if (hooks_.DeviceNotAnswering) hooks_.DeviceNotAnswering(false);
}

void RunPolling::FetchNewMeasures(const PollingRunSetup& setup, int total) {
    const int type = setup.DeviceType;
    const int done = run_.MeasureLinesDone;
    // Both ways out of this method must switch the controls on again; a new early return has to do
    // the same.
    if (hooks_.SetRunControlsEnabled) hooks_.SetRunControlsEnabled(false);

    NewMeasuresShow show;
    std::string lines;
    int linesFormatted = 0;
    int reached = done;  // lines read, processed and to be appended in this pass
    bool abandoned = false;
    {
        // Held from reading through formatting, so no one who takes the lock sees half-processed
        // measurements or resizes the arrays meanwhile. It is released before the hooks and
        // CheckLines, which locks for itself.
        std::lock_guard lock(run_.RunArraysLock);
        RunningArrays& a = run_.Arrays;
        const int perMeasure = a.LinesPerMeasure();
        const int k = (total - done) / perMeasure;
        try {
            // Whole measurements in order; one that did not come complete ends the pass there
            // and is asked for again by a later one, until it has failed kFetchAttempts times
            // (then it is kept as read, its lines marked, so the run goes on).
            for (int i = 0; i < k && !abandoned; ++i) {
                const int first = done + i * perMeasure;
                if (type != kDeviceType32) {
                    ReadMeasure(link_, a, first / perMeasure, setup.Exposures);
                } else {
                    // Read line by line, so a stop request is noticed between lines and not only
                    // between measurements.
                    for (int j = first; j < first + perMeasure && !abandoned; ++j) {
                        ReadMeasureBulk(link_, a, j, -1, 0, true);
                        abandoned = thread_.StopRequested();
                    }
                }
                abandoned = abandoned || thread_.StopRequested();
                if (abandoned) break;
                bool complete = true;
                for (int l = first; l < first + perMeasure; ++l)
                    if (a.Header(l)[0] & kLineFaultBit) complete = false;
                // The count of failures lasts across passes and rises only for an incomplete
                // measurement. Below the limit the loop ends, keeping the measurements before this
                // one; at the limit this one is accepted as it is.
                if (!complete && ++fetchAttempts_ < kFetchAttempts) break;
                fetchAttempts_ = 0;
                ProcessMeasure(a, setup.Calibration, first);
                reached = first + perMeasure;
            }
            if (!abandoned && reached > done) {
                // Starts again from the calibrated values for the whole run, so that crosstalk is
                // not taken out a second time from measurements corrected in an earlier pass.
                a.FluorCorrected = a.FluorCalibrated;
                if (type != kDeviceType32 && setup.Crosstalk)
                    ApplyCrosstalkRaw(*setup.Crosstalk, a.FluorCorrected.data(), a.FluorHeader.data(), a.Repeats,
                                      a.TubeCount, reached / perMeasure);
            }
        } catch (const std::exception&) {
            // What was processed before the failure stays; the rest is read again next pass.
        }
        if (!abandoned && reached > done) {
            // Starts from what the file already has and not from `done`, so lines that were
            // processed but not yet written are included.
            const int written = resultFile_.LinesWritten();
            lines = resultFile_.FormatLines(a, written, reached - written, linesFormatted);
            int melting = 0;
            // Amplification measurements are counted up to the new and the old end, letting the
            // display tell what was added; the melting count is not used.
            CountMeasuresByKind(a.FluorHeader.data(), reached, show.AmplificationNow, melting);
            CountMeasuresByKind(a.FluorHeader.data(), done, show.AmplificationBefore, melting);
            show.LinesPerMeasure = perMeasure;
        }
    }
    if (abandoned || reached == done) {
        // The thread is ending, or nothing came whole: nothing is counted or written, so a
        // later pass (or a later reading of the run) takes these measurements again.
        if (hooks_.SetRunControlsEnabled) hooks_.SetRunControlsEnabled(true);
        return;
    }
    if (linesFormatted > 0) resultFile_.AppendFormattedLines(setup.RunResultPath, lines, linesFormatted);
    // Advanced only now, after processing and appending; CheckLines below reads it to know how far
    // the arrays are filled.
    run_.MeasureLinesDone = reached;
    show.LinesDone = done;
    show.LinesTotal = reached;
    if (hooks_.ShowNewMeasures) hooks_.ShowNewMeasures(show);

    unsigned code = 0;
    const bool error = CheckLines(code);
    // The hook is called only when the state changes, not after each measurement.
    if (error != lidWarning_) {
        lidWarning_ = error;
        if (hooks_.ShowLidWarning) hooks_.ShowLidWarning(error);
    }
    if (hooks_.SetRunControlsEnabled) hooks_.SetRunControlsEnabled(true);
    std::string answer;
    if (type != kDeviceType32) Send("XTSTC", answer, kTargetThermal);
    if (error && type != kDeviceType32) {
        char text[32];
        // Both findings of CheckLines together, 1 and 2, are sent as "err_Optical: 0x3".
        std::snprintf(text, sizeof text, "err_Optical: 0x%x", code);
        Send(text, answer, kTargetOptics);
    }
}

bool RunPolling::CheckLines(unsigned& code) {
    code = 0;
    bool error = false;
    std::lock_guard lock(run_.RunArraysLock);
    const RunningArrays& a = run_.Arrays;
    const int done = std::min<int>(run_.MeasureLinesDone, a.LineCount());
    // Looks through all lines so far, so one faulty line keeps the error on for later calls too.
    for (int l = 0; l < done; ++l) {
        if (a.Header(l)[0] & kLineFaultBit) {
            error = true;
            code = 1;
            break;
        }
    }
    for (int c = 0; c < 5; ++c) {
        // Takes the lowest measured channel: a mask of binary 00110 gives channel 1.
        if ((a.ChannelMask >> c) & 1) {
            checkChannel_ = c;
            break;
        }
    }
    const int first = done - a.LinesPerMeasure() + checkChannel_ * a.Repeats;
    if (first >= 0 && first + 1 < done) {
        const std::int32_t* line = a.Line(first);
        const std::int32_t* next = a.Line(first + 1);
        for (int t = 0; t < a.TubeCount; ++t) {
            // A tube with exactly the same value in both lines sets bit 2 of the code; equal
            // values marked as saturated are passed over.
            if (line[t] == next[t] && (line[t] & kSaturatedBit) == 0) {
                error = true;
                code |= 2;
                break;
            }
        }
    }
    return error;
}

std::chrono::milliseconds RunPolling::Period() {
    // Without the hook the state counts as 0, which gives the normal period.
    const int manual = hooks_.ManualMeasureState ? hooks_.ManualMeasureState() : 0;
    return manual == 1 ? periods_.WhileFrames : periods_.Normal;
}

bool RunPolling::Round() {
    // The wait comes before the pass, and a stop during it skips the pass altogether.
    if (thread_.Pause(Period())) return false;
    Pass();
    return link_.State().RunActive && !thread_.StopRequested();
}

}  // namespace lumora
