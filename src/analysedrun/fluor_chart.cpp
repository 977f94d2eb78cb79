/*
 * Rebuilds the chart's series, axes and labels from the frame's and the run's buffers.
 * DrawFluorCurves empties the series, works out how many points a curve has, and hands over to the
 * one-channel or the all-channels drawing. The axis fit follows, and after it the melting windows,
 * the cursor and the standard curves, because the vertical lines take their ends from the fitted
 * left axis. The threshold series is shared: melting views use it as the third window line. Tube
 * series are found by position, block times tube count plus tube, so the series count has to suit
 * the plate before drawing.
 */
#include "analysedrun/fluor_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/channel_masks.h"
#include "shell/text_lines.h"
#include "shell/well_names.h"

namespace lumora {

namespace {

// Colours hold red in the low byte and blue in the high one, so 0x0000FF is red and not blue.
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kGreen = 0x008000;

// The block shows as trailing underscores after the tube number: with 384 tubes per block, index 5
// gives "5", 389 gives "5_" and 773 gives "5__".
std::string TubeSeriesTitle(int index) {
    const int block = index / kMaxTubes;
    return std::to_string(index % kMaxTubes) + std::string(static_cast<std::size_t>(block), '_');
}

ChartSeries NewTubeSeries(int index) {
    ChartSeries s;
    s.Title = TubeSeriesTitle(index);
    return s;
}

// Drawing, channel maxima and rescaling pick their buffer here, so they agree on the source for
// the same input.
const std::vector<double>& AmplificationData(const FluorChartInput& in) {
    return in.Source == ChartDataSource::RunFluorWork ? in.Run->RunFluorWork : in.Run->RunFluor;
}

// The curve of channel c and tube t of a buffer with `stride` points per curve, or nothing when
// the buffer does not hold it.
const double* Curve(const std::vector<double>& buffer, int c, int n, int t, int stride, int points) {
    // A zero length ends here, so callers may read the first value of a non-null result without a
    // further check.
    if (stride <= 0 || points <= 0) return nullptr;
    // Curves lie channel by channel, then tube by tube. With 96 tubes and a stride of 40, channel
    // 1, tube 2 starts at (96 + 2) * 40 = 3920.
    const std::size_t start = (static_cast<std::size_t>(c) * n + t) * static_cast<std::size_t>(stride);
    // The test is against the end of the buffer and not of the curve: DrawAllChannels asks for n *
    // PointsCount values to get a whole channel block at once.
    if (start + static_cast<std::size_t>(points) > buffer.size()) return nullptr;
    return buffer.data() + start;
}

// The drawing and the axis fit both ask here, so the curves and the bottom axis agree on cycles or
// temperatures.
bool Melting(const FluorChartInput& in) {
    return IsMeltingView(in.CurrentAnalysis, in.Frame->ShowMelting != 0, in.Frame->CpAllMode != 0);
}

// The points of one curve in the view: amplification (cycle, value) or melting (temperature,
// fluorescence or its derivative).
void AddCurvePoints(ChartSeries& s, const FluorChartInput& in, bool melting, int c, int t, int points) {
    const AnalysisFrameData& f = *in.Frame;
    const int n = f.TubeCount;
    if (melting) {
        const int fine = f.McFinePointsCount;
        // Item 0 shows the melting fluorescence itself, any other item its derivative.
        const bool derivative = in.CpCtMethodItem != 0;
        const double* y = Curve(derivative ? f.McFineDerivative : f.McFineFluor, c, n, t, fine, points);
        // One temperature table serves the curves of all tubes, so its length is checked apart
        // from the curve's. If either is too short the series gets no points.
        if (!y || f.McFineTemp.size() < static_cast<std::size_t>(points)) return;
        // The sign turns the derivative over for display and leaves plain fluorescence as it is,
        // whatever the switch says.
        const double sign = derivative && in.NegativeDerivative ? -1.0 : 1.0;
        for (int k = 0; k < points; ++k) s.Add(f.McFineTemp[static_cast<std::size_t>(k)], sign * y[k]);
        return;
    }
    const double* y = Curve(AmplificationData(in), c, n, t, f.PointsCount, points);
    if (!y) return;
    // Cycles count from 1 on the axis while the buffer counts from 0.
    for (int k = 0; k < points; ++k) s.Add(k + 1, y[k]);
}

// Takes the first source that covers the tube: the frame's table per channel and tube in
// CpAllMode, then the caller's colours per tube, then black. The frame's table has to reach the
// end of channel c's block, so a shorter one falls through to the next source.
ColorRef TubeColor(const FluorChartInput& in, int c, int t) {
    const AnalysisFrameData& f = *in.Frame;
    const std::size_t n = static_cast<std::size_t>(f.TubeCount);
    if (f.CpAllMode && c < kChannelCount && f.TubeColors.size() >= (static_cast<std::size_t>(c) + 1) * n)
        return static_cast<ColorRef>(f.TubeColors[static_cast<std::size_t>(c) * n + static_cast<std::size_t>(t)]);
    if (static_cast<std::size_t>(t) < in.TubeColors.size()) return static_cast<ColorRef>(in.TubeColors[static_cast<std::size_t>(t)]);
    return kColorBlack;
}

// The line runs from 0 to points + 1, one step past the curve at either end. For 40 points that is
// x = 0 to 41, the same range AutoScaleAxes gives the bottom axis. Whether the line is visible is
// left to the caller.
void SetThresholdPoints(ChartSeries& s, int points, double value) {
    s.Clear();
    s.Color = kColorBlack;
    for (int i = 0; i <= points + 1; ++i) s.Add(i, value);
}

// The ends are copied from the left axis as it stands, so a line drawn before the axis is fitted
// would keep the old height.
void VerticalLine(ChartSeries& s, double x, const AxisRange& left) {
    s.Clear();
    s.Color = kColorBlack;
    s.Add(x, left.Min);
    s.Add(x, left.Max);
    s.Active = true;
}

// Gives the index into the test table, or nothing when no test is chosen, the table is absent or
// the number is out of range. Negative entries such as -3 therefore never index the table.
std::optional<int> ValidTest(const FluorChartInput& in) {
    if (!in.TestTypeValue || !in.Tests) return std::nullopt;
    const int test = *in.TestTypeValue;
    if (test < 0 || test >= in.CountTest || test >= kMaxTubes) return std::nullopt;
    return test;
}

// Uses two blocks of n tube series: the run's own curves first, the additional run's standards
// from n on. The caller has to make sure that 2 * n series exist. Unselected tubes get their
// points too and are merely inactive, which lets AutoScaleAxes read the point count from the first
// tube series.
void DrawOneChannel(FluorChart& chart, const FluorChartInput& in, bool melting, int points) {
    const AnalysisFrameData& f = *in.Frame;
    const int n = f.TubeCount;
    const int c = in.FluorType;
    for (int t = 0; t < n; ++t) {
        ChartSeries& s = chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)];
        s.Color = TubeColor(in, c, t);
        s.Active = f.Tube_Selected[static_cast<std::size_t>(t)] != 0;
        s.Dotted = false;
        AddCurvePoints(s, in, melting, c, t, points);
    }
    // Standards of the additional-standards run, dotted black beside the run's own curves.
    if (in.AddRunLoaded && in.AddRun &&
        ((in.CurrentAnalysis == 1 && c == in.TargetChannel) || (in.CurrentAnalysis == 6 && in.BoxAllChannel == 3))) {
        const int addPoints = f.AddRunPointsCount;
        for (int t = 0; t < n; ++t) {
            ChartSeries& s = chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + n + t)];
            // Hidden first, so that a tube that fails one of the tests below does not keep the
            // state of an earlier drawing.
            s.Active = false;
            // The validity table is packed by the plate's tube count, the concentrations by
            // kMaxTubes. For 96 tubes, channel 1, tube 2 is entry 98 in the first and 386 in the
            // second.
            const std::size_t cell = static_cast<std::size_t>(c * n + t);
            if (!f.AddRunChannelValid[cell] || f.AddRunTubeUsed[static_cast<std::size_t>(t)] != 1 ||
                f.AddRunTubeConc[static_cast<std::size_t>(c * kMaxTubes + t)] == 0.0f)
                continue;
            // The additional run has its own number of points, which is both the stride and the
            // length here.
            const double* y = Curve(in.AddRun->RunFluorWork, c, n, t, addPoints, addPoints);
            if (!y) continue;
            s.Clear();
            for (int k = 0; k < addPoints; ++k) s.Add(k + 1, y[k]);
            s.Color = kColorBlack;
            s.Dotted = true;
            s.Active = true;
        }
    }
    ChartSeries& threshold = chart.Series[FluorChart::kThreshold];
    // In the cases not named here, such as Cp with ANormOn, the state that DrawFluorCurves set
    // before stays.
    if (in.CpMethod && !in.ANormOn) threshold.Active = false;
    else if (!in.CpMethod && in.CurrentAnalysis == 2) threshold.Active = true;
    const double value = in.CpMethod ? f.MaxFluorAtCp[static_cast<std::size_t>(c)] : f.DefaultThreshold[static_cast<std::size_t>(c)];
    SetThresholdPoints(threshold, points, value);
}

// The tube whose curves the one-tube mode of the all-channels view shows, 1-based; below 0 none.
int SingleTubeRow(const FluorChartInput& in) {
    int r = in.SelectedRow;
    // Turns a row counted down the plate's columns into a tube counted along its rows. On 8 rows
    // by 12 columns, row 10 gives q = 1 and s = 1, so 1 + 1 * 12 + 1 = 14.
    if (in.Modes.LocateColumn && in.Plate.PlateRows > 0) {
        const int q = (r - 1) / in.Plate.PlateRows;
        const int s = (r - 1) % in.Plate.PlateRows;
        r = q + s * in.Plate.PlateColumns + 1;
    } else if (in.Modes.LocateProtocol) {
        // Without a mapping function the result is 0, which matches no tube: the one-tube mode
        // then hides them all.
        r = (in.ProtocolRowWell ? in.ProtocolRowWell(r - 1) : -1) + 1;
    }
    return r;
}

// Draws a block of n series per channel in the channel's colour. Amplification curves are brought
// to a common height by default, so channels of different brightness can be compared in one chart.
void DrawAllChannels(FluorChart& chart, const FluorChartInput& in, bool melting, int points) {
    const AnalysisFrameData& f = *in.Frame;
    const int n = f.TubeCount;
    const std::vector<double>& data = AmplificationData(in);
    std::array<double, kChannelCount> maximum{};
    for (int c = 0; c < kChannelCount; ++c) {
        // The maximum is taken over the channel's tubes whether selected or not, so a change of
        // selection does not change the scale. A channel missing from the buffer keeps 0 and is
        // not scaled.
        if (const double* block = Curve(data, c, n, 0, f.PointsCount, n * f.PointsCount)) {
            double m = block[0];
            for (int i = 1; i < n * f.PointsCount; ++i) m = std::max(m, block[i]);
            maximum[static_cast<std::size_t>(c)] = m;
        }
    }
    // The star marks amplification values in this view. It is added to the input's text and not to
    // the chart's title, so repeated drawings do not pile up stars.
    if (!melting) chart.LeftAxisTitle = in.LeftAxisText + "*";
    const int row = SingleTubeRow(in);
    const int seriesCount = chart.TubeSeriesCount();
    for (int t = 0; t < n; ++t) {
        if (row < 0) continue;
        const bool hideTube = in.Modes.OnlySinglePump && t + 1 != row;
        for (int c = 0; c < kChannelCount; ++c) {
            const int index = c * n + t;
            // A plate may need more series than exist: 384 tubes with the 768 constructed series
            // have room for channels 0 and 1, and the loop stops at channel 2.
            if (index >= seriesCount) break;
            ChartSeries& s = chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + index)];
            if (hideTube || !(f.ChannelShowMask & (1 << c))) {
                s.Active = false;
                continue;
            }
            s.Dotted = false;
            s.Active = f.Tube_Selected[static_cast<std::size_t>(t)] != 0;
            s.Color = ChannelColor[static_cast<std::size_t>(c)];
            AddCurvePoints(s, in, melting, c, t, points);
            double factor = 1.0;
            const double m = maximum[static_cast<std::size_t>(c)];
            // The channel's peak becomes 1000, so a peak of 2500 gives a factor of 0.4. With
            // ScaleCoef on, the channel's own display scale is used in its place, in the melting
            // view as well.
            if (!melting && m > 0.0 && !in.Modes.ScaleCoef) factor = 1000.0 / m;
            if (in.Modes.ScaleCoef) factor *= f.ChannelScale[static_cast<std::size_t>(c)];
            if (factor != 1.0)
                for (double& y : s.Y) y *= factor;
        }
    }
    ChartSeries& threshold = chart.Series[FluorChart::kThreshold];
    // Overrides the state set by DrawFluorCurves. The value has to be chosen as in
    // ThresholdLabelValue, or the label would name another number than the line shows.
    if (in.Modes.CtFamHex && (!in.CpMethod || in.ANormOn) && !melting && f.ChannelShowMask != 0) {
        threshold.Active = true;
        SetThresholdPoints(threshold, points, in.CpMethod ? f.MaxFluorAtCp[0] : f.DefaultThresholdMax);
    } else {
        threshold.Active = false;
    }
}

// Draws up to three window temperatures of channel 0 or 1 as vertical lines with captions. It has
// to run after the channel drawing, since it replaces the threshold's points with the third window
// line, and after the axis fit, which gives the lines their height.
void DrawMeltingWindows(FluorChart& chart, const FluorChartInput& in) {
    AnalysisFrameData& f = *in.Frame;
    const int c = in.FluorType;
    const bool showMelting = f.ShowMelting != 0;
    const bool holds = (in.CurrentAnalysis == 9 || (showMelting && in.BoxTypeMc > 1)) && in.CpCtMethodItem != 0 &&
                       (c == 0 || c == 1) && in.TestTypeValue != -3 && in.ViewPickDown;
    static constexpr std::array<int, 3> lines{FluorChart::kMc0, FluorChart::kMc1, FluorChart::kThreshold};
    if (!holds) {
        chart.Series[FluorChart::kMc0].Active = false;
        chart.Series[FluorChart::kMc1].Active = false;
        // In other views the series is still the real threshold, so its state must not be touched
        // there.
        if (in.CurrentAnalysis == 9 || showMelting) chart.Series[FluorChart::kThreshold].Active = false;
        for (ChartLabel& label : chart.WindowLabels) label.Visible = false;
        return;
    }
    if (const auto test = ValidTest(in); test && showMelting) {
        // The box choices from 2 up are groups counted from 0, so choice 3 reads group 1.
        if (in.ReadMcGroup) in.ReadMcGroup((*in.Tests)[*test], in.BoxTypeMc - 2);
    } else if (test) {
        const TEST_INFO& info = (*in.Tests)[*test];
        // The windows go through the frame and not straight to the chart. Without a valid test,
        // the values already in the frame are drawn.
        for (int i = 0; i < 6; ++i) f.McTempWindow[static_cast<std::size_t>(i)] = info.Temperature_Mutation[static_cast<std::size_t>(i)];
        f.MutationName[0] = info.Names_Mutation[0];
        f.MutationName[1] = info.Names_Mutation[1];
    }
    chart.WindowLabels[0].Caption = f.MutationName[0];
    chart.WindowLabels[1].Caption = f.MutationName[1];
    chart.WindowLabels[2].Caption = showMelting ? f.MutationName[2] : f.MutationName[0] + f.MutationName[1];
    // The six windows alternate between the two channels: channel 0 takes entries 0, 2 and 4,
    // channel 1 takes 1, 3 and 5.
    const int first = c == 0 ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
        const double w = f.McTempWindow[static_cast<std::size_t>(first + 2 * i)];
        ChartSeries& s = chart.Series[static_cast<std::size_t>(lines[static_cast<std::size_t>(i)])];
        ChartLabel& label = chart.WindowLabels[static_cast<std::size_t>(i)];
        // A window at zero or below counts as not set, and its line and label are hidden.
        if (w > 0.0) {
            VerticalLine(s, w, chart.Left);
            label.Visible = true;
            label.X = w;
        } else {
            s.Active = false;
            label.Visible = false;
        }
    }
}

void DrawTemperatureCursor(FluorChart& chart, const FluorChartInput& in) {
    const AnalysisFrameData& f = *in.Frame;
    ChartSeries& cursor = chart.Series[FluorChart::kMc];
    const int a = in.CurrentAnalysis;
    if ((a == 9 || a == 3 || f.ShowMelting || f.CpAllMode) && in.ViewXDown) {
        // The cursor is put in the middle of the bottom axis on each drawing: a range of 59 to 91
        // gives 75. This relies on the axis having been fitted already.
        const double x = (chart.Bottom.Min + chart.Bottom.Max) / 2.0;
        VerticalLine(cursor, x, chart.Left);
        chart.CursorLabel.Visible = true;
        chart.CursorLabel.X = x;
        chart.CursorLabel.Caption = "t = " + FixedText(x, 4, 1, CurrentNumberSeparators()) + " °C";
    } else {
        cursor.Active = false;
        chart.CursorLabel.Visible = false;
    }
}

// Lays the chosen test's three standard curves over the melting view, in the series right behind
// the plate's own tubes. Drawn after the axis fit, they do not stretch the axes during a redraw.
void DrawMeltingStandards(FluorChart& chart, const FluorChartInput& in) {
    const int c = in.FluorType;
    if (in.CurrentAnalysis != 17 || in.CpCtMethodItem != 2 || (c != 0 && c != 1) || !in.StandardMcDown) return;
    const auto test = ValidTest(in);
    if (!test || (*in.Tests)[*test].Type_Analysis != 784) return;
    static constexpr std::array<ColorRef, 3> colors{kRed, kBlue, kGreen};
    const int n = in.Frame->TubeCount;
    for (int i = 0; i < 3; ++i) {
        const std::size_t index = static_cast<std::size_t>(FluorChart::SeriesBase + n + i);
        if (index >= chart.Series.size()) break;
        ChartSeries& s = chart.Series[index];
        s.Clear();
        const std::vector<double> values = LoadRunMcStandardCurve(*in.Frame, (*in.Tests)[*test], *test, c, i);
        // The values carry no temperatures of their own: they start at 25 and advance a third of a
        // degree, so the value at index 30 stands at 35.
        for (std::size_t k = 0; k < values.size(); ++k) s.Add(25.0 + static_cast<double>(k) / 3.0, values[k]);
        s.Color = colors[static_cast<std::size_t>(i)];
        s.Dotted = true;
        s.Active = true;
    }
}

}  // namespace

FluorChart MakeFluorChart() {
    FluorChart chart;
    chart.Series.reserve(FluorChart::SeriesBase + FluorChart::kAllTubeSeries);
    // The order has to match kThreshold, kMc0, kMc1 and kMc, which are used as indexes.
    // AutoScaleAxes also compares the titles "mc_0" and "mc_1", so neither can be renamed here
    // alone.
    for (const char* title : {"Threashold_Series", "mc_0", "mc_1", "MC"}) {
        ChartSeries s;
        s.Title = title;
        chart.Series.push_back(std::move(s));
    }
    for (int i = 0; i < FluorChart::kConstructedTubeSeries; ++i) chart.Series.push_back(NewTubeSeries(i));
    return chart;
}

void SetTubeSeriesCount(FluorChart& chart, int tubeCount, int fluorTypeItem) {
    // For five channels, 192 wells need 960 series and 384 need 1920, more than the 768
    // constructed. A 96-well plate needs 480 and fits.
    if (tubeCount != 384 && tubeCount != 192) return;
    const int count = chart.TubeSeriesCount();
    // Acting just on the exact opposite count makes a repeated call with the same item harmless.
    if (fluorTypeItem == kAllChannelsItem && count == FluorChart::kConstructedTubeSeries) {
        for (int i = FluorChart::kConstructedTubeSeries; i < FluorChart::kAllTubeSeries; ++i)
            chart.Series.push_back(NewTubeSeries(i));
    } else if (fluorTypeItem >= 0 && fluorTypeItem < kAllChannelsItem && count == FluorChart::kAllTubeSeries) {
        chart.Series.resize(FluorChart::SeriesBase + FluorChart::kConstructedTubeSeries);
    }
}

int SourceAmplificationPoints(const RunBuffers& run, int pointsCount) {
    // At least one repeat is assumed, which keeps the division at the end from dividing by zero.
    const int repeats = std::max(run.RepeatsPerDye, 1);
    const int rows = std::min(pointsCount * repeats * 5, run.LinesCount);
    if (run.RunHeader.size() < static_cast<std::size_t>(std::max(rows, 0)) * RunBuffers::kHeaderFields) return 0;
    int amplification = 0;
    for (int line = 0; line < rows; ++line) {
        // The kind sits in bits 2 to 4 of the first header field: a value of 9 shifted right by
        // two gives 2, which is counted.
        const int kind = (run.Header(line, 0) >> 2) & 7;
        if (kind == 1 || kind == 2) ++amplification;
    }
    // Whole division drops an unfinished cycle: with one repeat, 203 counted lines give 40 points.
    return amplification / (5 * repeats);
}

void DrawFluorCurves(FluorChart& chart, const FluorChartInput& in) {
    ++chart.Revision;
    AnalysisFrameData& f = *in.Frame;
    if (f.PointsCount == 0 || !in.Run) return;
    const int n = std::clamp(f.TubeCount, 0, kMaxTubes);
    const bool melting = Melting(in);
    // Clearing drops the points but keeps colour, width and visibility, so the drawing steps below
    // have to set those states themselves.
    for (ChartSeries& s : chart.Series) s.Clear();

    int points = 0;
    ChartSeries& threshold = chart.Series[FluorChart::kThreshold];
    if (in.Source == ChartDataSource::RunFluorWork) {
        points = f.AmpPointsCount;
        threshold.Active = !melting && in.BaseLineOn;
    } else {
        points = SourceAmplificationPoints(*in.Run, f.PointsCount);
        threshold.Active = false;
    }
    // A point count above the stride would run on into the next tube's curve.
    points = std::min(points, f.PointsCount);
    if (melting) points = f.McFinePointsCount;
    chart.LeftAxisTitle = in.LeftAxisText;
    // The factor 2 leaves room for the additional run's standards behind the plate's own curves.
    if (in.FluorType >= 0 && in.FluorType < kAllChannelsItem && 2 * n <= chart.TubeSeriesCount())
        DrawOneChannel(chart, in, melting, points);
    else if (in.FluorType == kAllChannelsItem)
        DrawAllChannels(chart, in, melting, points);
    if (in.AutoButtonDown) AutoScaleAxes(chart, in, 15);
    DrawMeltingWindows(chart, in);
    DrawTemperatureCursor(chart, in);
    DrawMeltingStandards(chart, in);
}

// Takes the horizontal range from the point count, or from the measured temperatures when melting,
// and the vertical one from the visible series. Without points in the series it looks at, both
// axes stay as they are.
void AutoScaleAxes(FluorChart& chart, const FluorChartInput& in, int flags) {
    if (flags == 0) return;
    const int base = FluorChart::SeriesBase;
    int count = 0;
    if (in.FluorType == kAllChannelsItem) {
        // In this view a hidden series may be empty, so the first visible one gives the length.
        for (std::size_t i = base; i < chart.Series.size(); ++i)
            if (chart.Series[i].Active) {
                count = static_cast<int>(chart.Series[i].X.size());
                break;
            }
    } else if (chart.Series.size() > static_cast<std::size_t>(base)) {
        count = static_cast<int>(chart.Series[base].X.size());
    }
    if (count < 1) return;
    // One step is left free on either side of the curve: 40 points give 0 to 41.
    AxisRange bottom{0.0, count + 1.0};
    if (Melting(in) && in.Run) {
        const std::size_t mc = std::min(static_cast<std::size_t>(std::max(in.Frame->McPointsCount, 0)), in.Run->McTemp.size());
        if (mc > 0) {
            const auto [lo, hi] = std::minmax_element(in.Run->McTemp.begin(), in.Run->McTemp.begin() + static_cast<std::ptrdiff_t>(mc));
            bottom = {*lo - 1.0, *hi + 1.0};
        }
    }
    if (flags & 1) chart.Bottom.Min = bottom.Min;
    if (flags & 2) chart.Bottom.Max = bottom.Max;
    if (flags & 12) {
        double lo = 0.0;
        double hi = 0.0;
        for (const ChartSeries& s : chart.Series) {
            // The window lines span the earlier left axis, so counting them would keep the axis
            // from ever shrinking.
            if (!s.Active || s.Title == "mc_0" || s.Title == "mc_1") continue;
            for (double y : s.Y) {
                // One infinite value would otherwise make the whole range infinite.
                if (!std::isfinite(y)) continue;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        }
        // Zero is always within the range, as both limits start there. Values up to 5000 give a
        // margin of 500 and an axis from -500 to 5500; a logarithmic axis starts at 1, since it
        // cannot show zero or less.
        const double margin = (hi - lo) * 0.1;
        if (flags & 4) chart.Left.Min = chart.LogY ? 1.0 : lo - margin;
        if (flags & 8) chart.Left.Max = hi + margin;
    }
}

void RescaleChannelSeries(FluorChart& chart, const FluorChartInput& in, int channel) {
    const AnalysisFrameData& f = *in.Frame;
    const int n = f.TubeCount;
    if (channel < 0 || channel >= kChannelCount || (channel + 1) * n > chart.TubeSeriesCount()) return;
    // The length is taken from a visible series of the channel, so the curves stay as long as they
    // were drawn. With none visible it stays 0, and the series below end up empty.
    int count = 0;
    for (int t = 0; t < n; ++t) {
        const ChartSeries& s = chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + channel * n + t)];
        if (s.Active) {
            count = static_cast<int>(s.X.size());
            break;
        }
    }
    ++chart.Revision;
    const std::vector<double>& data = AmplificationData(in);
    const double scale = f.ChannelScale[static_cast<std::size_t>(channel)];
    for (int t = 0; t < n; ++t) {
        ChartSeries& s = chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + channel * n + t)];
        s.Clear();
        s.Color = ChannelColor[static_cast<std::size_t>(channel)];
        const double* y = Curve(data, channel, n, t, f.PointsCount, count);
        if (!y) continue;
        // Scaling starts from the buffer and not from the points on show, so repeated calls do not
        // multiply the scales.
        for (int k = 0; k < count; ++k) s.Add(k + 1, y[k] * scale);
    }
}

std::optional<double> ThresholdLabelValue(const FluorChart& chart, const FluorChartInput& in) {
    const AnalysisFrameData& f = *in.Frame;
    const int c = in.FluorType;
    // In the melting views this series may hold a window line, whose position is no threshold
    // value.
    if (!chart.Series[FluorChart::kThreshold].Active || in.CurrentAnalysis == 9 || f.ShowMelting ||
        !(c < kAllChannelsItem || in.Modes.CtFamHex))
        return std::nullopt;
    if (c == kAllChannelsItem && !in.CpMethod) return f.DefaultThresholdMax;
    const std::size_t channel = static_cast<std::size_t>(c < kAllChannelsItem ? std::max(c, 0) : 0);
    return in.CpMethod ? f.MaxFluorAtCp[channel] : f.DefaultThreshold[channel];
}

void SetTubeLineWidth(FluorChart& chart, int tube, int fluorTypeItem, int tubeCount, int width) {
    const int blocks = fluorTypeItem < kAllChannelsItem ? 1 : 5;
    const int last = std::min(blocks * tubeCount, chart.TubeSeriesCount());
    // Setting the plain width on the whole range first takes away the highlight of the tube chosen
    // before.
    for (int i = 0; i < last; ++i) chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + i)].Width = width;
    if (tube < 0 || tube >= tubeCount) return;
    for (int c = 0; c < blocks; ++c) {
        // The tube has one curve per channel block: tube 5 of 96 is found at 5, 101, 197, 293 and
        // 389.
        const int index = c * tubeCount + tube;
        if (index < last) chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + index)].Width = width + 2;
    }
    ++chart.Revision;
}

void HighlightReplicateGroup(FluorChart& chart, const std::string& groupWells, const PlateGeometry& plate,
                             int fluorTypeItem, int tubeCount, int width) {
    if (fluorTypeItem < 0 || fluorTypeItem >= kAllChannelsItem) return;
    const int last = std::min(tubeCount, chart.TubeSeriesCount());
    for (int i = 0; i < last; ++i) chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + i)].Width = width;
    std::size_t start = 0;
    // A missing comma is read as the end of the text. For "A1,A2" the pieces start at 0 and 3, and
    // the next start, 6, lies past the length of 5 and ends the loop.
    while (start <= groupWells.size()) {
        const std::size_t comma = std::min(groupWells.find(',', start), groupWells.size());
        const int tube = WellIndex(TrimText(groupWells.substr(start, comma - start)), plate);
        if (tube >= 0 && tube < last) chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + tube)].Width = width + 2;
        start = comma + 1;
    }
    ++chart.Revision;
}

// A comma is a decimal sign here and cannot separate numbers. "1,5 2,5 7" gives 1.5 and 2.5: after
// the second number two characters remain, so the 7 is not read.
std::vector<double> ReadMcStandardNumbers(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    std::vector<double> values;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char* start = text.c_str() + pos;
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        // Text that is no number ends the reading, and the values found so far are kept.
        if (end == start) break;
        values.push_back(v);
        pos += static_cast<std::size_t>(end - start);
        if (text.size() - pos < 3) break;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    }
    return values;
}

std::vector<double> LoadMcStandardCurve(const TEST_INFO& test, int channel, int curve) {
    const MeltCurve_auto& mc = test.MeltCurve;
    const std::array<const std::string*, 6> texts{&mc.Heterozygote,        &mc.Homozygote_1,        &mc.Homozygote_2,
                                                  &mc.Heterozygote_second, &mc.Homozygote_1_second, &mc.Homozygote_2_second};
    if (curve < 0 || curve > 2) return {};
    // Channel 1 with curve 2 gives index 5, the last text; a channel other than 1 takes the first
    // three.
    return ReadMcStandardNumbers(*texts[static_cast<std::size_t>((channel == 1 ? 3 : 0) + curve)]);
}

std::vector<double> LoadRunMcStandardCurve(const AnalysisFrameData& frame, const TEST_INFO& test, int testIndex,
                                           int channel, int curve) {
    if (curve < 0 || curve > 2) return {};
    const int standard = (channel == 1 ? 3 : 0) + curve;
    // The first entry for this test and standard wins, even when its text yields no numbers.
    // Standards are numbered 0 to 5 across both channels, in the order LoadMcStandardCurve uses.
    for (const StandardRefinement& r : frame.RefinedStandards)
        if (r.Test == testIndex && r.Standard == standard) return ReadMcStandardNumbers(r.Text);
    return LoadMcStandardCurve(test, channel, curve);
}

}  // namespace lumora
