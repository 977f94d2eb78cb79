/*
 * Checks two readers of test definitions: one lists the Aff parameters found in base64-wrapped
 * XML, the other copies a TEST_INFO into an AnalysisTest. The XML cases are put together from two
 * helpers, PcrTest for the inner elements and Settings for the root and the encoding. Text that
 * cannot be decoded or parsed is expected to give an empty list.
 */
#include "analysis/analysis_tests.h"

#include "shell/base64.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// The declaration says UTF-16 although the text is built in a narrow string, so the reader has to
// cope with a declaration that does not match.
std::string Settings(const std::string& tubes) {
    return EncodeBase64("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root>" + tubes + "</Root>");
}

std::string PcrTest(int channel, const char* aff) {
    std::string s = "<TPCRTest ChannelID=\"" + std::to_string(channel) + "\"><Settings>";
    s += "<TQZRParameter Name=\"Other\" Value=\"9\"/>";
    if (aff != nullptr) s += std::string("<TQZRParameter Name=\"Aff\" Value=\"") + aff + "\"><Name>Aff</Name></TQZRParameter>";
    return s + "</Settings></TPCRTest>";
}

TEST(ReportSettings, AffLinesPerTestInOrder) {
    const auto text = Settings("<TTube>" + PcrTest(0, nullptr) + PcrTest(1, nullptr) + PcrTest(2, "150") + "</TTube>");
    // A test without the parameter keeps its place as an empty string, so the value of the third
    // stays at index 2.
    EXPECT_EQ(ReportSettingsAffLines(text), (std::vector<std::string>{"", "", "2:150"}));
}

TEST(ReportSettings, NoLinesWithoutTheParameterOrForBrokenText) {
    EXPECT_TRUE(ReportSettingsAffLines("").empty());
    EXPECT_TRUE(ReportSettingsAffLines(Settings("<TTube>" + PcrTest(0, nullptr) + "</TTube>")).empty());
    EXPECT_TRUE(ReportSettingsAffLines("not base64!").empty());
    EXPECT_TRUE(ReportSettingsAffLines(EncodeBase64("<Name>Aff</Name><unclosed>")).empty());
}

TEST(ReportSettings, ExternalEntitiesAreNotLoaded) {
    // The entity's file is not well-formed: were it loaded into the document, the settings
    // would not read at all.
    test::TempDir dir;
    test::WriteFileBytes(dir / "entity.xml", "<broken");
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY x SYSTEM \"" + (dir / "entity.xml").string() +
                            "\">]><Root><TTube><Note>&x;</Note>" + PcrTest(0, "150") + "</TTube></Root>";
    EXPECT_EQ(ReportSettingsAffLines(EncodeBase64(xml)), (std::vector<std::string>{"0:150"}));
}

TEST(TestSnapshot, StandardsAndReferencesComeFromTheirFields) {
    TEST_INFO test;
    test.Type_Analysis = TestKind::SnpMeltingStandards;
    test.MeltCurve.Heterozygote = "het";
    test.MeltCurve.Homozygote_1 = "hom1";
    test.MeltCurve.Homozygote_2 = "hom2";
    test.MeltCurve.Heterozygote_second = "het2";
    test.MeltCurve.MCauto_ChannelsAnalysis = 2;
    test.Hpv.HPV_Ni_Param = "30;31,5;x";
    const AnalysisTest a = SnapshotTest(test);
    EXPECT_EQ(a.MeltCurve_auto.Texts[0], "het");
    EXPECT_EQ(a.MeltCurve_auto.Texts[1], "hom1");
    EXPECT_EQ(a.MeltCurve_auto.Texts[3], "het2");
    EXPECT_EQ(a.MeltCurve_auto.ChannelMask, 2);
    // The comma is no decimal separator here: "31,5" is read as 31, and "x" becomes 0 but keeps
    // its position.
    EXPECT_EQ(a.HPV_Ni_Param, (std::vector<double>{30.0, 31.0, 0.0}));

    // The slots depend on the kind of test: Homozygote_1 moves from slot 1 to slot 0, and
    // Heterozygote from slot 0 to slot 3.
    test.Type_Analysis = TestKind::SnpMelting;
    test.MeltCurve.Invalid_type = "other";
    const AnalysisTest b = SnapshotTest(test);
    EXPECT_EQ(b.MeltCurve_auto.Texts[0], "hom1");
    EXPECT_EQ(b.MeltCurve_auto.Texts[2], "other");
    EXPECT_EQ(b.MeltCurve_auto.Texts[3], "het");
}

}  // namespace
}  // namespace lumora
