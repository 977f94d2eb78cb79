/*
 * Turns the raw fluorescence of one PCR run into baseline-free, fitted and normalised curves, with
 * a validity flag, Ct, Cp and fit parameters for each curve. RunCurveProcessing builds a
 * Processing object for the main or the additional run, and its Run method calls the stages in a
 * fixed order. Each stage reads what the earlier ones left in the run's stage buffers, the frame
 * and RunState, so the order cannot be changed freely. Curves are numbered channel * N_ + tube and
 * stored P_ values apart, while just the first k_ values of the working curves carry data once
 * SelectData has run.
 */
#include "analysis/processing_run.h"

#include "analysis/exponential_phase.h"
#include "analysis/measure_kinds.h"
#include "analysis/melting_stage.h"
#include "analysis/run_random.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <string>

namespace lumora {

namespace {

// The buffers and frame members of the run being processed (main run or additional standards).
struct CurveSet {
    RunBuffers* run = nullptr;
    // Points allocated per curve, and so the distance between neighbouring curves in the buffers.
    // The number of points really analysed is k_ in Processing, which is never larger.
    int P = 0;
    ChannelTubeDoubles* CtEstimate = nullptr;
    ChannelTubeDoubles* CpValue = nullptr;
    ChannelTubeBytes* ChannelValid = nullptr;
    const TubeInts* TubeChannelMask = nullptr;
    const TubeInts* TubeUsed = nullptr;
    const TubeInts* TubeTest = nullptr;
    const TubeInts* TubeCode = nullptr;
    FitParameterBlock* FitParameters = nullptr;
    int* AmpPointsCount = nullptr;
};

// Gathers pointers into the frame, so stages that write through the set change the frame directly.
// When the additional run is asked for but addRun is null, the main run is used; isMain_ is worked
// out from the same condition and must stay in step with it.
CurveSet ChooseSet(AnalysisFrameData& frame, RunBuffers& mainRun, RunBuffers* addRun, bool useAddRun) {
    // Static, because the returned set keeps a pointer to it. Its codes are all zero, so
    // GroupPositivity then groups the tubes by test alone.
    static const TubeInts kNoCodes{};
    CurveSet set;
    if (useAddRun && addRun != nullptr) {
        set.run = addRun;
        set.P = frame.AddRunPointsCount;
        set.CtEstimate = &frame.AddRunCtEstimate;
        set.CpValue = &frame.AddRunCpValue;
        set.ChannelValid = &frame.AddRunChannelValid;
        set.TubeChannelMask = &frame.AddRunTubeChannelMask;
        // The additional run is another plate: its own tube types and tests decide, and it has
        // no tube codes of multi-tube tests.
        set.TubeUsed = &frame.AddRunTubeUsed;
        set.TubeTest = &frame.AddRunTubeTest;
        set.TubeCode = &kNoCodes;
        set.FitParameters = &frame.AddRunFitParameters;
        set.AmpPointsCount = &frame.AddRunAmpPointsCount;
    } else {
        set.run = &mainRun;
        set.P = frame.PointsCount;
        set.CtEstimate = &frame.CtEstimate;
        set.CpValue = &frame.CpValue;
        set.ChannelValid = &frame.ChannelValid;
        set.TubeChannelMask = &frame.TubeChannelMask;
        set.TubeUsed = &frame.TubeUsed;
        set.TubeTest = &frame.TubeTest;
        set.TubeCode = &frame.TubeCode;
        set.FitParameters = &frame.RunFitParameters;
        set.AmpPointsCount = &frame.AmpPointsCount;
    }
    return set;
}

// Working data of one run, one entry per curve.
struct RunState {
    explicit RunState(int curves)
        : positive(static_cast<std::size_t>(curves), 1), questionable(static_cast<std::size_t>(curves), 0),
          baselineNoise(static_cast<std::size_t>(curves), 0.0), fluorAtCp(static_cast<std::size_t>(curves), 0.0),
          random(static_cast<std::size_t>(curves)) {
        // Each curve draws from its own generator, so the noise written into one curve does not
        // depend on which other curves were invalidated before it.
        for (int i = 0; i < curves; ++i) random[static_cast<std::size_t>(i)] = RunRandom(RunRandom::kInvalidateStream, i);
    }
    // Starts at 1 and is only ever cleared, in GroupPositivity. A curve that no group check
    // reaches therefore still counts as positive in Normalise.
    std::vector<std::uint8_t> positive;
    std::vector<std::uint8_t> questionable;
    std::vector<double> baselineNoise;
    std::vector<double> fluorAtCp;
    std::vector<RunRandom> random;
    // Source curves as the later stages see them: the filter stage writes its compacted,
    // filtered points here instead of into the run's source buffer.
    std::vector<double> source;
    // Tube whose preferences supply the threshold coefficient in DefaultThresholds. FitCurves sets
    // it to the last tube, then GroupPositivity moves it to the last tube it handled with a
    // non-zero reference; -1 means none yet.
    int lastPreferenceTube = -1;
};

// Holds references to the frame, settings, tests, pool and progress callback, so all of them must
// outlive the object. The members are initialised in declaration order: P_ is read from set_, so
// set_ must stay declared before it.
class Processing {
public:
    Processing(AnalysisFrameData& frame, RunBuffers& mainRun, RunBuffers* addRun, const ProcessingRunInput& input,
               WorkerPool& pool, const AnalysisProgress& progress)
        : frame_(frame),
          settings_(*input.Settings),
          tests_(*input.Tests),
          crosstalk_(input.Crosstalk),
          isMain_(!input.AddRun || addRun == nullptr),
          set_(ChooseSet(frame, mainRun, addRun, input.AddRun)),
          pool_(pool),
          progress_(progress),
          N_(frame.TubeCount),
          P_(set_.P),
          state_(5 * frame.TubeCount) {}

    ProcessingRunOutput Run();

private:
    double* Curve(std::vector<double>& buffer, int i) { return buffer.data() + static_cast<std::size_t>(i) * P_; }
    // Unpacks the 4-bit role of a curve from its tube's mask, channel 0 in the lowest bits. With
    // 96 tubes, curve 200 is tube 8 in channel 2, so a mask of 0x0321 is shifted by 8 bits and
    // gives 3. The stages treat role 0 as a curve to leave out.
    int Role(int i) const { return ((*set_.TubeChannelMask)[i % N_] >> (4 * (i / N_))) & 15; }
    bool ThirtyTwoTubes() const { return N_ == 32; }
    bool IsDevice32() const { return settings_.DeviceType == 2; }
    // Returns null for a tube whose test index is negative or past the end of the list, so callers
    // have to check before using the test.
    const AnalysisTest* TestOf(int tube) const {
        const int test = (*set_.TubeTest)[tube];
        return test >= 0 && test < static_cast<int>(tests_.size()) ? &tests_[static_cast<std::size_t>(test)] : nullptr;
    }
    const TubePreferences& Preferences(int tube) { return settings_.Tubes[static_cast<std::size_t>(tube)]; }
    // Pool threads call this at the same time, so the lock lets the callback run on one thread at
    // a time. The callback must not lead back into Report, because the mutex is not recursive.
    // Callers raise their counter before the lock is taken, so counts can arrive out of order.
    void Report(AnalysisStage stage, int done, int total) {
        if (!progress_) return;
        std::lock_guard lock(progressMutex_);
        progress_(stage, done, total);
    }

    void Reset();
    void SelectData();
    void Filter();
    void FitCurves();
    void GroupPositivity();
    void FinalRise();
    void MinimumRise();
    void Normalise();
    void DefaultThresholds();
    void LateRise();
    void Invalidate(int i);
    double LateRiseThreshold(int c, int t) const;
    double MeanSource(int i, int from, int to) const;

    AnalysisFrameData& frame_;
    const AnalysisSettings& settings_;
    const std::vector<AnalysisTest>& tests_;
    const CrosstalkMatrices* crosstalk_;
    bool isMain_;
    CurveSet set_;
    WorkerPool& pool_;
    const AnalysisProgress& progress_;
    std::mutex progressMutex_;
    int N_;
    int P_;
    int k_ = 0;
    RunState state_;
    ProcessingRunOutput output_;
};

// Clears the results of an earlier run, so a curve that gets no fit reads as not valid, with zero
// Ct and Cp and a CurveValidity of -1. It also takes the copy of the source curves that Filter may
// overwrite, which leaves RunFluor itself unchanged.
void Processing::Reset() {
    auto& valid = *set_.ChannelValid;
    valid.fill(0);
    set_.CtEstimate->fill(0.0);
    set_.CpValue->fill(0.0);
    auto& p = *set_.FitParameters;
    p.a.fill(0.0);
    p.x0.fill(1.0);
    p.b.fill(1.0);
    p.s.fill(0.0);
    p.F0.fill(0.0);
    p.E.fill(0.0);
    p.chi2.fill(0.0);
    p.relErr.fill(0.0);
    frame_.CurveValidity.fill(-1);
    frame_.QuestionableFound = 0;
    frame_.QuestionableWells.clear();
    state_.source = set_.run->RunFluor;
}

void Processing::SelectData() {
    const RunBuffers& run = *set_.run;
    const int R = run.RepeatsPerDye;
    std::vector<int> kept;
    for (int j = 0; j < P_; ++j) {
        const std::size_t line = static_cast<std::size_t>(j) * R * 5;
        if (line < static_cast<std::size_t>(run.LinesCount) && MeasurementKind(run.Header(static_cast<int>(line), 0)) == 1) {
            kept.push_back(j);
        }
    }
    k_ = static_cast<int>(kept.size());
    RunBuffers& out = *set_.run;
    // Every index writes its own curve only, and kept is just read, so the threads need no lock.
    pool_.ParallelFor(static_cast<std::size_t>(5 * N_), [&](std::size_t idx) {
        const int i = static_cast<int>(idx);
        const double* src = state_.source.data() + static_cast<std::size_t>(i) * P_;
        double* work = Curve(out.RunFluorWork, i);
        double* noBaseline = Curve(out.RunStageNoBaseline, i);
        for (int n = 0; n < k_; ++n) {
            work[n] = src[kept[static_cast<std::size_t>(n)]];
            noBaseline[n] = work[n];
        }
    });
}

// Smooths each curve that has a role with a five-point median. The result goes to three places:
// the working curve for the fit, the source copy for the later level checks, and the stage buffer
// without baseline. Runs with fewer than 10 kept points stay unfiltered.
void Processing::Filter() {
    if (k_ <= 0 || !settings_.FilterRawData || k_ < 10) return;
    RunBuffers& run = *set_.run;
    const int curves = 5 * N_;
    std::atomic<int> done{0};
    pool_.ParallelFor(static_cast<std::size_t>(curves), [&](std::size_t idx) {
        const int i = static_cast<int>(idx);
        if (Role(i) != 0) {
            double* work = Curve(run.RunFluorWork, i);
            MedianFilter(work, k_, 2);
            std::copy(work, work + k_, state_.source.data() + static_cast<std::size_t>(i) * P_);
            std::copy(work, work + k_, Curve(run.RunStageNoBaseline, i));
        }
        Report(AnalysisStage::Filter, ++done, curves);
    });
}

// Fits the curves, picks one candidate for each, and stores its values in the frame and RunState.
// With 32 tubes just the first two channels are fitted, which is 64 curves. The frame is filled in
// a plain loop after the parallel passes, because the list of questionable wells is one shared
// string and must come out in curve order.
void Processing::FitCurves() {
    RunBuffers& run = *set_.run;
    const int curves = ThirtyTwoTubes() ? 2 * N_ : 5 * N_;
    const ExponentialPhaseOptions options{settings_.TakeOffPoint, settings_.CoefReduceCp};
    std::vector<int> best(static_cast<std::size_t>(curves), -1);
    std::vector<CandidateRecord> chosen(static_cast<std::size_t>(curves));

    // The fits of one curve's candidates are independent of one another, and one curve may
    // cost a hundred times another (a fit that runs to the iteration limit costs as much as a
    // hundred that converge). So the fits go to the threads one candidate at a time, in three
    // passes: the starts of every curve, then every candidate of every curve, then the choice
    // and the stage curves of every curve. A slow curve then keeps one thread busy for one fit,
    // never for all of its candidates, and the outcome is the single-curve search's exactly.
    std::vector<std::vector<double>> data(static_cast<std::size_t>(curves));
    std::vector<std::vector<CandidateRecord>> starts(static_cast<std::size_t>(curves));
    pool_.ParallelFor(static_cast<std::size_t>(curves), [&](std::size_t idx) {
        const int i = static_cast<int>(idx);
        const FitParams params = RunFitParams(Preferences(i % N_).Criteria_PCR);
        const double* work = Curve(run.RunFluorWork, i);
        data[idx].assign(work, work + k_);
        starts[idx] = FindStartCandidates(data[idx].data(), k_, params, options);
    });

    struct FitTask {
        int Curve;
        int Start;
    };
    std::vector<FitTask> tasks;
    // Counts the candidates still to be fitted for each curve. The thread whose fetch_sub returns
    // 1 has finished the last one and reports the curve as done; a curve without candidates gets
    // no task and is reported here instead.
    std::vector<std::atomic<int>> left(static_cast<std::size_t>(curves));
    std::atomic<int> done{0};
    for (int i = 0; i < curves; ++i) {
        const int count = static_cast<int>(starts[static_cast<std::size_t>(i)].size());
        left[static_cast<std::size_t>(i)].store(count);
        for (int j = 0; j < count; ++j) tasks.push_back({i, j});
        if (count == 0) Report(AnalysisStage::BaselineFit, ++done, curves);
    }
    // Bytes rather than vector<bool>: threads set neighbouring entries at the same time, and
    // packed bits would share memory and race.
    std::vector<std::vector<std::uint8_t>> fitted(static_cast<std::size_t>(curves));
    for (int i = 0; i < curves; ++i) fitted[static_cast<std::size_t>(i)].assign(starts[static_cast<std::size_t>(i)].size(), 0);
    pool_.ParallelFor(tasks.size(), [&](std::size_t idx) {
        const FitTask task = tasks[idx];
        const auto curve = static_cast<std::size_t>(task.Curve);
        const auto start = static_cast<std::size_t>(task.Start);
        const FitParams params = RunFitParams(Preferences(task.Curve % N_).Criteria_PCR);
        fitted[curve][start] = FitCandidate(data[curve].data(), k_, params, starts[curve][start], options, CandidateUse::ChoiceOnly) ? 1 : 0;
        if (left[curve].fetch_sub(1) == 1) Report(AnalysisStage::BaselineFit, ++done, curves);
    });

    pool_.ParallelFor(static_cast<std::size_t>(curves), [&](std::size_t idx) {
        const int i = static_cast<int>(idx);
        // Collected in start order, not in the order the threads finished, so the list given to
        // the choice is the same on every run.
        std::vector<CandidateRecord> candidates;
        for (std::size_t j = 0; j < starts[idx].size(); ++j) {
            if (fitted[idx][j] != 0) candidates.push_back(starts[idx][j]);
        }
        const int chosenIndex = ChooseBestCandidate(candidates, k_);
        WriteStageCurves(data[idx].data(), k_, chosenIndex, Curve(run.RunStageBaseline, i), Curve(run.RunStageFit, i), &candidates);
        best[idx] = chosenIndex;
        // Copied after WriteStageCurves, which receives a pointer to the same list, so any change
        // it makes to the record is included.
        if (chosenIndex >= 0) chosen[idx] = candidates[static_cast<std::size_t>(chosenIndex)];
    });
    if (curves > 0) state_.lastPreferenceTube = (curves - 1) % N_;

    auto& p = *set_.FitParameters;
    for (int i = 0; i < curves; ++i) {
        if (best[static_cast<std::size_t>(i)] < 0) continue;
        const CandidateRecord& r = chosen[static_cast<std::size_t>(i)];
        (*set_.ChannelValid)[i] = 1;
        (*set_.CpValue)[i] = r.Cp;
        (*set_.CtEstimate)[i] = r.s;
        state_.baselineNoise[static_cast<std::size_t>(i)] = r.sigma;
        p.a[i] = r.a;
        p.x0[i] = r.x0;
        p.b[i] = r.b;
        p.F0[i] = r.F0;
        p.E[i] = r.E;
        p.s[i] = r.s;
        p.chi2[i] = r.chi2;
        p.relErr[i] = r.relErr;
        state_.fluorAtCp[static_cast<std::size_t>(i)] = r.FCp;

        // A score up to the low border gives 0, one between the borders 1 (questionable), and one
        // above the high border -1 (rejected). With borders 10 and 20, the scores 5, 15 and 25
        // give 0, 1 and -1. An FSDM below 20 turns 0 into 1 but never rescues a rejected curve.
        int validity = 0;
        if (r.score > settings_.ValidityBorderLow) validity = 1;
        if (r.score > settings_.ValidityBorderHigh) validity = -1;
        if (r.FSDM < 20 && validity == 0) validity = 1;
        frame_.CurveValidity[i] = validity;
        // The flag, the stage curves, Ct and Cp are taken back here, while the fit parameters, the
        // noise and the FCp value stored above remain and still enter the later maxima and means.
        if (validity == -1) {
            (*set_.ChannelValid)[i] = 0;
            std::fill(Curve(run.RunStageBaseline, i), Curve(run.RunStageBaseline, i) + k_, 0.0);
            std::fill(Curve(run.RunStageFit, i), Curve(run.RunStageFit, i) + k_, 0.0);
            (*set_.CtEstimate)[i] = 0.0;
            (*set_.CpValue)[i] = 0.0;
        } else if (validity == 1) {
            frame_.QuestionableFound = 1;
            // Each name is preceded by a comma, so the finished list begins with one, as in
            // ",A1,A2".
            frame_.QuestionableWells += ",";
            frame_.QuestionableWells += WellName(i % N_, settings_.Plate);
            state_.questionable[static_cast<std::size_t>(i)] = 1;
        }
    }
    // From here on the working buffer holds the fitted curves, no longer the measured ones.
    // Normalise takes its first amplitudes from it, so this copy must follow the zeroing of
    // rejected curves.
    for (int i = 0; i < 5 * N_; ++i) std::copy(Curve(run.RunStageFit, i), Curve(run.RunStageFit, i) + k_, Curve(run.RunFluorWork, i));
}

// Withdraws a curve's result and replaces its baseline and working curves with low noise in steps
// of 0.1, staying below twice the baseline noise. A noise of 1.5 gives m = 30, so non-negative
// draws yield 0.0 to 2.9. Below 0.05, m is 0 and the curve is flat zero, which also avoids a
// modulo by zero. CurveValidity and fluorAtCp are not touched.
void Processing::Invalidate(int i) {
    RunBuffers& run = *set_.run;
    (*set_.ChannelValid)[i] = 0;
    (*set_.CtEstimate)[i] = 0.0;
    (*set_.CpValue)[i] = 0.0;
    const int m = static_cast<int>(2.0 * state_.baselineNoise[static_cast<std::size_t>(i)] * 10);
    RunRandom& random = state_.random[static_cast<std::size_t>(i)];
    double* fit = Curve(run.RunStageFit, i);
    double* baseline = Curve(run.RunStageBaseline, i);
    double* work = Curve(run.RunFluorWork, i);
    for (int j = 0; j < k_; ++j) {
        const double noise = m > 0 ? (random.Next() % m) * 0.1 : 0.0;
        fit[j] = 0.0;
        baseline[j] = noise;
        work[j] = noise;
    }
}

// Compares each curve's fluorescence at Cp with the largest in its group, channel by channel.
// Invalidate leaves fluorAtCp alone, so the group maxima do not depend on the order in which tubes
// are handled.
void Processing::GroupPositivity() {
    const int channels = IsDevice32() ? 2 : 5;
    for (int c = 0; c < channels; ++c) {
        double channelMax = 0.0;
        for (int t = 0; t < N_; ++t) {
            const double v = state_.fluorAtCp[static_cast<std::size_t>(c * N_ + t)];
            if (t == 0 || v > channelMax) channelMax = v;
        }
        frame_.ChannelMaxFluorAtCp[c] = channelMax;

        std::vector<std::int64_t> keys(static_cast<std::size_t>(N_));
        for (int t = 0; t < N_; ++t) {
            // Tubes belong together when test and code match. Test 3 with code 2 gives 3 + 2 *
            // 2^24 = 33554435, which cannot meet the key of another code as long as test indices
            // stay below 2^24. Tests of kind 0x410 leave the code out, so all their tubes form one
            // group.
            std::int64_t key = (*set_.TubeTest)[t];
            const int code = (*set_.TubeCode)[t] & 0xff;
            const AnalysisTest* test = TestOf(t);
            if (code > 0 && !(test != nullptr && test->TestKind == 0x410)) key += static_cast<std::int64_t>(code) << 24;
            keys[static_cast<std::size_t>(t)] = key;
        }
        for (int t = 0; t < N_; ++t) {
            double groupMax = 0.0;
            bool first = true;
            for (int u = 0; u < N_; ++u) {
                if (keys[static_cast<std::size_t>(u)] != keys[static_cast<std::size_t>(t)]) continue;
                const double v = state_.fluorAtCp[static_cast<std::size_t>(c * N_ + u)];
                if (first || v > groupMax) groupMax = v;
                first = false;
            }
            // The fraction is cut off, so a group whose maximum lies between -1 and 1 has
            // reference 0 and is skipped; this also keeps the division below defined.
            const double reference = std::trunc(groupMax);
            if (reference == 0.0) continue;
            const TubePreferences& prefs = Preferences(t);
            state_.lastPreferenceTube = t;
            const int i = c * N_ + t;
            // Two zero thresholds switch the whole check off for the tube, including the step that
            // takes the positive mark from questionable curves.
            if ((prefs.Threshold_PositiveResult == 0 && prefs.Threshold_ValidityResult == 0) || (*set_.ChannelValid)[i] != 1) {
                continue;
            }
            if (state_.questionable[static_cast<std::size_t>(i)] != 0) state_.positive[static_cast<std::size_t>(i)] = 0;
            // Percentage of the group reference. With a group maximum of 250.7 the reference is
            // 250, so a value of 20 gives 8 % and a value of 10 gives 4 %. With thresholds of 10
            // and 5, the first curve is no longer positive but stays valid, while the second is
            // invalidated too. The validity threshold is looked at only below the positive one.
            const double r = state_.fluorAtCp[static_cast<std::size_t>(i)] / reference * 100.0;
            if (r < prefs.Threshold_PositiveResult) {
                state_.positive[static_cast<std::size_t>(i)] = 0;
                if (r < prefs.Threshold_ValidityResult) Invalidate(i);
            }
        }
    }
}

// Both ends are included, so from 5 to 9 averages five points. The range must not be empty and
// must lie inside the curve; callers ensure this by their check on k_.
double Processing::MeanSource(int i, int from, int to) const {
    const double* src = state_.source.data() + static_cast<std::size_t>(i) * P_;
    double sum = 0.0;
    for (int j = from; j <= to; ++j) sum += src[j];
    return sum / (to - from + 1);
}

// Invalidates questionable curves whose level hardly changes between points 5 to 9 and the last
// five. Needing more than 15 points keeps the two windows apart. Curves with a CurveValidity of 0
// are not tested.
void Processing::FinalRise() {
    if (!settings_.UseDSignal || settings_.DeltaPercent <= 0 || k_ <= 15 || !isMain_) return;
    const int channels = IsDevice32() ? 2 : 5;
    for (int c = 0; c < channels; ++c) {
        for (int t = 0; t < N_; ++t) {
            const int i = c * N_ + t;
            if ((*set_.ChannelValid)[i] != 1 || (*set_.TubeUsed)[t] == 0 || Role(i) == 0 || frame_.CurveValidity[i] <= 0) {
                continue;
            }
            const double m1 = MeanSource(i, 5, 9);
            const double m2 = MeanSource(i, k_ - 5, k_ - 1);
            // A start level at or below zero gives no relative rise to judge.
            if (!(m1 > 0.0) || !std::isfinite(m2)) continue;
            // Levels of 200 and 210 differ by 5 %, so a DeltaPercent of 10 invalidates the curve.
            // The absolute value lets a fall count as much as a rise.
            if (std::fabs(m2 - m1) / m1 * 100.0 < settings_.DeltaPercent) Invalidate(i);
        }
    }
}

// Applies the smallest rise a test demands for each channel, measured on the fitted curve. Six
// points are needed because point 5 is read.
void Processing::MinimumRise() {
    const bool anyText = std::any_of(tests_.begin(), tests_.end(), [](const AnalysisTest& t) { return !t.AffLines.empty(); });
    if (!anyText || k_ < 6) return;
    const RunBuffers& run = *set_.run;
    for (int t = 0; t < N_; ++t) {
        const AnalysisTest* test = TestOf(t);
        if ((*set_.TubeUsed)[t] == 0 || test == nullptr || test->AffLines.empty()) continue;
        for (int p = 0; p < 5; ++p) {
            int channelId = 0;
            int rise = 0;
            // The position of the text in AffLines selects the channel; the first number is parsed
            // but not used. A missing or unreadable entry leaves rise at 0, which means no check.
            if (p < static_cast<int>(test->AffLines.size()) &&
                std::sscanf(test->AffLines[static_cast<std::size_t>(p)].c_str(), "%d:%d", &channelId, &rise) != 2) {
                rise = 0;
            }
            const int i = p * N_ + t;
            if (rise <= 0 || Role(i) == 0 || (*set_.ChannelValid)[i] != 1) continue;
            const double* fit = run.RunStageFit.data() + static_cast<std::size_t>(i) * P_;
            // For the text "1:50", fitted values of 120 at point 5 and 160 at the last but one
            // point differ by 40, so the curve is invalidated.
            if (std::fabs(fit[k_ - 2] - fit[5]) < rise) Invalidate(i);
        }
    }
}

// Scales valid, positive curves to a common height in four passes: fit and baseline curves for Ct,
// then the same two for Cp. The Ct passes use each curve's own maximum, the Cp passes its
// fluorescence at Cp. Other curves are copied unscaled.
void Processing::Normalise() {
    RunBuffers& run = *set_.run;
    const int curves = ThirtyTwoTubes() ? 2 * N_ : 5 * N_;
    const int all = 5 * N_;
    std::vector<double> amp(static_cast<std::size_t>(all), 0.0);
    auto validPositive = [&](int i) {
        return (*set_.ChannelValid)[i] != 0 && state_.positive[static_cast<std::size_t>(i)] != 0;
    };
    for (int v = 0; v < 4; ++v) {
        std::vector<double>& target = v == 0 ? run.RunStageFitNormCt
                                      : v == 1 ? run.RunStageNormCt
                                      : v == 2 ? run.RunStageFitNormCp
                                               : run.RunStageNormCp;
        std::vector<double>& from = (v == 0 || v == 2) ? run.RunStageFit : run.RunStageBaseline;
        std::vector<double>& work = v == 0 ? run.RunFluorWork : run.RunStageBaseline;
        std::fill(amp.begin(), amp.end(), 0.0);
        for (int i = 0; i < curves; ++i) {
            std::copy(Curve(from, i), Curve(from, i) + P_, Curve(target, i));
            if (!validPositive(i)) continue;
            if (v < 2) {
                const double* w = Curve(work, i);
                amp[static_cast<std::size_t>(i)] = k_ > 0 ? *std::max_element(w, w + k_) : 0.0;
            } else {
                amp[static_cast<std::size_t>(i)] = state_.fluorAtCp[static_cast<std::size_t>(i)];
            }
        }
        const double reference = v < 2 ? *std::max_element(amp.begin(), amp.end())
                                       : *std::max_element(state_.fluorAtCp.begin(), state_.fluorAtCp.end());
        for (int i = 0; i < curves; ++i) {
            const double a = amp[static_cast<std::size_t>(i)];
            // Amplitudes of 100 and 400 give the factors 4 and 1, so both curves reach 400. An
            // amplitude of zero keeps the curve as it is instead of dividing by zero.
            const double factor = a == 0.0 ? 1.0 : reference / a;
            // Stops at once: targets of later passes are not written, and the cleared flag makes
            // DefaultThresholds use its fixed values.
            if (!std::isfinite(factor)) {
                output_.NormalisationOk = false;
                return;
            }
            if (!validPositive(i)) continue;
            // The first pass scales the working buffer itself and then copies it to the target, so
            // that buffer holds the normalised fit afterwards.
            double* curve = v == 0 ? Curve(run.RunFluorWork, i) : Curve(target, i);
            for (int j = 0; j < k_; ++j) curve[j] *= factor;
            if (v == 0) std::copy(curve, curve + k_, Curve(target, i));
        }
        Report(AnalysisStage::Normalisation, v + 1, 4);
    }
}

// Derives each channel's threshold as mean baseline noise times the coefficient. Must run after
// Normalise, whose outcome decides between derived and fixed values.
void Processing::DefaultThresholds() {
    if (!isMain_) return;
    if (output_.NormalisationOk) {
        const double maxAtCp = *std::max_element(state_.fluorAtCp.begin(), state_.fluorAtCp.end());
        frame_.MaxFluorAtCp.fill(static_cast<float>(maxAtCp));
        const int coefficient =
            state_.lastPreferenceTube >= 0 ? Preferences(state_.lastPreferenceTube).CoefThreshold_Default : TubePreferences{}.CoefThreshold_Default;
        for (int c = 0; c < 5; ++c) {
            double sum = 0.0;
            int count = 0;
            for (int t = 0; t < N_; ++t) {
                const double noise = state_.baselineNoise[static_cast<std::size_t>(c * N_ + t)];
                // Leaves out curves without a fit, whose noise is still 0. Noises of 2, 4 and 0
                // with a coefficient of 10 give 3 * 10 = 30.
                if (noise >= 0.001) {
                    sum += noise;
                    ++count;
                }
            }
            if (count > 0) frame_.DefaultThreshold[c] = static_cast<float>(sum / count * coefficient);
        }
        frame_.DefaultThresholdMax = *std::max_element(frame_.DefaultThreshold.begin(), frame_.DefaultThreshold.end());
    } else {
        frame_.DefaultThreshold.fill(100.0f);
        frame_.MaxFluorAtCp.fill(100.0f);
        frame_.DefaultThresholdMax = 100.0;
    }
}

// Estimates how much of the channel's signal may come from the tube's other channels and returns
// four times that, but at least 300. A matrix entry of 0.02, equal exposures and a level of 5000
// give 100 and so 400; a level of 2000 gives 160 and so 300.
double Processing::LateRiseThreshold(int c, int t) const {
    const RunBuffers& run = *set_.run;
    const int R = run.RepeatsPerDye;
    double e[5];
    double x[5];
    for (int q = 0; q < 5; ++q) {
        e[q] = MeanSource(q * N_ + t, k_ - 5, k_ - 1);
        const int line = ((k_ - 1) * 5 + q) * R;
        // A line past the end of the header counts as exposure 0. Such a channel is left out of
        // the sum, which also prevents a division by zero; if it is channel c itself, the result
        // is 300.
        const double exposure = line < run.LinesCount ? run.Header(line, 3) : 0;
        x[q] = exposure > 0 ? exposure : 0.0;
    }
    double sum = 0.0;
    if (x[c] > 0 && crosstalk_ != nullptr) {
        const CrosstalkMatrix& m = crosstalk_->TubeCrosstalk[static_cast<std::size_t>(t)];
        for (int q = 0; q < 5; ++q) {
            if (q == c || x[q] <= 0) continue;
            sum += std::fabs(m[c][q]) * (x[c] / x[q]) * e[q];
        }
    }
    return std::max(300.0, 4.0 * sum);
}

// Lists wells whose source signal rises clearly although the curve has no valid result. It has to
// follow the stages that can invalidate curves, otherwise their wells would be missing.
void Processing::LateRise() {
    if (!isMain_) return;
    // A report belongs to the run it was made for; one left from an earlier run would be shown
    // again for this one.
    frame_.LateRiseReport.clear();
    if (!settings_.UseDSignal || settings_.DeltaPercent <= 0 || k_ <= 15) return;
    std::string report;
    for (int c = 0; c < 5; ++c) {
        bool first = true;
        for (int t = 0; t < N_; ++t) {
            const int i = c * N_ + t;
            if ((*set_.ChannelValid)[i] != 0 || (*set_.TubeUsed)[t] == 0 || Role(i) == 0) continue;
            const double m1 = MeanSource(i, 5, 9);
            const double m2 = MeanSource(i, k_ - 5, k_ - 1);
            // Written as a negated comparison so that a NaN level is skipped as well.
            if (!(m2 - m1 > LateRiseThreshold(c, t))) continue;
            if (first) {
                report += "\r\n   ";
                report += settings_.ChannelNames[static_cast<std::size_t>(c)];
                report += ": ";
                report += WellName(t, settings_.Plate);
                first = false;
            } else {
                report += ",";
                report += WellName(t, settings_.Plate);
            }
        }
    }
    if (report.find_first_not_of(" \t\r\n") != std::string::npos) frame_.LateRiseReport = report;
}

ProcessingRunOutput Processing::Run() {
    // The size is computed as size_t to avoid int overflow. On failure the point count is set to 0
    // and the other results in the frame stay as they were.
    if (set_.run == nullptr || !set_.run->Allocated || P_ <= 0 || N_ <= 0 ||
        set_.run->RunFluor.size() < static_cast<std::size_t>(5) * N_ * P_) {
        *set_.AmpPointsCount = 0;
        return output_;
    }
    Reset();
    SelectData();
    Filter();
    FitCurves();
    GroupPositivity();
    FinalRise();
    MinimumRise();
    Normalise();
    DefaultThresholds();
    LateRise();
    // Melting data is evaluated for the main run only, after the amplification stages; its
    // messages are appended and its refinements replace those in the output.
    if (isMain_ && frame_.McPointsCount > 0) {
        MeltingStageOutput melting = RunMeltingStages(frame_, *set_.run, settings_, tests_, pool_, progress_);
        output_.Messages.insert(output_.Messages.end(), melting.Messages.begin(), melting.Messages.end());
        output_.Refinements = std::move(melting.Refinements);
    }
    *set_.AmpPointsCount = k_;
    return output_;
}

}  // namespace

// Replaces each point by the median of itself and h neighbours on either side; the first and last
// h points keep their values, as does a curve of 2 * h points or fewer. With h = 2, the middle of
// 1, 9, 2, 3, 4 becomes 3. Results are collected separately because later windows still need the
// unfiltered values.
void MedianFilter(double* curve, int n, int h) {
    if (n <= 2 * h) return;
    std::vector<double> result(curve, curve + n);
    std::vector<double> window(static_cast<std::size_t>(2 * h + 1));
    for (int i = h; i < n - h; ++i) {
        std::copy(curve + i - h, curve + i + h + 1, window.begin());
        std::sort(window.begin(), window.end());
        result[static_cast<std::size_t>(i)] = window[static_cast<std::size_t>(h)];
    }
    std::copy(result.begin(), result.end(), curve);
}

// The Settings and Tests pointers in input are dereferenced at once and must not be null, whereas
// addRun may be. The working state lives only for this call; results stay in the frame, the run
// buffers and the returned output.
ProcessingRunOutput RunCurveProcessing(AnalysisFrameData& frame, RunBuffers& mainRun, RunBuffers* addRun,
                                       const ProcessingRunInput& input, WorkerPool& pool,
                                       const AnalysisProgress& progress) {
    Processing processing(frame, mainRun, addRun, input, pool, progress);
    return processing.Run();
}

}  // namespace lumora
