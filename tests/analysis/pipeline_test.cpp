// The whole analysis on synthetic runs: known curves must come back as the fit's parameters,
// Cp and Ct; results must not depend on the number of threads nor change when the analysis
// runs again.
#include "analysis/analysis_driver.h"
#include "analysis/support/synthetic_run.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumora {
namespace {

using test::SyntheticCurve;
using test::SyntheticRunSpec;

// Tubes 0-63 positive with midpoints spread over cycles 18-32, amplitudes 600-4400 (the large
// ones saturate the first exposure); tubes 64-95 flat.
SyntheticRunSpec PlateSpec(int repeats) {
    SyntheticRunSpec spec;
    spec.Tubes = 96;
    spec.Cycles = 45;
    spec.Repeats = repeats;
    // The second repeat gets half the first exposure, so a reading that passes the 12-bit limit of
    // 4095 at the first still fits at the second: tube 60 on channel 0 levels off near 154 + 4200
    // = 4354 above the dark value, and near 2177 at half exposure.
    spec.Exposures = {1000, 500};
    spec.Seed = 7;
    spec.ChannelRoles = 0x00011;
    spec.Curve = [](int channel, int tube) {
        SyntheticCurve c;
        c.Baseline = 150.0 + 10.0 * channel + (tube % 7);
        c.BaselineSlope = 0.3 * (tube % 3);
        c.Noise = 1.5;
        // Channels 2 to 4 stay flat in every tube, so 64 tubes on two channels give the 128
        // positive curves that the parameter test counts.
        if (tube < 64 && channel < 2) {
            c.Positive = true;
            c.Midpoint = 18.0 + (tube % 15);
            c.Width = 1.3 + 0.05 * (tube % 8);
            c.Amplitude = 600.0 + 60.0 * tube;
        }
        return c;
    };
    return spec;
}

// Keeps the raw-data filter off, so the recovered parameters are compared with curves that no
// filter has changed.
AnalysisRequest BaselineRequest() {
    AnalysisRequest request;
    request.Settings.Current_Analysis = 2;
    request.Settings.BaseLine_On = true;
    request.Settings.Fit_On = false;
    request.Settings.ANorm_On = false;
    request.Settings.Cp_Method = false;
    request.Settings.FilterRawData = false;
    // The generator gives each tube test number 0, so the list needs an entry at index 0.
    request.Tests.resize(1);
    request.View.FluorType = 0;
    return request;
}

TEST(AnalysisPipeline, RecoversCurveParametersCpAndCtOfKnownCurves) {
    auto run = test::MakeSyntheticRun(PlateSpec(2));
    // The generator fills only the raw words; this conversion writes RunFluor, which the analysis
    // reads, and so has to come first.
    test::ConvertSyntheticRun(run);
    AnalysisFrameData& frame = *run.Frame;
    const AnalysisRequest request = BaselineRequest();
    const AnalysisReport report = Make_Analysis(frame, run.Buffers, nullptr, request);
    ASSERT_TRUE(report.Ran);
    EXPECT_EQ(frame.AmpPointsCount, 45);

    const double threshold = frame.DefaultThreshold[0];
    EXPECT_GT(threshold, 0.0f);
    int checked = 0;
    int checkedCt = 0;
    for (int c = 0; c < 2; ++c) {
        for (int t = 0; t < 96; ++t) {
            const auto& truth = run.Truth[static_cast<std::size_t>(c * 96 + t)];
            // Truth is laid out with the spec's tube count as its stride, while results are found
            // through the frame's own Cell index; the two must not be exchanged.
            const int i = frame.Cell(c, t);
            if (!truth.Positive) {
                EXPECT_EQ(frame.ChannelValid[static_cast<std::size_t>(i)], 0) << "flat curve taken as valid, tube " << t;
                continue;
            }
            // The large amplitudes saturate the first exposure, so the conversion takes these
            // curves from the second exposure scaled by the exposure ratio.
            ASSERT_EQ(frame.ChannelValid[static_cast<std::size_t>(i)], 1) << "channel " << c << " tube " << t;
            // The method fits the first points of the exponential phase above a baseline line
            // fitted just before them, which costs it a few tenths of a cycle against the truth.
            const auto& p = frame.RunFitParameters;
            const auto cell = static_cast<std::size_t>(i);
            EXPECT_NEAR(p.x0[cell], truth.Midpoint, 0.5) << t;
            EXPECT_NEAR(p.b[cell], truth.Width, 0.12 * truth.Width) << t;
            // With k = 2 the expected Cp lies about 2.136 widths before the midpoint, whatever the
            // amplitude: tube 0 with midpoint 18 and width 1.3 gives 18 - 2.78 = 15.22.
            EXPECT_NEAR(frame.CpValue[cell], test::AnalyticCp(truth.Amplitude, truth.Midpoint, truth.Width, 2.0), 0.5) << t;
            // The baseline stage is 0 before the start of the exponential phase: Ct is compared
            // where the threshold is crossed after that start.
            const double expectedCt = test::AnalyticCt(truth.Amplitude, truth.Midpoint, truth.Width, threshold);
            // AnalyticCt counts cycles from 1, so the subtraction brings it back to a point index
            // counted from 0 like the midpoints; the 1.0 on the right keeps one cycle of distance
            // from the start of the phase.
            if (expectedCt - 1.0 > p.s[cell] + 1.0) {
                EXPECT_NEAR(frame.CtValue[cell], expectedCt, 0.6) << t;
                ++checkedCt;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 128);
    // The condition above may skip curves, so this lower bound keeps the Ct comparison from
    // passing with hardly a curve compared.
    EXPECT_GE(checkedCt, 20);
}

TEST(AnalysisPipeline, SaturatedFirstExposureIsReplacedByTheScaledSecond) {
    auto run = test::MakeSyntheticRun(PlateSpec(2));
    test::ConvertSyntheticRun(run);
    const int tube = 60;  // amplitude 4200: saturates at the first exposure
    bool saturated = false;
    for (int m = 0; m < 45; ++m) saturated = saturated || (run.Buffers.Raw((m * 5) * 2, tube) & 0x8000) != 0;
    // Without a clipped word the comparison below would say nothing about the replacement, so the
    // test stops here.
    ASSERT_TRUE(saturated);
    const double* curve = run.Buffers.RunFluor.data() + static_cast<std::size_t>(tube) * 45;
    // The whole curve is expected from the second exposure, including the early cycles whose first
    // reading was not clipped. The factor is 1000 / 500 = 2, and doubling a 12-bit integer is
    // exact in a double, so equality needs no tolerance. The mask takes off the flag bits.
    for (int m = 0; m < 45; ++m) EXPECT_EQ(curve[m], 2.0 * (run.Buffers.Raw((m * 5) * 2 + 1, tube) & 0xfff)) << m;
}

// Compares with ==, without a tolerance, so even a different order of floating-point additions
// between two analyses shows up. A NaN on both sides also fails, since it is unequal to itself.
void ExpectSameResults(const AnalysisFrameData& a, const AnalysisFrameData& b, const RunBuffers& ra, const RunBuffers& rb) {
    EXPECT_EQ(a.CtValue, b.CtValue);
    EXPECT_EQ(a.CpValue, b.CpValue);
    EXPECT_EQ(a.CtEstimate, b.CtEstimate);
    EXPECT_EQ(a.ChannelValid, b.ChannelValid);
    EXPECT_EQ(a.CurveValidity, b.CurveValidity);
    EXPECT_EQ(a.ConcValue, b.ConcValue);
    EXPECT_EQ(a.RunFitParameters.x0, b.RunFitParameters.x0);
    EXPECT_EQ(a.QuestionableWells, b.QuestionableWells);
    EXPECT_EQ(a.DefaultThreshold, b.DefaultThreshold);
    EXPECT_EQ(a.McGenotype, b.McGenotype);
    EXPECT_EQ(a.McFineDerivative, b.McFineDerivative);
    EXPECT_EQ(ra.RunFluorWork, rb.RunFluorWork);
    EXPECT_EQ(ra.RunStageBaseline, rb.RunStageBaseline);
    EXPECT_EQ(ra.RunStageNormCp, rb.RunStageNormCp);
    EXPECT_EQ(ra.McDerivative, rb.McDerivative);
}

SyntheticRunSpec NoisyPlateWithMelting() {
    SyntheticRunSpec spec = PlateSpec(1);
    spec.Seed = 11;
    spec.McPoints = 50;
    spec.Melt = [](int channel, int tube) {
        test::SyntheticMeltCurve m;
        // One peak per curve, its place depending on channel and tube: channel 1, tube 6 melts at
        // 75 + 1 + 2 = 78 with height 46.
        m.Peaks = {{75.0 + channel + (tube % 4), 40.0 + tube}};
        m.Noise = 0.5;
        return m;
    };
    // The earlier curve function is copied before spec.Curve is replaced, and the new one holds
    // that copy by value; calling spec.Curve from inside it would make it call itself.
    const auto base = spec.Curve;
    spec.Curve = [base](int channel, int tube) {
        SyntheticCurve c = base(channel, tube);
        c.Noise = 6.0;  // enough noise for questionable and rejected curves (noise replacement)
        // Among the 64 rising tubes this weakens 0, 9, ... 63, which is 8 per channel; on the flat
        // tubes the amplitude has no effect.
        if (tube % 9 == 0) c.Amplitude = 60.0;
        return c;
    };
    return spec;
}

// Only the thread count varies between callers. The two thresholds are percentages of the group's
// reference curve: below 10 a curve is rejected, and below 30 it is valid but not positive.
AnalysisRequest FullRequest(int threads) {
    AnalysisRequest request;
    request.Settings.Threads = threads;
    request.Settings.FilterRawData = true;
    request.Settings.FirstPointMC = true;
    request.Settings.UseDSignal = true;
    request.Settings.DeltaPercent = 20;
    for (auto& tube : request.Settings.Tubes) {
        tube.Threshold_PositiveResult = 30;
        tube.Threshold_ValidityResult = 10;
    }
    request.Tests.resize(1);
    return request;
}

TEST(AnalysisPipeline, ResultsDoNotDependOnTheThreadCount) {
    // Both runs come from the same spec and seed, so their raw words and melting curves are
    // identical and a difference in the results can come only from the analysis.
    auto one = test::MakeSyntheticRun(NoisyPlateWithMelting());
    auto many = test::MakeSyntheticRun(NoisyPlateWithMelting());
    test::ConvertSyntheticRun(one);
    test::ConvertSyntheticRun(many);
    Make_Analysis(*one.Frame, one.Buffers, nullptr, FullRequest(1));
    Make_Analysis(*many.Frame, many.Buffers, nullptr, FullRequest(8));
    int rejected = 0;
    for (int i = 0; i < 2 * 96; ++i) rejected += one.Frame->ChannelValid[static_cast<std::size_t>(i)] == 0 ? 1 : 0;
    // Channels 0 and 1 hold 64 flat curves and 16 weak ones. More than 32 rejections make sure
    // that the noise replacement, which has to be independent of the thread count too, really took
    // part.
    EXPECT_GT(rejected, 32);  // the flat and the weak curves, replaced by noise
    ExpectSameResults(*one.Frame, *many.Frame, one.Buffers, many.Buffers);
}

TEST(AnalysisPipeline, SecondAnalysisGivesTheSameResultAndLeavesSourcesUntouched) {
    auto run = test::MakeSyntheticRun(NoisyPlateWithMelting());
    test::ConvertSyntheticRun(run);
    const auto source = run.Buffers.RunFluor;
    const auto melting = run.Buffers.McFluor;
    const AnalysisRequest request = FullRequest(4);
    Make_Analysis(*run.Frame, run.Buffers, nullptr, request);
    // The second analysis writes into the same frame and buffers, so the first results have to be
    // copied before it starts.
    const auto firstFrame = std::make_unique<AnalysisFrameData>(*run.Frame);
    const RunBuffers firstBuffers = run.Buffers;
    // Checked between the two analyses: a changed source would give the second one a different
    // input.
    EXPECT_EQ(run.Buffers.RunFluor, source);
    EXPECT_EQ(run.Buffers.McFluor, melting);
    Make_Analysis(*run.Frame, run.Buffers, nullptr, request);
    ExpectSameResults(*firstFrame, *run.Frame, firstBuffers, run.Buffers);
}

TEST(AnalysisPipeline, NoRunLoadedDoesNothing) {
    RunBuffers empty;
    auto frame = std::make_unique<AnalysisFrameData>();
    const AnalysisReport report = Make_Analysis(*frame, empty, nullptr, BaselineRequest());
    EXPECT_FALSE(report.Ran);
    // A Ct of -1 means that the tube has no cycle.
    EXPECT_EQ(frame->CtValue[0], -1.0);
}

TEST(AnalysisPipeline, OnlyKindOnePointsAreSelected) {
    auto run = test::MakeSyntheticRun(PlateSpec(1));
    test::ConvertSyntheticRun(run);
    for (int m = 40; m < 45; ++m)
        for (int d = 0; d < 5; ++d) run.Buffers.Header((m * 5 + d), 0) = (2 << 2) | (d & 3);
    Make_Analysis(*run.Frame, run.Buffers, nullptr, BaselineRequest());
    EXPECT_EQ(run.Frame->AmpPointsCount, 40);
}

}  // namespace
}  // namespace lumora
