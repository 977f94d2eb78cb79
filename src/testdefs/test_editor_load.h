// What the test editor's controls show of a test and the defaults a test takes when it is
// loaded: the number texts of the boxes, the tube grids of the package and CpAll pages, the
// probe names of the biocenosis grid, and the values a fresh test lacks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testdefs/test_editor_texts.h"
#include "testdefs/test_info.h"

namespace lumora {

// "fixed, p digits, d decimals": fixed notation with d decimals rounded to p significant
// digits, exponent notation when the value has more than p integer digits; the system's
// decimal separator.
std::string FixedDigitsText(double value, int precision, int decimals);
// printf("%W.Dlf") with a point, trimmed ("%3.1lf" of 1.5 is "1.5").
std::string PrintfText(double value, int width, int decimals);
// The value rounded to one decimal, halves to the even tenth.
double RoundTenthEven(double value);

// Defaults of the single-test page written into the test: the melting steps (0 becomes 1.5,
// 5.0, 1.5) of the melting kinds, the decision levels (0 becomes 2.0 and 5.0), and for the
// polymorphism kinds the allele names (blank becomes the two variant texts).
void ApplySingleTestDefaults(TEST_INFO& test, const TestEditorTexts& texts);
// Names_Biocenose on loading a biocenosis test: the language's base names when it is blank,
// else its first lines replaced by as many lines of the base names as both have.
std::string MergeBiocenoseNames(const std::string& names, const std::string& languageNames);
// Name shown for channel k (0..3) of biocenosis row r: the line Index_Biocenose points to, or
// "-".
std::string BiocenoseCellName(const TEST_INFO& test, int row, int channel);

// The tube grid of a package (names per tube rowsPerTube, 4 on the package page, 5 on the
// CpAll page): the tube count (an empty list is one tube "-"), per grid row r (from 0) the
// name and the tube's colour, and the second list (program names of CpAll tubes) by the same
// rows.
struct TubeGridContent {
    int Tubes = 1;
    std::vector<std::string> Names;
    std::vector<std::string> Colors;
    std::vector<std::string> Second;
};
TubeGridContent BuildPackageGrid(const std::string& tubeNames, const std::string& colors, int rowsPerTube,
                             const std::string& secondList = {});

// The tube list and colour text of the package of the test's kind (nullptr for other kinds).
std::string* PackageTubeNamesOf(TEST_INFO& test);
std::string* PackageColorsOf(TEST_INFO& test);
int32_t* PackageCountOf(TEST_INFO& test);

// Items of a ";"-separated text (a tube line, a name list): each item ends with ";", a last one
// may lack it.
std::vector<std::string> TubeItems(const std::string& line);

// The tube-package page's names text from the name cells of n tubes (rowsPerTube cells a
// tube): each cell followed by ";" ("-" for a blank cell), each tube by CR-LF.
std::string TubeNamesFromCells(const std::vector<std::string>& cells, int tubes, int rowsPerTube);
// The colour list of a package from the colour cell of the first row of every tube: each
// trimmed cell ("0xff" for an empty one) followed by a blank.
std::string TubeColorList(const std::vector<std::string>& colorCells, int tubes, int rowsPerTube);
// A colour as the colour cells hold it: lower-case hexadecimal of the Windows colour value.
std::string ColorCellText(uint32_t bgr);
// The Windows colour value (0x00BBGGRR) of a colour cell's text; nothing when it is not
// hexadecimal.
std::optional<uint32_t> ColorOfCell(const std::string& text);

// The three per-channel parameter lists of a package kind (0x3000, 0x4000, 0x6000) padded
// with "0" or cut to 4 items a tube.
std::string FitParameterList(const std::string& list, int items);

}  // namespace lumora
