// What the on-line frame's two charts show, as data: the fluorescence curves of the chosen
// channel (one series per tube, with the mini-chart of each tube beside it), the block
// temperature over the run's time, their axis ranges and scale settings, and the rules that
// fill, extend and scale them. The frame's widgets only copy this state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "run/running_arrays.h"
#include "shell/tube_colors.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

inline constexpr int kOnLineSeries = 384;

// One point of a curve; a gap (the baseline window's start) is drawn as a break.
struct OnLinePoint {
    double X = 0, Y = 0;
    bool Gap = false;
};

struct OnLineSeries {
    std::string Title;
    bool Active = false;
    ColorRef Color = 0;
    std::vector<OnLinePoint> Points;
};

struct OnLineAxis {
    double Min = 0, Max = 0;
    bool operator==(const OnLineAxis&) const = default;
};

// FluorScale / TempScale (ChartScale: which bounds follow the data and the fixed values of
// the others) as the frame starts.
ChartScale InitialFluorScale();
ChartScale InitialTempScale();

// Fluor_Chart with its 384 tube series and the mini-charts of Panel_MultiChart (their curves
// are always drawn in red and without baseline).
struct OnLineFluorChart {
    std::array<OnLineSeries, kOnLineSeries> Series;
    std::array<OnLineSeries, kOnLineSeries> Mini;
    OnLineAxis Bottom{0, 60}, Left{-50, 300};
    std::string Title;
    ColorRef Background = 0xF2E8DF;
    // Bumped by every change, so a view knows whether it shows the current state.
    unsigned long Revision = 0;
};

// The run start's reset of the curves: every series emptied, a tube's series active when the
// tube takes part in the run (every tube when none does, and then every one is marked as
// taking part), in its colour; the bottom axis of the chart and of every mini-chart from 0 to
// the run's capacity.
void ResetOnLineCurves(OnLineFluorChart& chart, std::span<std::uint8_t> pumpEnable,
                       std::span<const std::int32_t> tubeColors, int tubeCount, int capacity);

// Which on-line array the curves show: the stitched signal, the calibrated one (the preference
// View_CalibrationData), or the crosstalk-corrected one (the further preference Use_CrossTalk,
// which wins).
enum class OnLineSource { Signal, Calibrated, Corrected };
OnLineSource ChooseOnLineSource(bool viewCalibrationData, bool useCrossTalk);
const std::vector<std::int32_t>& OnLineValues(const RunningArrays& arrays, OnLineSource source);

// Background of the chart and the mini-charts by channel (0x00BBGGRR); the tooltip colour
// for anything else.
ColorRef ChannelBackground(int channel);

// The baseline window: on when the preference allows it, the frame's Base_Button is down and
// First_Point < Second_Point < 100.
struct BaselineSettings {
    bool On = false;
    int FirstPoint = 1, SecondPoint = 10;
};
BaselineSettings MakeBaselineSettings(bool allowed, bool buttonDown, int firstPoint, int secondPoint);

struct BaselineLine {
    double Slope = 0, Intercept = 0;
};
// The line through measurements FirstPoint - 1 .. SecondPoint (0-based, those below n): none
// gives 0, one a level line, two the line through them, more the least-squares line. The
// point of measurement d sits at x = d + 1.
BaselineLine FitBaseline(std::span<const double> values, int n, const BaselineSettings& baseline);

// What a redraw reads of the run.
struct OnLineCurveInput {
    const RunningArrays* Arrays = nullptr;
    OnLineSource Source = OnLineSource::Signal;
    int Channel = 0;
    int TubeCount = 96;
    BaselineSettings Baseline;
    std::span<const std::int32_t> TubeColors;  // Run_ColorPump
    // Amplification lines among the lines fetched (a redraw) or before and after a fetch.
    int AmplificationLines = 0;
};

// Box_FluorSelect's steps 2 to 5: background, every series refilled with the amplification
// measurements fetched so far, the left axis rescaled through SetFluorAxes (the bottom axis
// keeps its range). A channel above 4 only clears.
void RedrawOnLineCurves(OnLineFluorChart& chart, const OnLineCurveInput& input, const ChartScale& scale,
                        const std::string& channelName);

// The incremental update of a fetch: the measurements between `amplificationBefore` and
// `amplificationNow` lines added to every tube (all points again with a fresh baseline while
// the baseline is on), then the rescale with the bottom axis from 0 to capacity + 1.
void AddOnLineMeasures(OnLineFluorChart& chart, const OnLineCurveInput& input, const ChartScale& scale,
                       int amplificationBefore, int amplificationNow);

// The lowest and highest value over the active series among the first `tubeCount` (a value of
// 0 counts as not yet set), and their distance.
struct ValueSpan {
    double Min = 0, Max = 0, Range = 0;
};
ValueSpan ActiveValueSpan(const OnLineFluorChart& chart, int tubeCount);
// The left axis for a span: 10 % of the range beyond both ends from a range of 300, else from
// the minimum - 30 to the minimum + 330.
OnLineAxis FluorValueAxis(const ValueSpan& span);

// TOn_Line::SetFluorAxes: each bound whose automatic flag is clear takes its fixed value.
void SetFluorAxes(OnLineFluorChart& chart, const ChartScale& scale, double yMax, double yMin, double xMax,
                  double xMin);
// AutoF_ButtonClick, ZoomInF_ButtonClick, ZoomOutF_ButtonClick.
void AutoFluorScale(OnLineFluorChart& chart, const ChartScale& scale, int tubeCount);
void ZoomInFluor(OnLineFluorChart& chart, const ChartScale& scale);
void ZoomOutFluor(OnLineFluorChart& chart, const ChartScale& scale);

// Temperature_Chart: one point per answered temperature, x in seconds since the run start,
// coloured by FluorFlag (red while the instrument measures).
struct TemperaturePoint {
    double X = 0, Y = 0;
    ColorRef Color = 0;
};
struct TemperatureChart {
    std::vector<TemperaturePoint> Points;
    OnLineAxis Bottom{0, 1200}, Left{0, 100};
    // AutoT_Button is down: the bottom axis follows the points.
    bool AutoBottom = false;
    unsigned long Revision = 0;
};
// The run start's reset: no point, the time axis from 0:00:00 to 0:20:00.
void ResetTemperatureChart(TemperatureChart& chart);
// A point added (Series1AfterAdd): unless the axis is automatic, it moves with its width kept
// once the point lies beyond its maximum.
void AddTemperaturePoint(TemperatureChart& chart, double seconds, double temperature, ColorRef color);
// The bottom axis when AutoT_Button is down: from the first to the last point.
OnLineAxis AutomaticTimeAxis(const TemperatureChart& chart);
void ZoomInTemperature(TemperatureChart& chart);
void ZoomOutTemperature(TemperatureChart& chart);
// TOn_Line::ApplyTemperatureScale: the left axis from the points where the flag is set, else
// the fixed value.
void ApplyTemperatureScale(TemperatureChart& chart, const ChartScale& scale);

// "T = " and the temperature with one decimal and " °C".
std::string TemperatureText(double temperature);

// Where the grid of mini-charts puts chart k in a panel of the given client size: columns
// and rows of the plate, 5 % margins.
struct MiniChartCell {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
MiniChartCell MiniChartPlace(int k, int columns, int rows, int clientWidth, int clientHeight);

}  // namespace lumora
