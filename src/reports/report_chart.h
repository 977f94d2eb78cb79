// The off-screen charts of the reports as data and their pictures: series of points with their
// colour, pen and state, the axis titles and ranges; drawn into a report drawing of a given
// size (frame, plot area, ticks with round steps, titles, clipped curves), so that PDF and
// print keep the curves as vectors.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/drawing.h"
#include "shell/tube_colors.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {

// A series of the frame's chart kind, optionally drawn as point marks.
struct ReportSeries : ChartSeries {
    bool Marks = false;
    double MarkRadius = 3.0;  // of each point's disc when Marks is set
};

struct ReportChart {
    std::vector<ReportSeries> Series;
    std::string BottomTitle;
    std::string LeftTitle;
    AxisRange Bottom{0.0, 1.0};
    AxisRange Left{0.0, 1.0};
    // Bumped by every fill, so a test can tell that a picture was drawn again.
    unsigned long Revision = 0;

    void ClearSeries() {
        for (ReportSeries& s : Series) s.Clear();
        ++Revision;
    }
};

// The steps of an axis: a round step (1, 2 or 5 times a power of ten) that gives about
// `wanted` ticks between the ends.
double AxisStep(double low, double high, int wanted);

// The chart drawn at width x height units.
std::shared_ptr<report::Drawing> DrawChartPicture(const ReportChart& chart, double width, double height);

// A box of boxWidth x boxHeight that no line and no point mark of the chart drawn at width x
// height touches, in the drawing's units: `own` when it is free, else a corner of the plot area,
// the lower right first, then upper right, upper left, lower left; none when every corner is
// taken or the box does not fit.
std::optional<report::Rect> FreePlotCorner(const ReportChart& chart, double width, double height, double boxWidth,
                                           double boxHeight, std::optional<report::Rect> own = std::nullopt);

}  // namespace lumora
