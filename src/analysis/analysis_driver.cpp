/*
 * Carries out the analysis of a run in a fixed order: source curves go into the working buffer,
 * curve processing runs, the chosen stage replaces the working curves, then channel results and
 * replicate values are calculated. RunFluorWork serves both ends of this path, so Make_Analysis
 * refills it from RunFluor at each start. The caller's request stays unchanged; switches altered
 * on the way live in a local copy, and messages from the steps gather in the report.
 */
#include "analysis/analysis_driver.h"

#include "analysis/replicates.h"

#include <algorithm>

namespace lumora {

namespace {

constexpr const char* kStandardsMissingKey = "WarningSC_str";
constexpr const char* kStandardsMissingText = "Отсутствуют данные для определения \"Стандартной кривой\"!";

const std::vector<double>& ChosenStage(const RunBuffers& run, const AnalysisSettings& s) {
    // Tested first because the baseline switch overrides the rest: with it off, the fit,
    // normalisation and method switches have no effect.
    if (!s.BaseLine_On) return run.RunStageNoBaseline;
    if (!s.Fit_On && !s.ANorm_On) return run.RunStageBaseline;
    // The method matters only when normalisation is on; a fit without it has a single buffer for
    // both methods.
    if (s.Fit_On && s.ANorm_On) return s.Cp_Method ? run.RunStageFitNormCp : run.RunStageFitNormCt;
    if (s.Fit_On) return run.RunStageFit;
    return s.Cp_Method ? run.RunStageNormCp : run.RunStageNormCt;
}

void CopyStage(RunBuffers& run, int points, int tubes, const AnalysisSettings& settings) {
    const auto& stage = ChosenStage(run, settings);
    // The frame's point count and the buffer lengths are kept separately, so the smallest bounds
    // the copy. 40 points and 96 tubes ask for 19200 values; a shorter stage is copied whole, and
    // working values past its end keep their old contents.
    const std::size_t count = std::min({static_cast<std::size_t>(points) * tubes * 5, stage.size(), run.RunFluorWork.size()});
    std::copy(stage.begin(), stage.begin() + static_cast<std::ptrdiff_t>(count), run.RunFluorWork.begin());
}

}  // namespace

void SelectProcessingStage(const AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, bool addRunLoaded,
                           const AnalysisSettings& settings) {
    CopyStage(run, frame.PointsCount, frame.TubeCount, settings);
    // The additional run has its own point count but is laid out with the main run's tube count.
    if (addRunLoaded && addRun != nullptr) CopyStage(*addRun, frame.AddRunPointsCount, frame.TubeCount, settings);
}

namespace {

ChannelResultsInput ResultsInputOf(const AnalysisRequest& request, const RunBuffers& run, const RunBuffers* addRun) {
    ChannelResultsInput input;
    // The input holds pointers into the request, not copies, so the request and both runs must
    // outlive its use.
    input.Settings = &request.Settings;
    input.Tests = &request.Tests;
    input.View = &request.View;
    input.Run = &run;
    input.AddRun = addRun;
    // Combining the flag with the null check means that a set flag guarantees a usable AddRun
    // pointer.
    input.AddRunLoaded = request.AddRunLoaded && addRun != nullptr;
    input.InvalidText = request.InvalidText;
    return input;
}

}  // namespace

void RecomputeResults(AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, const AnalysisRequest& request,
                      AnalysisReport& report) {
    const ChannelResultsInput input = ResultsInputOf(request, run, addRun);
    const int type = request.Settings.Current_Analysis;
    if ((type == 1 || type == 6) && input.AddRunLoaded) {
        // The output of this pass is dropped, so its messages do not reach the report.
        for (int c = 0; c < 5; ++c) CalculateChannelResults(frame, c, true, input);
    }
    for (int c = 0; c < 5; ++c) {
        report.Channels[static_cast<std::size_t>(c)] = CalculateChannelResults(frame, c, false, input);
        const auto& messages = report.Channels[static_cast<std::size_t>(c)].Messages;
        // Messages are appended while the channel entries are overwritten, so a report passed in
        // twice collects the messages of both calls.
        report.Messages.insert(report.Messages.end(), messages.begin(), messages.end());
    }
    CalculateInfoCopy(frame, type, request.View, request.Settings.Plate);
}

AnalysisReport Make_Analysis(AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, const AnalysisRequest& request,
                             const AnalysisProgress& progress) {
    AnalysisReport report;
    if (!run.Allocated || run.RunFluor.empty()) return report;
    report.Ran = true;
    const std::size_t count = std::min(static_cast<std::size_t>(frame.PointsCount) * frame.TubeCount * 5, run.RunFluor.size());
    std::copy(run.RunFluor.begin(), run.RunFluor.begin() + static_cast<std::ptrdiff_t>(count), run.RunFluorWork.begin());

    // A private copy, because the baseline switch may be changed below while the request is const.
    AnalysisRequest effective = request;
    {
        // The block ends the pool's lifetime before results are calculated. Processing still sees
        // the baseline switch as requested, since it is changed only afterwards.
        WorkerPool pool(request.Settings.Threads);
        ProcessingRunInput input;
        input.Settings = &effective.Settings;
        input.Tests = &effective.Tests;
        input.Crosstalk = &effective.Crosstalk;
        input.AddRun = request.AddRunLoaded && addRun != nullptr;
        ProcessingRunOutput processed = RunCurveProcessing(frame, run, addRun, input, pool, progress);
        report.NormalisationOk = processed.NormalisationOk;
        report.Messages = std::move(processed.Messages);
        report.RefinedStandards = std::move(processed.Refinements);
    }

    AnalysisSettings& settings = effective.Settings;
    // Read before the switch is forced on: a request with the baseline off reports an inactive
    // threshold line together with BaseLineTurnedOn.
    report.ThresholdLineActive = settings.BaseLine_On;
    report.ThresholdLineVisible = !(settings.Current_Analysis == 2 && settings.Cp_Method);
    // From here on ChosenStage cannot return RunStageNoBaseline, so the results come from a
    // baseline-corrected stage even when raw data was requested.
    if (!settings.BaseLine_On) {
        settings.BaseLine_On = true;
        report.BaseLineTurnedOn = true;
    }
    SelectProcessingStage(frame, run, addRun, effective.AddRunLoaded, settings);
    // Cleared before the results are recalculated, so that standards counted in an earlier
    // analysis cannot satisfy the check for two points below.
    frame.StdCurve.StdCurve_Count.fill(0);
    RecomputeResults(frame, run, addRun, effective, report);

    if (settings.Current_Analysis == 1) {
        const int target = effective.TargetChannel;
        if (effective.View.FluorType < 5) {
            // Zero or one standard warns here, whereas the branch for all channels warns at
            // exactly one and passes over channels with none.
            if (target >= 0 && target <= 4 && frame.StdCurve.StdCurve_Count[static_cast<std::size_t>(target)] < 2) {
                report.Messages.push_back({AnalysisMessage::Kind::Warning, kStandardsMissingKey, kStandardsMissingText, target});
            }
        } else {
            // All channels shown: a channel with a single standard has no curve either.
            for (int c = 0; c < 5; ++c) {
                if (report.Channels[static_cast<std::size_t>(c)].StandardPoints == 1) {
                    report.Messages.push_back({AnalysisMessage::Kind::Warning, kStandardsMissingKey, kStandardsMissingText, c});
                }
            }
        }
    }
    const int cells = 5 * frame.TubeCount;
    // Only the cells of the run's tubes are examined: 96 tubes give 480. With no tubes the range
    // is empty and the result is true.
    report.ValidityAllClear = std::none_of(frame.CurveValidity.begin(), frame.CurveValidity.begin() + cells, [](int v) { return v > 0; });
    return report;
}

void CalculateResultsWithAdditionalRun(AnalysisFrameData& frame, RunBuffers& run, RunBuffers& addRun,
                                        const AnalysisRequest& request) {
    const ChannelResultsInput input = ResultsInputOf(request, run, &addRun);
    // All five channels of the additional run finish before the main run starts. Outputs of both
    // passes are dropped, and replicate statistics are not recalculated here.
    for (int c = 0; c < 5; ++c) CalculateChannelResults(frame, c, true, input);
    for (int c = 0; c < 5; ++c) CalculateChannelResults(frame, c, false, input);
}

}  // namespace lumora
