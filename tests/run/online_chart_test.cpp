// The on-line frame's charts as data: the curve source, the baseline window, the full redraw
// and the incremental update of a fetch, the value axis rules and the temperature chart.
#include "run/online_chart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumora {
namespace {

// A run of 96 tubes, one exposure, whose tube t reads 100 + 10 x d + t in channel c at
// measurement d (all three arrays), every tube taking part.
struct OnLineCurves : ::testing::Test {
    // RedrawOnLineCurves and AddOnLineMeasures read these arrays through the pointer that Input
    // sets, so one fixture serves both the full redraw and the incremental update.
    RunningArrays a;
    std::array<std::uint8_t, 384> enable{};
    std::array<std::int32_t, 384> colors{};
    OnLineFluorChart chart;
    ChartScale scale = InitialFluorScale();

    // Calibrated and corrected values lie 1 and 2 above the signal, and channels lie 1000 apart,
    // so a wrong array, channel, tube or measurement shows up as a wrong number. Tube 7 of channel
    // 1 at measurement 3 holds 100 + 30 + 7 + 1000 = 1137 in FluorSignal.
    void SetUp() override {
        ASSERT_TRUE(AllocateRunningArrays(a, 96, 1, 20, 0x1F));
        for (int d = 0; d < 20; ++d)
            for (int c = 0; c < 5; ++c)
                for (int t = 0; t < 96; ++t) {
                    const auto i = RunningArrays::ValueIndex(d, c, t, 96);
                    a.FluorSignal[i] = 100 + 10 * d + t + 1000 * c;
                    a.FluorCalibrated[i] = a.FluorSignal[i] + 1;
                    a.FluorCorrected[i] = a.FluorSignal[i] + 2;
                }
        colors.fill(0x123456);
        // The marks in enable are still all zero here, so this reset sets the first 96 of them.
        // The curve tests below rely on that, because they set no marks themselves.
        ResetOnLineCurves(chart, enable, colors, 96, 20);
    }
    // Each measurement brings five lines, one per channel, so Input(4) announces 20 lines and a
    // curve of 4 points.
    OnLineCurveInput Input(int measures, int channel = 0) {
        OnLineCurveInput in;
        in.Arrays = &a;
        in.Channel = channel;
        in.TubeCount = 96;
        in.TubeColors = colors;
        in.AmplificationLines = measures * 5;
        return in;
    }
};

// All four flag pairs are checked: the second flag alone is enough for Corrected, and the first
// one counts only while the second is off.
TEST(OnLineChart, TheLastRuleOfTheCurveSourceWins) {
    EXPECT_EQ(ChooseOnLineSource(false, false), OnLineSource::Signal);
    EXPECT_EQ(ChooseOnLineSource(true, false), OnLineSource::Calibrated);
    EXPECT_EQ(ChooseOnLineSource(true, true), OnLineSource::Corrected);
    EXPECT_EQ(ChooseOnLineSource(false, true), OnLineSource::Corrected);
}

TEST(OnLineChart, BaselineWindowAndItsFits) {
    // Each refusal changes one thing in the accepted window 3 .. 10 with both flags set: the start
    // equals the end, the end is 100, or one of the flags is off.
    EXPECT_FALSE(MakeBaselineSettings(true, true, 10, 10).On);
    EXPECT_FALSE(MakeBaselineSettings(true, true, 3, 100).On);
    EXPECT_FALSE(MakeBaselineSettings(false, true, 3, 10).On);
    EXPECT_FALSE(MakeBaselineSettings(true, false, 3, 10).On);
    const BaselineSettings b = MakeBaselineSettings(true, true, 3, 10);
    ASSERT_TRUE(b.On);
    // Measurements 2 .. 10 (x 3 .. 11) of a line 5 + 2x, disturbed outside the window.
    std::vector<double> v(12);
    // Index d stands for x = d + 1, so v[2] is 5 + 2 x 3 = 11.
    for (int d = 0; d < 12; ++d) v[d] = 5 + 2.0 * (d + 1);
    // Indexes 0, 1 and 11 lie just outside the window on either side. If the fit took in even one
    // of them, the slope would miss 2.0 by far more than the tolerance.
    v[0] = 900;
    v[1] = -900;
    v[11] = 4000;
    const BaselineLine line = FitBaseline(v, 12, b);
    EXPECT_NEAR(line.Slope, 2.0, 1e-9);
    EXPECT_NEAR(line.Intercept, 5.0, 1e-9);
    // One point in the window: level; two: through both; none: zero.
    const BaselineLine one = FitBaseline(v, 3, b);
    EXPECT_EQ(one.Slope, 0);
    EXPECT_EQ(one.Intercept, v[2]);
    // The count of 4 leaves indexes 2 and 3 inside the window, the points (3, 11) and (4, 13):
    // slope 2, intercept 11 - 6 = 5.
    const BaselineLine two = FitBaseline(v, 4, b);
    EXPECT_NEAR(two.Slope, 2.0, 1e-9);
    EXPECT_NEAR(two.Intercept, 5.0, 1e-9);
    const BaselineLine none = FitBaseline(v, 2, b);
    EXPECT_EQ(none.Slope, 0);
    EXPECT_EQ(none.Intercept, 0);
}

TEST_F(OnLineCurves, TheRunStartResetMarksEveryTubeWhenNoneTakesPart) {
    for (int t = 0; t < 96; ++t) {
        EXPECT_EQ(enable[t], 1);
        EXPECT_TRUE(chart.Series[t].Active);
    }
    // Tube 96 is the first one past the tube count, so the reset must not mark it even though the
    // arrays have room for 384.
    EXPECT_FALSE(chart.Series[96].Active);
    EXPECT_EQ(chart.Bottom, (OnLineAxis{0, 20}));
    enable.fill(0);
    enable[5] = 1;
    ResetOnLineCurves(chart, enable, colors, 96, 20);
    EXPECT_TRUE(chart.Series[5].Active);
    EXPECT_FALSE(chart.Series[4].Active);
    EXPECT_EQ(enable[4], 0) << "a protocol with tubes keeps its marks";
}

TEST_F(OnLineCurves, RedrawShowsTheChosenChannelAndScalesTheValueAxis) {
    RedrawOnLineCurves(chart, Input(4, 1), scale, "Hex");
    EXPECT_EQ(chart.Title, "Флуоресценция канала Hex");
    EXPECT_EQ(chart.Background, ChannelBackground(1));
    ASSERT_EQ(chart.Series[7].Points.size(), 4u);
    // X counts measurements from 1, so the point at index 3 stands at 4.
    EXPECT_EQ(chart.Series[7].Points[3].X, 4);
    EXPECT_EQ(chart.Series[7].Points[3].Y, 100 + 30 + 7 + 1000);
    EXPECT_EQ(chart.Series[7].Color, 0x123456u);
    ASSERT_EQ(chart.Mini[7].Points.size(), 4u);
    EXPECT_EQ(chart.Mini[7].Color, MakeColor(255, 0, 0));
    // Values 1100 .. 1225: a range below 300 runs from the minimum - 30 to + 330.
    EXPECT_EQ(chart.Left, (OnLineAxis{1070, 1430}));
    // A channel above 4 only clears.
    RedrawOnLineCurves(chart, Input(4, 5), scale, "");
    EXPECT_TRUE(chart.Series[7].Points.empty());
}

TEST_F(OnLineCurves, ValueAxisRulesAndTheFixedBounds) {
    EXPECT_EQ(FluorValueAxis({}), (OnLineAxis{-30, 330})) << "no active series";
    // The range is 1000, so the narrow-range rule no longer applies and the axis gets a margin of
    // 100 at both ends: 100 - 100 and 1100 + 100.
    EXPECT_EQ(FluorValueAxis({100, 1100, 1000}), (OnLineAxis{0, 1200}));
    scale.AutoYMax = false;
    scale.YMax = 5000;
    // With AutoYMax off, YMax = 5000 takes the place of the 300 passed in, while the minimum of 10
    // is used as given.
    SetFluorAxes(chart, scale, 300, 10, 40, 0);
    EXPECT_EQ(chart.Left, (OnLineAxis{10, 5000}));
    EXPECT_EQ(chart.Bottom, (OnLineAxis{0, 40}));
    scale = InitialFluorScale();
    AutoFluorScale(chart, scale, 96);
    EXPECT_EQ(chart.Left, (OnLineAxis{-50, 300})) << "no points yet";
    EXPECT_EQ(chart.Bottom, (OnLineAxis{0, 50}));
    chart.Left = {0, 1000};
    // ZoomInFluor widens the axis and ZoomOutFluor narrows it. Both move each end by a tenth of
    // the range: 100 for 0 .. 1000, 20 for 0 .. 200.
    ZoomInFluor(chart, scale);
    EXPECT_EQ(chart.Left, (OnLineAxis{-100, 1100}));
    chart.Left = {0, 200};
    ZoomOutFluor(chart, scale);
    EXPECT_EQ(chart.Left, (OnLineAxis{20, 180}));
    chart.Left = {0, 120};
    // A step of 12 at each end would leave a range of 96, so the axis stays as it was.
    ZoomOutFluor(chart, scale);
    EXPECT_EQ(chart.Left, (OnLineAxis{0, 120})) << "it stops before the range falls to 100";
}

TEST_F(OnLineCurves, AFetchAddsItsMeasurementsAndWithTheBaselineRedrawsTheCurve) {
    AddOnLineMeasures(chart, Input(2), scale, 0, 10);
    ASSERT_EQ(chart.Series[0].Points.size(), 2u);
    AddOnLineMeasures(chart, Input(3), scale, 10, 15);
    ASSERT_EQ(chart.Series[0].Points.size(), 3u);
    EXPECT_EQ(chart.Series[0].Points[2].Y, 120);
    EXPECT_EQ(chart.Bottom, (OnLineAxis{0, 21})) << "the bottom axis spans the run";

    // With the baseline (window 3 .. 10) every point is drawn again against the newest line;
    // before the window the points are gaps where the line is not 0.
    OnLineCurveInput in = Input(12);
    in.Baseline = MakeBaselineSettings(true, true, 3, 10);
    // The fetch brings only measurements 3 .. 11, yet all 12 points are replaced, because each new
    // measurement can change the fitted line.
    AddOnLineMeasures(chart, in, scale, 15, 60);
    const auto& p = chart.Series[0].Points;
    ASSERT_EQ(p.size(), 12u);
    EXPECT_TRUE(p[0].Gap);
    EXPECT_TRUE(p[1].Gap);
    EXPECT_FALSE(p[2].Gap);
    // Tube 0 reads 100 + 10 x d, an exact line, so subtracting the fit leaves about 0 at index 5,
    // where the plain value is 150.
    EXPECT_NEAR(p[5].Y, 0, 1.0) << "a straight curve lies on its baseline";
    ASSERT_EQ(chart.Mini[0].Points.size(), 12u);
    EXPECT_EQ(chart.Mini[0].Points[5].Y, 150) << "mini-charts show the values without baseline";
}

TEST_F(OnLineCurves, NothingIsAddedOnceTheArraysAreFull) {
    // The arrays hold 20 measurements. The whole fetch is dropped, not just the one measurement
    // too many.
    AddOnLineMeasures(chart, Input(21), scale, 0, 21 * 5);
    EXPECT_TRUE(chart.Series[0].Points.empty());
}

TEST(TemperatureChart, TheTimeAxisScrollsOnlyWhenTheNewestPointLiesBeyondIt) {
    TemperatureChart t;
    AddTemperaturePoint(t, 600, 95, 255);
    EXPECT_EQ(t.Bottom, (OnLineAxis{0, 1200}));
    // 1500 lies 300 beyond the right end, so both ends move by 300 and the width of 1200 is kept.
    AddTemperaturePoint(t, 1500, 60, 0x8000);
    EXPECT_EQ(t.Bottom, (OnLineAxis{300, 1500}));
    ZoomInTemperature(t);
    EXPECT_EQ(t.Bottom, (OnLineAxis{0, 1800}));
    ZoomOutTemperature(t);
    EXPECT_EQ(t.Bottom, (OnLineAxis{120, 1680}));
    t.AutoBottom = true;
    // With AutoBottom on, the stored axis is left alone although 4000 lies beyond it;
    // AutomaticTimeAxis gives the span from the first point to the newest.
    AddTemperaturePoint(t, 4000, 60, 0);
    EXPECT_EQ(t.Bottom, (OnLineAxis{120, 1680})) << "the automatic axis follows the points instead";
    EXPECT_EQ(AutomaticTimeAxis(t), (OnLineAxis{600, 4000}));
    ChartScale s = InitialTempScale();
    s.AutoYMax = true;
    ApplyTemperatureScale(t, s);
    // The automatic maximum is the highest temperature added, 95, not the newest one, 60.
    EXPECT_EQ(t.Left, (OnLineAxis{0, 95}));
    EXPECT_EQ(TemperatureText(94.96), "T = 95.0 °C");
}

TEST(MiniCharts, TheGridOfANinetySixWellPlate) {
    const MiniChartCell first = MiniChartPlace(0, 12, 8, 640, 400);
    EXPECT_EQ(first.Left, 48);
    EXPECT_EQ(first.Top, 30);
    EXPECT_EQ(first.Width, (640 - 64) / 12);
    EXPECT_EQ(first.Height, (400 - 40) / 8);
    // Cells run row by row: 95 = 7 x 12 + 11, so the last one is in column 11 of row 7. With cells
    // of 48 by 45 it starts at 576, 345.
    const MiniChartCell last = MiniChartPlace(95, 12, 8, 640, 400);
    EXPECT_EQ(last.Left, 48 + 11 * first.Width);
    EXPECT_EQ(last.Top, 30 + 7 * first.Height);
}

}  // namespace
}  // namespace lumora
