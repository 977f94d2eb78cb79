// The value grids of the qualitative-package, immunity and HPV settings dialogs: N_i, E_i and
// the minimum result per named target of the package, read from the stored ";"-terminated
// texts and written back over every entry of the package (tube count x 4).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "testsettings/family_target.h"
#include "testsettings/package_values.h"

namespace lumora {

// What the opener gives a package dialog.
struct PackageInput {
    int TubeCount = 0;
    std::string TubeNames;
    std::string NiText, EiText, MinText;
};

// The grid: one row per named target of the first TubeCount lines, with its label, name and
// value cells; the value arrays hold every entry (those no row shows keep their stored value).
struct PackageGrid {
    int TubeCount = 0;
    std::vector<PackageTarget> Targets;
    std::vector<double> Ni, Ei, Min;
    int Entries() const { return TubeCount * kPackageChannels; }
};
PackageGrid MakePackageGrid(const PackageInput& input);

// The three value cells of a row as shown: each value rounded to one decimal, N_i "%4.1lf",
// E_i and the minimum "%3.1lf".
std::array<std::string, 3> PackageCells(const PackageGrid& grid, std::size_t row);

// One grid row as Apply reads it: the label and the value cells (columns 2 to 4; `columns`
// of them are read).
struct PackageRowCells {
    std::string Label;
    std::array<std::string, 3> Values;
};
// The rows' values into the arrays (each rounded to one decimal); the index of the first row
// whose label names no entry or whose value cell reads no number, and then nothing changes.
std::optional<std::size_t> ReadPackageRows(PackageGrid& grid, const std::vector<PackageRowCells>& rows, int columns);

// The three texts over every entry: "%4.1lf" followed by ";" each.
struct PackageTexts {
    std::string Ni, Ei, Min;
};
PackageTexts PackageTextsOf(const PackageGrid& grid);

// The qualitative-package dialog's Apply: the texts and the view flag into the target record.
void WriteQpSettings(const PackageGrid& grid, bool viewLog, const FamilyTarget& target);
PackageInput QpInputOf(const TEST_INFO& test);

}  // namespace lumora
