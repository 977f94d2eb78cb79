/*
 * Turns the flat signal arrays of a run into a grid of bars for one channel of one measurement.
 * Nothing here keeps state: the input points at the arrays, and the result is a separate copy that
 * a chart can draw later.
 */
#include "run/histogram.h"

#include <algorithm>

namespace lumora {

int HistogramDepth(int deviceType) {
    static constexpr int kDepth[5] = {50, 25, 80, 65, 35};
    return deviceType >= 0 && deviceType < 5 ? kDepth[deviceType] : 50;
}

// Integer division drops a measurement whose lines are not all there: 47 lines at 2 repeats give
// 47 / 10 = 4.
int HistogramMeasureCount(int amplificationLines, int repeats) {
    const int perMeasure = 5 * std::max(repeats, 1);
    return amplificationLines / perMeasure;
}

std::string HistogramTitle(const std::string& prefix, const std::string& channelName) {
    return prefix + " " + channelName;
}

HistogramContent FillHistogram(const HistogramInput& in) {
    HistogramContent content;
    if (!in.Arrays || in.Arrays->FluorSignal.empty() || in.Measure < 0 || in.Measure > in.Arrays->Capacity - 1)
        return content;
    const std::vector<std::int32_t>& values = in.Calibrated ? in.Arrays->FluorCalibrated : in.Arrays->FluorSignal;
    content.Filled = true;
    content.Rows = in.Rows;
    content.Columns = in.Columns;
    content.DepthPercent = HistogramDepth(in.DeviceType);
    content.Series.assign(static_cast<std::size_t>(std::max(in.Rows, 0)), {});
    for (int r = 0; r < in.Rows; ++r) {
        auto& row = content.Series[static_cast<std::size_t>(r)];
        row.resize(static_cast<std::size_t>(std::max(in.Columns, 0)));
        for (int k = 0; k < in.Columns; ++k) {
            const int t = r * in.Columns + k;
            HistogramBar& bar = row[static_cast<std::size_t>(k)];
            // A skipped position keeps Empty true, which sets it apart from a tube whose signal is
            // 0.
            if (t >= static_cast<int>(in.PumpEnable.size()) || in.PumpEnable[t] == 0) continue;
            // Tubes run fastest, then the five channels, then measurements: with 96 tubes, channel
            // 2 of measurement 3 starts at 96 x (2 + 15) = 1632.
            const std::size_t i =
                static_cast<std::size_t>(in.TubeCount) * (in.Channel + 5 * static_cast<std::size_t>(in.Measure)) + t;
            bar.Empty = false;
            bar.Value = i < values.size() ? values[i] : 0;
            bar.Color = t < static_cast<int>(in.TubeColors.size()) ? static_cast<ColorRef>(in.TubeColors[t]) : 0;
        }
    }
    return content;
}

}  // namespace lumora
