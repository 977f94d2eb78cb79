/*
 * Keeps the standards grid and the test record in step: each Apply function updates the cells and,
 * for one channel, the matching concentrations in the same pass. Cell rows are added when needed
 * but never removed, so lowering the count keeps the texts of the hidden rows. The channel is used
 * directly as an index into Conc_Standart and must be valid.
 */
#include "testdefs/test_editor_standards.h"

#include <algorithm>

#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_editor_single.h"

namespace lumora {

void ApplyStandardCount(TEST_INFO& test, int n, int channel, StandardCells& cells, const std::string& standartStr) {
    n = std::clamp(n, 0, 0xFF);
    test.Type_Pump = TypePumpWithCount(test.Type_Pump, TubeCount::Standards, n);
    // Type_Pump can hold a count up to 255, but names and values are filled only for the first
    // MaxStandards rows.
    const int stored = std::min(n, MaxStandards);
    // Only the size of Names is tested, so Names and Values must always have equal lengths; Resize
    // keeps them so.
    if (cells.Names.size() < static_cast<size_t>(stored)) cells.Resize(static_cast<size_t>(stored));
    for (int k = 0; k < stored; ++k) {
        const auto uk = static_cast<size_t>(k);
        if (TrimText(cells.Names[uk]).empty()) cells.Names[uk] = standartStr + std::to_string(k + 1);
        if (TrimText(cells.Values[uk]).empty()) cells.Values[uk] = "0";
        test.Name_Standart[uk] = cells.Names[uk];
        // A text that does not read as a number leaves the concentration stored before unchanged,
        // whereas a blank one has just become "0" and stores 0.
        if (const auto value = ReadEditNumber(cells.Values[uk]))
            test.Conc_Standart[static_cast<size_t>(channel)][uk] = *value;
    }
}

double StandardCellValue(const std::string& text) { return ReadEditNumber(text).value_or(0.0); }

// Names and the other channels' concentrations are left alone; a negative unit is stored as 0.
void ApplyStandardUnit(TEST_INFO& test, int unit, int channel, StandardCells& cells, int rows) {
    test.type_standart = static_cast<uint8_t>(unit < 0 ? 0 : unit);
    rows = std::min(rows, MaxStandards);
    if (cells.Names.size() < static_cast<size_t>(rows)) cells.Resize(static_cast<size_t>(rows));
    for (int k = 0; k < rows; ++k) {
        cells.Values[static_cast<size_t>(k)] = "0";
        test.Conc_Standart[static_cast<size_t>(channel)][static_cast<size_t>(k)] = 0.0;
    }
}

// The count in Type_Pump is not touched here; ApplyStandardCount sets it.
void ApplyTitration(TEST_INFO& test, int n, int channel, double start, double step, StandardCells& cells,
                    const std::string& standartStr, bool& stepReset) {
    stepReset = step == 0.0;
    if (stepReset) step = 1.0;
    n = std::clamp(n, 0, MaxStandards);
    if (cells.Names.size() < static_cast<size_t>(n)) cells.Resize(static_cast<size_t>(n));
    // The running product gives each row's value: start 1, step 10 and n = 3 yield 1, 10 and 100.
    // With a step of 0 replaced by 1, every row gets the start value.
    double x = start;
    for (int k = 0; k < n; ++k) {
        const auto uk = static_cast<size_t>(k);
        const std::string name = TrimText(cells.Names[uk]);
        test.Name_Standart[uk] = name;
        if (name.empty()) {
            cells.Names[uk] = standartStr + std::to_string(k + 1);
            test.Name_Standart[uk] = standartStr + "_" + std::to_string(k + 1);
        }
        // The cell gets a rounded text while the test gets the full value; a later
        // ApplyStandardCount reads the cell back and stores the rounded one.
        cells.Values[uk] = StandardCellText(x);
        test.Conc_Standart[static_cast<size_t>(channel)][uk] = x;
        x *= step;
    }
}

std::string StandardCellText(double value) { return FormatGeneral(value, 8, 0); }
std::string StandardLoadText(double value) { return FormatGeneral(value, 8, 3); }

// Text that does not read as a number is drawn as 0, and any style other than 1 uses the general
// form.
std::string StandardDrawText(const std::string& cellText, int formatStyle) {
    const double value = ReadEditNumber(cellText).value_or(0.0);
    return formatStyle == 1 ? FormatExponent(value, 3, 2) : FormatGeneral(value, 12, 0);
}

std::optional<double> ReadTitrationNumber(const std::string& text) { return ReadEditNumber(text); }

}  // namespace lumora
