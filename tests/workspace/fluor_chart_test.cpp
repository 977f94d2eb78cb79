// What the fluorescence chart shows: the series of the construction and of the all-channels
// view, the curves of an analysed run in the one-channel view, the all-channels normalisation,
// the one-tube mode, the additional standards, the melting view, the axis fit and the helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_driver.h"
#include "analysis/support/synthetic_run.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {
namespace {

// Tube series start here, after the design lines. In the all-channels view tube t of channel c is
// at B + c * tubes + t, where tubes is the plate's count and not the block size of 384.
constexpr int B = FluorChart::SeriesBase;

// Returns a reference into the chart's vector, so do not hold it across a call that adds or
// removes series.
const ChartSeries& S(const FluorChart& chart, int index) { return chart.Series[static_cast<std::size_t>(index)]; }

TEST(FluorChartSeries, TheConstructionMakesTwoBlocksOfTubeSeriesAfterTheDesignLines) {
    const FluorChart chart = MakeFluorChart();
    // Four design lines and two blocks of 384 tube series: 4 + 768 = 772.
    ASSERT_EQ(chart.Series.size(), 772u);
    EXPECT_EQ(S(chart, 0).Title, "Threashold_Series");
    EXPECT_EQ(S(chart, 1).Title, "mc_0");
    EXPECT_EQ(S(chart, 3).Title, "MC");
    EXPECT_EQ(S(chart, B).Title, "0");
    EXPECT_EQ(S(chart, B + 383).Title, "383");
    // The tube numbers restart in each block, and the trailing underscores, one more per block,
    // keep the titles apart.
    EXPECT_EQ(S(chart, B + 384).Title, "0_");
    EXPECT_EQ(S(chart, B + 767).Title, "383_");
    EXPECT_TRUE(std::none_of(chart.Series.begin(), chart.Series.end(), [](const ChartSeries& s) { return s.Active; }));
}

TEST(FluorChartSeries, AllChannelsOfLargePlatesAddThreeBlocksAndOneChannelRemovesThem) {
    struct Case {
        int tubes;
        int afterAll;
    };
    // Five channels of 384 tubes need 1920 series, plus 4 design lines. 192 tubes need only 960,
    // but that exceeds the 768 at hand and whole blocks are added, so the count is the same. 96 x
    // 5 = 480 fits without growth.
    for (const Case c : {Case{384, 1924}, Case{192, 1924}, Case{96, 772}, Case{48, 772}}) {
        FluorChart chart = MakeFluorChart();
        SetTubeSeriesCount(chart, c.tubes, 5);
        EXPECT_EQ(chart.Series.size(), static_cast<std::size_t>(c.afterAll)) << c.tubes;
        if (c.afterAll == 1924) {
            EXPECT_EQ(S(chart, B + 3 * 384 + 7).Title, "7___");
            EXPECT_EQ(S(chart, B + 1919).Title, "383____");
        }
        SetTubeSeriesCount(chart, c.tubes, 5);  // a second choice of the same item adds nothing
        EXPECT_EQ(chart.Series.size(), static_cast<std::size_t>(c.afterAll));
        // Going back to one channel restores the construction size whether or not blocks had been
        // added.
        SetTubeSeriesCount(chart, c.tubes, 0);
        EXPECT_EQ(chart.Series.size(), 772u) << c.tubes;
    }
}

// A run analysed as the frame analyses it: eight tubes, six of them rising in Fam.
class AnalysedRun : public ::testing::Test {
protected:
    // The order matters: the run is made and converted, then analysed, and only then does the
    // chart input point at it, because the tests compare the chart with the curves and thresholds
    // the analysis leaves in the buffers and the frame.
    void SetUp() override {
        test::SyntheticRunSpec spec;
        spec.Tubes = 8;
        spec.Cycles = 40;
        spec.ChannelRoles = 0x1;
        spec.Curve = [](int channel, int tube) {
            test::SyntheticCurve c;
            // Tubes 0 to 5 rise with midpoints at cycles 20 to 25, inside the 40 cycles; tubes 6
            // and 7 stay flat.
            c.Positive = channel == 0 && tube < 6;
            c.Midpoint = 20.0 + tube;
            return c;
        };
        run = test::MakeSyntheticRun(spec);
        test::ConvertSyntheticRun(run);
        AnalysisRequest request;
        request.Tests.resize(1);
        request.Settings.Current_Analysis = 2;
        report = Make_Analysis(*run.Frame, run.Buffers, nullptr, request);
        // A fatal failure in SetUp makes gtest skip the test body, so no test draws from a run
        // that was not analysed.
        ASSERT_TRUE(report.Ran);
        // Tube 7 is left unselected, so the tests have an inactive series to look at.
        for (int t = 0; t < 8; ++t) run.Frame->Tube_Selected[static_cast<std::size_t>(t)] = t != 7;
        // Each tube gets its own colour, so a series drawn with a neighbour's colour is noticed.
        for (int t = 0; t < kMaxTubes; ++t) colors[static_cast<std::size_t>(t)] = 0x100 + t;
        // The input keeps pointers into the fixture, so a change a test makes to the frame or the
        // buffers takes effect at the next DrawFluorCurves.
        input.Frame = run.Frame.get();
        input.Run = &run.Buffers;
        input.Source = ChartDataSource::RunFluorWork;
        input.FluorType = 0;
        input.CurrentAnalysis = 2;
        input.Plate = {8, 2, 4};
        input.TubeColors = colors;
    }

    test::SyntheticRun run;
    AnalysisReport report;
    std::array<std::int32_t, kMaxTubes> colors{};
    FluorChartInput input;
    FluorChart chart = MakeFluorChart();
};

TEST_F(AnalysedRun, OneChannelShowsTheWorkingCurveOfEverySelectedTubeInItsColour) {
    DrawFluorCurves(chart, input);
    const AnalysisFrameData& f = *run.Frame;
    // P is the number of points drawn, but consecutive tubes in the buffer lie PointsCount apart,
    // as the index in the loop below shows. The two counts must not be exchanged.
    const int P = f.AmpPointsCount;
    ASSERT_GT(P, 10);
    for (int t = 0; t < 8; ++t) {
        const ChartSeries& s = S(chart, B + t);
        EXPECT_EQ(s.Active, t != 7) << t;
        EXPECT_EQ(s.Color, static_cast<ColorRef>(0x100 + t));
        ASSERT_EQ(s.X.size(), static_cast<std::size_t>(P));
        // Cycles are numbered from 1, so point k has x = k + 1.
        EXPECT_EQ(s.X.front(), 1.0);
        EXPECT_EQ(s.X.back(), P);
        for (int k = 0; k < P; k += 7)
            EXPECT_EQ(s.Y[static_cast<std::size_t>(k)], run.Buffers.RunFluorWork[static_cast<std::size_t>(t * f.PointsCount + k)]);
    }
    // The rising tubes end far above where they start; the flat ones do not.
    EXPECT_GT(S(chart, B).Y.back() - S(chart, B).Y.front(), 300.0);
    EXPECT_LT(std::abs(S(chart, B + 6).Y.back() - S(chart, B + 6).Y.front()), 100.0);
    // Threshold line of the curve-point method: the channel's fluorescence at Cp, from 0 to P + 1.
    const ChartSeries& threshold = S(chart, FluorChart::kThreshold);
    EXPECT_TRUE(threshold.Active);
    // Counting both ends, 0 to P + 1 makes P + 2 points, one cycle beyond the curve on either
    // side.
    ASSERT_EQ(threshold.X.size(), static_cast<std::size_t>(P + 2));
    EXPECT_EQ(threshold.X.back(), P + 1);
    // The frame keeps the threshold as float and the series as double, hence the comparison in
    // float.
    EXPECT_FLOAT_EQ(static_cast<float>(threshold.Y[0]), f.MaxFluorAtCp[0]);
    EXPECT_EQ(ThresholdLabelValue(chart, input), std::optional<double>(f.MaxFluorAtCp[0]));
}

TEST_F(AnalysedRun, TheThresholdLineFollowsMethodAndNormalisation) {
    struct Case {
        bool cp, norm;
        int type;
        bool active;
    };
    // Source data: the line starts inactive; processed data with the baseline: active.
    for (const Case c : {Case{true, false, 2, false}, Case{false, false, 2, true}, Case{false, true, 0, true},
                         Case{true, true, 0, true}}) {
        input.CpMethod = c.cp;
        input.ANormOn = c.norm;
        input.CurrentAnalysis = c.type;
        // The same chart is redrawn for each case, so a draw must set the line's active state both
        // ways and not rely on a fresh chart.
        DrawFluorCurves(chart, input);
        EXPECT_EQ(S(chart, FluorChart::kThreshold).Active, c.active) << c.cp << c.norm << c.type;
        // The line's value is filled in even when the line is inactive, and the method chooses it:
        // fluorescence at Cp or the default threshold.
        const double expected = c.cp ? run.Frame->MaxFluorAtCp[0] : run.Frame->DefaultThreshold[0];
        EXPECT_FLOAT_EQ(static_cast<float>(S(chart, FluorChart::kThreshold).Y[0]), static_cast<float>(expected));
    }
    input.Source = ChartDataSource::RunFluor;
    input.CpMethod = true;
    DrawFluorCurves(chart, input);
    // The last case left the line active; drawing the unprocessed source must switch it off again.
    EXPECT_FALSE(S(chart, FluorChart::kThreshold).Active);
    // Source curves: as many points as the run has amplification measurements.
    EXPECT_EQ(S(chart, B).X.size(), 40u);
    EXPECT_EQ(S(chart, B).Y[3], run.Buffers.RunFluor[3]);
}

TEST_F(AnalysedRun, AnEmptyRunLeavesTheChartAsItIs) {
    DrawFluorCurves(chart, input);
    // A copy, not a reference, since the second draw works on the same series.
    const std::vector<double> before = S(chart, B).Y;
    // With no points the draw returns early: the old curves stay and remain active instead of
    // being cleared.
    run.Frame->PointsCount = 0;
    DrawFluorCurves(chart, input);
    EXPECT_EQ(S(chart, B).Y, before);
    EXPECT_TRUE(S(chart, B).Active);
}

TEST_F(AnalysedRun, TheAutomaticScaleTakesInZeroAndATenthOfTheSpan) {
    input.AutoButtonDown = true;
    DrawFluorCurves(chart, input);
    // Starting both ends at 0 is what takes zero into the range even when the curves lie wholly
    // above or below it. The loop covers the threshold line too, as long as it is active.
    double lo = 0.0;
    double hi = 0.0;
    for (const ChartSeries& s : chart.Series)
        if (s.Active)
            for (double y : s.Y) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
    // Both margins come from the span before widening, so neither end depends on the other's
    // margin.
    EXPECT_DOUBLE_EQ(chart.Left.Max, hi + 0.1 * (hi - lo));
    EXPECT_DOUBLE_EQ(chart.Left.Min, lo - 0.1 * (hi - lo));
    EXPECT_EQ(chart.Bottom, (AxisRange{0.0, run.Frame->AmpPointsCount + 1.0}));
}

TEST_F(AnalysedRun, TheGridRowWidensItsTubesLines) {
    SetTubeLineWidth(chart, 2, 0, 8, 2);
    // The selected tube is drawn two wider than the width passed in: 2 gives 4, and 1 gives 3
    // below.
    EXPECT_EQ(S(chart, B + 2).Width, 4);
    EXPECT_EQ(S(chart, B + 1).Width, 2);
    SetTubeLineWidth(chart, 3, 5, 8, 1);
    // In the all-channels view the tube is widened in each of the five channels, whose series lie
    // 8 apart, the plate's tube count.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(S(chart, B + c * 8 + 3).Width, 3) << c;
    EXPECT_EQ(S(chart, B + 4).Width, 1);
}

// A hand-made run: every curve a straight line between two values.
class FlatRun : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<AnalysisFrameData>();
        frame->TubeCount = 96;
        frame->PointsCount = 10;
        frame->AmpPointsCount = 10;
        // Ten points in five channels make 50 lines, and the header loop below marks them all with
        // the same measurement code.
        AllocRunBuffers(run, 96, 10 * 5, 1, 0);
        for (int line = 0; line < 50; ++line) run.Header(line, 0) = 1 << 2;
        for (int t = 0; t < 96; ++t) frame->Tube_Selected[static_cast<std::size_t>(t)] = 1;
        input.Frame = frame.get();
        input.Run = &run;
        input.Source = ChartDataSource::RunFluorWork;
        input.Plate = {96, 8, 12};
    }
    // The buffer is ordered by channel, then tube, then point. Dividing by 9 lets the last of the
    // ten points, k = 9, land exactly on the end value.
    void SetCurve(int channel, int tube, double from, double to) {
        for (int k = 0; k < 10; ++k)
            run.RunFluorWork[static_cast<std::size_t>((channel * 96 + tube) * 10 + k)] = from + (to - from) * k / 9.0;
    }
    std::unique_ptr<AnalysisFrameData> frame;
    RunBuffers run;
    FluorChartInput input;
    FluorChart chart = MakeFluorChart();
};

TEST_F(FlatRun, AllChannelsDrawOnlyTheShownChannelsNormalisedToTheirMaximum) {
    SetCurve(1, 5, 25.0, 250.0);
    input.FluorType = 5;
    DrawFluorCurves(chart, input);
    for (int i = 0; i < 480; ++i) EXPECT_EQ(S(chart, B + i).Active, i < 192) << i;  // Fam and Hex only
    EXPECT_EQ(chart.LeftAxisTitle, "Флуоресценция*");
    // The second channel starts 96 series after the first, straight after the plate's tubes,
    // though a construction block is 384 long.
    const ChartSeries& hex = S(chart, B + 96 + 5);
    EXPECT_EQ(hex.Color, ChannelColor[1]);
    EXPECT_DOUBLE_EQ(hex.Y.front(), 100.0);  // 1000 / 250 x 25
    EXPECT_DOUBLE_EQ(hex.Y.back(), 1000.0);
    // Fam has no positive maximum: drawn as it is.
    EXPECT_DOUBLE_EQ(S(chart, B + 5).Y.back(), 0.0);

    input.Modes.ScaleCoef = true;
    frame->ChannelScale[1] = 0.5;
    DrawFluorCurves(chart, input);
    // The channel's coefficient replaces the normalisation and is not applied on top of it: 25 x
    // 0.5 = 12.5, where 100 x 0.5 would give 50.
    EXPECT_DOUBLE_EQ(S(chart, B + 96 + 5).Y.front(), 12.5);

    // Five set bits show all five channels, so the last tube of the last channel becomes active
    // too. Deselecting that tube hides it in this view as well.
    frame->ChannelShowMask = 0x1F;
    DrawFluorCurves(chart, input);
    EXPECT_TRUE(S(chart, B + 4 * 96 + 95).Active);
    frame->Tube_Selected[95] = 0;
    DrawFluorCurves(chart, input);
    EXPECT_FALSE(S(chart, B + 4 * 96 + 95).Active);
}

TEST_F(FlatRun, TheOneTubeModeFollowsTheSelectedRowInTheTubeOrder) {
    input.FluorType = 5;
    input.Modes.OnlySinglePump = true;
    // Rows count from 1, so row 14 is tube index 13, and it is drawn in both shown channels.
    input.SelectedRow = 14;
    DrawFluorCurves(chart, input);
    EXPECT_TRUE(S(chart, B + 13).Active);
    EXPECT_TRUE(S(chart, B + 96 + 13).Active);
    EXPECT_FALSE(S(chart, B + 12).Active);
    // Row 14 in column order is the tube of row-major index 1 + 5 x 12 = 61.
    input.Modes.LocateColumn = true;
    // The two order flags are switched as a pair. Row 14 is position 13 counted from 0; with 8
    // plate rows that is column 1, row 5.
    input.Modes.LocateRow = false;
    DrawFluorCurves(chart, input);
    EXPECT_TRUE(S(chart, B + 61).Active);
    EXPECT_FALSE(S(chart, B + 13).Active);
}

TEST_F(FlatRun, CurvesFrom200To1200ScaleTheLeftAxisFromMinus120To1320) {
    for (int t = 0; t < 96; ++t) SetCurve(0, t, 200.0, 1200.0);
    input.CpMethod = false;
    input.CurrentAnalysis = 0;
    input.BaseLineOn = false;  // no threshold line
    DrawFluorCurves(chart, input);
    // The curves start at 200, but the range still includes 0, so the span is 1200 and each margin
    // 120.
    EXPECT_EQ(chart.Left, (AxisRange{-120.0, 1320.0}));
    EXPECT_EQ(chart.Bottom, (AxisRange{0.0, 11.0}));
    chart.LogY = true;
    AutoScaleAxes(chart, input, 15);
    // A logarithmic axis cannot reach zero or below, so the lower end becomes 1 instead of -120.
    EXPECT_EQ(chart.Left, (AxisRange{1.0, 1320.0}));
    // Only the upper end: the lower keeps its value.
    chart.Left = {5.0, 7.0};
    // Each bit of the last argument frees one axis end: 15 fits all four, 8 only the upper end of
    // the value axis.
    AutoScaleAxes(chart, input, 8);
    EXPECT_EQ(chart.Left, (AxisRange{5.0, 1320.0}));
    chart.Left = {5.0, 7.0};
    // With the button up, drawing leaves the axes as they were set.
    input.AutoButtonDown = false;
    DrawFluorCurves(chart, input);
    EXPECT_EQ(chart.Left, (AxisRange{5.0, 7.0}));
}

TEST_F(FlatRun, StandardsOfTheAdditionalRunAreDrawnDottedBlack) {
    RunBuffers addRun;
    AllocRunBuffers(addRun, 96, 8 * 5, 1, 0);
    frame->AddRunPointsCount = 8;
    // The additional run is laid out by its own count of 8 points, so tube 2 starts at 2 x 8 and
    // not at 2 x 10.
    for (int k = 0; k < 8; ++k) addRun.RunFluorWork[static_cast<std::size_t>(2 * 8 + k)] = 10.0 * k;
    // To be drawn, tube 2 is given a valid channel, the use code 1 and a positive concentration.
    // Tube 3 differs in the use code alone.
    frame->AddRunChannelValid[2] = 1;
    frame->AddRunTubeUsed[2] = 1;
    frame->AddRunTubeConc[2] = 100.0f;
    frame->AddRunChannelValid[3] = 1;
    frame->AddRunTubeUsed[3] = 2;  // a sample: not drawn
    frame->AddRunTubeConc[3] = 100.0f;
    input.AddRun = &addRun;
    input.AddRunLoaded = true;
    input.CurrentAnalysis = 1;
    DrawFluorCurves(chart, input);
    // In the one-channel view the standards follow the 96 tubes of the run itself, so standard
    // tube 2 is at 96 + 2.
    const ChartSeries& standard = S(chart, B + 96 + 2);
    EXPECT_TRUE(standard.Active);
    EXPECT_TRUE(standard.Dotted);
    EXPECT_EQ(standard.Color, kColorBlack);
    ASSERT_EQ(standard.Y.size(), 8u);
    EXPECT_EQ(standard.Y[7], 70.0);
    EXPECT_FALSE(S(chart, B + 96 + 3).Active);
    // On the qualitative page the additional run is not shown.
    input.CurrentAnalysis = 2;
    DrawFluorCurves(chart, input);
    // The points are removed, not just the active flag, so no standard is left over from the
    // quantitative page.
    EXPECT_TRUE(S(chart, B + 96 + 2).Y.empty());
}

TEST_F(FlatRun, TheMeltingViewDrawsTheFineGridWithTheDerivativeTurnedOver) {
    // The measured points and the fine grid have different counts, 4 and 3, which shows which of
    // them a curve or an axis was taken from.
    frame->McPointsCount = 4;
    frame->McFinePointsCount = 3;
    frame->McFineTemp = {60.0, 60.5, 61.0};
    // Fluorescence is 7 and the derivative 2 throughout, so a single value tells which array was
    // drawn.
    frame->McFineFluor.assign(5 * 96 * 3, 7.0);
    frame->McFineDerivative.assign(5 * 96 * 3, 2.0);
    run.McTemp = {60.0, 61.0, 62.0, 63.0};
    input.CurrentAnalysis = 3;
    input.CpCtMethodItem = 2;
    input.NegativeDerivative = true;
    DrawFluorCurves(chart, input);
    const ChartSeries& s = S(chart, B + 4);
    EXPECT_EQ(s.X, (std::vector<double>{60.0, 60.5, 61.0}));
    EXPECT_EQ(s.Y, (std::vector<double>{-2.0, -2.0, -2.0}));
    EXPECT_FALSE(S(chart, FluorChart::kThreshold).Active);
    // The bottom axis goes one degree past the measured temperatures of 60 to 63, not past the
    // fine grid, which ends at 61.
    EXPECT_EQ(chart.Bottom, (AxisRange{59.0, 64.0}));
    input.CpCtMethodItem = 0;
    DrawFluorCurves(chart, input);
    // The sign is still set to negative here, but it turns over the derivative only; the
    // fluorescence stays at +7.
    EXPECT_EQ(S(chart, B + 4).Y.front(), 7.0);
    // The temperature cursor sits in the middle of the bottom axis.
    input.ViewXDown = true;
    DrawFluorCurves(chart, input);
    EXPECT_TRUE(S(chart, FluorChart::kMc).Active);
    // The middle of 59 to 64 is 61.5.
    EXPECT_EQ(S(chart, FluorChart::kMc).X.front(), 61.5);
    EXPECT_TRUE(chart.CursorLabel.Visible);
    // Only the whole degrees are looked for, so the check does not depend on how the rest of the
    // caption is formatted.
    EXPECT_NE(chart.CursorLabel.Caption.find("61"), std::string::npos);
}

TEST_F(FlatRun, MeltingWindowsOfTheChosenTestBecomeVerticalLines) {
    TestTable tests;
    // Six temperatures form three windows with two entries each. Fam takes the even indexes, here
    // 70, 0 and 74, and Hex the odd ones, 71, 73 and 75. A zero means no window.
    tests[0].Temperature_Mutation = {70.0, 71.0, 0.0, 73.0, 74.0, 75.0};
    tests[0].Names_Mutation[0] = "A";
    tests[0].Names_Mutation[1] = "G";
    frame->McFinePointsCount = 2;
    frame->McFineTemp = {60.0, 61.0};
    frame->McFineDerivative.assign(5 * 96 * 2, 1.0);
    input.Tests = &tests;
    input.CountTest = 1;
    input.TestTypeValue = 0;
    input.CurrentAnalysis = 9;
    input.CpCtMethodItem = 2;
    input.ViewPickDown = true;
    DrawFluorCurves(chart, input);
    EXPECT_TRUE(S(chart, FluorChart::kMc0).Active);
    EXPECT_EQ(S(chart, FluorChart::kMc0).X, (std::vector<double>{70.0, 70.0}));
    EXPECT_FALSE(S(chart, FluorChart::kMc1).Active);  // window 2 is 0
    EXPECT_FALSE(chart.WindowLabels[1].Visible);
    // There are only two window series of their own, so the third window borrows the threshold
    // series.
    EXPECT_EQ(S(chart, FluorChart::kThreshold).X.front(), 74.0);
    EXPECT_EQ(chart.WindowLabels[0].Caption, "A");
    // The first window carries the first name alone and the third both names joined.
    EXPECT_EQ(chart.WindowLabels[2].Caption, "AG");
    // Drawing also writes to the frame: the test's temperatures are copied there, including index
    // 3, which Fam does not show.
    EXPECT_EQ(frame->McTempWindow[3], 73.0);
    // Hex takes the odd windows.
    input.FluorType = 1;
    DrawFluorCurves(chart, input);
    // The middle window, hidden for Fam by its zero, appears for Hex, whose value is at index 2 x
    // 1 + 1 = 3.
    EXPECT_EQ(S(chart, FluorChart::kMc1).X.front(), 73.0);
    // The all-tests entry draws no windows.
    input.TestTypeValue = -3;
    DrawFluorCurves(chart, input);
    EXPECT_FALSE(S(chart, FluorChart::kMc0).Active);
    EXPECT_FALSE(S(chart, FluorChart::kThreshold).Active);
}

TEST(FluorChartHelpers, TheDataSourceFollowsTheButtonTheViewAndTheFilter) {
    // The arguments are the button for processed data, the melting view and the filter. The filter
    // counts only when the first two are both true; for amplification curves it changes nothing.
    EXPECT_EQ(ChooseChartData(true, false, true), ChartDataSource::RunFluorWork);
    EXPECT_EQ(ChooseChartData(true, true, true), ChartDataSource::McDerivativeFiltered);
    EXPECT_EQ(ChooseChartData(true, true, false), ChartDataSource::McDerivative);
    EXPECT_EQ(ChooseChartData(false, false, true), ChartDataSource::RunFluor);
    EXPECT_EQ(ChooseChartData(false, true, false), ChartDataSource::McFluor);
    EXPECT_EQ(BackWallColor(0), 0xF2E8DFu);
    EXPECT_EQ(BackWallColor(4), 0xD9D9FFu);
    EXPECT_EQ(BackWallColor(5), kColorInfoBk);
    EXPECT_EQ(BackWallColor(6), kColorBlack);
}

TEST(FluorChartHelpers, SourcePointsCountOnlyTheAmplificationMeasurements) {
    RunBuffers run;
    AllocRunBuffers(run, 1, 4 * 5 * 2, 2, 0);
    // The code sits above the two low bits of the header. Five channels and the factor 2 give 10
    // lines per point: points 0 and 1 have code 1, point 2 code 2 and point 3 code 3. Codes 1 and
    // 2 are counted, 3 is not, so four points give 3; the first two alone give 2.
    for (int line = 0; line < 40; ++line) run.Header(line, 0) = (line < 20 ? 1 : line < 30 ? 2 : 3) << 2;
    EXPECT_EQ(SourceAmplificationPoints(run, 4), 3);
    EXPECT_EQ(SourceAmplificationPoints(run, 2), 2);
}

TEST(FluorChartHelpers, MeltingStandardsAreReadWhileThreeCharactersRemain) {
    // After 2,5 only a blank and the 7 remain, two characters, so the last number is dropped. In
    // the next line the rest is long enough and 3,25 is read.
    EXPECT_EQ(ReadMcStandardNumbers("1,5 2,5 7"), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(ReadMcStandardNumbers("1,5 2,5 3,25"), (std::vector<double>{1.5, 2.5, 3.25}));
    EXPECT_EQ(ReadMcStandardNumbers("1.5\t\t20.5"), (std::vector<double>{1.5, 20.5}));
    EXPECT_TRUE(ReadMcStandardNumbers("").empty());
    TEST_INFO test;
    // The trailing blank matters: it makes the rest after the 2 three characters long, so the
    // one-digit 3 is still read.
    test.MeltCurve.Homozygote_1 = "1 2 3 ";
    test.MeltCurve.Homozygote_1_second = "4 5 6 ";
    EXPECT_EQ(LoadMcStandardCurve(test, 0, 1), (std::vector<double>{1, 2, 3}));
    // The second argument is the channel: 0 reads the first text, 1 the one ending in _second. A
    // standard left unfilled, as number 3 is, gives an empty curve.
    EXPECT_EQ(LoadMcStandardCurve(test, 1, 1), (std::vector<double>{4, 5, 6}));
    EXPECT_TRUE(LoadMcStandardCurve(test, 0, 3).empty());
}

TEST(FluorChartHelpers, FixedTextRoundsToFourDigitsAndOneDecimal) {
    const NumberSeparators dot{".", ""};
    EXPECT_EQ(FixedText(23.456, 4, 1, dot), "23.5");
    EXPECT_EQ(FixedText(-1.0, 4, 1, dot), "-1.0");
    EXPECT_EQ(FixedText(0.0, 4, 1, dot), "0.0");
    // Rounding to four significant digits comes first, so 1234.56 becomes 1235 and the decimal is
    // then a padded 0. The thousands separator passed in is not inserted.
    EXPECT_EQ(FixedText(1234.56, 4, 1, NumberSeparators{",", " "}), "1235,0");
    // Six digits before the point exceed the precision of four, so the text changes to exponent
    // form.
    EXPECT_EQ(FixedText(123456.0, 4, 1, dot), "1.235E5");
}

}  // namespace
}  // namespace lumora
