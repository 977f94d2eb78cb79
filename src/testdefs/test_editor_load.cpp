/*
 * Converts between the strings a test record stores and the texts, grid rows and colours its
 * editor controls show. The accessors pick a package's names, colour and count fields by
 * Type_Analysis. BuildPackageGrid splits the names and colours into flat rows numbered tube *
 * rowsPerTube + item, and TubeNamesFromCells and TubeColorList join such rows into text again, so
 * both directions need the same rowsPerTube. ApplySingleTestDefaults is the one function here that
 * writes into the test itself; the accessors hand out pointers for the caller to write through.
 */
#include "testdefs/test_editor_load.h"

#include <cmath>
#include <cstdio>

#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_kinds.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_formats.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

std::string FixedDigitsText(double value, int precision, int decimals) {
    const std::string separator = CurrentNumberSeparators().Decimal;
    // The floor of log10 plus one counts the digits before the point: 1234.5 gives 3 + 1 = 4, so
    // precision 3 takes exponent notation and precision 4 stays fixed. Zero and non-finite values
    // skip the test because log10 gives no digit count for them.
    if (std::isfinite(value) && value != 0.0 && std::floor(std::log10(std::fabs(value))) + 1 > precision)
        return FormatExponent(value, precision, 0, separator);
    return FormatNumber(value, precision, decimals, NumberSeparators{separator, ""});
}

std::string PrintfText(double value, int width, int decimals) { return TrimText(FormatFixed(value, width, decimals)); }

// nearbyint follows the current floating-point rounding mode, which by default sends ties to even:
// 0.25 becomes 2.5, then 2, then 0.2, while 0.75 becomes 7.5, then 8, then 0.8.
double RoundTenthEven(double value) { return std::nearbyint(value * 10.0) / 10.0; }

// Zero and blank stand for "not set", so a stored 0 in one of these fields does not survive the
// call. Values already set are left alone, which makes a second call harmless.
void ApplySingleTestDefaults(TEST_INFO& test, const TestEditorTexts& texts) {
    if (IsMeltingSnpKind(test.Type_Analysis)) {
        if (test.MCurve_dt == 0.0) test.MCurve_dt = 1.5;
        if (test.MCurve_df == 0.0) test.MCurve_df = 5.0;
        if (test.Diff_dt == 0.0) test.Diff_dt = 1.5;
    }
    // The levels are filled for every analysis kind, unlike the melting steps above and the allele
    // names below.
    if (test.Level1_Mutation == 0.0) test.Level1_Mutation = 2.0;
    if (test.Level2_Mutation == 0.0) test.Level2_Mutation = 5.0;
    if (IsPolymorphismKind(test.Type_Analysis)) {
        if (TrimText(test.Names_Mutation[0]).empty()) test.Names_Mutation[0] = texts.Variant_1_str;
        if (TrimText(test.Names_Mutation[1]).empty()) test.Names_Mutation[1] = texts.Variant_2_str;
    }
}

namespace {

// Items separated by ";" or line breaks.
std::vector<std::string> ListItems(const std::string& text) { return SplitLines(SemicolonsToLines(text)); }

}  // namespace

std::vector<std::string> TubeItems(const std::string& line) {
    std::vector<std::string> items;
    size_t start = 0;
    // The loop stops once start reaches the end, so a closing ";" adds no empty item, while empty
    // items in between keep their place: "a;;b;" gives "a", "" and "b". An empty line gives no
    // items.
    while (start < line.size()) {
        size_t end = line.find(';', start);
        if (end == std::string::npos) end = line.size();
        items.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string MergeBiocenoseNames(const std::string& names, const std::string& languageNames) {
    if (TrimText(names).empty()) return SemicolonsToLines(languageNames);
    const std::vector<std::string> base = ListItems(languageNames);
    const size_t n = std::min(ListItems(names).size(), base.size());
    // Lines are replaced in place, so the text keeps its own line ends.
    std::string out;
    size_t line = 0, pos = 0;
    while (pos < names.size()) {
        size_t end = names.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = names.size();
        out += line < n ? base[line] : names.substr(pos, end - pos);
        size_t next = end;
        // CR-LF, a lone CR and a lone LF each count as one line end and are copied unchanged.
        if (next < names.size() && names[next] == '\r') ++next;
        if (next < names.size() && names[next] == '\n') ++next;
        out += names.substr(end, next - end);
        pos = next;
        ++line;
    }
    return out;
}

std::string BiocenoseCellName(const TEST_INFO& test, int row, int channel) {
    if (row < 0 || row >= BiocenoseRows || channel < 0 || channel > 3) return "-";
    // Each channel owns one byte of the row's word, channel 0 the lowest, and the byte is a line
    // number counted from 1. A word of 0x0302 gives code 2 for channel 0 and 3 for channel 1, read
    // from lines[1] and lines[2]; code 0 or one past the list shows "-".
    const int code = static_cast<int>((static_cast<uint32_t>(test.Index_Biocenose[static_cast<size_t>(row)]) >> (8 * channel)) & 0xFF);
    const std::vector<std::string> lines = SplitLines(test.Names_Biocenose);
    if (code <= 0 || code > static_cast<int>(lines.size())) return "-";
    return lines[static_cast<size_t>(code - 1)];
}

TubeGridContent BuildPackageGrid(const std::string& tubeNames, const std::string& colors, int rowsPerTube,
                             const std::string& secondList) {
    TubeGridContent grid;
    const std::vector<std::string> tubes = SplitLines(tubeNames);
    const bool empty = tubes.empty();
    grid.Tubes = empty ? 1 : static_cast<int>(tubes.size());
    // rowsPerTube must be at least 1, because the empty case below writes Names[0].
    const size_t rows = static_cast<size_t>(grid.Tubes * rowsPerTube);
    grid.Names.assign(rows, {});
    grid.Colors.assign(rows, {});
    grid.Second.assign(rows, {});
    const auto colorWords = SplitWords(colors);
    auto lay = [&](const std::vector<std::string>& lines, std::vector<std::string>& cells) {
        for (size_t t = 0; t < lines.size(); ++t) {
            const auto items = TubeItems(lines[t]);
            for (size_t k = 0; k < items.size(); ++k) {
                const size_t row = t * static_cast<size_t>(rowsPerTube) + k;
                // The second list is split on its own and may have more lines than there are
                // tubes; what falls past the last row is dropped.
                if (row < rows) cells[row] = items[k];
            }
        }
    };
    if (empty)
        grid.Names[0] = "-";
    else
        lay(tubes, grid.Names);
    lay(SplitLines(secondList), grid.Second);
    for (int t = 0; t < grid.Tubes; ++t) {
        // Colours match tubes by position, and a tube beyond the last colour word gets an empty
        // text. The colour is repeated on each row of the tube, so TubeColorList can take it from
        // the first one.
        const std::string color = static_cast<size_t>(t) < colorWords.size() ? std::string(colorWords[static_cast<size_t>(t)]) : std::string();
        for (int k = 0; k < rowsPerTube; ++k) grid.Colors[static_cast<size_t>(t * rowsPerTube + k)] = color;
    }
    return grid;
}

std::string* PackageTubeNamesOf(TEST_INFO& test) {
    // PackageTubeNames chooses the field; the cast takes off its const so that the caller can
    // write the list.
    return const_cast<std::string*>(PackageTubeNames(test));
}

// The cases are the same kinds as in PackageCountOf, so a new package kind has to be added to
// both. The pointer leads into the test passed in: it is valid only as long as that test, and
// after a change of Type_Analysis it still points to the old kind's field.
std::string* PackageColorsOf(TEST_INFO& test) {
    switch (test.Type_Analysis) {
        case TestKind::Rhd: return &test.Rhd.RhdPackage_color;
        case TestKind::Gender: return &test.Gender.GenderPackage_color;
        case TestKind::QualityPackage: return &test.Quality.QualityPackage_color;
        case TestKind::Hpv: return &test.Hpv.HPV_color;
        case TestKind::Hla:
        case TestKind::HlaDq: return &test.Hla.HLA_color;
        case TestKind::Azf: return &test.Azf.AZF_color;
        case TestKind::Immunity: return &test.Immunity.ImmunityPackage_color;
        case TestKind::CpAllMy: return &test.CpAllMy.Tubes_color;
        case TestKind::CpAll: return &test.CpAll.CpALL_color;
        default: return nullptr;
    }
}

// The count is stored apart from the names and colour texts, and nothing here derives one from the
// other.
int32_t* PackageCountOf(TEST_INFO& test) {
    switch (test.Type_Analysis) {
        case TestKind::Rhd: return &test.Rhd.Count_tubes;
        case TestKind::Gender: return &test.Gender.Count_tubes;
        case TestKind::QualityPackage: return &test.Quality.Count_tubes;
        case TestKind::Hpv: return &test.Hpv.Count_tubes;
        case TestKind::Hla:
        case TestKind::HlaDq: return &test.Hla.Count_tubes;
        case TestKind::Azf: return &test.Azf.Count_tubes;
        case TestKind::Immunity: return &test.Immunity.Count_tubes;
        case TestKind::CpAllMy: return &test.CpAllMy.Count_tubes;
        case TestKind::CpAll: return &test.CpAll.Count_tubes;
        default: return nullptr;
    }
}

std::string TubeNamesFromCells(const std::vector<std::string>& cells, int tubes, int rowsPerTube) {
    std::string out;
    for (int t = 0; t < tubes; ++t) {
        for (int k = 0; k < rowsPerTube; ++k) {
            const size_t row = static_cast<size_t>(t * rowsPerTube + k);
            // A row beyond the given cells counts as blank, so a short vector still yields full
            // tubes: the single cell "A" with one tube of four rows gives "A;-;-;-;" and CR-LF.
            // Cells that are not blank go in untrimmed.
            const std::string cell = row < cells.size() ? cells[row] : std::string();
            out += (TrimText(cell).empty() ? std::string("-") : cell) + ";";
        }
        out += "\r\n";
    }
    return out;
}

std::string FitParameterList(const std::string& list, int items) {
    std::vector<std::string> parts = TubeItems(list);
    // One resize does both jobs: "1;2;" becomes "1;2;0;0;" for 4 items and "1;" for 1. A negative
    // count is taken as 0 and gives an empty text.
    parts.resize(static_cast<size_t>(std::max(items, 0)), "0");
    std::string out;
    for (const auto& p : parts) out += p + ";";
    return out;
}

std::string TubeColorList(const std::vector<std::string>& colorCells, int tubes, int rowsPerTube) {
    std::string out;
    for (int t = 0; t < tubes; ++t) {
        const size_t row = static_cast<size_t>(t * rowsPerTube);
        const std::string cell = row < colorCells.size() ? TrimText(colorCells[row]) : std::string();
        // An empty cell must still produce a word: BuildPackageGrid assigns colours by position,
        // so a gap would move the colours of the following tubes up by one.
        out += (cell.empty() ? std::string("0xff") : cell) + " ";
    }
    return out;
}

// The text has neither prefix nor leading zeros, so 0x0000FF becomes "ff"; ColorOfCell reads it
// with or without "0x". Eight digits and the terminator fit the buffer.
std::string ColorCellText(uint32_t bgr) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", bgr);
    return text;
}

std::optional<uint32_t> ColorOfCell(const std::string& text) {
    const std::string trimmed = TrimText(text);
    // The view points into trimmed, which therefore has to stay a named variable for the whole
    // function.
    std::string_view t = trimmed;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
    // At most 8 digits are let through, so the sum below cannot exceed 32 bits. A bare "0x" keeps
    // its prefix and is refused at the "x".
    if (t.empty() || t.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : t) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

}  // namespace lumora
