// The axis settings as the axis-scale dialog shows and stores them, and the tube order's rows.
#include <gtest/gtest.h>

#include "workspace/axis_scale.h"

namespace lumora {
namespace {

TEST(AxisScale, TheDialogShowsTheBoundsTruncatedAndReadsWholeNumbers) {
    EXPECT_EQ(ScaleBoundText(0.5), "0");
    EXPECT_EQ(ScaleBoundText(45.7), "45");
    EXPECT_EQ(ScaleBoundText(-3.7), "-3");
    EXPECT_EQ(ReadScaleBound("-12"), -12);
    EXPECT_EQ(ReadScaleBound("40x"), 40);
    EXPECT_FALSE(ReadScaleBound(""));
    EXPECT_FALSE(ReadScaleBound("abc"));
    for (char c : std::string("0123456789-\b\r")) EXPECT_TRUE(ScaleEditKeyAccepted(c)) << int(c);
    for (char c : std::string("a.,+ ")) EXPECT_FALSE(ScaleEditKeyAccepted(c)) << c;
}

TEST(AxisScale, FixedEndsTakeTheirBoundsAndAutomaticOnesStay) {
    ChartScale scale;
    EXPECT_EQ(ScaleAutoFlags(scale), 15);
    scale.AutoXMax = false;
    scale.AutoYMin = false;
    scale.XMax = 40;
    scale.YMin = -50;
    EXPECT_EQ(ScaleAutoFlags(scale), 1 + 8);
    FluorChart chart = MakeFluorChart();
    chart.Bottom = {0.0, 60.0};
    chart.Left = {0.0, 9000.0};
    ApplyFixedBounds(scale, chart);
    EXPECT_EQ(chart.Bottom, (AxisRange{0.0, 40.0}));
    EXPECT_EQ(chart.Left, (AxisRange{-50.0, 9000.0}));
}

TEST(TubeOrder, TheSelectedTubeKeepsItsRowAcrossAnOrderChange) {
    const PlateGeometry plate{96, 8, 12};
    // Row 14 of the row order is B2; in column order B2 is row 10, and back again row 14.
    EXPECT_EQ(RowAfterOrderChange(14, TubeOrder::Column, plate), 10);
    EXPECT_EQ(RowAfterOrderChange(10, TubeOrder::Row, plate), 14);
    EXPECT_EQ(RowAfterOrderChange(14, TubeOrder::Protocol, plate), 1);
    const PlateGeometry big{384, 16, 24};
    for (int t = 1; t <= 384; ++t)
        ASSERT_EQ(RowAfterOrderChange(RowAfterOrderChange(t, TubeOrder::Column, big), TubeOrder::Row, big), t);
}

}  // namespace
}  // namespace lumora
