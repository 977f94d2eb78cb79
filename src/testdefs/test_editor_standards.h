// The standards of a quantitative test in the test editor: the name and value cells of the
// standards grid, the number of standards, the unit change that clears the shown channel's
// series, the titration of a dilution series, and the display forms of the values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

// The grid's cells of the standards, row k+1 at index k (names in column 0, values in 1).
struct StandardCells {
    std::vector<std::string> Names;
    std::vector<std::string> Values;
    void Resize(size_t rows) {
        Names.resize(rows);
        Values.resize(rows);
    }
};

// UpDown_NumStandartClick: Type_Pump bits 8-15 := n; for the first n rows a blank name
// becomes Standart_str + (k+1), a blank value "0"; the names go into Name_Standart and the
// values that read as numbers into channel ch of Conc_Standart.
void ApplyStandardCount(TEST_INFO& test, int n, int channel, StandardCells& cells, const std::string& standartStr);

// The value of a value cell as the grid's in-place editor stores it: "," read as "." and the
// number at its start, 0.0 when there is none.
double StandardCellValue(const std::string& text);

// Type_standartCloseUp: the unit, and every shown value 0 in the cells and in channel ch.
void ApplyStandardUnit(TEST_INFO& test, int unit, int channel, StandardCells& cells, int rows);

// Apply_ButtonClick of the titration panel: standard k gets start x step^k in channel ch
// (a step of 0 counts as 1, and `stepReset` tells the caller to show "2" again); a blank name
// is shown as Standart_str + (k+1) and stored as Standart_str + "_" + (k+1).
void ApplyTitration(TEST_INFO& test, int n, int channel, double start, double step, StandardCells& cells,
                    const std::string& standartStr, bool& stepReset);

// Texts of a value: the cell form (general, 8 digits), the form loading uses (general, 8
// digits, 3 exponent digits), and the drawn form by Format_style (0: general, 12 digits;
// 1: exponent, 3 digits and 2 exponent digits, "2.50E+05").
std::string StandardCellText(double value);
std::string StandardLoadText(double value);
std::string StandardDrawText(const std::string& cellText, int formatStyle);

// Titration panel's start value and step read as numbers (nothing when unreadable).
std::optional<double> ReadTitrationNumber(const std::string& text);

}  // namespace lumora
