// The read-outs of a fluorescence chart under the mouse: the tube whose curve lies nearest to
// the cursor, named by a label mode, and the cursor position. The analysis chart measures in
// pixels to the curves' points, the chart of a running run in axis units to the curves' line
// segments.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/well_names.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {

// The label of a tube in a label mode: 0 plate position, 1 number in the protocol, 2 identifier;
// nothing for another mode or a tube without one.
using TubeLabelFunction = std::function<std::optional<std::string>(int tube, int mode)>;

// Axes of a chart and its plotting rectangle in pixels, for the value-to-pixel conversion.
struct ReadoutAxes {
    AxisRange Bottom;
    AxisRange Left;
    bool LogLeft = false;
    double PlotLeft = 0.0, PlotTop = 0.0, PlotRight = 0.0, PlotBottom = 0.0;
    double ChartWidth = 0.0;
    double XToPixel(double x) const;
    double YToPixel(double y) const;
};

// "x=" + x with thousands separators and one decimal, "  y=" + y without decimals.
std::string ReadoutPositionText(double x, double y);

// The analysis chart's read-out: the series first .. end - 1 (one per tube), the cursor in
// pixels. The label of the tube with a point nearest to the cursor (squared pixel distance below
// 5 % of the chart's width), or "___", then a blank and the position.
std::string FormatAnalysisChartReadout(const std::vector<ChartSeries>& series, int first, int end, int labelMode,
                                       double y, double x, const ReadoutAxes& axes, int tubeCount,
                                       const TubeLabelFunction& label);

// The running run's read-out: `count` series from `first`, the cursor in axis units. A series
// title "prefix_well" names the well after the first "_" with the prefix before the label; any
// other title is the well name itself.
std::string FormatOnlineChartReadout(const std::vector<ChartSeries>& series, int first, int count, double y, double x,
                                     const ReadoutAxes& axes, int labelMode, const PlateGeometry& plate,
                                     const TubeLabelFunction& label);

}  // namespace lumora
