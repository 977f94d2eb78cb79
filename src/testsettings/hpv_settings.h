// The HPV settings dialog's rules: the value grid (N_i, E_i per named target), which of the
// three analysis types apply to each target (fixed for the internal-control and marker names),
// the normalisation, the output type, the clinical-significance level and the summary load.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "testsettings/package_settings.h"

namespace lumora {

struct HpvInput {
    PackageInput Package;       // tube count, names and the N_i / E_i texts (no minimum)
    std::string TypeText;       // HPV_type_analysis
    int Coef_Norm = 0;
    int Type_Result = 0;
    double Min_Border = 0.0;
    int Type_Min_Border = 0;
    bool Sum_HPV = false;
    // The analysis frame's multi-language name table: line 0 the internal-control names, line 2
    // the marker names.
    std::string NameTable;
};
// The members from a test (the package's tube count; the editor route gives its own count).
HpvInput HpvInputOf(const TEST_INFO& test, const std::string& nameTable);

// The grid and the type cells of each row.
struct HpvGrid {
    PackageGrid Values;
    std::vector<int> TypeMask;                  // every entry: bit k = type k applies
    std::vector<bool> Fixed;                    // per row: an internal-control or marker name
    std::vector<std::array<bool, 3>> TypeCells; // per row: the three type cells ("1" set)
};
HpvGrid MakeHpvGrid(const HpvInput& input);
// A click on a type cell (type 0..2) of a row: toggles it unless the row is fixed.
bool ToggleHpvType(HpvGrid& grid, std::size_t row, int type);

// The clinical-significance box: checked with a level of 0 or less gives 3.0, unchecked 0.
struct MinBorderState {
    double MinBorder = 0.0;
    std::string EditText;
};
std::optional<MinBorderState> ClickMinBorder(bool checked, double minBorder);
// The level edit's keys: digits, Backspace and "." (a comma is dropped).
bool MinBorderKeyAllowed(char key);

// Apply: the rows' values ("%4.1lf" texts over every entry, rounded to one decimal) and
// type masks ("%d"), with the other members, into the target record. The index of the first
// row whose values read no number, and then nothing is written.
struct HpvOptions {
    int Coef_Norm = 0;
    int Type_Result = 0;
    double Min_Border = 0.0;
    int Type_Min_Border = 0;
    bool Sum_HPV = false;
};
std::optional<std::size_t> ApplyHpv(HpvGrid& grid, const std::vector<PackageRowCells>& rows, const HpvOptions& options,
                                    const FamilyTarget& target);

}  // namespace lumora
