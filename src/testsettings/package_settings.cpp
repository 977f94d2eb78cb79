/*
 * Turns the stored package texts into value arrays, shows and reads them as grid rows, and joins
 * them into texts again. Rows and arrays meet through the entry number, tube x 4 + channel, not
 * through the row order. Entries without a row therefore pass through an edit and are written back
 * with the others.
 */
#include "testsettings/package_settings.h"

namespace lumora {

PackageGrid MakePackageGrid(const PackageInput& input) {
    PackageGrid grid;
    // Set before the arrays are filled, because Entries() derives their length from it; a negative
    // count gives an empty grid.
    grid.TubeCount = std::max(input.TubeCount, 0);
    grid.Targets = PackageTargets(input.TubeNames, grid.TubeCount);
    grid.Ni = EntryValues(input.NiText, grid.Entries());
    grid.Ei = EntryValues(input.EiText, grid.Entries());
    grid.Min = EntryValues(input.MinText, grid.Entries());
    return grid;
}

// `row` indexes Targets and must be below its size; it is not checked here.
std::array<std::string, 3> PackageCells(const PackageGrid& grid, std::size_t row) {
    const auto i = static_cast<std::size_t>(grid.Targets[row].Entry());
    return {FixedText(RoundOneDecimal(grid.Ni[i]), 4, 1), FixedText(RoundOneDecimal(grid.Ei[i]), 3, 1),
            FixedText(RoundOneDecimal(grid.Min[i]), 3, 1)};
}

std::optional<std::size_t> ReadPackageRows(PackageGrid& grid, const std::vector<PackageRowCells>& rows, int columns) {
    // All rows are read into a copy that replaces the grid only at the end, so a bad row 3 also
    // discards the values of rows 1 and 2. With `columns` at 2 the minimum values keep their
    // stored state.
    PackageGrid read = grid;
    std::vector<double>* arrays[] = {&read.Ni, &read.Ei, &read.Min};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto entry = EntryOfRowLabel(rows[r].Label, read.Entries());
        if (!entry) return r;
        for (int k = 0; k < columns && k < 3; ++k) {
            const auto v = CellNumber(rows[r].Values[static_cast<std::size_t>(k)]);
            if (!v) return r;
            (*arrays[k])[static_cast<std::size_t>(*entry)] = RoundOneDecimal(*v);
        }
    }
    grid = std::move(read);
    return std::nullopt;
}

PackageTexts PackageTextsOf(const PackageGrid& grid) {
    return {JoinFixedEntries(grid.Ni, 4, 1), JoinFixedEntries(grid.Ei, 4, 1), JoinFixedEntries(grid.Min, 4, 1)};
}

void WriteQpSettings(const PackageGrid& grid, bool viewLog, const FamilyTarget& target) {
    TEST_INFO* record = target.Record();
    if (!record) return;
    const PackageTexts texts = PackageTextsOf(grid);
    auto& p = record->Quality;
    p.QualityPackage_Ni_Param = texts.Ni;
    p.QualityPackage_Ei_Param = texts.Ei;
    p.QualityPackage_Min_Param = texts.Min;
    p.QualityPackage_viewLog = viewLog;
}

PackageInput QpInputOf(const TEST_INFO& test) {
    const auto& p = test.Quality;
    // The order must follow the members of PackageInput: the texts are all strings, so a swap
    // would compile and mix up the columns.
    return {p.Count_tubes, p.Tube_Names, p.QualityPackage_Ni_Param, p.QualityPackage_Ei_Param, p.QualityPackage_Min_Param};
}

}  // namespace lumora
