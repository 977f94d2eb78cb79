/*
 * Pins the bit layout of the 64-bit word that holds a test's settings, by packing known values,
 * comparing them with literal words and unpacking them again. The preferences fill the low bits,
 * the signature state starts at bit 48, the version at bit 52 and type_standart at bit 60. The
 * last cases cover the older word and the older text line.
 */
#include "analysis/test_word.h"

#include "testdefs/test_kinds.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST_INFO DefaultTest() {
    TEST_INFO test;
    test.Preference = DefaultPreference();  // "10 6 7 5 20 0 1 30 5"
    test.Version_Test = "v1.0";
    test.Sign_State = 1;
    test.ExportReport = true;
    test.type_standart = 0;
    return test;
}

TEST(TestWord, DefaultPreferencePacksToTheKnownWord) {
    const TEST_INFO test = DefaultTest();
    // Lowest bits first: 10, 6, 7, 5 and 20 take five bits each, 0 and 1 one bit each, then 30
    // starts at bit 27 and 5 at bit 35.
    EXPECT_EQ(PackAnalysisPreference(test.Preference), 0x28F5429CCAull);
    // The leading A is version 10 (v1.0), the 1 after it the signature code.
    EXPECT_EQ(PackTestWord(test), 0xA10028F5429CCAull);
    EXPECT_EQ(FormatTestWord(PackTestWord(test)), "a10028f5429cca");
}

TEST(TestWord, ExportOffAndTypeStandartRoundTrip) {
    TEST_INFO test = DefaultTest();
    test.ExportReport = false;
    test.type_standart = 3;
    const std::uint64_t word = PackTestWord(test);
    // The 5 is signature code 1 plus bit 50, which is set when export is off; the top digit 3 is
    // type_standart.
    EXPECT_EQ(word, 0x30A50028F5429CCAull);
    TEST_INFO read;
    UnpackTestWord(word, read);
    EXPECT_EQ(read.Sign_State, 1);
    EXPECT_FALSE(read.ExportReport);
    EXPECT_EQ(read.Version_Test, "v1.0");
    EXPECT_EQ(read.type_standart, 3);
    EXPECT_EQ(read.Preference, test.Preference);
}

TEST(TestWord, VersionTexts) {
    struct Case {
        const char* text;
        std::uint64_t bits;
        const char* readBack;
    };
    // v2.3 packs as 23 and outer spaces are dropped; a capital V, a second decimal or a lacking v
    // packs as 0, which reads back as v1.0.
    const Case cases[] = {
        {"v2.3", 23, "v2.3"}, {"  v2.3 ", 23, "v2.3"}, {"V2.3", 0, "v1.0"},
        {"v2.35", 0, "v1.0"}, {"2.3", 0, "v1.0"},       {"v9.9", 99, "v9.9"},
    };
    for (const auto& c : cases) {
        TEST_INFO test;
        test.Version_Test = c.text;
        const std::uint64_t word = PackTestVersion(test);
        EXPECT_EQ(word >> 52, c.bits) << c.text;
        std::string version;
        FormatTestVersion(word, version);
        EXPECT_EQ(version, c.readBack) << c.text;
    }
}

TEST(TestWord, ZeroWordLeavesPreferencesAndGivesDefaults) {
    TEST_INFO test = DefaultTest();
    test.Preference.Criteria_PCR = 17;
    // Zero stands for no stored preferences, so the 17 must survive, while the signature state
    // still goes from 1 to -1.
    UnpackTestWord(0, test);
    EXPECT_EQ(test.Preference.Criteria_PCR, 17);
    EXPECT_EQ(test.Version_Test, "v1.0");
    EXPECT_EQ(test.Sign_State, -1);
    EXPECT_TRUE(test.ExportReport);
}

TEST(TestWord, SignatureCodes) {
    EXPECT_EQ(PackSignatureState(1), std::uint64_t{1} << 48);
    EXPECT_EQ(PackSignatureState(0), std::uint64_t{2} << 48);
    EXPECT_EQ(PackSignatureState(-1), 0u);
    // Starts outside the valid states, so the -1 can only come from unpacking code 3.
    int state = 5;
    UnpackSignatureState(std::uint64_t{3} << 48, state);
    EXPECT_EQ(state, -1);
}

TEST(TestWord, FieldsAreMaskedToTheirWidths) {
    TestPreference p{};
    // 33 is 100001 in binary: the field keeps the low five bits, 1, and the sixth would otherwise
    // turn Criteria_PCR into 1.
    p.Depth_CheckLinFit = 33;        // 6 bits: must not reach Criteria_PCR
    p.Threshold_PositiveResult = 300;  // 9 bits: must not reach Threshold_ValidityResult
    const std::uint64_t word = PackAnalysisPreference(p);
    TestPreference read{};
    UnpackAnalysisPreference(word, read);
    EXPECT_EQ(read.Depth_CheckLinFit, 1);
    EXPECT_EQ(read.Criteria_PCR, 0);
    EXPECT_EQ(read.Threshold_PositiveResult, 300 & 0xff);
    EXPECT_EQ(read.Threshold_ValidityResult, 0);
    TEST_INFO test;
    test.type_standart = 0xff;
    EXPECT_EQ(PackTestWord(test) >> 60, 0xfu);
}

TEST(TestWord, OldWordOfThe32PositionFiles) {
    TestPreference p{};
    p.Threshold_PositiveResult = 44;
    // Unlike the current word, a zero here does set preferences, yet the 44 stays.
    UnpackOldTestWord(0, p);
    EXPECT_EQ(p.Leng_LinFitting, 12);
    EXPECT_EQ(p.Depth_CheckLinFit, 6);
    EXPECT_EQ(p.Criteria_PCR, 8);
    EXPECT_EQ(p.CoefThreshold_Default, 10);
    EXPECT_EQ(p.Num_Exp_Fit, 20);
    EXPECT_FALSE(p.Sts_AmplNorm);
    EXPECT_TRUE(p.View_CalibrationData_Analysis);
    EXPECT_EQ(p.Threshold_PositiveResult, 44);
}

TEST(TestWord, ConvertOldTestLine) {
    // Fields are split at spaces, so the space inside the name becomes an underscore; a line
    // already in the current form passes unchanged.
    EXPECT_EQ(ConvertOldTestLine("Test A 1 0 a10028f5429cca 3 Fam~Hex~Rox"), "Test_A 1 0 a10028f5429cca 3 Fam~Hex~Rox");
    const std::string current = "Test_A 1 0 a10028f5429cca 3 Fam~Hex~Rox";
    EXPECT_EQ(ConvertOldTestLine(current), current);
    EXPECT_EQ(ConvertOldTestLine("A B C D E F G &&& x"), "A B C D E F G &&& x");
    EXPECT_EQ(ConvertOldTestLine("short line"), "short line");
}

}  // namespace
}  // namespace lumora
