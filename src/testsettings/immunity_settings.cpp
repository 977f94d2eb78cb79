/*
 * Keeps the borders of the immunity indicators in step with the slider bars that edit them.
 * ReadImmunityBands parses the stored texts, and ChooseIndicator places the bars from the borders
 * of one indicator. Each move then orders the bars and turns their positions back into border
 * values, so the borders stay rounded to what their boxes show. ApplyImmunity formats the bands
 * and the package grid into the target record.
 */
#include "testsettings/immunity_settings.h"

#include <algorithm>
#include <cmath>

#include "shell/text_lines.h"
#include "testdefs/tests_file_formats.h"

namespace lumora {

// Each indicator owns a run of border slots given by its first slot and its bar count, and the
// runs follow without gaps: 0 + 1 = 1, 1 + 2 = 3, 3 + 3 = 6, up to 12 + 3 = 15. Changing one bar
// count moves the first slot of all later rows.
const std::array<ImmunityIndicator, 6> kImmunityIndicators = {{
    {"B2M", 0, 1, 0, ImmunityScale::Tenths, 0.0, 0.0},
    {"\xD0\x98\xD0\xBD\xD0\xB4\xD0\xB5\xD0\xBA\xD1\x81 \xD0\xB2\xD0\xBE\xD1\x81\xD0\xBF\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F",
     1, 2, 2, ImmunityScale::Whole, 0.0, 0.0},
    {"TLR4/GATA3", 3, 3, 5, ImmunityScale::Logarithmic, 1886.8, 1.0},
    {"TNFA/IL18", 6, 3, 9, ImmunityScale::Logarithmic, 1886.8, 1.0},
    {"IL10/IL18 * 1000", 9, 3, 13, ImmunityScale::Logarithmic, 1886.8, 1.0},
    {"IL1B/CD68", 12, 3, 17, ImmunityScale::Logarithmic, 1587.3, 20.0},
}};

ImmunityInput ImmunityInputOf(const TEST_INFO& test) {
    const auto& p = test.Immunity;
    return {{p.Count_tubes, p.Tube_Names, p.ImmunityPackage_Ni_Param, p.ImmunityPackage_Ei_Param, p.ImmunityPackage_Min_Param},
            p.ImmunityPackage_border,
            p.ImmunityPackage_borderColor};
}

ImmunityBands ReadImmunityBands(const std::string& borderText, const std::string& colorText) {
    ImmunityBands bands;
    bands.Colors.fill(kWhite);
    const auto borders = SplitEntries(borderText);
    // A list of the wrong length is ignored as a whole, since its items could not be matched to
    // slots. In a list of the right length, one unreadable border becomes 0 and one unreadable
    // colour white, and the rest are kept.
    if (borders.size() == kImmunityBorders)
        for (std::size_t i = 0; i < borders.size(); ++i) bands.Borders[i] = CellNumber(borders[i]).value_or(0.0);
    const auto colors = SplitEntries(colorText);
    if (colors.size() == kImmunityColors) {
        for (std::size_t i = 0; i < colors.size(); ++i) {
            int v = 0;
            bands.Colors[i] = ScanLeadingInt(colors[i], v) ? v : kWhite;
        }
    }
    return bands;
}

std::string ImmunityBorderText(const ImmunityBands& bands) {
    // Three decimals hold the thousandths that the logarithmic scale can give.
    return JoinFixedEntries({bands.Borders.begin(), bands.Borders.end()}, 6, 3);
}

std::string ImmunityColorText(const ImmunityBands& bands) { return JoinIntEntries({bands.Colors.begin(), bands.Colors.end()}); }

int ImmunityPosition(const ImmunityIndicator& ind, double value) {
    double p = 0.0;
    switch (ind.Scale) {
        case ImmunityScale::Tenths: p = std::round(value * 1000.0); break;
        case ImmunityScale::Whole: p = std::round(value * 100.0); break;
        // Zero and below have no usable logarithm and go to position 0. With factor 1886.8 the
        // value 1 gives 3 * 1886.8 = 5660.4, so 5660; a value under 0.001 comes out negative and
        // is clamped to 0.
        case ImmunityScale::Logarithmic: p = value <= 0.0 ? 0.0 : std::round((std::log10(value) + 3.0) * ind.Factor); break;
    }
    // Clamped while still a double, so that a huge value cannot overflow the conversion to int.
    return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(kImmunityBarMax)));
}

std::string ImmunityValueText(const ImmunityIndicator& ind, double v) {
    switch (ind.Scale) {
        case ImmunityScale::Tenths: return FormatFixed(v, 3, 1);
        case ImmunityScale::Whole: return FormatFixed(v, 3, 0);
        case ImmunityScale::Logarithmic:
            if (v == 0.0) return "0.0";
            // Smaller values show more decimals: 0.005 keeps three, 0.05 two. The value 12 shows
            // one decimal where SmallBelow is 20 and none where it is 1.
            if (v < 0.01) return FormatFixed(v, 5, 3);
            if (v < 0.1) return FormatFixed(v, 5, 2);
            if (v < ind.SmallBelow) return FormatFixed(v, 5, 1);
            return FormatFixed(v, 5, 0);
    }
    return {};
}

double ImmunityValue(const ImmunityIndicator& ind, int position) {
    double v = 0.0;
    switch (ind.Scale) {
        // Position 1234 is 1.234 and becomes 1.2 here; on the whole scale it is 12.34 and becomes
        // 12.
        case ImmunityScale::Tenths: v = std::round(position / 1000.0 * 10.0) / 10.0; break;
        case ImmunityScale::Whole: v = std::round(position / 100.0); break;
        case ImmunityScale::Logarithmic:
            // The formula would give 0.001 at position 0, so zero needs its own case to survive
            // the way to a position and back.
            if (position == 0) return 0.0;
            v = std::round(std::pow(10.0, position / ind.Factor - 3.0) * 1000.0) / 1000.0;
            break;
    }
    // The value carries the precision its box shows.
    return CellNumber(ImmunityValueText(ind, v)).value_or(0.0);
}

void ImmunityBorderEditor::ChooseIndicator(int indicator) {
    indicator_ = std::clamp(indicator, 0, static_cast<int>(kImmunityIndicators.size()) - 1);
    const ImmunityIndicator& ind = kImmunityIndicators[static_cast<std::size_t>(indicator_)];
    positions_ = {};
    for (int b = ind.Bars - 1; b >= 0; --b)
        positions_[static_cast<std::size_t>(b)] = ImmunityPosition(ind, bands_.Borders[static_cast<std::size_t>(ind.FirstBorder + b)]);
    // Bars the indicator lacks start at 0 and may be raised here, but ComputeValues writes only
    // the first Bars positions, so they reach no border.
    Order(0);
    // Choosing an indicator already rewrites its borders in rounded form: a stored 1.26 on the
    // tenths scale becomes 1.3.
    ComputeValues();
}

// The moved bar keeps its place and pushes the others. With 100, 500, 900 and bar 0 moved to 700,
// the result is 700, 700, 900. The other two are compared with the moved bar only, not with each
// other.
void ImmunityBorderEditor::Order(int moved) {
    auto& p = positions_;
    if (moved == 0) {
        p[2] = std::max(p[2], p[0]);
        p[1] = std::max(p[1], p[0]);
    } else if (moved == 1) {
        p[2] = std::max(p[2], p[1]);
        p[0] = std::min(p[0], p[1]);
    } else {
        p[0] = std::min(p[0], p[2]);
        p[1] = std::min(p[1], p[2]);
    }
}

void ImmunityBorderEditor::ComputeValues() {
    const ImmunityIndicator& ind = kImmunityIndicators[static_cast<std::size_t>(indicator_)];
    for (int b = 0; b < ind.Bars; ++b)
        bands_.Borders[static_cast<std::size_t>(ind.FirstBorder + b)] = ImmunityValue(ind, positions_[static_cast<std::size_t>(b)]);
}

void ImmunityBorderEditor::MoveBar(int bar, int position) {
    if (bar < 0 || bar > 2) return;
    positions_[static_cast<std::size_t>(bar)] = std::clamp(position, 0, kImmunityBarMax);
    // Ordering comes before the values, because a move can shift other bars whose borders must
    // change too.
    Order(bar);
    ComputeValues();
}

void ImmunityBorderEditor::Step(int bar, int direction) {
    if (bar < 0 || bar > 2) return;
    const ImmunityIndicator& ind = kImmunityIndicators[static_cast<std::size_t>(indicator_)];
    // On the linear scales 100 positions are the smallest shown change, 0.1 for tenths and 1 for
    // whole numbers; a smaller step could round back to the same value.
    const int step = ind.Scale == ImmunityScale::Logarithmic ? 1 : 100;
    MoveBar(bar, positions_[static_cast<std::size_t>(bar)] + (direction > 0 ? step : -step));
}

std::string ImmunityBorderEditor::BarText(int bar) const {
    const ImmunityIndicator& ind = kImmunityIndicators[static_cast<std::size_t>(indicator_)];
    if (bar < 0 || bar >= ind.Bars) return {};
    return ImmunityValueText(ind, bands_.Borders[static_cast<std::size_t>(ind.FirstBorder + bar)]);
}

std::optional<std::size_t> ApplyImmunity(PackageGrid& grid, const std::vector<PackageRowCells>& rows,
                                         const ImmunityBands& bands, const FamilyTarget& target) {
    // A row that cannot be read ends the call before the record is touched, so neither the grid
    // values nor the bands are stored.
    if (const auto bad = ReadPackageRows(grid, rows, 3)) return bad;
    TEST_INFO* record = target.Record();
    if (!record) return std::nullopt;
    const PackageTexts texts = PackageTextsOf(grid);
    auto& p = record->Immunity;
    p.ImmunityPackage_Ni_Param = texts.Ni;
    p.ImmunityPackage_Ei_Param = texts.Ei;
    p.ImmunityPackage_Min_Param = texts.Min;
    p.ImmunityPackage_border = ImmunityBorderText(bands);
    p.ImmunityPackage_borderColor = ImmunityColorText(bands);
    return std::nullopt;
}

}  // namespace lumora
