/*
 * Decides which chart line the mouse is on, limits how far it can be dragged and stores the
 * dragged value in the frame or the test. It also computes the zoomed ranges and checks marker and
 * line sizes. The functions keep no state: the caller passes in the chart, axis range or frame and
 * acts on the returned value.
 */
#include "workspace/chart_interaction.h"

#include <cmath>

#include "shell/channel_masks.h"

namespace lumora {

bool ThresholdLineHot(double mouseValue, double lineValue, const AxisRange& left) {
    // The tolerance follows the visible span, so it covers the same share of the axis at any zoom:
    // 0 to 140 gives 2 units.
    return std::fabs(mouseValue - lineValue) < (left.Max - left.Min) / 70.0;
}

bool VerticalLineHot(double mouseX, double lineX, const AxisRange& bottom) {
    return std::fabs(mouseX - lineX) < (bottom.Max - bottom.Min) / 98.0;
}

double ClampDraggedThreshold(double value, const AxisRange& left) {
    if (value < 0.01) value = 0.01;
    // The upper limit is applied last and wins on a very low axis: with a maximum of 0.01 the
    // result is 0.0095.
    if (value > 0.95 * left.Max) value = 0.95 * left.Max;
    return value;
}

double ClampDraggedVertical(double x, const AxisRange& bottom) {
    // On an axis from 20 to 100 the line stays between 21 and 98, so it keeps off both edges.
    if (x < 1.05 * bottom.Min) x = 1.05 * bottom.Min;
    if (x > 0.98 * bottom.Max) x = 0.98 * bottom.Max;
    return x;
}

std::optional<int> HotWindowLine(const FluorChart& chart, double mouseX) {
    static constexpr std::array<int, 3> lines{FluorChart::kMc0, FluorChart::kMc1, FluorChart::kThreshold};
    int nearest = -1;
    double best = 0.0;
    for (int i = 0; i < 3; ++i) {
        const ChartSeries& s = chart.Series[static_cast<std::size_t>(lines[static_cast<std::size_t>(i)])];
        // An inactive or empty line counts as 100 units away, so a drawn line closer than that is
        // preferred. On equal distances the earlier line stays chosen.
        const double d = s.Active && !s.X.empty() ? std::fabs(mouseX - s.X.front()) : 100.0;
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0 || best >= (chart.Bottom.Max - chart.Bottom.Min) / 98.0) return std::nullopt;
    // The result is the position in `lines`, 0 to 2, which is the range ApplyDraggedWindow
    // accepts, and not the series number.
    return nearest;
}

void SetThresholdLine(FluorChart& chart, int points, double value) {
    ChartSeries& s = chart.Series[FluorChart::kThreshold];
    s.Clear();
    s.Color = kColorBlack;
    // The line runs one step past the last point: 40 points give x from 0 to 41.
    for (int i = 0; i <= points + 1; ++i) s.Add(i, value);
    ++chart.Revision;
}

ThresholdDragChange ApplyDraggedThreshold(AnalysisFrameData& frame, double threshold, const ThresholdDragInput& in) {
    ThresholdDragChange change;
    if (in.FluorType == kAllChannelsItem) {
        // With all channels selected, nothing is stored unless CtFamHex is set. The Cp method then
        // fills every channel's value, while the other method changes the single common threshold.
        if (!in.CtFamHex) return change;
        if (in.CpMethod) frame.MaxFluorAtCp.fill(static_cast<float>(threshold));
        else frame.DefaultThresholdMax = threshold;
        // The mask keeps only the five lowest channel bits.
        change.ChannelMask = in.ChannelShowMask & 0x1F;
        return change;
    }
    if (in.FluorType < 0 || in.FluorType >= kChannelCount) return change;
    const std::size_t c = static_cast<std::size_t>(in.FluorType);
    if (in.CpMethod) frame.MaxFluorAtCp[c] = static_cast<float>(threshold);
    else frame.DefaultThreshold[c] = static_cast<float>(threshold);
    change.ChannelMask = 1 << in.FluorType;
    change.AddRunFirst = (in.CurrentAnalysis == 1 || in.CurrentAnalysis == 6) && in.AddRunLoaded;
    return change;
}

int DraggedWindowIndex(int line, int fluorType) { return 2 * line + (fluorType == 0 ? 0 : 1); }

void ApplyDraggedWindow(AnalysisFrameData& frame, TEST_INFO* test, bool showMelting, int line, int fluorType, double x) {
    if (line < 0 || line > 2) return;
    const std::size_t w = static_cast<std::size_t>(DraggedWindowIndex(line, fluorType));
    // The test's own window is changed only when a test is given and melting is not shown;
    // otherwise the frame's window takes the value.
    if (test && !showMelting) test->Temperature_Mutation[w] = x;
    else frame.McTempWindow[w] = x;
}

// Widens the range by a tenth of its span at each end: 0 to 100 becomes -10 to 110.
AxisRange ZoomInRange(const AxisRange& left) {
    const double s = left.Max - left.Min;
    return {left.Min - 0.1 * s, left.Max + 0.1 * s};
}

// Narrows by a tenth of the current span, so it does not exactly undo ZoomInRange: -10 to 110
// becomes 2 to 98.
AxisRange ZoomOutRange(const AxisRange& left) {
    const double s = left.Max - left.Min;
    return {left.Min + 0.1 * s, left.Max - 0.1 * s};
}

std::optional<int> AcceptedMarkerSize(int value) {
    if (value < 0 || value > 10) return std::nullopt;
    return value;
}

std::optional<int> AcceptedLineWidth(int value) {
    // Unlike a marker size, a line width of 0 is refused.
    if (value <= 0 || value > 10) return std::nullopt;
    return value;
}

}  // namespace lumora
