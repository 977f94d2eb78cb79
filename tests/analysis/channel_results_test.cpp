/*
 * Runs CalculateChannelResults on a small made-up plate and checks the cycles, quantities,
 * standard curve and messages it leaves. A test fills curves or Cp values in a Bench, then calls
 * Compute, which writes cycles and quantities into the frame and returns the messages and curve
 * state. The cycle comes first and the quantities build on it, so many tests set the cycle
 * directly. In a cycle, -1 means the tube was not evaluated and 0 that its curve never reached the
 * threshold; a quantity that cannot be given is -1.
 */
#include "analysis/channel_results.h"
#include "analysis/standard_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace lumora {
namespace {

// A small frame with working curves of `points` points per tube, all channels valid.
struct Bench {
    // The constructor sizes the buffers and the frame from these two values. Changing one later
    // would shift the offsets in SetCurve without moving the buffers.
    int tubes = 8;
    int points = 10;
    std::unique_ptr<AnalysisFrameData> frame = std::make_unique<AnalysisFrameData>();
    RunBuffers run;
    AnalysisSettings settings;
    std::vector<AnalysisTest> tests{AnalysisTest{}};
    ResultViewState view;

    Bench() {
        AllocRunBuffers(run, tubes, points * 5, 1, 0);
        frame->TubeCount = tubes;
        frame->PointsCount = points;
        frame->AmpPointsCount = points;
        // With this off the cycle is read from the curve. Tests that need an exact cycle turn it
        // on and ANorm_On off; Ct is then CpValue + 1, so a Cp of 19 stands for Ct 20.
        settings.Cp_Method = false;
        settings.ANorm_On = true;
        for (int t = 0; t < tubes; ++t) {
            // Tubes start as 2; a test turns one into a standard by setting 1 and a concentration.
            frame->TubeUsed[static_cast<std::size_t>(t)] = 2;
            for (int c = 0; c < 5; ++c) frame->ChannelValid[static_cast<std::size_t>(frame->Cell(c, t))] = 1;
        }
        frame->DefaultThreshold.fill(20.0f);
    }
    void SetCurve(int channel, int tube, std::vector<double> y) {
        // A short curve is held at its last value up to the tenth point, so it can cross the
        // threshold only within the points listed; a longer one is cut.
        y.resize(static_cast<std::size_t>(points), y.empty() ? 0.0 : y.back());
        std::copy(y.begin(), y.end(), run.RunFluorWork.begin() + static_cast<std::ptrdiff_t>((channel * tubes + tube) * points));
    }
    double& Ct(int c, int t) { return frame->CtValue[static_cast<std::size_t>(frame->Cell(c, t))]; }
    double& Conc(int c, int t) { return frame->ConcValue[static_cast<std::size_t>(frame->Cell(c, t))]; }
    double& ConcLog(int c, int t) { return frame->ConcLogValue[static_cast<std::size_t>(frame->Cell(c, t))]; }
    // The input only points at members of this Bench. The frame is kept between calls, so a second
    // Compute has to overwrite the results of the first.
    ChannelResultsOutput Compute(int channel, int type) {
        settings.Current_Analysis = type;
        ChannelResultsInput input;
        input.Settings = &settings;
        input.Tests = &tests;
        input.View = &view;
        input.Run = &run;
        return CalculateChannelResults(*frame, channel, false, input);
    }
};

TEST(ThresholdCycle, InterpolatesTheCrossingAndCountsFromCycleOne) {
    Bench b;
    b.SetCurve(0, 0, {0, 0, 10, 30, 60});
    b.SetCurve(0, 1, {5, 20, 20, 40});  // the first walked point already reaches the threshold
    b.SetCurve(0, 2, {0, 1, 2, 3});     // never reaches it
    b.Compute(0, 5);
    // The threshold 20 lies halfway between 10 at point 2 and 30 at point 3: 2 + (20 - 10) / 20 =
    // 2.5, plus 1 because cycles count from one.
    EXPECT_DOUBLE_EQ(b.Ct(0, 0), 3.5);
    EXPECT_DOUBLE_EQ(b.Ct(0, 1), 2.0);  // crossing 0 + (20 - 5) / 15
    EXPECT_EQ(b.Ct(0, 2), 0.0);
}

TEST(ThresholdCycle, EqualNeighboursAtTheThresholdGiveTheStartPoint) {
    Bench b;
    b.SetCurve(0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.frame->DefaultThreshold[0] = 0.0f;
    b.frame->CtEstimate[0] = 12;  // start = 2: the walk begins at point 3 with d = 0
    b.Compute(0, 5);
    // Interpolating between two equal values would divide 0 by 0; the start point 2 plus 1 is
    // taken instead.
    EXPECT_DOUBLE_EQ(b.Ct(0, 0), 3.0);
}

TEST(ThresholdCycle, CpMethodWithoutNormalisationIsCpPlusOne) {
    Bench b;
    b.settings.Cp_Method = true;
    b.settings.ANorm_On = false;
    b.frame->CpValue[0] = 21.37;
    b.Compute(0, 5);
    EXPECT_DOUBLE_EQ(b.Ct(0, 0), 22.37);
}

TEST(ThresholdCycle, NoResultForInvalidChannelsOtherTestsAndMeltingTypes) {
    Bench b;
    b.SetCurve(0, 0, {0, 0, 10, 30, 60});
    b.SetCurve(0, 1, {0, 0, 10, 30, 60});
    b.frame->ChannelValid[static_cast<std::size_t>(b.frame->Cell(0, 1))] = 0;
    b.frame->TubeTest[2] = 3;
    b.SetCurve(0, 2, {0, 0, 10, 30, 60});
    b.view.TestFilter = 0;
    b.Compute(0, 5);
    EXPECT_DOUBLE_EQ(b.Ct(0, 0), 3.5);
    EXPECT_EQ(b.Ct(0, 1), -1.0);
    EXPECT_EQ(b.Ct(0, 2), -1.0);
    // The filter is lifted first, so the -1 below can come only from the analysis type, and it
    // must replace the 3.5 just computed.
    b.view.TestFilter = -1;
    b.Compute(0, 3);
    EXPECT_EQ(b.Ct(0, 0), -1.0);
}

TEST(RelativeQuantitation, QuarterForTwoCyclesLater) {
    Bench b;
    b.settings.Cp_Method = true;
    b.settings.ANorm_On = false;
    b.settings.Reference_ANALYSIS = 2;
    b.frame->RelativeRefTube[0] = 3;
    b.frame->CpValue[static_cast<std::size_t>(b.frame->Cell(0, 3))] = 19.0;  // Ct 20
    b.frame->CpValue[static_cast<std::size_t>(b.frame->Cell(0, 4))] = 21.0;  // Ct 22
    b.Compute(0, 0);
    // The tube needs two cycles more than the reference: 2^(20 - 22) = 0.25. The reference against
    // itself gives 2^0 = 1.
    EXPECT_DOUBLE_EQ(b.Conc(0, 4), 0.25);
    EXPECT_DOUBLE_EQ(b.Conc(0, 3), 1.0);
}

TEST(RelativeQuantitation, RefusesEfficiencyOutsideTenToTwoHundredPercent) {
    for (int efficiency : {5, 250}) {
        Bench b;
        b.settings.Cp_Method = true;
        b.settings.ANorm_On = false;
        b.settings.Efficiency_PCR = efficiency;
        b.frame->CpValue[0] = 20.0;
        const auto out = b.Compute(0, 0);
        EXPECT_EQ(b.Conc(0, 0), -1.0);
        // One message for the whole channel, although all eight tubes are valid.
        ASSERT_EQ(out.Messages.size(), 1u);
        EXPECT_EQ(out.Messages[0].Key, "EfficiencyRange_str");
    }
}

TEST(RelativeQuantitation, ReferenceTubeOutsideThePlateOrWithoutCtGivesNoQuantities) {
    // The plate has tubes 0 to 7, so -1 and 8 lie just outside it, while 5 is a real tube whose
    // channel is made invalid below.
    for (int reference : {-1, 8, 5}) {
        Bench b;
        b.settings.Cp_Method = true;
        b.settings.ANorm_On = false;
        b.settings.Reference_ANALYSIS = 2;
        b.frame->RelativeRefTube[0] = reference;
        b.frame->ChannelValid[static_cast<std::size_t>(b.frame->Cell(0, 5))] = 0;  // tube 5 has no Ct
        b.frame->CpValue[0] = 20.0;
        const auto out = b.Compute(0, 0);
        EXPECT_EQ(b.Conc(0, 0), -1.0) << reference;
        EXPECT_EQ(b.ConcLog(0, 0), -1.0) << reference;
        ASSERT_EQ(out.Messages.size(), 1u);
        EXPECT_EQ(out.Messages[0].Key, "RefTubeInvalid_str");
    }
}

TEST(AbsoluteQuantitation, StandardCurveOfTheWorkedExample) {
    Bench b;
    b.settings.Cp_Method = true;
    b.settings.ANorm_On = false;
    b.frame->TubeUsed[0] = 1;
    b.frame->TubeConc[0] = 100.0f;   // log10 2
    b.frame->TubeUsed[1] = 1;
    b.frame->TubeConc[1] = 1000.0f;  // log10 3
    b.frame->CpValue[0] = 29.0;
    b.frame->CpValue[1] = 25.7;
    b.frame->CpValue[2] = 27.35;     // Ct 28.35
    const auto out = b.Compute(0, 1);
    EXPECT_EQ(out.StandardCurve, StandardCurveState::Ok);
    const auto& curve = b.frame->StdCurve;
    // The standards have Ct 30 at log 2 and 26.7 at log 3, so the slope is (26.7 - 30) / (3 - 2) =
    // -3.3 and the intercept 30 + 2 x 3.3 = 36.6.
    EXPECT_NEAR(curve.StdCurve_Coef[0][1], -3.3, 1e-9);
    EXPECT_NEAR(curve.StdCurve_Coef[0][0], 36.6, 1e-9);
    EXPECT_EQ(curve.StdCurve_Count[0], 2);
    EXPECT_EQ(curve.StdCurve_Sigma[0], 0.0);
    // Two values per standard, all the logarithms first and then all the cycles: index 1 is the
    // log and index 3 the Ct of the second standard.
    ASSERT_EQ(curve.StdCurve_Points[0].size(), 4u);
    EXPECT_NEAR(curve.StdCurve_Points[0][1], 3.0, 1e-6);
    EXPECT_NEAR(curve.StdCurve_Points[0][3], 25.7 + 1.0, 1e-9);
    // The line gives (28.35 - 36.6) / -3.3 = 2.5, and 10^2.5 is 316.2. ConcLogValue holds that
    // logarithm plus 1, hence 3.5.
    EXPECT_NEAR(b.ConcLog(0, 2), 3.5, 1e-9);
    EXPECT_NEAR(b.Conc(0, 2), 316.2, 0.05);
    // A standard keeps the concentration entered for it instead of one read back from the line.
    EXPECT_EQ(b.Conc(0, 0), 100.0);
    EXPECT_EQ(EfficiencyFromSlope(curve.StdCurve_Coef[0][1], curve.StdCurve_Coef[0][0]), 100);
}

TEST(AbsoluteQuantitation, ManyStandardsFitALeastSquaresLine) {
    Bench b;
    b.tubes = 8;
    b.settings.Cp_Method = true;
    b.settings.ANorm_On = false;
    for (int t = 0; t < 5; ++t) {
        b.frame->TubeUsed[static_cast<std::size_t>(t)] = 1;
        b.frame->TubeConc[static_cast<std::size_t>(t)] = static_cast<float>(std::pow(10.0, t + 1));
        // The last -1 cancels the one added to Cp, so Ct is 35 - 3.32 x log, off by 0.1 in turn.
        // These offsets leave the fitted slope unchanged but make sigma positive.
        b.frame->CpValue[static_cast<std::size_t>(t)] = 35.0 - 3.32 * (t + 1) + (t % 2 ? 0.1 : -0.1) - 1.0;
    }
    const auto out = b.Compute(0, 1);
    EXPECT_EQ(out.StandardCurve, StandardCurveState::Ok);
    EXPECT_EQ(b.frame->StdCurve.StdCurve_Count[0], 5);
    EXPECT_NEAR(b.frame->StdCurve.StdCurve_Coef[0][1], -3.32, 0.05);
    EXPECT_GT(b.frame->StdCurve.StdCurve_Sigma[0], 0.0);
    EXPECT_EQ(b.frame->StdCurve.StdCurve_Points[0].size(), 10u);
}

TEST(AbsoluteQuantitation, DegenerateStandardsGiveNoQuantitiesAndAMessage) {
    struct Case {
        std::vector<float> concentrations;
        StandardCurveState state;
        std::size_t messages;
    };
    const Case cases[] = {
        {{100.0f}, StandardCurveState::TooFewStandards, 0},
        {{100.0f, 100.0f}, StandardCurveState::Degenerate, 1},
        {{100.0f, 100.0f, 100.0f}, StandardCurveState::Degenerate, 1},
    };
    for (const auto& c : cases) {
        Bench b;
        b.settings.Cp_Method = true;
        b.settings.ANorm_On = false;
        for (std::size_t t = 0; t < c.concentrations.size(); ++t) {
            b.frame->TubeUsed[t] = 1;
            b.frame->TubeConc[t] = c.concentrations[t];
            b.frame->CpValue[t] = 25.0 + static_cast<double>(t);
        }
        b.frame->CpValue[6] = 26.0;
        b.ConcLog(0, 6) = 3.0;  // a value of an earlier computation must not survive
        const auto out = b.Compute(0, 1);
        EXPECT_EQ(out.StandardCurve, c.state);
        EXPECT_EQ(out.Messages.size(), c.messages);
        EXPECT_EQ(b.Conc(0, 6), -1.0);
        EXPECT_EQ(b.ConcLog(0, 6), -1.0);
        EXPECT_EQ(b.frame->StdCurve.StdCurve_Count[0], 0);
    }
}

// A tube without a cycle has no quantity, whatever the method: neither a tube of another test
// than the one shown (-1) nor a curve that stayed under the threshold (0).
TEST(AbsoluteQuantitation, NoQuantityWithoutACycleWhateverTheMethod) {
    for (const bool cp : {false, true}) {
        SCOPED_TRACE(cp ? "Cp" : "Ct");
        Bench b;
        b.settings.Cp_Method = cp;
        // The same 20 as the default threshold, so both passes are expected to find the same
        // cycles on these curves.
        b.frame->MaxFluorAtCp.fill(20.0f);
        b.frame->TubeUsed[0] = 1;
        b.frame->TubeConc[0] = 100.0f;
        b.SetCurve(0, 0, {0, 0, 10, 30, 60});  // Ct 3.5
        b.frame->TubeUsed[1] = 1;
        b.frame->TubeConc[1] = 1000.0f;
        b.SetCurve(0, 1, {0, 10, 30, 60});     // Ct 2.5
        b.SetCurve(0, 2, {0, 1, 2, 3});        // under the threshold
        b.frame->TubeTest[3] = 1;              // another test
        b.SetCurve(0, 3, {0, 0, 10, 30, 60});
        b.SetCurve(0, 4, {0, 0, 0, 10, 30, 60});
        b.view.TestFilter = 0;
        b.Compute(0, 1);
        ASSERT_EQ(b.Ct(0, 2), 0.0);
        ASSERT_EQ(b.Ct(0, 3), -1.0);
        // The standards give log = 5.5 - Ct. Without a check of the cycle, Ct 0 would pass for log
        // 5.5, a very large quantity.
        for (const int t : {2, 3}) {
            EXPECT_EQ(b.Conc(0, t), -1.0) << t;
            EXPECT_EQ(b.ConcLog(0, t), -1.0) << t;
        }
        // Its Ct is 4.5, so the log is 5.5 - 4.5 = 1.
        EXPECT_NEAR(b.Conc(0, 4), 10.0, 1e-9);  // one cycle after the 100 standard
    }
}

TEST(Verdicts, PositiveWhenValidWithCt) {
    Bench b;
    b.SetCurve(0, 0, {0, 0, 10, 30, 60});
    b.SetCurve(0, 1, {0, 0, 1, 2, 3});
    b.frame->ChannelValid[static_cast<std::size_t>(b.frame->Cell(0, 2))] = 0;
    b.Compute(0, 2);
    EXPECT_EQ(b.Conc(0, 0), 1.0);
    EXPECT_EQ(b.Conc(0, 1), -1.0);
    EXPECT_EQ(b.Conc(0, 2), -1.0);
    // The maximum is stored for verdicts too, and here it equals the positive verdict of tube 0.
    EXPECT_EQ(b.frame->ConcLogMax[0], 1.0);
}

TEST(MicrobialQuantities, WithoutGroupsFromFortyFiveCycles) {
    Bench b;
    b.settings.Cp_Method = true;
    b.settings.ANorm_On = false;
    b.frame->CpValue[static_cast<std::size_t>(b.frame->Cell(2, 4))] = 27.0;  // Ct 28
    b.frame->TubeCopyCode.fill(0);  // no sequence numbers: no groups
    b.Compute(2, 10);
    // (45 - 28) / 3.4 is 5; no standard is needed for this type.
    EXPECT_NEAR(b.Conc(2, 4), (45.0 - 28.0) / 3.4, 1e-12);
}

TEST(StandardCurve, EfficiencyAndLineHelpers) {
    EXPECT_EQ(EfficiencyFromSlope(0.0, 30.0), 0);
    // 10^(1 / 3.4) - 1 is 96.8 percent, so the fraction is cut, not rounded. A slope of 0 gives 0
    // instead of a division by zero.
    EXPECT_EQ(EfficiencyFromSlope(-3.4, 40.0), 96);
    double x[2] = {1.0, 0.0};
    const double y[2] = {30.0, 33.3};
    double intercept = 0, slope = 0;
    FitStandardCurveTwoPoints(x, y, intercept, slope);
    // The fit writes to the caller's array: an x of 0 becomes 0.001, which is why x is not const
    // while y is.
    EXPECT_EQ(x[1], 0.001);
    EXPECT_TRUE(std::isfinite(slope));
    // Both values are exact ties and go to the even tenth; rounding half up would give 0.3 for the
    // first.
    EXPECT_DOUBLE_EQ(RoundToTenth(0.25), 0.2);
    EXPECT_DOUBLE_EQ(RoundToTenth(0.75), 0.8);
}

}  // namespace
}  // namespace lumora
