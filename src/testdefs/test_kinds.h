// Test kinds (the TestKind codes of Type_Analysis), the dye-name table, and the default and
// neutral values a test record takes: the built-in example test, the multi-test kinds, and
// the values the file reader starts from for the melting fields and the family packages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "testdefs/test_info.h"

namespace lumora {

namespace TestKind {
inline constexpr int32_t Qualitative = 0;
inline constexpr int32_t Quantitative = 1;
inline constexpr int32_t QuantitativeIC = 2;
inline constexpr int32_t Relative1 = 0x10;
inline constexpr int32_t Relative2 = 0x20;
inline constexpr int32_t Relative3 = 0x30;
inline constexpr int32_t RelativeNorm = 0x10000;
inline constexpr int32_t Melting = 0x40;
inline constexpr int32_t SnpOneDye = 0x100;
inline constexpr int32_t SnpTwoDyes = 0x200;
inline constexpr int32_t SnpMelting = 0x300;
inline constexpr int32_t SnpMeltingStandards = 0x310;
inline constexpr int32_t SnpMeltingEarly = 0x500;
inline constexpr int32_t Hla = 0x400;
inline constexpr int32_t HlaDq = 0x410;
inline constexpr int32_t Rhd = 0x600;
inline constexpr int32_t Gender = 0x700;
inline constexpr int32_t Gmo = 0x1000;
inline constexpr int32_t Biocenose = 0x2000;
inline constexpr int32_t QualityPackage = 0x3000;
inline constexpr int32_t Hpv = 0x4000;
inline constexpr int32_t Azf = 0x5000;
inline constexpr int32_t Immunity = 0x6000;
inline constexpr int32_t CpAll = 0x20000;
inline constexpr int32_t CpAllMy = 0x30000;
}  // namespace TestKind

// One row of the table of kinds: the code, what it is, and the settings it uses.
struct TestKindInfo {
    int32_t Code;
    const char* Kind;
    const char* Settings;
};
inline constexpr int TestKindCount = 25;
extern const std::array<TestKindInfo, TestKindCount> TestKinds;
// The row of a code, or nullptr for a code the table does not hold.
const TestKindInfo* FindTestKind(int32_t code);

// Kinds whose result is read per tube of a package (they carry a tube list).
bool IsPackageKind(int32_t kind);
bool IsMeltingSnpKind(int32_t kind);  // 0x300, 0x310, 0x500
// Tube list (CR-LF lines, names separated by ";") of the family record of the test's kind;
// nothing for kinds without a tube list.
const std::string* PackageTubeNames(const TEST_INFO& test);

// The dye names selectable per channel: 16 entries per channel, " " where none.
using DyeNameTable = std::array<std::array<std::string, 16>, ChannelCount>;
// The program-wide table with its start values (Fam; Hex, R6G; Rox, R610; Cy5; Cy5.5).
extern DyeNameTable Dye_Names;
DyeNameTable DefaultDyeNames();

// Name_Fluor[c] from nibble c of Index_Fluor: n >= 1 selects entry n-1, 0 selects entry 0.
void DeriveDyeNames(TEST_INFO& test, const DyeNameTable& dyes = Dye_Names);

// Defaults of the reader and the example test.
inline constexpr int32_t DefaultTypeFluor = 0x21;
inline constexpr int32_t DefaultIndexFluor = 0x11111;
inline constexpr int32_t LegacyIndexFluor = 0x54321;  // read as DefaultIndexFluor
inline constexpr int32_t DefaultTimedChannels = 0x11111;
inline constexpr int32_t BadTimedChannels = 0x11121;  // a value present but not a number
inline constexpr int32_t DefaultTypePump = 0x0222200D;
inline constexpr int32_t DefaultVolumePump = 35;
inline constexpr const char* DefaultPreferenceText = "10 6 7 5 20 0 1 30 5";
TestPreference DefaultPreference();

// Multi-test kinds: Type_MultiTest 0, 1 and 2 set Type_Analysis, Type_Fluor, Index_Fluor
// and Type_Pump; false (fields untouched) for any other value.
bool ApplyMultiTestKind(TEST_INFO& test, int32_t typeMultiTest);

// Neutral values of the melting fields, set for every single test before its kind is read.
void SetNeutralMeltingValues(TEST_INFO& test);
// Neutral values of every family package, set for every single test before its kind is read.
void SetNeutralPackageValues(TEST_INFO& test);

// Default per-row border values and colours of the biocenosis border table.
extern const std::array<double, BorderColumns> DefaultBorderValues;
extern const std::array<int32_t, BorderColumns> DefaultBorderColors;
inline constexpr const char* DefaultImmunityBorder =
    "4.000;50.000;60.000; 0.020; 0.070; 0.300; 0.020; 0.050; 0.300; 0.700; 4.000;10.000; "
    "6.000;12.700;30.000;";

// Texts the protocol frame holds for the reader and the writer (language keys of the same
// names); only Standart_str has a built-in text.
struct ProtocolTexts {
    std::string Variant_1_str;
    std::string Variant_2_str;
    std::string BiocenoseNames_str;
    std::string BiocenoseComments_str;
    std::string Standart_str = "Стандарт";
};

// The built-in example test put into entry 0 when the file is missing.
TEST_INFO MakeExampleTest(const ProtocolTexts& texts, const TestPreference& globalDefaults,
                          const DyeNameTable& dyes = Dye_Names);

}  // namespace lumora
