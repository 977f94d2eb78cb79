// The stages of the curve processing run after the fit: group positivity, minimum rise from the
// report settings, amplitude normalisation, default thresholds, the final-rise report, the
// 32-tube plate and the run of additional standards.
#include "analysis/processing_run.h"
#include "analysis/support/synthetic_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lumora {
namespace {

using test::SyntheticCurve;

// A run of `tubes` tubes whose channel-0 curves have the given amplitudes (0 = flat).
test::SyntheticRun PlateRun(const std::vector<double>& amplitudes, int roles = 0x1, int channels = 1) {
    test::SyntheticRunSpec spec;
    spec.Tubes = static_cast<int>(amplitudes.size());
    spec.ChannelRoles = roles;
    spec.Seed = 5;
    spec.Curve = [amplitudes, channels](int channel, int tube) {
        SyntheticCurve c;
        c.Noise = 1.0;
        c.Midpoint = 24.0;
        c.Amplitude = amplitudes[static_cast<std::size_t>(tube)];
        c.Positive = channel < channels && c.Amplitude > 0.0;
        return c;
    };
    auto run = test::MakeSyntheticRun(spec);
    test::ConvertSyntheticRun(run);
    return run;
}

ProcessingRunOutput Process(test::SyntheticRun& run, AnalysisSettings settings, std::vector<AnalysisTest> tests,
                            bool addRun = false, RunBuffers* add = nullptr) {
    settings.FilterRawData = false;
    WorkerPool pool(2);
    ProcessingRunInput input;
    input.Settings = &settings;
    input.Tests = &tests;
    input.AddRun = addRun;
    return RunCurveProcessing(*run.Frame, run.Buffers, add, input, pool);
}

AnalysisSettings WithThresholds(int positive, int validity) {
    AnalysisSettings s;
    for (auto& tube : s.Tubes) {
        tube.Threshold_PositiveResult = positive;
        tube.Threshold_ValidityResult = validity;
    }
    return s;
}

const double* Stage(const std::vector<double>& buffer, const test::SyntheticRun& run, int curve) {
    return buffer.data() + static_cast<std::size_t>(curve) * run.Frame->PointsCount;
}

bool SameFirstPoints(const double* a, const double* b, int k) { return std::equal(a, a + k, b); }

TEST(ProcessingRun, GroupReferenceDecidesPositivityAndValidity) {
    // Tubes 0-5 share test 0: 2000 is the group's reference, 500 is 25 % of it (valid, not
    // positive), 200 is 10 % (rejected). Tubes 6 and 7 have test 1, but tube 7's code puts it
    // in a group of its own: 300 is not measured against tube 6's 2000.
    auto run = PlateRun({2000, 2000, 2000, 2000, 500, 200, 2000, 300});
    AnalysisFrameData& f = *run.Frame;
    f.TubeTest[6] = 1;
    f.TubeTest[7] = 1;
    f.TubeCode[7] = 0x102;
    const auto out = Process(run, WithThresholds(30, 20), {AnalysisTest{}, AnalysisTest{}});
    ASSERT_TRUE(out.NormalisationOk);
    for (int t : {0, 4, 6, 7}) ASSERT_EQ(f.CurveValidity[static_cast<std::size_t>(t)], 0) << t;
    const std::vector<int> valid{1, 1, 1, 1, 1, 0, 1, 1};
    for (int t = 0; t < 8; ++t) EXPECT_EQ(f.ChannelValid[static_cast<std::size_t>(t)], valid[static_cast<std::size_t>(t)]) << t;

    const int k = f.AmpPointsCount;
    ASSERT_EQ(k, 45);
    const auto& b = run.Buffers;
    // Tube 4 is not positive: its normalised stage is the baseline stage unscaled; tube 7 is
    // positive and scaled up to the plate's largest amplitude.
    EXPECT_TRUE(SameFirstPoints(Stage(b.RunStageNormCt, run, 4), Stage(b.RunStageBaseline, run, 4), k));
    EXPECT_FALSE(SameFirstPoints(Stage(b.RunStageNormCt, run, 7), Stage(b.RunStageBaseline, run, 7), k));
    // The rejected tube 5: no Ct start or Cp, a zero fit stage and low noise in its place.
    EXPECT_EQ(f.CpValue[5], 0.0);
    EXPECT_EQ(f.CtEstimate[5], 0.0);
    const double* fit = Stage(b.RunStageFit, run, 5);
    EXPECT_TRUE(std::all_of(fit, fit + k, [](double v) { return v == 0.0; }));
    // Noise (r mod m) x 0.1 with m = trunc(20 sigma), sigma at least 0.5: tenths from 0 up to
    // below twice the baseline noise (about 1 here), the same in the working curve.
    const double* noise = Stage(b.RunStageBaseline, run, 5);
    const double* work = Stage(b.RunFluorWork, run, 5);
    for (int j = 0; j < k; ++j) {
        EXPECT_GE(noise[j], 0.0);
        EXPECT_LT(noise[j], 10.0);
        EXPECT_NEAR(noise[j] * 10.0, std::round(noise[j] * 10.0), 1e-9);
        EXPECT_EQ(work[j], noise[j]);
    }
    EXPECT_GT(*std::max_element(noise, noise + k), 0.0);
}

TEST(ProcessingRun, WithoutGroupThresholdsNoCurveIsCleared) {
    auto run = PlateRun({2000, 2000, 200, 2000});
    Process(run, WithThresholds(0, 0), {AnalysisTest{}});
    for (int t = 0; t < 4; ++t) EXPECT_EQ(run.Frame->ChannelValid[static_cast<std::size_t>(t)], 1) << t;
}

TEST(ProcessingRun, MinimumRiseFollowsTheLinePositionOfTheReportSettings) {
    // The "Aff" parameter only on the third test line, whose channel id says 0: the line's
    // position decides, so channels 0 and 1 are not tested and channel 2 needs a rise of 5000
    // that its curves of 2000 do not reach.
    auto run = PlateRun({2000, 2000}, 0x111, 3);
    AnalysisTest test;
    test.AffLines = {"", "", "0:5000"};
    Process(run, AnalysisSettings{}, {test});
    const AnalysisFrameData& f = *run.Frame;
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(f.ChannelValid[static_cast<std::size_t>(f.Cell(0, t))], 1);
        EXPECT_EQ(f.ChannelValid[static_cast<std::size_t>(f.Cell(1, t))], 1);
        EXPECT_EQ(f.ChannelValid[static_cast<std::size_t>(f.Cell(2, t))], 0);
    }
}

TEST(ProcessingRun, DefaultThresholdsFromTheBaselineNoiseOrKeptWithoutIt) {
    auto run = PlateRun({2000, 1500, 1000, 0});
    AnalysisFrameData& f = *run.Frame;
    f.DefaultThreshold.fill(123.0f);
    AnalysisSettings settings;
    for (auto& tube : settings.Tubes) tube.CoefThreshold_Default = 10;
    Process(run, settings, {AnalysisTest{}});
    for (int t = 0; t < 3; ++t) ASSERT_EQ(f.ChannelValid[static_cast<std::size_t>(t)], 1);
    // Channel 0: ten times the mean noise of its fitted curves (each at least 0.5); the other
    // channels have no fitted curve and keep the earlier thresholds.
    EXPECT_GE(f.DefaultThreshold[0], 5.0f);
    EXPECT_NE(f.DefaultThreshold[0], 123.0f);
    for (int c = 1; c < 5; ++c) EXPECT_EQ(f.DefaultThreshold[static_cast<std::size_t>(c)], 123.0f) << c;
    EXPECT_EQ(f.DefaultThresholdMax, std::max<double>(123.0, f.DefaultThreshold[0]));
}

TEST(ProcessingRun, LateRiseOfRejectedCurvesIsReportedPerChannel) {
    // Tubes 1 and 2 rise only at the last three points: no exponential phase is found, but
    // the mean of the last five points lies far above that of points 5-9.
    auto run = PlateRun({2000, 0, 0, 0});
    for (int t : {1, 2}) {
        double* source = run.Buffers.RunFluor.data() + static_cast<std::size_t>(t) * 45;
        for (int j = 42; j < 45; ++j) source[j] += 3000.0;
    }
    AnalysisFrameData& f = *run.Frame;
    f.LateRiseReport = "left from the last file";
    AnalysisSettings settings;
    settings.UseDSignal = true;
    settings.DeltaPercent = 20;
    CrosstalkMatrices identity;
    ResetCrosstalkMatrices(identity);
    settings.FilterRawData = false;
    std::vector<AnalysisTest> tests{AnalysisTest{}};
    WorkerPool pool(1);
    ProcessingRunInput input;
    input.Settings = &settings;
    input.Tests = &tests;
    input.Crosstalk = &identity;
    RunCurveProcessing(f, run.Buffers, nullptr, input, pool);
    ASSERT_EQ(f.ChannelValid[0], 1);
    ASSERT_EQ(f.ChannelValid[1], 0);
    EXPECT_EQ(f.LateRiseReport, "\r\n   Fam: A2,A3");
}

TEST(ProcessingRun, ThirtyTwoTubePlateFitsTheFirstTwoChannelsOnly) {
    std::vector<double> amplitudes(32, 2000.0);
    auto run = PlateRun(amplitudes, 0x11111, 5);
    AnalysisSettings settings;
    settings.DeviceType = 2;
    Process(run, settings, {AnalysisTest{}});
    const AnalysisFrameData& f = *run.Frame;
    for (int c = 0; c < 5; ++c) {
        for (int t = 0; t < 32; ++t) {
            const auto i = static_cast<std::size_t>(f.Cell(c, t));
            EXPECT_EQ(f.ChannelValid[i], c < 2 ? 1 : 0) << c << " " << t;
            if (c >= 2) {
                EXPECT_EQ(f.CurveValidity[i], -1);
            }
        }
    }
}

TEST(ProcessingRun, WithoutAmplificationPointsNothingIsFittedAndThresholdsStay) {
    auto run = PlateRun({2000, 2000});
    for (int line = 0; line < run.Buffers.LinesCount; ++line) run.Buffers.Header(line, 0) = (2 << 2) | (line % 5 & 3);
    AnalysisFrameData& f = *run.Frame;
    f.DefaultThreshold.fill(77.0f);
    Process(run, AnalysisSettings{}, {AnalysisTest{}});
    EXPECT_EQ(f.AmpPointsCount, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f.ChannelValid[static_cast<std::size_t>(i)], 0);
        EXPECT_EQ(f.CurveValidity[static_cast<std::size_t>(i)], -1);
    }
    EXPECT_EQ(f.DefaultThreshold, (std::array<float, 5>{77.0f, 77.0f, 77.0f, 77.0f, 77.0f}));
}

TEST(ProcessingRun, AdditionalStandardsRunLeavesTheMainRunsResults) {
    auto main = PlateRun({2000, 1500});
    auto add = PlateRun({1800, 1200});
    AnalysisFrameData& f = *main.Frame;
    f.AddRunPointsCount = add.Frame->PointsCount;
    for (int t = 0; t < 2; ++t) {
        f.AddRunTubeUsed[static_cast<std::size_t>(t)] = 2;
        f.AddRunTubeChannelMask[static_cast<std::size_t>(t)] = 0x1;
    }
    f.DefaultThreshold.fill(55.0f);
    f.MaxFluorAtCp.fill(66.0f);
    f.AmpPointsCount = 12;
    f.LateRiseReport = "kept";
    f.RunFitParameters.x0[0] = 3.25;
    AnalysisSettings settings;
    settings.UseDSignal = true;
    settings.DeltaPercent = 20;
    Process(main, settings, {AnalysisTest{}}, true, &add.Buffers);
    EXPECT_EQ(f.AddRunAmpPointsCount, 45);
    EXPECT_EQ(f.AddRunChannelValid[0], 1);
    EXPECT_NEAR(f.AddRunFitParameters.x0[0], 24.0, 0.5);
    EXPECT_EQ(f.AmpPointsCount, 12);
    EXPECT_EQ(f.RunFitParameters.x0[0], 3.25);
    EXPECT_EQ(f.DefaultThreshold[0], 55.0f);
    EXPECT_EQ(f.MaxFluorAtCp[0], 66.0f);
    EXPECT_EQ(f.LateRiseReport, "kept");
}

}  // namespace
}  // namespace lumora
