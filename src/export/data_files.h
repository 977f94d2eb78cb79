// The analysis data files of the service commands: the chart's curve data, the fast save of the
// raw curves, the exchange of the tubes' colour codes, the calibration exports (optical,
// spectral, channel unevenness) and the melting peaks. Texts of 8-bit lines ending in CR LF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysedrun/run_buffers.h"
#include "testdefs/test_kinds.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {

// SaveDataChart's text: an empty first line, then per point a line of every tube's value
// ("%d " of its whole part, 0 for a hidden curve); the last line has no line break.
std::string ChartDataText(const FluorChart& chart, int tubeCount);
// The curves of the fast save and the calibration exports: one line per point, every tube's
// value "%d " (hidden curves too), each line ended.
std::string CurveLinesText(const FluorChart& chart, int tubeCount);
// "Temperature.dat": the X value of the first tube curve, "%4.1lf" per line.
std::string TemperatureText(const FluorChart& chart);

// "Export_color.dat": per tube its curve colour's code, 0 red, 1 green, 2 blue, 3 any other
// colour or a tube not selected.
std::string ExportColorText(const FluorChart& chart, int tubeCount, std::span<const std::uint8_t> selected);
// "Import_color.dat" read as the tubes' colours (0x00BBGGRR): 0 red, 1 green, 2 blue, 3
// yellow; a missing, unreadable or unknown code counts as 3.
std::vector<std::int32_t> ImportColors(std::string_view text, int tubeCount);

// The file names' dye of each channel ("fam" ... "cy5.5").
std::string_view CalibrationDyeName(int channel);
// The channel of a spectral calibration run: the part of the result file's name between its
// first and second "_" matched against the dye names; an empty part is Fam, no match Cy5.5.
int SpectralChannelOfFile(std::string_view resultFileName);
// Header value 3 (the exposure) of the first measurement line of the channel.
int ChannelExposure(const RunBuffers& run, int channel);
// A spectral file: the exposure line, then the curve lines.
std::string SpectralFileText(const FluorChart& chart, int tubeCount, const RunBuffers& run, int channel);

// The five reference values of the unevenness export, read from the run's comment text (a
// missing, unreadable or zero value counts as 1.0).
std::array<double, 5> UnequalReferences(std::string_view comment);
// "unequal.une": one line per channel the test uses, with its dye name, the reference over the
// channel's mean fluorescence and the channel's exposure.
std::string UnequalText(const TEST_INFO& test, const DyeNameTable& dyes, std::string_view comment, const RunBuffers& run,
                        int tubeCount, int pointsCount);

// "mc.dat": per tube the first and second melting peak and height of channels 0 and 2.
std::string McInfoText(const AnalysisFrameData& frame, int tubeCount);

}  // namespace lumora
