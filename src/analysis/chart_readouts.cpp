/*
 * Turns a mouse position over a fluorescence chart into a text that names the nearest curve's
 * tube, followed by the coordinates. Both formatters start from the placeholder name, search the
 * active series of a range clipped to the series list, and replace the name only when a curve is
 * close enough. The analysis variant compares pixels and so sends each point through ReadoutAxes;
 * the online variant stays in axis units and does not need the plotting rectangle. Neither keeps
 * state between calls.
 */
#include "analysis/chart_readouts.h"

#include <cmath>
#include <exception>

#include "shell/number_format.h"

namespace lumora {

namespace {

constexpr const char* kNoTube = "___";

double Hypot(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace

// An axis without width would divide by zero, so everything maps to the left edge. Values beyond
// the axis range are not clamped and land outside the plot.
double ReadoutAxes::XToPixel(double x) const {
    const double span = Bottom.Max - Bottom.Min;
    return span == 0.0 ? PlotLeft : PlotLeft + (x - Bottom.Min) / span * (PlotRight - PlotLeft);
}

// Pixels grow downwards, so the height is subtracted from PlotBottom. On a log axis from 10 to
// 1000, y = 100 gives log(10) / log(100) = 0.5, halfway up. Values or limits of 0 and below have
// no logarithm and go to the bottom edge.
double ReadoutAxes::YToPixel(double y) const {
    if (LogLeft) {
        if (y <= 0.0 || Left.Min <= 0.0 || Left.Max <= 0.0 || Left.Max == Left.Min) return PlotBottom;
        return PlotBottom - std::log(y / Left.Min) / std::log(Left.Max / Left.Min) * (PlotBottom - PlotTop);
    }
    const double span = Left.Max - Left.Min;
    return span == 0.0 ? PlotBottom : PlotBottom - (y - Left.Min) / span * (PlotBottom - PlotTop);
}

std::string ReadoutPositionText(double x, double y) { return "x=" + FormatNumber(x, 4, 1) + "  y=" + FormatNumber(y, 4, 0); }

std::string FormatAnalysisChartReadout(const std::vector<ChartSeries>& series, int first, int end, int labelMode,
                                       double y, double x, const ReadoutAxes& axes, int tubeCount,
                                       const TubeLabelFunction& label) {
    std::string name = kNoTube;
    try {
        const int last = std::min(end, static_cast<int>(series.size()));
        // The length of the first series caps the points examined in the others, and a first
        // series with fewer than two points turns the search off.
        const std::size_t n = first >= 0 && first < last ? series[static_cast<std::size_t>(first)].X.size() : 0;
        const bool inside = x > axes.PlotLeft && x < axes.PlotRight && y > axes.PlotTop && y < axes.PlotBottom;
        if (n > 1 && inside && tubeCount > 0) {
            // Holds a squared distance: for a chart 800 pixels wide the limit is 40, a radius of
            // about 6.3 pixels.
            double best = 0.05 * axes.ChartWidth;
            int nearest = -1;
            for (int i = first; i < last; ++i) {
                const ChartSeries& s = series[static_cast<std::size_t>(i)];
                if (!s.Active) continue;
                const std::size_t points = std::min({s.X.size(), s.Y.size(), n});
                // -1 means no point measured yet; a series without points keeps it and is passed
                // over below.
                double v = -1.0;
                for (std::size_t k = 0; k < points; ++k) {
                    const double dx = x - axes.XToPixel(s.X[k]);
                    const double dy = y - axes.YToPixel(s.Y[k]);
                    const double q = dx * dx + dy * dy;
                    if (v < 0.0 || q < v) v = q;
                }
                if (v >= 0.0 && v < best) {
                    best = v;
                    nearest = i;
                }
            }
            if (nearest >= 0 && label) {
                // The remainder maps a range with several series per tube back to tubes: with 96
                // tubes, offset 100 is tube 4.
                if (auto text = label((nearest - first) % tubeCount, labelMode)) name = *text;
            }
        }
    } catch (const std::exception&) {
        // A failure drops the coordinates too, leaving only the placeholder.
        return kNoTube;
    }
    return name + " " + ReadoutPositionText(x, y);
}

std::string FormatOnlineChartReadout(const std::vector<ChartSeries>& series, int first, int count, double y, double x,
                                     const ReadoutAxes& axes, int labelMode, const PlateGeometry& plate,
                                     const TubeLabelFunction& label) {
    std::string name = kNoTube;
    try {
        const int last = std::min(first + count, static_cast<int>(series.size()));
        const int n = first >= 0 && first < last ? static_cast<int>(series[static_cast<std::size_t>(first)].X.size()) : 0;
        // With x above 1 and below n, floor(x) - 1 and its successor are valid indices into a
        // curve of n points.
        const bool inside = n > 1 && x > 1.0 && x < n && x > axes.Bottom.Min && x < axes.Bottom.Max && y > axes.Left.Min &&
                            y < axes.Left.Max;
        if (inside) {
            // The tolerance follows the diagonal of the visible axis ranges, so zooming in
            // tightens it.
            const double threshold = 0.002 * Hypot(axes.Left.Max - axes.Left.Min, axes.Bottom.Max - axes.Bottom.Min);
            double best = 100.0;
            for (int i = first; i < last; ++i) {
                const ChartSeries& s = series[static_cast<std::size_t>(i)];
                if (!s.Active) continue;
                const int points = static_cast<int>(std::min(s.X.size(), s.Y.size()));
                // Point k is taken to lie at X = k + 1, so x = 7.4 starts with indices 6 and 7.
                int j = static_cast<int>(std::floor(x)) - 1;
                if (j < 0 || points < j + 2) continue;
                const auto distance = [&](int k) { return Hypot(x - s.X[static_cast<std::size_t>(k)], y - s.Y[static_cast<std::size_t>(k)]); };
                double d1 = distance(j);
                double d2 = distance(j + 1);
                // The pair walks forward while the curve keeps coming closer.
                while (j < n - 2 && j + 2 < points && distance(j + 2) < d2) {
                    ++j;
                    d1 = d2;
                    d2 = distance(j + 1);
                }
                double L = Hypot(s.X[static_cast<std::size_t>(j)] - s.X[static_cast<std::size_t>(j + 1)],
                                 s.Y[static_cast<std::size_t>(j)] - s.Y[static_cast<std::size_t>(j + 1)]);
                if (L == 0.0) L = 1.0;
                // h runs from point j to the foot of the perpendicular on the line through the
                // pair. Ends (6, 10) and (7, 10) with the cursor at (6.5, 12) give d1² = d2² =
                // 4.25, L = 1, h = 0.5 and a distance of 2. fabs keeps rounding from handing sqrt
                // a tiny negative number.
                const double h = (d1 * d1 - d2 * d2 + L * L) / (2.0 * L);
                const double dist = std::sqrt(std::fabs(d1 * d1 - h * h));
                // Equal distances pass, so of two coinciding curves the later series gives the
                // name.
                if (dist > threshold || dist > best) continue;
                best = dist;
                // The whole rest of the title after the first "_" is the well: "Fam_A10" is A10,
                // not A1.
                const std::string& title = s.Title;
                const std::size_t underscore = title.find('_');
                const std::string prefix = underscore == std::string::npos ? std::string() : title.substr(0, underscore + 1);
                const std::string well = underscore == std::string::npos ? title : title.substr(underscore + 1);
                const int tube = WellIndex(well, plate);
                std::optional<std::string> text;
                if (label && tube >= 0) text = label(tube, labelMode);
                // Without a label, prefix plus well restores the series title unchanged.
                name = prefix + (text ? *text : well);
            }
        }
    } catch (const std::exception&) {
        return kNoTube;
    }
    return name + " " + ReadoutPositionText(x, y);
}

}  // namespace lumora
