// The melting-curve page of the analysis-parameters dialog for the polymorphism kinds called
// by melting curves (0x300, 0x310, 0x500): the expected melting temperatures per genotype, the
// curve steps, the internal control's Cp, the report type, the automatic mode's criteria and
// the standards mode's values, as the page shows them and as Apply takes them back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "testdefs/test_info.h"

namespace lumora {

// The frame's own polymorphism values, edited when no test is chosen.
struct MutationValues {
    double Level1 = 2.0;
    double Level2 = 5.0;
    std::array<double, 6> Temperatures{-1, -1, -1, -1, -1, -1};
    std::array<std::string, 2> Alleles;
};

// The texts and states of the page's controls.
struct MeltingPage {
    // Temperature cells in Temperature_Mutation order (cell column (i mod 2) + 1, row
    // (i div 2) + 1) and the allele names of column 0, rows 1 and 2.
    std::array<std::string, 6> Temperatures;
    std::array<std::string, 2> Alleles;
    bool UseDifference = false;
    bool UseAbs = false;
    std::string Dt = "0.0", DiffDt = "0.0", Df = "0.0", CpMelting = "0.0";
    bool CpMeltingEnabled = false;
    int IcItem = 0;       // Box_IC: 0 "...", 1..5 the channel of the internal control
    int ReportItem = 0;   // Box_report
    // Automatic mode (0x300).
    bool AutoPage = false;
    std::string P = "0.0", Q = "0.00", A = "0", B = "0", C = "0";
    bool ValidityII = false;
    int McChannel = 0;
    // Standards mode (0x310).
    bool StandardsPage = false;
    std::string Pst = "0.0", Qst = "0.0", Rst = "0.0";
    bool FamChannel = false, HexChannel = false;
    int QualitativeChannel = 0;
};

// What the page shows for the dialog's test (nullptr without a valid test index) and the
// analysis kind; the temperatures and allele names are the test's, or the frame's without a
// test.
MeltingPage ShowMeltingPage(const TEST_INFO* test, int32_t analysisKind, const std::array<double, 6>& temperatures,
                            const std::array<std::string, 2>& alleles);

// Box_ICCloseUp: the internal control chosen (item 0 none): the Cp box enabled with a 0 made
// 32.0, or disabled showing 0.0; the held channel-role word. Returns that word.
int32_t ChooseInternalControl(MeltingPage& page, int item);

// The first temperature cell (index as Temperature_Mutation) that holds text that is no
// number; nothing when every cell is empty or a number.
std::optional<int> BadTemperatureCell(const MeltingPage& page);

// Apply while the grid is enabled: the temperatures and allele names into `temperatures` and
// `alleles` (a blank cell stores -1); with `oneTest` (the dialog's one-test mode) the steps,
// the Cp of the internal control, the report type and the channel-role word `heldWord` go into
// the test, and for kinds 0x300 and 0x310 the criteria and the held melting texts of `held`.
// Precondition: BadTemperatureCell(page) is empty.
void ApplyMeltingPage(const MeltingPage& page, bool oneTest, int32_t analysisKind, const TEST_INFO& held,
                      std::array<double, 6>& temperatures, std::array<std::string, 2>& alleles, TEST_INFO* test);

// The genotype row names of the grid's column 0: the names as typed in rows 1 and 2 (drawn
// twice), their concatenation in row 3.
std::string HeterozygoteName(const std::string& allele1, const std::string& allele2);

}  // namespace lumora
