// The histogram window's content without the window: for one channel and one amplification
// measurement of the running run, the signal of every tube as a bar in its plate row and
// column, in its test colour; the chart's depth by instrument kind and its title.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "run/running_arrays.h"
#include "shell/tube_colors.h"

namespace lumora {

struct HistogramBar {
    bool Empty = true;  // the position holds no tube of the run
    double Value = 0;
    ColorRef Color = 0;
};

struct HistogramContent {
    bool Filled = false;  // false: the chart stays empty
    int Rows = 0, Columns = 0;
    int DepthPercent = 50;
    // One row of bars per plate row (series "A" to "P").
    std::vector<std::vector<HistogramBar>> Series;
};

struct HistogramInput {
    const RunningArrays* Arrays = nullptr;
    bool Calibrated = false;  // View_CalibrationData
    int Channel = 0;
    int Measure = 0;  // amplification measurement, from 0
    int DeviceType = 0;
    int Rows = 8, Columns = 12, TubeCount = 96;
    std::span<const std::uint8_t> PumpEnable;   // Run_PumpEnable
    std::span<const std::int32_t> TubeColors;   // Run_ColorPump
};

// THistogramma_Form::FillHistogram: nothing when the run has no arrays yet or the measurement
// lies outside them.
HistogramContent FillHistogram(const HistogramInput& input);

// 3-D depth of the chart in per cent by instrument kind.
int HistogramDepth(int deviceType);

// The amplification measurements fetched so far: amplification lines over 5 x repeats.
int HistogramMeasureCount(int amplificationLines, int repeats);

// The chart title: "Текущие значения канала" (or the window's "Channel_str" text for another
// interface language), a blank and the channel's name.
std::string HistogramTitle(const std::string& prefix, const std::string& channelName);
inline constexpr const char* kHistogramTitleRu = "Текущие значения канала";
inline constexpr const char* kHistogramFillError = "Ошибка при заполнении гистораммы!";

}  // namespace lumora
