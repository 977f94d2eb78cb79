/*
 * Converts the HLA genotype names and melting temperatures between the two long strings of a test
 * and the cells of one tube's grid. MakeHlaLists splits the strings into one line per tube, the
 * readers and the Put functions work on those lines in memory, and ApplyHla joins them again into
 * the target record. A line's index in either list is its tube number, so gaps are filled with
 * empty lines and never skipped.
 */
#include "testsettings/hla_settings.h"

#include "shell/text_lines.h"
#include "testsettings/package_values.h"

namespace lumora {

namespace {

// Each "~~" is turned into a line break first, so that SplitLines does the cutting:
// "A;B;C;~~D;E;F;" is split as two lines. Text after the last "~~" is kept as well.
std::vector<std::string> TubeLines(const std::string& text) {
    std::string lines;
    std::size_t start = 0;
    for (std::size_t pos = text.find("~~"); pos != std::string::npos; pos = text.find("~~", start)) {
        lines += text.substr(start, pos - start) + "\r\n";
        start = pos + 2;
    }
    lines += text.substr(start);
    return SplitLines(lines);
}

// The mark follows every line, the last one included: two lines a and b give "a~~b~~".
std::string JoinTubeLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "~~";
    return out;
}

// "%lf %lf %lf": up to three numbers one after another; the missing ones 0.
std::array<double, 3> ThreeNumbers(std::string_view part) {
    std::array<double, 3> v{};
    for (double& x : v) {
        std::size_t i = 0;
        while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) ++i;
        part.remove_prefix(i);
        std::size_t end = 0;
        while (end < part.size() && part[end] != ' ' && part[end] != '\t') ++end;
        const auto n = CellNumber(part.substr(0, end));
        // The first word that reads no number ends the scan, and the places from there on stay 0
        // even if a number follows.
        if (!n) break;
        x = *n;
        // The view is cut past the number just read, so the next round starts at the blank behind
        // it.
        part.remove_prefix(end);
    }
    return v;
}

}  // namespace

HlaInput HlaInputOf(const TEST_INFO& test) {
    HlaInput in;
    in.TubeNames = test.Hla.Tube_Names;
    in.McNames = test.Hla.HLA_MC_Names;
    in.McValues = test.Hla.HLA_MC;
    in.MCurve_dt = test.MCurve_dt;
    in.Diff_dt = test.Diff_dt;
    in.MCurve_df = test.MCurve_df;
    in.Use_Abs = test.Use_Abs;
    in.Use_Difference = test.Use_Difference;
    in.ReportSettings = test.reportSettings;
    in.ReportProgramName = test.progName;
    in.ReportTestName = test.Name_Test;
    return in;
}

HlaLists MakeHlaLists(const HlaInput& input) {
    HlaLists lists{TubeLines(input.McNames), TubeLines(input.McValues)};
    const int tubes = static_cast<int>(SplitLines(input.TubeNames).size());
    for (int t = 0; t < tubes; ++t) {
        // The size equals t only when tube t has no line yet, and one line is added per round.
        // With 1 stored line and 3 tubes, lines are added at t = 1 and t = 2. Lines beyond the
        // tube count stay in the lists.
        if (static_cast<int>(lists.Names.size()) == t) lists.Names.emplace_back(kHlaEmptyNames);
        if (static_cast<int>(lists.Values.size()) == t) lists.Values.emplace_back(kHlaEmptyValues);
    }
    return lists;
}

std::array<std::string, 3> HlaTubeNames(const HlaLists& lists, int tube) {
    const std::string line =
        tube >= 0 && tube < static_cast<int>(lists.Names.size()) ? lists.Names[static_cast<std::size_t>(tube)] : kHlaEmptyNames;
    const auto parts = SplitEntries(line);
    std::array<std::string, 3> names;
    for (std::size_t i = 0; i < 3 && i < parts.size(); ++i) names[i] = parts[i];
    return names;
}

std::array<std::string, 6> HlaTubeTemperatures(const HlaLists& lists, int tube) {
    const std::string line = tube >= 0 && tube < static_cast<int>(lists.Values.size())
                                 ? lists.Values[static_cast<std::size_t>(tube)]
                                 : kHlaEmptyValues;
    const auto parts = SplitEntries(line);
    std::array<std::string, 6> cells;
    // Only the first two entries hold temperatures; the "-;-;" that PutHlaTemperatures adds behind
    // them is not read. Column 1 fills cells 0 to 2 and column 2 cells 3 to 5.
    for (std::size_t column = 0; column < 2 && column < parts.size(); ++column) {
        const auto v = ThreeNumbers(parts[column]);
        for (std::size_t row = 0; row < 3; ++row)
            cells[column * 3 + row] = v[row] == 0.0 ? std::string() : FixedText(v[row], 4, 1);
    }
    return cells;
}

void PutHlaNames(HlaLists& lists, int tube, const std::array<std::string, 3>& names) {
    if (tube < 0) return;
    // Tubes between the old end and this one get the empty line: writing tube 3 into a list of one
    // line makes it four lines long.
    if (static_cast<int>(lists.Names.size()) <= tube) lists.Names.resize(static_cast<std::size_t>(tube) + 1, kHlaEmptyNames);
    std::string line;
    for (const auto& n : names) line += n + ";";
    lists.Names[static_cast<std::size_t>(tube)] = line;
}

void PutHlaTemperatures(HlaLists& lists, int tube, const std::array<std::string, 6>& cells) {
    if (tube < 0) return;
    if (static_cast<int>(lists.Values.size()) <= tube) lists.Values.resize(static_cast<std::size_t>(tube) + 1, kHlaEmptyValues);
    std::string line;
    for (std::size_t column = 0; column < 2; ++column) {
        for (std::size_t row = 0; row < 3; ++row) {
            const std::string cell = TrimText(cells[column * 3 + row]);
            // Blanks separate the rows, so an empty cell needs a text of its own. The cells
            // "55.0", "", "60.0" become "55.0 0 60.0 ;"; without the 0, the 60.0 would read back
            // in row 2.
            line += (cell.empty() ? std::string("0") : cell) + " ";
        }
        line += ";";
    }
    lists.Values[static_cast<std::size_t>(tube)] = line + "-;-;";
}

bool HlaNameKeyAllowed(char key) { return key != ';' && key != '~'; }

void ApplyHla(const HlaLists& lists, bool useAbs, bool useDifference, const std::string& dt, const std::string& diffDt,
              const std::string& df, const FamilyTarget& target) {
    TEST_INFO* record = target.Record();
    if (!record) return;
    record->Use_Difference = useDifference;
    record->Use_Abs = useAbs;
    // A step with no number is stored as 0, and HlaStepTexts shows that as the default when the
    // dialog is next filled.
    record->MCurve_dt = RoundOneDecimal(CellNumber(dt).value_or(0.0));
    record->MCurve_df = RoundOneDecimal(CellNumber(df).value_or(0.0));
    record->Diff_dt = RoundOneDecimal(CellNumber(diffDt).value_or(0.0));
    record->Hla.HLA_MC_Names = JoinTubeLines(lists.Names);
    record->Hla.HLA_MC = JoinTubeLines(lists.Values);
}

std::array<std::string, 3> HlaStepTexts(const HlaInput& input) {
    // The default replaces 0 in the shown text only; the input keeps its 0.
    auto step = [](double v, double def) { return FixedText(v == 0.0 ? def : v, 3, 1); };
    return {step(input.MCurve_dt, 1.5), step(input.Diff_dt, 1.5), step(input.MCurve_df, 5.0)};
}

}  // namespace lumora
