/*
 * Checks which processing stage becomes the working curve and what a complete analysis writes and
 * reports. The stage test fills every stage buffer with a different number, so the copied number
 * shows the choice. The other tests run Make_Analysis on a small synthetic run; it puts its
 * results into the frame and buffers passed in and returns a report. Because those inputs are
 * changed, each test builds its own run.
 */
#include "analysis/analysis_driver.h"
#include "analysis/support/synthetic_run.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(SelectProcessingStage, TableOfSwitches) {
    auto frame = std::make_unique<AnalysisFrameData>();
    frame->TubeCount = 1;
    frame->PointsCount = 1;
    RunBuffers run;
    AllocRunBuffers(run, 1, 5, 1, 0);
    run.RunStageNoBaseline[0] = 1;
    run.RunStageBaseline[0] = 2;
    run.RunStageFitNormCp[0] = 3;
    run.RunStageFitNormCt[0] = 4;
    run.RunStageFit[0] = 5;
    run.RunStageNormCp[0] = 6;
    run.RunStageNormCt[0] = 7;
    struct Case {
        bool baseline, fit, norm, cp;
        double stage;
    };
    // Each row gives the baseline, fit, norm and cp switches, then the expected mark. The first
    // row shows that a baseline switched off decides alone, although the other three are on. With
    // norm off, fit decides between 5 and 2.
    const Case cases[] = {
        {false, true, true, true, 1}, {true, false, false, true, 2}, {true, true, true, true, 3},
        {true, true, true, false, 4}, {true, true, false, false, 5}, {true, false, true, true, 6},
        {true, false, true, false, 7},
    };
    for (const auto& c : cases) {
        AnalysisSettings s;
        s.BaseLine_On = c.baseline;
        s.Fit_On = c.fit;
        s.ANorm_On = c.norm;
        s.Cp_Method = c.cp;
        SelectProcessingStage(*frame, run, nullptr, false, s);
        EXPECT_EQ(run.RunFluorWork[0], c.stage);
    }
}

test::SyntheticRun SmallRun() {
    test::SyntheticRunSpec spec;
    spec.Tubes = 8;
    spec.ChannelRoles = 0x1;
    spec.Curve = [](int channel, int tube) {
        test::SyntheticCurve c;
        // Tubes 0 to 5 are positive with midpoints 20 to 25; tubes 6 and 7 stay negative. Tests
        // that expect a Ct above 0 must look at a positive tube.
        c.Positive = channel == 0 && tube < 6;
        c.Midpoint = 20.0 + tube;
        c.Amplitude = 1500.0;
        return c;
    };
    auto run = test::MakeSyntheticRun(spec);
    test::ConvertSyntheticRun(run);
    return run;
}

TEST(AnalysisDriver, BaselineIsSwitchedOnAndTheThresholdLineFollowsTheSwitch) {
    auto run = SmallRun();
    AnalysisRequest request;
    request.Tests.resize(1);
    // Asks for no baseline on purpose: the report must say that the analysis turned it on by
    // itself.
    request.Settings.BaseLine_On = false;
    request.Settings.Current_Analysis = 0;
    const auto report = Make_Analysis(*run.Frame, run.Buffers, nullptr, request);
    EXPECT_TRUE(report.BaseLineTurnedOn);
    EXPECT_FALSE(report.ThresholdLineActive);
    // The working curves are now a stage of the baseline switch on (normalised Cp here).
    EXPECT_EQ(run.Buffers.RunFluorWork, run.Buffers.RunStageNormCp);
    EXPECT_GT(run.Frame->CtValue[0], 0.0);
}

TEST(AnalysisDriver, OneStandardOnTheTargetChannelWarnsAfterTheResults) {
    auto run = SmallRun();
    // Tube 0 is the only standard, one too few for a curve.
    run.Frame->TubeUsed[0] = 1;
    run.Frame->TubeConc[0] = 1000.0f;
    AnalysisRequest request;
    request.Tests.resize(1);
    request.Settings.Current_Analysis = 1;
    request.View.FluorType = 0;
    request.TargetChannel = 0;
    const auto report = Make_Analysis(*run.Frame, run.Buffers, nullptr, request);
    // Must stop the test when it fails, since back() on an empty list is undefined.
    ASSERT_FALSE(report.Messages.empty());
    EXPECT_EQ(report.Messages.back().Key, "WarningSC_str");
    EXPECT_EQ(report.Channels[0].StandardCurve, StandardCurveState::TooFewStandards);
    // The missing standard curve must not keep the Ct values from being computed.
    EXPECT_GT(run.Frame->CtValue[0], 0.0);
}

TEST(AnalysisDriver, AdditionalStandardsJoinTheStandardCurve) {
    auto run = SmallRun();
    auto add = SmallRun();
    AnalysisFrameData& f = *run.Frame;
    f.AddRunPointsCount = add.Frame->PointsCount;
    for (int t = 0; t < 8; ++t) {
        // Gives all eight tubes the same use first; the loop below then overrides tubes 1 and 3,
        // so the order matters.
        f.AddRunTubeUsed[static_cast<std::size_t>(t)] = 2;
        f.AddRunTubeChannelMask[static_cast<std::size_t>(t)] = 0x1;
    }
    // Two standards in the main run, two more in the additional run.
    for (int t : {0, 2}) {
        // For t = 0 and 2 the main run gets tubes 0 and 2 with 1e6 and about 333333, the
        // additional run tubes 1 and 3 with 1e5 and about 33333.
        f.TubeUsed[static_cast<std::size_t>(t)] = 1;
        f.TubeConc[static_cast<std::size_t>(t)] = static_cast<float>(1e6 / (t + 1));
        f.AddRunTubeUsed[static_cast<std::size_t>(t + 1)] = 1;
        f.AddRunTubeConc[static_cast<std::size_t>(t + 1)] = static_cast<float>(1e5 / (t + 1));
    }
    AnalysisRequest request;
    request.Tests.resize(1);
    request.Settings.Current_Analysis = 1;
    request.Settings.Cp_Method = false;
    request.Settings.ANorm_On = false;
    // The main run is analysed first; then, with the additional run loaded, its curves.
    Make_Analysis(f, run.Buffers, nullptr, request);
    request.AddRunLoaded = true;
    // Passes the same frame again, now with the additional buffers, so add has to live until this
    // call is done.
    Make_Analysis(f, run.Buffers, &add.Buffers, request);
    // Two standards from each run make four points on one curve.
    EXPECT_EQ(f.StdCurve.StdCurve_Count[0], 4);
    EXPECT_GT(f.AddRunCtValue[1], 0.0);
    EXPECT_EQ(f.AddRunAmpPointsCount, 45);
}

}  // namespace
}  // namespace lumora
