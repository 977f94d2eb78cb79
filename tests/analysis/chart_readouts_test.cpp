// The read-outs of the analysis chart and of the running run's chart.
#include <gtest/gtest.h>

#include "analysis/chart_readouts.h"

namespace lumora {
namespace {

ChartSeries Curve(std::string title, std::vector<double> x, std::vector<double> y, bool active = true) {
    ChartSeries s;
    s.Title = std::move(title);
    s.X = std::move(x);
    s.Y = std::move(y);
    s.Active = active;
    return s;
}

std::optional<std::string> Label(int tube, int mode) {
    if (mode == 0) return "W" + std::to_string(tube);
    if (mode == 1) return std::to_string(tube + 100);
    return std::nullopt;
}

// A plot of 800 x 400 pixels from (0, 0): x 0-80, y 0-400, so one unit is ten pixels in x and
// one pixel in y.
ReadoutAxes Axes() {
    ReadoutAxes a;
    a.Bottom = {0.0, 80.0};
    a.Left = {0.0, 400.0};
    a.PlotLeft = 0.0;
    a.PlotTop = 0.0;
    a.PlotRight = 800.0;
    a.PlotBottom = 400.0;
    a.ChartWidth = 800.0;
    return a;
}

TEST(AnalysisReadout, TheTubeWithAPointWithinTheSquaredBoundIsNamed) {
    // Bound 0.05 x 800 = 40 squared pixels: a point 6 pixels away names its tube, 6.4 does not.
    std::vector<ChartSeries> series{Curve("t0", {10, 20}, {100, 100}), Curve("t1", {10, 20}, {200, 200})};
    const ReadoutAxes axes = Axes();
    const auto text = [&](double px, double py, int mode = 0) {
        return FormatAnalysisChartReadout(series, 0, 2, mode, py, px, axes, 96, Label);
    };
    // (10, 200) is pixel (100, 200); (10, 100) is pixel (100, 300).
    EXPECT_EQ(text(106.0, 200.0).substr(0, 3), "W1 ");
    EXPECT_EQ(text(106.4, 200.0).substr(0, 4), "___ ");
    EXPECT_EQ(text(100.0, 296.0, 1).substr(0, 4), "100 ");
    EXPECT_EQ(text(100.0, 200.0, 2).substr(0, 4), "___ ");
    // Outside the plotting rectangle, or with an inactive curve, nothing is named.
    EXPECT_EQ(text(0.0, 200.0).substr(0, 4), "___ ");
    series[1].Active = false;
    EXPECT_EQ(text(100.0, 200.0).substr(0, 4), "___ ");
}

TEST(AnalysisReadout, EveryTubeOfTheBlockIsFoundByItsSeriesModuloTheTubeCount) {
    std::vector<ChartSeries> series;
    for (int t = 0; t < 96; ++t) series.push_back(Curve(std::to_string(t), {1, 2}, {t + 1.0, t + 1.0}));
    ReadoutAxes axes = Axes();
    axes.Left = {0.0, 100.0};
    axes.PlotBottom = 1000.0;  // ten pixels per unit of value
    for (int t = 0; t < 96; ++t) {
        const std::string text = FormatAnalysisChartReadout(series, 0, 96, 0, axes.YToPixel(t + 1.0), axes.XToPixel(1.5), axes, 96, Label);
        ASSERT_EQ(text.substr(0, text.find(' ')), "W" + std::to_string(t));
    }
}

TEST(OnlineReadout, TheWholeWellNameAfterThePrefixNamesTheTube) {
    const PlateGeometry plate{384, 16, 24};
    ReadoutAxes axes = Axes();
    axes.Bottom = {0.0, 40.0};
    axes.Left = {0.0, 1000.0};
    std::vector<ChartSeries> series{Curve("Fam_A10", {1, 2, 3, 4}, {100, 110, 120, 130}),
                                    Curve("P24", {1, 2, 3, 4}, {500, 500, 500, 500})};
    const auto first = [](const std::string& t) { return t.substr(0, t.find(' ')); };
    // A10 is tube 9 (the two-character cut would have made it A1, tube 0).
    EXPECT_EQ(first(FormatOnlineChartReadout(series, 0, 2, 115.0, 2.5, axes, 0, plate, Label)), "Fam_W9");
    EXPECT_EQ(first(FormatOnlineChartReadout(series, 0, 2, 500.0, 2.5, axes, 1, plate, Label)), "483");
    // A mode without labels names the well.
    EXPECT_EQ(first(FormatOnlineChartReadout(series, 0, 2, 500.0, 2.5, axes, 2, plate, Label)), "P24");
    // At x of 1 or below, or of the point count or more, no tube is named.
    EXPECT_EQ(first(FormatOnlineChartReadout(series, 0, 2, 100.0, 1.0, axes, 0, plate, Label)), "___");
    EXPECT_EQ(first(FormatOnlineChartReadout(series, 0, 2, 130.0, 4.0, axes, 0, plate, Label)), "___");
    // Far from every curve nothing is named.
    EXPECT_EQ(first(FormatOnlineChartReadout(series, 0, 2, 300.0, 2.5, axes, 0, plate, Label)), "___");
}

TEST(OnlineReadout, OfTwoCurvesAtTheSameDistanceTheLaterOneIsNamed) {
    const PlateGeometry plate{96, 8, 12};
    ReadoutAxes axes = Axes();
    axes.Bottom = {0.0, 10.0};
    axes.Left = {0.0, 1000.0};
    std::vector<ChartSeries> series{Curve("A1", {1, 2, 3}, {100, 100, 100}), Curve("B1", {1, 2, 3}, {100, 100, 100})};
    const std::string text = FormatOnlineChartReadout(series, 0, 2, 100.0, 1.5, axes, 0, plate, Label);
    EXPECT_EQ(text.substr(0, text.find(' ')), "W12");
    EXPECT_NE(text.find("x=1"), std::string::npos);
}

}  // namespace
}  // namespace lumora
