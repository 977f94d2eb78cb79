/*
 * Works out the state behind the analysis frame's tool panels and draws nothing itself; it writes
 * into the frame, the tube colours and the chart series handed in, or returns a value. The
 * colouring runs in stages that share frame.TubeColors, a table of channel times tube count plus
 * tube: the first stages fill it and the last one reads it to colour the tubes. The genotype
 * toggle accepts the same views as that last stage, through one shared test, and keeps the chart
 * series and the frame's tube selection in step.
 */
#include "workspace/frame_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/xml.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

namespace {

// Colours hold blue in the high byte and red in the low one, so kOrange, 0x0080FF, is red 255 with
// green 128.
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kBlue = 0xFF0000;
constexpr std::int32_t kGreen = 0x008000;
constexpr std::int32_t kYellow = 0x00FFFF;
constexpr std::int32_t kFuchsia = 0xFF00FF;
constexpr std::int32_t kPurple = 0x800080;
constexpr std::int32_t kSilver = 0xC0C0C0;
constexpr std::int32_t kOrange = 0x0080FF;
constexpr std::int32_t kGrey = 0x808080;
constexpr const char* kChek2Test = "CHEK2:1100delC/IVS2+1G>A";

// The index is checked against countTest and not against the table itself, so countTest must not
// exceed the number of tests in the table.
const TEST_INFO* ValidTest(const TestTable* tests, int countTest, int index) {
    if (!tests || index < 0 || index >= countTest) return nullptr;
    return &(*tests)[index];
}

// Types 7, 9 and 17 count whatever the flags say; any other type needs one of the two flags.
bool MeltingColourView(int type, bool showMelting, bool cpAllMode) {
    return type == 7 || type == 9 || type == 17 || showMelting || cpAllMode;
}

}  // namespace

bool ChannelScaleKeyAccepted(char key) { return (key >= '0' && key <= '9') || key == '\b' || key == '\r'; }

int ReadChannelScalePercent(std::string_view text) {
    int value = 0;
    if (!ScanLeadingInt(text, value)) return 100;
    // A number out of range falls back to 100 and is not clamped: 32001 gives 100, while 0 is
    // kept.
    return value < 0 || value > 32000 ? 100 : value;
}

int CheckedScaleChannel(const std::array<bool, kChannelCount>& checked) {
    int channel = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if (checked[static_cast<std::size_t>(c)]) channel = c;
    return channel;
}

int ToggleChannelMask(int mask, int channel, bool down) {
    // Shifting by a negative or too large count is undefined, so a foreign channel only trims the
    // mask. Otherwise mask 3 with channel 2 pressed gives 7, and with channel 0 released gives 2.
    if (channel < 0 || channel >= kChannelCount) return mask & 0x1F;
    return (down ? mask | (1 << channel) : mask & ~(1 << channel)) & 0x1F;
}

namespace {

std::int32_t SnappedColour(std::uint32_t colour) {
    const std::uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    std::int32_t snapped = static_cast<std::int32_t>(colour);
    // The order decides when several components are high, since a later test overrides an earlier
    // one: red with blue ends as blue, and white passes through all of them and ends as yellow. A
    // component of exactly 224 does not count, and a colour with none above it is kept.
    if (red > 224) snapped = kRed;
    if (blue > 224) snapped = kBlue;
    if (green > 224) snapped = kGreen;
    if (red > 224 && green > 224) snapped = kYellow;
    return snapped;
}

}  // namespace

// The cells are addressed with the plate's clamped tube count as stride, so the caller must have
// laid out `colours` with that same count.
void ReadGroupChannelColours(std::string_view xml, const PlateGeometry& plate, std::vector<int>& colours) {
    const int n = std::clamp(plate.TubeCount, 0, kMaxTubes);
    std::optional<platform::XmlDocument> doc;
    try {
        platform::XmlReadOptions options;
        options.Encoding = "UTF-8";
        doc.emplace(platform::XmlDocument::Parse(xml, options));
    } catch (const platform::XmlError&) {
        return;
    }
    for (const platform::XmlElement& group : doc->Root().Elements()) {
        const int t = WellIndex(group.Attribute("Position").value_or(""), plate);
        if (t < 0 || t >= n) continue;
        for (const platform::XmlElement& child : group.Elements())
            for (const platform::XmlElement& item : child.Elements()) {
                int channel = -1;
                if (!ScanLeadingInt(item.Attribute("ID").value_or(""), channel) || channel < 0 || channel >= kChannelCount)
                    continue;
                std::string text = item.Attribute("Color").value_or("");
                // strtoul in base 16 accepts a "0x" prefix but not "$". The search resumes two
                // characters on, behind the inserted prefix. "$00FF80" becomes 0x00FF80, whose
                // green of 255 snaps it to kGreen.
                for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 2))
                    text.replace(at, 1, "0x");
                char* end = nullptr;
                const unsigned long value = std::strtoul(text.c_str(), &end, 16);
                // No digits were read, so the cell keeps the colour it had.
                if (end == text.c_str()) continue;
                // With 96 tubes, channel 2 of tube 5 is cell 2 * 96 + 5 = 197.
                const std::size_t cell = static_cast<std::size_t>(channel) * static_cast<std::size_t>(n) + static_cast<std::size_t>(t);
                if (cell < colours.size()) colours[cell] = SnappedColour(static_cast<std::uint32_t>(value));
            }
    }
}

bool ApplyMeltingColours(AnalysisFrameData& frame, std::span<std::int32_t> tubeColours, const MeltingColourInput& in) {
    const int n = std::clamp(frame.TubeCount, 0, kMaxTubes);
    const std::size_t cells = static_cast<std::size_t>(kChannelCount) * static_cast<std::size_t>(n);
    // The channel is used as a row of TubeColors, so the all-channels item and negative values are
    // mapped to row 0.
    const int c = in.FluorType > 4 || in.FluorType < 0 ? 0 : in.FluorType;
    bool ran = false;
    if (in.CpAllMode && in.AnalysisType == 19 && in.GroupChannelsColor) {
        const std::string text = in.GroupChannelsColor();
        // An empty list leaves TubeColors empty, and the last stage then keeps the plain genotype
        // colours.
        frame.TubeColors.clear();
        if (!text.empty()) {
            frame.TubeColors.assign(cells, kGrey);
            PlateGeometry plate = in.Plate;
            // The copy gets the clamped count so that the reader uses the same stride as the table
            // just sized.
            plate.TubeCount = n;
            ReadGroupChannelColours(text, plate, frame.TubeColors);
        }
        ran = true;
    }
    if (in.CpAllMode && in.AnalysisType == 20) {
        frame.TubeColors.assign(cells, kGrey);
        for (int t = 0; t < n; ++t) {
            const TEST_INFO* test = ValidTest(in.Tests, in.CountTest, frame.TubeTest[static_cast<std::size_t>(t)]);
            if (!test || test->Type_Analysis != TestKind::CpAllMy) continue;
            // Line j of the genotype text colours channels 2j and 2j + 1. Lines reading 0 and 2
            // give blue in channels 0 and 1 and orange in 2 and 3; channel 4 stays grey.
            for (int j = 0; j < 2; ++j) {
                int code = -1;
                const std::string line = GetLine(frame.McGenotype[static_cast<std::size_t>(t)], j);
                // A line without a number becomes -1, which matches none of the codes below and so
                // shows yellow.
                if (!ScanLeadingInt(line, code)) code = -1;
                std::int32_t colour = kYellow;
                if (code == -777) colour = kSilver;
                else if (code == 0) colour = kBlue;
                else if (code == 1) colour = kRed;
                else if (code == 2) colour = kOrange;
                frame.TubeColors[static_cast<std::size_t>(2 * j * n + t)] = colour;
                frame.TubeColors[static_cast<std::size_t>((2 * j + 1) * n + t)] = colour;
            }
        }
        ran = true;
    }
    if (MeltingColourView(in.AnalysisType, in.ShowMelting, in.CpAllMode)) {
        for (int t = 0; t < n && static_cast<std::size_t>(t) < tubeColours.size(); ++t) {
            const std::string& genotype = frame.McGenotype[static_cast<std::size_t>(t)];
            const TEST_INFO* test = ValidTest(in.Tests, in.CountTest, frame.TubeTest[static_cast<std::size_t>(t)]);
            // For this one test the "-" and "+-" genotypes get fuchsia and purple in place of
            // green and red; "+" is blue for every test.
            const bool chek2 = test && test->Type_Analysis == TestKind::SnpMelting && test->Name_Test == kChek2Test;
            std::int32_t colour = kYellow;
            if (genotype == "+") colour = kBlue;
            else if (genotype == "-") colour = chek2 ? kFuchsia : kGreen;
            else if (genotype == "+-") colour = chek2 ? kPurple : kRed;
            tubeColours[static_cast<std::size_t>(t)] = colour;
            const std::size_t cell = static_cast<std::size_t>(c * n + t);
            // The genotype colour is already written, so it remains wherever the table has no cell
            // for this tube.
            if (in.CpAllMode && !frame.TubeColors.empty() && cell < frame.TubeColors.size())
                tubeColours[static_cast<std::size_t>(t)] = frame.TubeColors[cell];
        }
        ran = true;
    }
    return ran;
}

bool ToggleGenotypeTubes(AnalysisFrameData& frame, FluorChart& chart, std::string_view genotype, int chosenTest,
                         int countTest, int analysisType, int fluorType) {
    if (!MeltingColourView(analysisType, frame.ShowMelting != 0, frame.CpAllMode != 0) || fluorType >= 5) return false;
    // The count is also held to the chart's tube series, because the loop indexes Series with
    // SeriesBase + t.
    const int n = std::clamp(frame.TubeCount, 0, std::min(kMaxTubes, chart.TubeSeriesCount()));
    std::optional<bool> state;
    bool changed = false;
    for (int t = 0; t < n; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        const bool takesPart = chosenTest < 0 || chosenTest >= countTest || frame.TubeTest[i] == chosenTest;
        if (!takesPart || frame.McGenotype[i] != genotype) continue;
        ChartSeries& s = chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)];
        // The first matching tube decides for the rest: with tubes 0 and 7 shown and 3 hidden, all
        // three end up hidden, and the next call shows them all.
        if (!state) state = !s.Active;
        s.Active = *state;
        frame.Tube_Selected[i] = *state ? 1 : 0;
        changed = true;
    }
    if (changed) ++chart.Revision;
    return changed;
}

std::vector<std::string> CurveFitViewerLines(const RunBuffers& run, const AnalysisFrameData& frame, int channel) {
    std::vector<std::string> lines;
    const int n = std::clamp(frame.TubeCount, 0, kMaxTubes);
    const int points = frame.PointsCount;
    const int repeats = std::max(run.RepeatsPerDye, 1);
    const int c = channel > 4 || channel < 0 ? 0 : channel;
    const NumberSeparators separators = CurrentNumberSeparators();
    for (int i = 0; i < points; ++i) {
        // Headers are stored per point, repeat and five channels, and only the first header of a
        // point is looked at. With 2 repeats, point 3 starts at header 30. A point past the end of
        // the headers gives no line.
        const std::size_t header = static_cast<std::size_t>(i) * static_cast<std::size_t>(repeats) * 5 * RunBuffers::kHeaderFields;
        if (header >= run.RunHeader.size() || (run.RunHeader[header] & 8) != 0) continue;
        std::string line;
        for (int t = 0; t < n; ++t) {
            // The fluorescence runs by channel, then tube, then point: with 96 tubes and 40
            // points, channel 1, tube 2, point 3 is (96 + 2) * 40 + 3 = 3923. A value outside the
            // buffer becomes 0, so later tubes keep their column.
            const std::size_t k = (static_cast<std::size_t>(c) * n + t) * static_cast<std::size_t>(points) + i;
            const double value = k < run.RunFluor.size() ? std::round(run.RunFluor[k]) : 0.0;
            line += FixedText(value, 5, 0, separators) + "\t";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool CurveFitViewerAllowed(const AnalysisFrameData& frame) {
    const int k = frame.TestKind;
    return frame.PointsCount != 0 && k != 64 && k != 768 && k != 784 && k != 1280 && !frame.ShowMelting && !frame.CpAllMode;
}

}  // namespace lumora
