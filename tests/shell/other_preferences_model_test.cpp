/*
 * Exercises the settings kept in subkeys below the "Others" key: what a first read creates and
 * returns, how stored values out of range or of the wrong kind are replaced, and what survives a
 * write followed by a read. The last test covers the plain rules behind the edit fields, the two
 * border bars and the result name. The fixture's registry keeps its content between tests, so its
 * tree is deleted before each one.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/other_preferences_model.h"

namespace lumora {
namespace {

std::string Others(const char* subkey) { return platform::RegKey(std::string(kOthersKey) + subkey); }

class OtherModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from an empty "Others" tree.
        registry.DeleteKey(platform::RegKey("\\Preference\\Others"));
    }
    // Creates the subkey when needed and closes it again, so the code under test starts with no
    // key left open. A failed ASSERT here leaves only this helper, not the calling test.
    void Put(const char* subkey, const std::function<void(platform::Registry&)>& write) {
        ASSERT_TRUE(registry.OpenKey(Others(subkey), true));
        write(registry);
        registry.CloseKey();
    }
    platform::Registry registry;
};

TEST_F(OtherModelTest, FirstStartCreatesTheSubkeysAndTakesTheDefaults) {
    const OtherSettingsRead read = ReadOtherSettings(registry, OtherStoredSettings{});
    EXPECT_TRUE(read.Problems.empty());
    const OtherStoredSettings& v = read.Values;
    // Reading alone creates these subkeys. The names are storage keys and must be matched letter
    // for letter, whatever their spelling.
    for (const char* subkey : {"Analysis of polimorphisms(MC)", "Melting Curve", "Expo coef", "Color Compensation",
                               "Filter RawData", "Boards_UnvalidResultPCR", "LIS", "ImportProtocol", "TemplateFileName"})
        EXPECT_TRUE(registry.KeyExists(Others(subkey))) << subkey;
    EXPECT_TRUE(v.UseColorCompensation);
    EXPECT_FALSE(v.UnequalPlate || v.UnequalChannel || v.DependOnExpo);
    EXPECT_TRUE(v.FilterRawData);
    EXPECT_FALSE(v.DSignal);
    EXPECT_EQ(v.DeltaPercent, 33);
    EXPECT_EQ(v.BorderLow, 0);
    EXPECT_EQ(v.BorderHigh, 0);
    EXPECT_EQ(v.ReportFormat, 0);
    EXPECT_TRUE(v.PdfCompress && v.PdfResolution);
    EXPECT_EQ(v.JpegQuality, 50);
    EXPECT_EQ(v.JpegResolution, 300);
    EXPECT_TRUE(v.HeaderReport && v.InfoSample && v.ConclusionReport && v.DateReport && v.LegendReport);
    EXPECT_EQ(v.TemplateCaption, "Protocol");
    EXPECT_EQ(v.TemplateFormatted, "d mmmm h nn");
    EXPECT_FALSE(v.TemplateOn);
    EXPECT_EQ(v.InitialArea, 5);
    EXPECT_EQ(v.FinalArea, 0);
    EXPECT_DOUBLE_EQ(v.ExpoCoef, 5.0);
    EXPECT_DOUBLE_EQ(v.MeltDt, 1.5);
    EXPECT_DOUBLE_EQ(v.TempLimits[1], 100.0);
    // This default is too small for the format in which the limits are stored, as the write test
    // shows.
    EXPECT_DOUBLE_EQ(v.TempLimits[4], 0.001);
}

TEST_F(OtherModelTest, StoredValuesOutsideTheirRangesReadByTheRules) {
    struct Case {
        int quality, resolution, initial, final;
        double coef;
        const char* borders;
        int wantQuality, wantResolution, wantInitial, wantFinal;
        double wantCoef;
        int wantLow, wantHigh;
    };
    // JPEG quality 0 and 101 fall back to 50, and resolution 95 and 301 to 300. An area of 15
    // reads as 5 for the initial and 1 for the final one, while a negative area reads as 0 for
    // both. Coefficient -1 gives the default 5.0 but 0.0 is kept. If either border is 0, both read
    // as 0.
    const Case cases[] = {
        {0, 95, 15, 15, -1.0, "0 20", 50, 300, 5, 1, 5.0, 0, 0},
        {101, 301, -3, -3, 2.5, "7 0", 50, 300, 0, 0, 2.5, 0, 0},
        {75, 150, 10, 10, 0.0, "12 40", 75, 150, 10, 10, 0.0, 12, 40},
    };
    // The tree is not cleared between rounds; each round overwrites every value it checks.
    for (const Case& c : cases) {
        Put("LIS", [&](platform::Registry& r) {
            r.WriteInteger("JPEG_quality", c.quality);
            r.WriteInteger("JPEG_resolution", c.resolution);
        });
        Put("Melting Curve", [&](platform::Registry& r) {
            r.WriteInteger("Initial area", c.initial);
            r.WriteInteger("Final area", c.final);
        });
        Put("Expo coef", [&](platform::Registry& r) { r.WriteFloat("expo_coef", c.coef); });
        Put("Boards_UnvalidResultPCR", [&](platform::Registry& r) { r.WriteString("Unvalid_Boards", c.borders); });
        Put("Filter RawData", [&](platform::Registry& r) { r.WriteInteger("delta_percent", 70); });
        const OtherStoredSettings v = ReadOtherSettings(registry, OtherStoredSettings{}).Values;
        EXPECT_EQ(v.JpegQuality, c.wantQuality) << c.quality;
        EXPECT_EQ(v.JpegResolution, c.wantResolution) << c.resolution;
        EXPECT_EQ(v.InitialArea, c.wantInitial) << c.initial;
        EXPECT_EQ(v.FinalArea, c.wantFinal) << c.final;
        EXPECT_DOUBLE_EQ(v.ExpoCoef, c.wantCoef);
        EXPECT_EQ(v.BorderLow, c.wantLow) << c.borders;
        EXPECT_EQ(v.BorderHigh, c.wantHigh) << c.borders;
        EXPECT_EQ(v.DeltaPercent, 33);  // the stored delta is not read
    }
}

TEST_F(OtherModelTest, WriteStoresEveryValueInItsKindAndReadsBack) {
    OtherStoredSettings v;
    // The six limits differ in size so that the number format of each position shows in the stored
    // text.
    v.TempLimits = {2.0, 100.0, 0.1, 10.0, 0.001, 0.5};
    v.MeltDt = 2.25;
    v.ExpoCoef = 7.5;
    v.UnequalChannel = true;
    v.DSignal = true;
    v.DeltaPercent = 45;
    v.BorderLow = 9;
    v.BorderHigh = 30;
    v.ReportFormat = 1;
    v.JpegQuality = 80;
    v.ExportDirPath = "/export";
    v.XsltFileName = "/x.xsl";
    v.TemplateOn = true;
    v.TemplateCaption = "Run";
    ASSERT_EQ(WriteOtherSettings(registry, v), "");

    ASSERT_TRUE(registry.OpenKey(Others("Analysis of polimorphisms(MC)"), false));
    // All six limits share one text in right-aligned columns, each with its own fixed decimals: 1,
    // 1, 3, 0, 0, 1. The fifth has none, so 0.001 is stored as 0.
    EXPECT_EQ(registry.ReadString("temp_Lim"), "   2.0  100.0  0.100     10      0    0.5");
    EXPECT_DOUBLE_EQ(registry.ReadFloat("dt"), 2.25);
    ASSERT_TRUE(registry.OpenKey(Others("Filter RawData"), false));
    // Flags are stored as the texts yes and no, not as integers.
    EXPECT_EQ(registry.ReadString("DSignal"), "yes");
    EXPECT_EQ(registry.ReadInteger("delta_percent"), 45);
    ASSERT_TRUE(registry.OpenKey(Others("Boards_UnvalidResultPCR"), false));
    // Both borders go into a single value, separated by a blank.
    EXPECT_EQ(registry.ReadString("Unvalid_Boards"), "9 30");
    ASSERT_TRUE(registry.OpenKey(Others("Network Test.ini"), false));
    EXPECT_EQ(registry.ReadString("Use_NetworkTest"), "no");
    EXPECT_EQ(registry.ReadString("Network_Pass"), "");
    registry.CloseKey();

    // Two fields do not survive the round trip, so the expected copy is adjusted before the
    // comparison: the fifth limit, and the delta, which was written as 45 but reads as 33.
    OtherStoredSettings expected = v;
    expected.TempLimits[4] = 0.0;  // stored without decimals
    expected.DeltaPercent = 33;
    EXPECT_EQ(ReadOtherSettings(registry, OtherStoredSettings{}).Values, expected);
}

TEST_F(OtherModelTest, AValueOfTheWrongKindReadsAsMissingAndIsNamed) {
    Put("Color Compensation", [](platform::Registry& r) {
        // The flag is expected as text, so the integer 0 does not switch it off; the default true
        // stands.
        r.WriteInteger("Use_ColorCompensation", 0);
        r.WriteString("Unequal_Plate", "yes");
    });
    Put("Expo coef", [](platform::Registry& r) { r.WriteString("expo_coef", "7"); });
    const OtherSettingsRead read = ReadOtherSettings(registry, OtherStoredSettings{});
    EXPECT_TRUE(read.Values.UseColorCompensation);
    // One bad value does not spoil its neighbour in the same subkey.
    EXPECT_TRUE(read.Values.UnequalPlate);
    EXPECT_DOUBLE_EQ(read.Values.ExpoCoef, 5.0);
    ASSERT_EQ(read.Problems.size(), 2u);
    // Problems come in the order of reading, not in the order in which the test stored the values.
    EXPECT_NE(read.Problems[0].find("expo_coef"), std::string::npos);
    EXPECT_NE(read.Problems[1].find("Use_ColorCompensation"), std::string::npos);
}

TEST(OtherModelRules, EditsBarsAndTheNameExample) {
    EXPECT_EQ(InitialAreaOf("15"), 5);
    EXPECT_EQ(FinalAreaOf("15"), 1);
    // Text that is no number counts as 0.
    EXPECT_EQ(InitialAreaOf("x"), 0);
    EXPECT_EQ(FinalAreaOf("-2"), 0);
    EXPECT_EQ(ShortNumberText(1.5), "1.5");
    EXPECT_EQ(ShortNumberText(100), "100.0");
    double number = 0;
    // A comma is accepted as the decimal separator.
    EXPECT_TRUE(ParseEditNumber("2,5", number));
    EXPECT_DOUBLE_EQ(number, 2.5);
    EXPECT_FALSE(ParseEditNumber("abc", number));

    EXPECT_EQ(AcceptNumberKey('7', "1"), '7');
    // The result is the key to insert, or 0 to drop it. A comma turns into a point, a second point
    // is dropped, and backspace passes through.
    EXPECT_EQ(AcceptNumberKey(',', "1"), '.');
    EXPECT_EQ(AcceptNumberKey('.', "1.5"), 0);
    EXPECT_EQ(AcceptNumberKey('a', ""), 0);
    EXPECT_EQ(AcceptNumberKey('\b', "1"), '\b');

    // The bars keep Low at or below High by pulling the other one along: Low moved to 50 lifts
    // High to 50, then High moved to 10 brings Low down to 10.
    BorderBars bars = MoveLowerBar({}, 50);
    EXPECT_EQ(bars.High, 50);
    bars = MoveUpperBar(bars, 10);
    EXPECT_EQ(bars.Low, 10);
    EXPECT_EQ(bars.High, 10);

    std::tm now{};
    // The fields of std::tm count years from 1900 and months from 0, so month 2 is March.
    now.tm_year = 2026 - 1900;
    now.tm_mon = 2;
    now.tm_mday = 4;
    // The outer blank is trimmed, the inner one becomes an underscore, and the true flag puts
    // STRNUM between caption and date. The month name is in Russian, in the form used in dates.
    EXPECT_EQ(TemplateResultName(" My run", true, "yyyy mmmm", now), "My_run_STRNUM_2026_марта");
    EXPECT_EQ(TemplateResultName("", false, "yyyy", now), "2026");
    // A blank date template leaves the caption alone, without a trailing underscore.
    EXPECT_EQ(TemplateResultName("Run", false, "  ", now), "Run");
}

}  // namespace
}  // namespace lumora
