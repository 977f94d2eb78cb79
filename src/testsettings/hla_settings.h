// The HLA settings dialog's rules: per tube of the package the three genotype names and the
// expected melting temperatures in two columns, kept as one names line and one values line a
// tube ("~~" between the tubes' lines in the test), and the melting-curve steps.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "testsettings/family_target.h"

namespace lumora {

// What the opener gives the dialog.
struct HlaInput {
    std::string TubeNames;   // the package's tube names, one line a tube
    std::string McNames;     // HLA_MC_Names
    std::string McValues;    // HLA_MC
    double MCurve_dt = 0.0, Diff_dt = 0.0, MCurve_df = 0.0;
    bool Use_Abs = false, Use_Difference = false;
    std::string ReportSettings;  // the "hla2" settings, base64
    std::string ReportProgramName;
    std::string ReportTestName;
};
HlaInput HlaInputOf(const TEST_INFO& test);

inline constexpr const char* kHlaEmptyNames = ";;;";
inline constexpr const char* kHlaEmptyValues = "-;-;-;-;";

// The names and values lists, one line per tube of the package (tubes beyond the stored lines
// get the empty lines).
struct HlaLists {
    std::vector<std::string> Names;
    std::vector<std::string> Values;
};
HlaLists MakeHlaLists(const HlaInput& input);

// The grid of one tube: the names of rows 1-3 and the temperatures of column 1 rows 1-3, then
// column 2 rows 1-3 ("%4.1lf", empty for 0).
std::array<std::string, 3> HlaTubeNames(const HlaLists& lists, int tube);
std::array<std::string, 6> HlaTubeTemperatures(const HlaLists& lists, int tube);

// A cell edited: the tube's names line rebuilt from the three name cells, or its values line
// from the six temperature cells (column 1 then column 2, each text followed by a blank, ";"
// after each column, then "-;-;"). An empty temperature cell is written as 0, which reads back
// as empty, so the cells after it keep their rows.
void PutHlaNames(HlaLists& lists, int tube, const std::array<std::string, 3>& names);
void PutHlaTemperatures(HlaLists& lists, int tube, const std::array<std::string, 6>& cells);

// Keys of the name cells: anything but the list's own separators (";" and "~").
bool HlaNameKeyAllowed(char key);

// Apply: the steps read ("%lf", 0 for no number) and rounded to one decimal, the lists joined
// with "~~" between the lines, into the target record.
void ApplyHla(const HlaLists& lists, bool useAbs, bool useDifference, const std::string& dt, const std::string& diffDt,
              const std::string& df, const FamilyTarget& target);

// The steps as the dialog shows them: 0 becomes 1.5, 1.5 and 5.0; "%3.1lf".
std::array<std::string, 3> HlaStepTexts(const HlaInput& input);  // dt, difference dt, df

}  // namespace lumora
