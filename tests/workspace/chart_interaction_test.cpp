// The mouse on the analysis chart: hot lines, held limits, what a dragged threshold changes.
#include <gtest/gtest.h>

#include "workspace/chart_interaction.h"

namespace lumora {
namespace {

TEST(ChartInteraction, TheThresholdIsHotWithinASeventiethOfTheValueAxis) {
    // A seventieth of 7000 is 100, so the line at 1000 is hot from about 900 to 1100. The vertical
    // line below uses a 98th of its axis: 98 / 98 = 1 to either side of 10.
    const AxisRange left{0.0, 7000.0};
    EXPECT_TRUE(ThresholdLineHot(901.0, 1000.0, left));
    EXPECT_TRUE(ThresholdLineHot(1099.0, 1000.0, left));
    EXPECT_FALSE(ThresholdLineHot(899.0, 1000.0, left));
    EXPECT_FALSE(ThresholdLineHot(1101.0, 1000.0, left));
    const AxisRange bottom{0.0, 98.0};
    EXPECT_TRUE(VerticalLineHot(10.9, 10.0, bottom));
    EXPECT_FALSE(VerticalLineHot(11.1, 10.0, bottom));
}

TEST(ChartInteraction, DraggedLinesAreHeldInsideTheAxes) {
    const AxisRange left{0.0, 7000.0};
    // The lower limit is 0.01 and not the axis minimum of 0, so a dragged threshold stays
    // positive. The upper limit is 7000 x 0.95 = 6650.
    EXPECT_DOUBLE_EQ(ClampDraggedThreshold(-40.0, left), 0.01);
    EXPECT_DOUBLE_EQ(ClampDraggedThreshold(6900.0, left), 6650.0);
    EXPECT_DOUBLE_EQ(ClampDraggedThreshold(1234.0, left), 1234.0);
    const AxisRange bottom{60.0, 95.0};
    // The limits match 60 x 1.05 = 63 and 95 x 0.98 = 93.1, margins taken from the bounds
    // themselves and not from the span of 35.
    EXPECT_DOUBLE_EQ(ClampDraggedVertical(50.0, bottom), 63.0);
    EXPECT_DOUBLE_EQ(ClampDraggedVertical(94.0, bottom), 93.1);
}

TEST(ChartInteraction, OneChannelShownMovesOnlyThatChannelsThresholdOfTheMethod) {
    AnalysisFrameData frame;
    // The two arrays start with different values, so a write to the wrong channel or to the other
    // method's array shows up.
    frame.DefaultThreshold.fill(100.0f);
    frame.MaxFluorAtCp.fill(50.0f);
    ThresholdDragInput in;
    in.FluorType = 2;
    in.CpMethod = false;
    ThresholdDragChange change = ApplyDraggedThreshold(frame, 321.0, in);
    EXPECT_EQ(change.ChannelMask, 1 << 2);
    EXPECT_FALSE(change.AddRunFirst);
    EXPECT_FLOAT_EQ(frame.DefaultThreshold[2], 321.0f);
    EXPECT_FLOAT_EQ(frame.DefaultThreshold[1], 100.0f);
    EXPECT_FLOAT_EQ(frame.MaxFluorAtCp[2], 50.0f);

    in.CpMethod = true;
    in.CurrentAnalysis = 1;
    // The curve-point method, analysis 1 and the loaded additional run are set together; the test
    // shows that their combination raises AddRunFirst.
    in.AddRunLoaded = true;
    change = ApplyDraggedThreshold(frame, 77.0, in);
    EXPECT_FLOAT_EQ(frame.MaxFluorAtCp[2], 77.0f);
    EXPECT_TRUE(change.AddRunFirst);
}

TEST(ChartInteraction, AllChannelsMoveTheCommonThresholdOnlyWithTheJointCt) {
    AnalysisFrameData frame;
    frame.DefaultThresholdMax = 10.0;
    ThresholdDragInput in;
    in.FluorType = 5;
    in.CpMethod = false;
    // 0x13 is bits 0, 1 and 4. The mask comes back as the changed channels only when the joint Ct
    // is on.
    in.ChannelShowMask = 0x13;
    EXPECT_EQ(ApplyDraggedThreshold(frame, 500.0, in).ChannelMask, 0);
    EXPECT_DOUBLE_EQ(frame.DefaultThresholdMax, 10.0);
    in.CtFamHex = true;
    EXPECT_EQ(ApplyDraggedThreshold(frame, 500.0, in).ChannelMask, 0x13);
    EXPECT_DOUBLE_EQ(frame.DefaultThresholdMax, 500.0);
    in.CpMethod = true;
    ApplyDraggedThreshold(frame, 40.0, in);
    // With the curve-point method the value goes to each channel, including channels 2 and 3,
    // which the show mask leaves out.
    for (float v : frame.MaxFluorAtCp) EXPECT_FLOAT_EQ(v, 40.0f);
}

TEST(ChartInteraction, TheNearestWindowLineIsHotAndTiesKeepTheirOrder) {
    FluorChart chart = MakeFluorChart();
    chart.Bottom = {60.0, 158.0};  // 1/98 of the range is 1.0
    // Makes a window line active and vertical by giving both of its points the same x.
    auto line = [&](int index, double x) {
        chart.Series[static_cast<std::size_t>(index)].Active = true;
        chart.Series[static_cast<std::size_t>(index)].X = {x, x};
    };
    line(FluorChart::kMc0, 70.0);
    line(FluorChart::kMc1, 71.0);
    // 70.5 is 0.5 away from both lines, so the earlier one wins; 70.8 is within reach of both but
    // nearer to 71.
    EXPECT_EQ(HotWindowLine(chart, 70.5), 0);
    EXPECT_EQ(HotWindowLine(chart, 70.8), 1);
    EXPECT_FALSE(HotWindowLine(chart, 80.0));
    line(FluorChart::kThreshold, 80.0);
    // The threshold series doubles as the third window line and reports index 2. Once inactive it
    // is passed over, although its points remain.
    EXPECT_EQ(HotWindowLine(chart, 80.2), 2);
    chart.Series[FluorChart::kThreshold].Active = false;
    EXPECT_FALSE(HotWindowLine(chart, 80.2));
}

TEST(ChartInteraction, ADraggedWindowGoesToTheTestOrToTheFramesWindows) {
    AnalysisFrameData frame;
    frame.McTempWindow.fill(-1.0);
    TEST_INFO test;
    test.Temperature_Mutation.fill(-1.0);
    EXPECT_EQ(DraggedWindowIndex(0, 0), 0);
    // The index is twice the line plus the channel: 2 x 2 + 1 = 5.
    EXPECT_EQ(DraggedWindowIndex(2, 1), 5);
    ApplyDraggedWindow(frame, &test, false, 1, 0, 66.5);
    EXPECT_DOUBLE_EQ(test.Temperature_Mutation[2], 66.5);
    ApplyDraggedWindow(frame, &test, true, 1, 1, 67.5);
    EXPECT_DOUBLE_EQ(frame.McTempWindow[3], 67.5);
    // Without a test the drag goes to the frame's windows even though the flag is false; here to 2
    // x 2 + 0 = 4.
    ApplyDraggedWindow(frame, nullptr, false, 2, 0, 70.0);
    EXPECT_DOUBLE_EQ(frame.McTempWindow[4], 70.0);
    EXPECT_DOUBLE_EQ(test.Temperature_Mutation[3], -1.0);
}

TEST(ChartInteraction, ZoomButtonsWidenAndNarrowByATenthOfTheSpan) {
    const AxisRange in = ZoomInRange({0.0, 1000.0});
    EXPECT_DOUBLE_EQ(in.Min, -100.0);
    EXPECT_DOUBLE_EQ(in.Max, 1100.0);
    // The step is a tenth of the current span, so the two calls do not cancel out: the span is now
    // 1200, and 120 comes off each end of -100 to 1100.
    const AxisRange out = ZoomOutRange(in);
    EXPECT_DOUBLE_EQ(out.Min, 20.0);
    EXPECT_DOUBLE_EQ(out.Max, 980.0);
}

TEST(ChartInteraction, SpinnersRefuseValuesOutsideTheirRange) {
    EXPECT_EQ(AcceptedMarkerSize(0), 0);
    EXPECT_EQ(AcceptedMarkerSize(10), 10);
    EXPECT_FALSE(AcceptedMarkerSize(11));
    EXPECT_FALSE(AcceptedMarkerSize(-1));
    EXPECT_FALSE(AcceptedLineWidth(0));
    // A line width starts at 1, while a marker size may be 0.
    EXPECT_EQ(AcceptedLineWidth(1), 1);
    EXPECT_FALSE(AcceptedLineWidth(11));
}

}  // namespace
}  // namespace lumora
