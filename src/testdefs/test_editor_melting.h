// The polymorphism and melting-curve settings of the test editor: the twelve number boxes of
// the melting tabs with their key filter, the two curve switches that keep one of them on,
// the decision levels, the genotype names, the melting-temperature grid, the internal-control
// channel and the sample-type and standard files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

// Tags of the melting boxes: which field a box writes (any other tag writes MCurve_dt).
namespace MeltingTag {
inline constexpr int Dt = 1;         // MCurve_dt
inline constexpr int Df = 2;         // MCurve_df
inline constexpr int DiffDt = 3;     // Diff_dt
inline constexpr int CpMelting = 4;  // Cp_melting
inline constexpr int P = 5;          // MCauto_P
inline constexpr int Q = 6;          // MCauto_Q
inline constexpr int A = 7;          // MCauto_a
inline constexpr int B = 8;          // MCauto_b
inline constexpr int C = 9;          // MCauto_c
inline constexpr int R = 10;         // MCauto_R
}  // namespace MeltingTag
bool IsIntegerMeltingTag(int tag);

// Edit_dtChange: the box's text read as a number ("%lf"; 0 when it starts with none) into the
// field of its tag, truncated toward zero for the integer boxes.
void StoreMeltingValue(TEST_INFO& test, int tag, std::string_view text);

// Edit_dtKeyPress: what a typed key does in a box of this tag (text: the box's text without
// its selected part). Digits, Backspace and Enter pass; "," and "." go in as "." once in the
// decimal boxes; Enter is swallowed and moves the focus. A digit that would make the text a
// number the field cannot hold (more than 9 digits in an integer box, which keeps it within
// 32 bits, more than 15 in a decimal box) is refused as well.
struct MeltingKey {
    bool Accept = false;
    char Insert = 0;  // the character that goes in
    bool Enter = false;
};
inline constexpr int kMaxIntegerDigits = 9;
inline constexpr int kMaxDecimalDigits = 15;
MeltingKey MeltingEditKey(int tag, char key, std::string_view text);

// Use_DifferenceClick / Use_AbsClick: the switch's new state is stored; when both would be
// off, the other switch is turned on (the caller runs its click). Returns true when the
// other switch must be checked.
bool StoreUseDifference(TEST_INFO& test, bool checked, bool useAbsChecked);
bool StoreUseAbs(TEST_INFO& test, bool checked, bool useDifferenceChecked);

// The levels of the two-dye analysis are edited for these kinds; the melting tab is shown for
// the melting kinds.
bool PolymorphismLevelsActive(int32_t kind);
int PolymorphismTab(int32_t kind);  // 1 for 0x300, 0x310, 0x500, else 0

// Levels as the two boxes give them: level 1 their first number (0 when none), level 2 the
// second's (level 1 when none).
struct DecisionLevels {
    double Level1 = 0.0;
    double Level2 = 0.0;
};
DecisionLevels ReadDecisionLevels(std::string_view level1Text, std::string_view level2Text);
// Level 1 held to 0..level 2, level 2 to level 1 and up (never below 0).
double ClampLevel1(double level1, double level2);
double ClampLevel2(double level2, double level1);
// The box text of a level: fixed notation with one decimal.
std::string LevelText(double level);

// Genotype rows of the temperature grid from typed allele names (melting kinds 0x300,
// 0x500): AA, GG and AG for the alleles A and G; from the chosen items (kind 0x300 on close-
// up): the two items and "A/G".
struct GenotypeNames {
    std::string Row1, Row2, Row3;
};
void TypeAlleleName(GenotypeNames& rows, int allele, const std::string& name);
void ChooseAlleleName(GenotypeNames& rows, int allele, const std::string& name);

// Index into Temperature_Mutation of a data cell (column 1..2, row 1..3).
int TemperatureIndex(int column, int row);
// Polimorfizm_GridSetEditText: a blank cell stores -1, a number its value; nothing (the
// field keeps its value) for a text that is not a number.
std::optional<double> TemperatureCellValue(std::string_view text);

// Box_ICCloseUp: Type_Fluor for internal-control item i (0 none, 1..5 the channel i-1):
// 0x11 with nibble i-1 set to 2.
int32_t TypeFluorForInternalControl(int item);

// Lines of a sample-type or standard file: up to `count` lines, each trimmed (at most 5000
// characters read of a line). Complete is false when the file could not be opened or ended
// before `count` lines.
struct ValueLines {
    std::vector<std::string> Lines;
    bool Complete = false;
};
ValueLines ReadValueLines(const std::filesystem::path& file, int count);
// The fields the lines go into: a "*.smpl" file's four (Homozygote_1, Homozygote_2,
// Invalid_type, Heterozygote), and a "*.st" file's three for channel Fam (0) or Hex (1).
void StoreSampleTypes(TEST_INFO& test, const std::vector<std::string>& lines);
void StoreMeltingStandards(TEST_INFO& test, int channel, const std::vector<std::string>& lines);

}  // namespace lumora
