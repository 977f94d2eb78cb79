/*
 * Splits, parses and joins the ";"-terminated lists of the package dialogs, and translates between
 * a list position, a tube and channel pair and a row label. The position is tube x 4 + channel,
 * both from 0, while labels count from 1. Number parsing goes through CellNumber, so stored texts
 * and typed cells follow the same rules.
 */
#include "testsettings/package_values.h"

#include <cmath>

#include "shell/text_lines.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/tests_file_formats.h"

namespace lumora {

std::vector<std::string> SplitEntries(std::string_view text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    // The loop ends once `start` reaches the end of the text, so a closing ";" adds no empty
    // entry: "1;2;" gives two entries, while "1;;2" gives three with an empty one in the middle,
    // which keeps later positions right.
    while (start < text.size()) {
        const std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) {
            entries.emplace_back(text.substr(start));
            break;
        }
        entries.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::vector<double> EntryValues(std::string_view text, int count) {
    const auto entries = SplitEntries(text);
    // `count` alone sets the length: missing entries stay 0, surplus ones are dropped and a
    // negative count gives an empty list.
    std::vector<double> values(static_cast<std::size_t>(std::max(count, 0)), 0.0);
    for (std::size_t i = 0; i < values.size() && i < entries.size(); ++i) values[i] = CellNumber(entries[i]).value_or(0.0);
    return values;
}

std::vector<int> EntryInts(std::string_view text, int count) {
    const auto entries = SplitEntries(text);
    std::vector<int> values(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (std::size_t i = 0; i < values.size() && i < entries.size(); ++i) {
        int v = 0;
        if (ScanLeadingInt(entries[i], v)) values[i] = v;
    }
    return values;
}

std::string JoinFixedEntries(const std::vector<double>& values, int width, int decimals) {
    std::string out;
    for (double v : values) out += FormatFixed(v, width, decimals) + ";";
    return out;
}

std::string JoinIntEntries(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += std::to_string(v) + ";";
    return out;
}

std::vector<PackageTarget> PackageTargets(std::string_view tubeNames, int tubeCount, bool named) {
    std::vector<PackageTarget> targets;
    const auto lines = SplitLines(tubeNames);
    for (int t = 0; t < static_cast<int>(lines.size()) && t < tubeCount; ++t) {
        const auto names = SplitEntries(lines[static_cast<std::size_t>(t)]);
        for (int c = 0; c < static_cast<int>(names.size()) && c < kPackageChannels; ++c) {
            const std::string name = TrimText(names[static_cast<std::size_t>(c)]);
            // A skipped name still uses up its channel number. With "A;-;B" on the second line, A
            // gets channel 0 and entry 4, and B gets channel 2 and entry 6.
            if (named && (name.empty() || name == "-")) continue;
            targets.push_back({t, c, name});
        }
    }
    return targets;
}

std::string PackageRowLabel(int tube, int channel) { return std::to_string(tube + 1) + "/" + std::to_string(channel + 1); }

// The inverse of PackageRowLabel: "2/3" gives (2 - 1) x 4 + 2 = 6, which is accepted with 8
// entries and refused with 4.
std::optional<int> EntryOfRowLabel(std::string_view label, int entries) {
    const std::size_t slash = label.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    int t = 0, c = 0;
    if (!ScanLeadingInt(label.substr(0, slash), t) || !ScanLeadingInt(label.substr(slash + 1), c)) return std::nullopt;
    // Without the upper limit on the channel, "1/5" would land on entry 4, which belongs to "2/1".
    if (t < 1 || c < 1 || c > kPackageChannels) return std::nullopt;
    // Computed in long long so that a very large tube number cannot overflow before the range
    // check.
    const long long entry = static_cast<long long>(t - 1) * kPackageChannels + (c - 1);
    if (entry >= entries) return std::nullopt;
    return static_cast<int>(entry);
}

std::optional<double> CellNumber(std::string_view text) {
    const auto v = ReadEditNumber(text);
    // Infinity and NaN count as no number: EntryValues then stores 0, and ReadPackageRows refuses
    // the row.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Halves go to the even tenth, so 0.25 becomes 0.2 and 0.75 becomes 0.8.
double RoundOneDecimal(double value) { return RoundTenthEven(value); }

std::string FixedText(double value, int width, int decimals) { return PrintfText(value, width, decimals); }

GridKey ValueGridKey(char key, std::string_view text) {
    if (key >= '0' && key <= '9') return {true, key};
    if (key == kCellBackspace || key == kCellEnter) return {true, key};
    // A comma is inserted as a point, so looking for "." alone finds an earlier separator typed
    // with either key. In "1.5" a second one is refused, unless the point lies in the selected
    // part, which `text` leaves out.
    if ((key == '.' || key == ',') && text.find('.') == std::string_view::npos) return {true, '.'};
    return {};
}

}  // namespace lumora
