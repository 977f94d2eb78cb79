/*
 * Keeps the data behind two charts: fluorescence curves per tube and temperature over time. Values
 * come from one of three run arrays, are reduced by a fitted baseline if one is on, and become
 * points of a large and a small curve. The value axis then follows from the span of the active
 * curves, except where ChartScale fixes a limit. AddOnLineMeasures extends what a redraw or reset
 * left, so its line counts must join up with the points already drawn.
 */
#include "run/online_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/standard_curve.h"

namespace lumora {

namespace {

constexpr ColorRef kMiniCurveColor = MakeColor(255, 0, 0);
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The value of tube t, channel c and amplification measurement d.
double ValueAt(const std::vector<std::int32_t>& values, int tubeCount, int channel, int tube, int d) {
    const std::size_t i = RunningArrays::ValueIndex(d, channel, tube, tubeCount);
    // A measurement past the end of the array reads as 0.
    return i < values.size() ? static_cast<double>(values[i]) : 0.0;
}

ColorRef TubeColor(const OnLineCurveInput& input, int tube) {
    return tube < static_cast<int>(input.TubeColors.size()) ? static_cast<ColorRef>(input.TubeColors[tube]) : kColorBlack;
}

// The points 0 .. count - 1 of tube t with the baseline line of the first `available`
// measurements.
void FillTube(OnLineFluorChart& chart, const OnLineCurveInput& input, const std::vector<std::int32_t>& values, int t,
              int first, int count, int available, bool mini) {
    BaselineLine line;
    if (input.Baseline.On && available > 0) {
        std::vector<double> tubeValues(static_cast<std::size_t>(available));
        for (int d = 0; d < available; ++d) tubeValues[d] = ValueAt(values, input.TubeCount, input.Channel, t, d);
        line = FitBaseline(tubeValues, available, input.Baseline);
    }
    OnLineSeries& series = chart.Series[static_cast<std::size_t>(t)];
    OnLineSeries& small = chart.Mini[static_cast<std::size_t>(t)];
    for (int d = first; d < count; ++d) {
        const double v = ValueAt(values, input.TubeCount, input.Channel, t, d);
        // Points are numbered from 1 and the baseline is cut to a whole number: slope 2 and
        // intercept 100.7 give 110 at d = 4.
        const double b = std::trunc((d + 1) * line.Slope + line.Intercept);
        // Points before the baseline's first one become gaps, unless the truncated baseline is 0
        // there. With FirstPoint 5, points 1 to 4 are gaps.
        if (input.Baseline.On && d < input.Baseline.FirstPoint - 1 && b != 0) series.Points.push_back({d + 1.0, kNoValue, true});
        else series.Points.push_back({d + 1.0, v - b, false});
        if (mini) small.Points.push_back({d + 1.0, v, false});
    }
    small.Color = kMiniCurveColor;
}

int MeasuresOf(const OnLineCurveInput& input, int amplificationLines) {
    const int perMeasure = input.Arrays ? input.Arrays->LinesPerMeasure() : 5;
    // Counts whole measurements only: 27 lines at 10 per measurement make 2.
    return perMeasure > 0 ? amplificationLines / perMeasure : 0;
}

}  // namespace

ChartScale InitialFluorScale() {
    ChartScale scale;
    scale.YMax = 1000;
    return scale;
}

ChartScale InitialTempScale() {
    ChartScale scale;
    scale.AutoXMin = scale.AutoXMax = scale.AutoYMin = scale.AutoYMax = false;
    scale.XMax = 0;
    scale.YMax = 100;
    return scale;
}

void ResetOnLineCurves(OnLineFluorChart& chart, std::span<std::uint8_t> pumpEnable,
                       std::span<const std::int32_t> tubeColors, int tubeCount, int capacity) {
    const int tubes = std::clamp(tubeCount, 0, std::min<int>(kOnLineSeries, static_cast<int>(pumpEnable.size())));
    const bool any = std::any_of(pumpEnable.begin(), pumpEnable.begin() + tubes, [](std::uint8_t e) { return e != 0; });
    // With no tube enabled, all are switched on, and this changes the caller's own flags. Tubes
    // beyond the flags or the series count stay inactive.
    if (!any) std::fill(pumpEnable.begin(), pumpEnable.begin() + tubes, std::uint8_t{1});
    for (int t = 0; t < kOnLineSeries; ++t) {
        OnLineSeries& s = chart.Series[static_cast<std::size_t>(t)];
        s.Points.clear();
        chart.Mini[static_cast<std::size_t>(t)].Points.clear();
        s.Active = t < tubes && pumpEnable[static_cast<std::size_t>(t)] != 0;
        if (t < tubes && t < static_cast<int>(tubeColors.size())) s.Color = static_cast<ColorRef>(tubeColors[t]);
    }
    chart.Bottom = {0, static_cast<double>(capacity)};
    ++chart.Revision;
}

OnLineSource ChooseOnLineSource(bool viewCalibrationData, bool useCrossTalk) {
    if (useCrossTalk) return OnLineSource::Corrected;
    return viewCalibrationData ? OnLineSource::Calibrated : OnLineSource::Signal;
}

const std::vector<std::int32_t>& OnLineValues(const RunningArrays& arrays, OnLineSource source) {
    switch (source) {
        case OnLineSource::Calibrated: return arrays.FluorCalibrated;
        case OnLineSource::Corrected: return arrays.FluorCorrected;
        case OnLineSource::Signal: break;
    }
    // The result refers to the arrays' own vector, so it is valid only as long as they live and
    // shows their later changes.
    return arrays.FluorSignal;
}

ColorRef ChannelBackground(int channel) {
    static constexpr ColorRef kColors[5] = {0xF2E8DF, 0xD9ECD9, 0xCBF0FE, 0xFFE6FF, 0xCCCBFE};
    return channel >= 0 && channel < 5 ? kColors[channel] : kColorInfoBk;
}

BaselineSettings MakeBaselineSettings(bool allowed, bool buttonDown, int firstPoint, int secondPoint) {
    BaselineSettings b;
    b.FirstPoint = firstPoint;
    b.SecondPoint = secondPoint;
    // Equal or reversed points, or a second point of 100 or more, turn the baseline off while the
    // points themselves are kept.
    b.On = allowed && buttonDown && firstPoint < secondPoint && secondPoint < 100;
    return b;
}

BaselineLine FitBaseline(std::span<const double> values, int n, const BaselineSettings& baseline) {
    std::vector<double> x, y;
    // The upper bound is inclusive on a zero-based index: settings 3 and 10 take indexes 2 to 10,
    // which are points 3 to 11, as far as n and the values reach.
    for (int d = std::max(baseline.FirstPoint - 1, 0); d <= baseline.SecondPoint && d < n; ++d) {
        if (d >= static_cast<int>(values.size())) break;
        x.push_back(d + 1.0);
        y.push_back(values[d]);
    }
    BaselineLine line;
    // A single point sets only the intercept, and no point leaves the default line. The two helper
    // calls below pass slope and intercept in opposite order, so the arguments cannot be copied
    // from one to the other.
    if (x.size() == 1) {
        line.Intercept = y[0];
    } else if (x.size() == 2) {
        FitStandardCurveTwoPoints(x.data(), y.data(), line.Intercept, line.Slope);
    } else if (x.size() > 2) {
        FitStandardCurve(x.data(), y.data(), static_cast<int>(x.size()), line.Slope, line.Intercept);
    }
    // A fit without a finite result falls back to the default line, so that no NaN or infinity is
    // subtracted from the curve.
    if (!std::isfinite(line.Slope) || !std::isfinite(line.Intercept)) line = {};
    return line;
}

ValueSpan ActiveValueSpan(const OnLineFluorChart& chart, int tubeCount) {
    ValueSpan span;
    const int n = std::clamp(tubeCount, 0, kOnLineSeries);
    for (int t = 0; t < n; ++t) {
        const OnLineSeries& s = chart.Series[static_cast<std::size_t>(t)];
        if (!s.Active) continue;
        for (const OnLinePoint& p : s.Points) {
            // Gap points hold NaN. Taken as the first bound, it would stay there, because no
            // comparison with NaN is true.
            if (p.Gap) continue;
            if (span.Max == 0 || p.Y > span.Max) span.Max = p.Y;
            if (span.Min == 0 || p.Y < span.Min) span.Min = p.Y;
        }
    }
    span.Range = std::fabs(span.Max - span.Min);
    return span;
}

OnLineAxis FluorValueAxis(const ValueSpan& span) {
    // A wide span gets a tenth of itself as margin: 100 to 1100 shows 0 to 1200. A narrower one
    // gets a fixed window of 360, so small variations are not stretched over the chart: minimum
    // 100 shows 70 to 430. At a range of 300 both rules give the same width.
    if (span.Range >= 300) return {span.Min - 0.1 * span.Range, span.Max + 0.1 * span.Range};
    return {span.Min - 30, span.Min + 330};
}

void SetFluorAxes(OnLineFluorChart& chart, const ChartScale& scale, double yMax, double yMin, double xMax,
                  double xMin) {
    // The arguments come maximum before minimum and Y before X. Each limit that is not automatic
    // is replaced by the fixed one from the scale.
    if (!scale.AutoYMax) yMax = scale.YMax;
    if (!scale.AutoYMin) yMin = scale.YMin;
    if (!scale.AutoXMax) xMax = scale.XMax;
    if (!scale.AutoXMin) xMin = scale.XMin;
    chart.Left = {yMin, yMax};
    chart.Bottom = {xMin, xMax};
    ++chart.Revision;
}

void RedrawOnLineCurves(OnLineFluorChart& chart, const OnLineCurveInput& input, const ChartScale& scale,
                        const std::string& channelName) {
    chart.Title = "Флуоресценция канала " + channelName;
    chart.Background = ChannelBackground(input.Channel);
    for (auto& s : chart.Series) s.Points.clear();
    for (auto& s : chart.Mini) s.Points.clear();
    // Raised ahead of the early return, so that clearing the curves counts as a change too.
    ++chart.Revision;
    if (!input.Arrays || input.Channel < 0 || input.Channel > 4) return;
    const RunningArrays& a = *input.Arrays;
    const std::vector<std::int32_t>& values = OnLineValues(a, input.Source);
    const int n = MeasuresOf(input, input.AmplificationLines);
    const int shown = std::min(n, a.Capacity);
    const int tubes = std::clamp(input.TubeCount, 0, kOnLineSeries);
    for (int t = 0; t < tubes; ++t) {
        // The baseline is fitted over all n measurements, although no more than Capacity are
        // drawn.
        FillTube(chart, input, values, t, 0, shown, n, true);
        chart.Series[static_cast<std::size_t>(t)].Color = TubeColor(input, t);
    }
    const OnLineAxis y = FluorValueAxis(ActiveValueSpan(chart, tubes));
    SetFluorAxes(chart, scale, y.Max, y.Min, chart.Bottom.Max, chart.Bottom.Min);
}

void AddOnLineMeasures(OnLineFluorChart& chart, const OnLineCurveInput& input, const ChartScale& scale,
                       int amplificationBefore, int amplificationNow) {
    if (!input.Arrays || input.Channel < 0 || input.Channel > 4) return;
    const RunningArrays& a = *input.Arrays;
    const std::vector<std::int32_t>& values = OnLineValues(a, input.Source);
    const int from = MeasuresOf(input, amplificationBefore);
    const int to = MeasuresOf(input, amplificationNow);
    const int tubes = std::clamp(input.TubeCount, 0, kOnLineSeries);
    // Compares lines: with 50 measurements of 10 lines, a count of 500 still adds points, while
    // 501 adds none and only the axes are set.
    const bool full = a.Capacity * a.LinesPerMeasure() < amplificationNow;
    if (!full && to > from) {
        for (int t = 0; t < tubes; ++t) {
            OnLineSeries& series = chart.Series[static_cast<std::size_t>(t)];
            if (input.Baseline.On) {
                // The baseline moves with every measurement: the whole curve again.
                series.Points.clear();
                chart.Mini[static_cast<std::size_t>(t)].Points.clear();
                FillTube(chart, input, values, t, 0, std::min(to, a.Capacity), to, true);
            } else {
                // Without a baseline the earlier points stay valid, so only new measurements are
                // appended. Overlapping line counts in two calls would draw the same point twice.
                FillTube(chart, input, values, t, from, std::min(to, a.Capacity), to, true);
            }
            series.Color = TubeColor(input, t);
        }
    }
    const OnLineAxis y = FluorValueAxis(ActiveValueSpan(chart, tubes));
    // The bottom axis is set to the whole capacity here, whereas a redraw keeps the limits it
    // finds.
    SetFluorAxes(chart, scale, y.Max, y.Min, a.Capacity + 1, 0);
}

void AutoFluorScale(OnLineFluorChart& chart, const ChartScale& scale, int tubeCount) {
    // Series 0 can stand for the whole chart because FillTube gives points to inactive tubes as
    // well.
    if (chart.Series[0].Points.empty()) {
        SetFluorAxes(chart, scale, 300, -50, 50, 0);
        return;
    }
    const OnLineAxis y = FluorValueAxis(ActiveValueSpan(chart, tubeCount));
    SetFluorAxes(chart, scale, y.Max, y.Min, chart.Bottom.Max, chart.Bottom.Min);
}

void ZoomInFluor(OnLineFluorChart& chart, const ChartScale& scale) {
    const double r = chart.Left.Max - chart.Left.Min;
    // Widens the value axis by a tenth of its range at both ends, 0 to 1000 becoming -100 to 1100.
    // Limits fixed in the scale do not move.
    SetFluorAxes(chart, scale, chart.Left.Max + 0.1 * r, chart.Left.Min - 0.1 * r, chart.Bottom.Max, chart.Bottom.Min);
}

void ZoomOutFluor(OnLineFluorChart& chart, const ChartScale& scale) {
    const double r = chart.Left.Max - chart.Left.Min;
    const double max = chart.Left.Max - 0.1 * r, min = chart.Left.Min + 0.1 * r;
    // Narrowing must leave more than 100 units: a range of 125 would shrink to 100 and is left as
    // it is.
    if (max - 100 <= min) return;
    SetFluorAxes(chart, scale, max, min, chart.Bottom.Max, chart.Bottom.Min);
}

void ResetTemperatureChart(TemperatureChart& chart) {
    chart.Points.clear();
    chart.Bottom = {0, 1200};
    ++chart.Revision;
}

void AddTemperaturePoint(TemperatureChart& chart, double seconds, double temperature, ColorRef color) {
    chart.Points.push_back({seconds, temperature, color});
    ++chart.Revision;
    // With an automatic axis the stored limits stay untouched; AutomaticTimeAxis works out the
    // range from the points.
    if (chart.AutoBottom) return;
    double largest = seconds;
    for (const TemperaturePoint& p : chart.Points) largest = std::max(largest, p.X);
    // The window slides forward and keeps its width: 0 to 1200 becomes 10 to 1210 after a point at
    // 1210.
    if (largest > chart.Bottom.Max) {
        const double width = chart.Bottom.Max - chart.Bottom.Min;
        chart.Bottom = {largest - width, largest};
    }
}

OnLineAxis AutomaticTimeAxis(const TemperatureChart& chart) {
    if (chart.Points.empty()) return chart.Bottom;
    OnLineAxis a{chart.Points.front().X, chart.Points.front().X};
    for (const TemperaturePoint& p : chart.Points) {
        a.Min = std::min(a.Min, p.X);
        a.Max = std::max(a.Max, p.X);
    }
    return a;
}

void ZoomInTemperature(TemperatureChart& chart) {
    constexpr double kFiveMinutes = 300;
    chart.AutoBottom = false;
    // Widens the axis by 300 seconds at each end, with the start stopping at 0: 600 to 1800
    // becomes 300 to 2100, and 0 to 1200 becomes 0 to 1500.
    chart.Bottom.Min = chart.Bottom.Min > kFiveMinutes ? chart.Bottom.Min - kFiveMinutes : 0;
    chart.Bottom.Max += kFiveMinutes;
    ++chart.Revision;
}

void ZoomOutTemperature(TemperatureChart& chart) {
    constexpr double kFiveMinutes = 300, kTwoMinutes = 120;
    chart.AutoBottom = false;
    // Narrowing needs more than 300 seconds of width. At most 240 are taken off, so more than 60
    // remain and the ends cannot cross.
    if (chart.Points.empty() || chart.Bottom.Max - kFiveMinutes <= chart.Bottom.Min) return;
    // The start moves only if it stays before the last added point; otherwise just the end is
    // pulled in.
    if (chart.Bottom.Min + kTwoMinutes < chart.Points.back().X) chart.Bottom.Min += kTwoMinutes;
    chart.Bottom.Max -= kTwoMinutes;
    ++chart.Revision;
}

void ApplyTemperatureScale(TemperatureChart& chart, const ChartScale& scale) {
    double low = scale.YMin, high = scale.YMax;
    // Each end is automatic on its own, and without points both keep the fixed limits.
    if (!chart.Points.empty() && (scale.AutoYMin || scale.AutoYMax)) {
        double lo = chart.Points.front().Y, hi = lo;
        for (const TemperaturePoint& p : chart.Points) {
            lo = std::min(lo, p.Y);
            hi = std::max(hi, p.Y);
        }
        if (scale.AutoYMin) low = lo;
        if (scale.AutoYMax) high = hi;
    }
    chart.Left = {low, high};
    ++chart.Revision;
}

std::string TemperatureText(double temperature) {
    char text[48];
    // The buffer size bounds the text, so an extremely large number is cut short rather than
    // written past the end.
    std::snprintf(text, sizeof text, "T = %.1f \u00B0C", temperature);
    return text;
}

MiniChartCell MiniChartPlace(int k, int columns, int rows, int clientWidth, int clientHeight) {
    MiniChartCell cell;
    // An empty grid returns the default cell, since the sizes below divide by both counts.
    if (columns <= 0 || rows <= 0) return cell;
    const int mx = static_cast<int>(clientWidth * 0.05), my = static_cast<int>(clientHeight * 0.05);
    cell.Width = (clientWidth - 2 * mx) / columns;
    cell.Height = (clientHeight - 2 * my) / rows;
    // Cells are filled row by row. With a width of 1000 and 12 columns the margin is 50 and a cell
    // 75 wide, so k = 13 lands in column 1 of row 1 at Left 75 + 75 = 150. Pixels lost to integer
    // division stay free at the right and bottom.
    cell.Left = static_cast<int>(1.5 * mx) + (k % columns) * cell.Width;
    cell.Top = static_cast<int>(1.5 * my) + (k / columns) * cell.Height;
    return cell;
}

}  // namespace lumora
