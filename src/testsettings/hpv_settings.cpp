/*
 * Builds the HPV grid from a test, lets the type cells be switched and writes the result back.
 * Each entry has a type mask, while the Fixed flags and type cells exist per shown row.
 * MakeHpvGrid unpacks masks into cells, ToggleHpvType changes only the cells, and ApplyHpv packs
 * them into masks again, so between a click and Apply the masks are behind the cells.
 */
#include "testsettings/hpv_settings.h"

#include "interpretation/name_lookup.h"

namespace lumora {

HpvInput HpvInputOf(const TEST_INFO& test, const std::string& nameTable) {
    const auto& p = test.Hpv;
    HpvInput in;
    in.Package = {p.Count_tubes, p.Tube_Names, p.HPV_Ni_Param, p.HPV_Ei_Param, std::string()};
    in.TypeText = p.HPV_type_analysis;
    in.Coef_Norm = p.Coef_Norm;
    in.Type_Result = p.Type_Result;
    in.Min_Border = p.Min_Border;
    in.Type_Min_Border = p.Type_Min_Border;
    in.Sum_HPV = p.Sum_HPV;
    in.NameTable = nameTable;
    return in;
}

HpvGrid MakeHpvGrid(const HpvInput& input) {
    HpvGrid grid;
    grid.Values = MakePackageGrid(input.Package);
    grid.TypeMask = EntryInts(input.TypeText, grid.Values.Entries());
    // Internal controls always take type 1 only, markers none, whatever the stored list says.
    for (const PackageTarget& t : PackageTargets(input.Package.TubeNames, grid.Values.TubeCount, false)) {
        // The internal-control list is asked first, so a name found in both lists gets type 1. The
        // value 2 is bit 1 alone, and 0 leaves no type set.
        auto& mask = grid.TypeMask[static_cast<std::size_t>(t.Entry())];
        if (IsNameInList(input.NameTable, t.Name, kInternalControlNames)) mask = 2;
        else if (IsNameInList(input.NameTable, t.Name, kMarkerNames)) mask = 0;
    }
    for (const PackageTarget& t : grid.Values.Targets) {
        const int mask = grid.TypeMask[static_cast<std::size_t>(t.Entry())];
        // Pushed in the order of Values.Targets, so that one row index serves Fixed, TypeCells and
        // the targets alike.
        grid.Fixed.push_back(IsNameInList(input.NameTable, t.Name, kInternalControlNames) ||
                             IsNameInList(input.NameTable, t.Name, kMarkerNames));
        grid.TypeCells.push_back({(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0});
    }
    return grid;
}

bool ToggleHpvType(HpvGrid& grid, std::size_t row, int type) {
    if (row >= grid.TypeCells.size() || type < 0 || type > 2 || grid.Fixed[row]) return false;
    auto& cell = grid.TypeCells[row][static_cast<std::size_t>(type)];
    cell = !cell;
    return true;
}

std::optional<MinBorderState> ClickMinBorder(bool checked, double minBorder) {
    // A checked box with a level already above 0 falls through to nullopt, so the user's level is
    // not replaced.
    if (checked && minBorder <= 0.0) return MinBorderState{3.0, "3.0"};
    if (!checked) return MinBorderState{0.0, "0"};
    return std::nullopt;
}

bool MinBorderKeyAllowed(char key) { return (key >= '0' && key <= '9') || key == kCellBackspace || key == '.'; }

std::optional<std::size_t> ApplyHpv(HpvGrid& grid, const std::vector<PackageRowCells>& rows, const HpvOptions& options,
                                    const FamilyTarget& target) {
    // The rows are read into a copy, so a row that fails leaves the dialog's grid as it was.
    PackageGrid values = grid.Values;
    if (const auto bad = ReadPackageRows(values, rows, 2)) return bad;
    // Starting from the present masks keeps the value of every entry that has no row.
    std::vector<int> masks = grid.TypeMask;
    for (std::size_t r = 0; r < rows.size() && r < grid.TypeCells.size(); ++r) {
        // The cells are found by row index but the mask by the entry in the row's label, as rows
        // and entries need not match one to one.
        const auto entry = EntryOfRowLabel(rows[r].Label, values.Entries());
        if (!entry) continue;
        const auto& cells = grid.TypeCells[r];
        // Cells set, clear, set give 1 | 4 = 5.
        masks[static_cast<std::size_t>(*entry)] = (cells[0] ? 1 : 0) | (cells[1] ? 2 : 0) | (cells[2] ? 4 : 0);
    }
    grid.Values = std::move(values);
    grid.TypeMask = std::move(masks);
    // By now the grid is updated, even when the target has no record to write.
    TEST_INFO* record = target.Record();
    if (!record) return std::nullopt;
    auto& p = record->Hpv;
    p.HPV_Ni_Param = JoinFixedEntries(grid.Values.Ni, 4, 1);
    p.HPV_Ei_Param = JoinFixedEntries(grid.Values.Ei, 4, 1);
    p.HPV_type_analysis = JoinIntEntries(grid.TypeMask);
    p.Coef_Norm = options.Coef_Norm;
    p.Type_Result = options.Type_Result;
    p.Min_Border = options.Min_Border;
    p.Type_Min_Border = options.Type_Min_Border;
    p.Sum_HPV = options.Sum_HPV;
    return std::nullopt;
}

}  // namespace lumora
