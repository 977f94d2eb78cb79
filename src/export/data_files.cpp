/*
 * Turns a run's chart curves, measurement buffers and melting peaks into line texts, and reads two
 * kinds of text back: colour codes and reference values. The curve writers go through TubeSeries,
 * PointCount and ValueAt, so the first tube's curve sets the number of lines and a missing curve
 * or point counts as 0. The functions keep no state and open no files; they work on what the
 * caller passes in.
 */
#include "export/data_files.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/number_scan.h"
#include "interpretation/print_format.h"
#include "resultfile/result_file_text.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// "%d " of a curve value's whole part.
std::string Whole(double value) {
    // Not-a-number and infinity come out as 0, and the clamp keeps the cast within range. The
    // fraction is cut, not rounded: 12.9 gives "12 " and -0.7 gives "0 ".
    long long v = 0;
    if (std::isfinite(value))
        v = static_cast<long long>(std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<int>::min()),
                                              static_cast<double>(std::numeric_limits<int>::max())));
    return std::to_string(v) + " ";
}

const ChartSeries* TubeSeries(const FluorChart& chart, int tube) {
    const std::size_t i = static_cast<std::size_t>(FluorChart::SeriesBase + tube);
    return i < chart.Series.size() ? &chart.Series[i] : nullptr;
}

std::size_t PointCount(const FluorChart& chart) {
    const ChartSeries* first = TubeSeries(chart, 0);
    return first ? first->X.size() : 0;
}

double ValueAt(const ChartSeries* series, std::size_t point) {
    return series && point < series->Y.size() ? series->Y[point] : 0.0;
}

}  // namespace

std::string ChartDataText(const FluorChart& chart, int tubeCount) {
    std::string text;
    for (std::size_t p = 0; p < PointCount(chart); ++p) {
        // The break stands before each line, which makes the empty first line and leaves the last
        // one open. A chart without points gives an empty text.
        text += "\r\n";
        for (int t = 0; t < tubeCount; ++t) {
            const ChartSeries* s = TubeSeries(chart, t);
            text += Whole(s && s->Active ? ValueAt(s, p) : 0.0);
        }
    }
    return text;
}

std::string CurveLinesText(const FluorChart& chart, int tubeCount) {
    std::string text;
    for (std::size_t p = 0; p < PointCount(chart); ++p) {
        for (int t = 0; t < tubeCount; ++t) text += Whole(ValueAt(TubeSeries(chart, t), p));
        text += "\r\n";
    }
    return text;
}

std::string TemperatureText(const FluorChart& chart) {
    std::string text;
    if (const ChartSeries* first = TubeSeries(chart, 0))
        for (const double x : first->X) text += PrintFixed(x, 4, 1) + "\r\n";
    return text;
}

std::string ExportColorText(const FluorChart& chart, int tubeCount, std::span<const std::uint8_t> selected) {
    std::string text;
    for (int t = 0; t < tubeCount; ++t) {
        int code = 3;
        const ChartSeries* s = TubeSeries(chart, t);
        // A tube past the end of selected counts as not selected.
        const bool chosen = static_cast<std::size_t>(t) < selected.size() && selected[static_cast<std::size_t>(t)] != 0;
        if (s && chosen) {
            // Red is the low byte of Color. A component decides the code only if it is above 50
            // and leads both others by more than 50: 0x0000FF gives 0 and 0x008000 gives 1, while
            // 0x00FFFF has r - g = 0 and stays 3.
            const int r = static_cast<int>(s->Color & 0xFF), g = static_cast<int>((s->Color >> 8) & 0xFF),
                      b = static_cast<int>((s->Color >> 16) & 0xFF);
            if (r > 50 && r - g > 50 && r - b > 50) code = 0;
            else if (g > 50 && g - r > 50 && g - b > 50) code = 1;
            else if (b > 50 && b - r > 50 && b - g > 50) code = 2;
        }
        text += std::to_string(code) + "\r\n";
    }
    return text;
}

std::vector<std::int32_t> ImportColors(std::string_view text, int tubeCount) {
    static constexpr std::int32_t kColors[] = {0x0000FF, 0x008000, 0xFF0000, 0x00FFFF};
    std::vector<std::int32_t> colors;
    std::size_t pos = 0;
    bool readable = true;
    for (int t = 0; t < tubeCount; ++t) {
        int code = 3;
        if (readable) {
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
            std::size_t end = pos;
            // A number is an optional sign and the digits after it. "1 7 x" gives code 1, then 7,
            // which is out of range and becomes 3, then stops at "x", so later tubes get 3 without
            // further reading.
            if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
            const std::size_t digits = end;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            // A number that does not read ends the reading: every further tube counts as 3.
            if (end == digits) readable = false;
            else if (ScanLeadingInt(text.substr(pos, end - pos), code) && (code < 0 || code > 3)) code = 3;
            pos = end;
        }
        colors.push_back(kColors[readable ? code : 3]);
    }
    return colors;
}

std::string_view CalibrationDyeName(int channel) {
    static constexpr std::string_view kDyes[] = {"fam", "hex", "rox", "cy5", "cy5.5"};
    return channel >= 0 && channel < 5 ? kDyes[channel] : std::string_view();
}

int SpectralChannelOfFile(std::string_view resultFileName) {
    const std::size_t slash = resultFileName.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? resultFileName : resultFileName.substr(slash + 1);
    const std::size_t first = name.find('_');
    std::string_view part;
    if (first != std::string_view::npos) {
        const std::size_t second = name.find('_', first + 1);
        if (second != std::string_view::npos) part = name.substr(first + 1, second - first - 1);
    }
    // Only the characters of part are compared, without regard to case, so a shortened name
    // matches too and the first match wins. "run_HEX_01.dat" gives part "HEX" and channel 1; "cy5"
    // is found at channel 3 before "cy5.5" is tried.
    for (int c = 0; c < 5; ++c) {
        const std::string_view dye = CalibrationDyeName(c);
        if (part.size() > dye.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < part.size(); ++k)
            same = same && std::tolower(static_cast<unsigned char>(part[k])) == dye[k];
        if (same) return c;
    }
    return 4;
}

int ChannelExposure(const RunBuffers& run, int channel) {
    const int line = channel * std::max(run.RepeatsPerDye, 1);
    if (line < 0 || static_cast<std::size_t>(line) * RunBuffers::kHeaderFields + 3 >= run.RunHeader.size()) return 0;
    return run.Header(line, 3);
}

std::string SpectralFileText(const FluorChart& chart, int tubeCount, const RunBuffers& run, int channel) {
    return std::to_string(ChannelExposure(run, channel)) + "\r\n" + CurveLinesText(chart, tubeCount);
}

std::array<double, 5> UnequalReferences(std::string_view comment) {
    // Commas become points first, so a comma is a decimal sign here and does not separate values.
    std::string rest = ReplaceAll(comment, ",", ".");
    std::array<double, 5> values{};
    for (double& value : values) {
        double read = 0.0;
        std::size_t used = 0;
        if (!ScanDouble(rest, read, used)) {
            // With no number in front, only blanks and tabs are dropped, and other text stays for
            // the next pass. A comment of "1,5" gives 1.5 and then four times 1.0.
            used = 0;
            while (used < rest.size() && (rest[used] == ' ' || rest[used] == '\t')) ++used;
            read = 0.0;
        }
        value = read == 0.0 || !std::isfinite(read) ? 1.0 : read;
        rest.erase(0, std::min<std::size_t>(used, 9));
    }
    return values;
}

std::string UnequalText(const TEST_INFO& test, const DyeNameTable& dyes, std::string_view comment, const RunBuffers& run,
                        int tubeCount, int pointsCount) {
    const std::array<double, 5> references = UnequalReferences(comment);
    std::string text;
    for (int c = 0; c < 5; ++c) {
        const int code = ChannelNibble(test.Type_Fluor, c);
        if (code == 0) continue;
        double sum = 0.0;
        std::size_t count = 0;
        for (int t = 0; t < tubeCount; ++t)
            for (int p = 0; p < pointsCount; ++p) {
                // RunFluor is ordered by channel, then tube, then point: with 96 tubes and 40
                // points, channel 1, tube 2, point 3 is at (96 + 2) * 40 + 3 = 3923. Indexes past
                // the end stay out of both sum and count, so a short buffer gives the mean of the
                // values it has.
                const std::size_t i = (static_cast<std::size_t>(c) * tubeCount + t) * pointsCount + p;
                if (i >= run.RunFluor.size()) continue;
                sum += run.RunFluor[i];
                ++count;
            }
        const double mean = count ? sum / static_cast<double>(count) : 0.0;
        // Code 0 was skipped above, so codes count from 1 and code 1 takes the channel's first
        // name.
        const std::string& dye = dyes[static_cast<std::size_t>(c)][static_cast<std::size_t>(code - 1)];
        text += dye + " " + std::to_string(c) + "\t" + PrintFixed(references[static_cast<std::size_t>(c)] / mean, 5, 3) + " " +
                std::to_string(ChannelExposure(run, c)) + " \r\n";
    }
    return text;
}

std::string McInfoText(const AnalysisFrameData& frame, int tubeCount) {
    std::string text;
    for (int t = 0; t < tubeCount && t < kMaxTubes; ++t) {
        // The first index is the channel and the second the peak. Tubes from kMaxTubes on get no
        // line, since the tables end there.
        const auto& peaks = frame.McPeaks[static_cast<std::size_t>(t)];
        const auto& heights = frame.McPeakHeight[static_cast<std::size_t>(t)];
        const auto f = [](double v) { return PrintFixed(v, 6, 3); };
        text += f(peaks[0][0]) + " " + f(heights[0][0]) + " " + f(peaks[0][1]) + " " + f(heights[0][1]) + " \t" +
                f(peaks[2][0]) + " " + f(heights[2][0]) + " " + f(peaks[2][1]) + " " + f(heights[2][1]) + "\r\n";
    }
    return text;
}

}  // namespace lumora
