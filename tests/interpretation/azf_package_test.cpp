// The AZF package page: loci present or deleted at their limits, SRY, the material control,
// the marker, hidden controls, and a tube whose internal control did not rise.
#include <gtest/gtest.h>

#include "interpretation/azf_package.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// Checks the verdict for one name and cycle at a time. A cycle equal to the limit still counts:
// 37.0 gives N for a locus and 37.2 gives INVALID, while the material control has its own limit of
// 32.
TEST(AzfTexts, VerdictOfEachTargetAtItsLimit) {
    ResultTableInput frame;
    frame.Texts.Invalid = "INVALID";
    frame.Texts.AzfSry = "Локус SRY";
    // Each line pairs a local name with its alias, which is why "scc" below is judged as КВМ, in
    // either letter case.
    frame.Texts.MultiLangValue = "ВК,IC\r\nКВМ,SCC\r\nМаркер,Marker";
    TEST_INFO test;
    test.Type_Analysis = TestKind::Azf;
    test.Azf.Level_Result = 37;
    test.Azf.Level_SRY = 37;
    test.Azf.Level_KBM = 32;
    struct Case {
        const char* Name;
        double Ct;
        const char* Verdict;
    };
    // A cycle of -1 stands for no rise: DEL for a locus, "-" for SRY and the control. A locus at
    // 1.0 is DEL too, although the number is positive. Spaces around SRY are ignored, and the
    // marker reads "-" even with a cycle of 25.
    for (const Case c : {Case{"sY84", 36.9, "N"}, Case{"sY84", 37.0, "N"}, Case{"sY84", 37.2, "INVALID"}, Case{"sY84", -1.0, "DEL"},
                         Case{"sY84", 1.0, "DEL"}, Case{" SRY ", 30.0, "+"}, Case{"Локус SRY", 30.0, "+"}, Case{"SRY", 37.1, "INVALID"},
                         Case{"SRY", -1.0, "-"}, Case{"КВМ", 32.0, "+"}, Case{"scc", 32.1, "INVALID"}, Case{"КВМ", -1.0, "-"},
                         Case{"Marker", 25.0, "-"}})
        EXPECT_EQ(AzfMarkerText(frame, c.Name, test, c.Ct), c.Verdict) << c.Name << " " << c.Ct;
    test.Type_Analysis = TestKind::Qualitative;
    EXPECT_EQ(AzfMarkerText(frame, "sY84", test, 30.0), "");
}

class AzfPage : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        TEST_INFO& azf = Test();
        azf.Name_Test = "AZF test";
        azf.Type_Analysis = TestKind::Azf;
        // One line per tube, with the names in channel order: sY86 is channel 2 of the first tube.
        azf.Azf.Tube_Names = "ВК;sY84;sY86;SRY\r\nКВМ;sY127;Marker\r\n";
        azf.Azf.Level_Result = 37;
        azf.Azf.Level_SRY = 37;
        azf.Azf.Level_KBM = 32;
        SetGroups({{"A1,A2", "Man"}});
        // The arguments are channel, tube and cycle. Channel 2 of tube 0 gets no cycle, so sY86
        // comes out as deleted.
        SetCt(0, 0, 28.0);
        SetCt(1, 0, 30.04);
        SetCt(3, 0, 25.0);
        SetCt(0, 1, 24.5);
        SetCt(1, 1, 33.0);
        SetCt(2, 1, 20.0);
    }
};

TEST_F(AzfPage, LociCyclesAndVerdictsPerTube) {
    Fill(14);
    EXPECT_EQ(result.Cell(1, 1), "ВК\tsY84\tsY86\tSRY");
    EXPECT_EQ(result.Cell(2, 1), "28.0\t30.0\t-\t25.0");
    EXPECT_EQ(result.Cell(3, 1), "N\tN\tDEL\t+");
    EXPECT_EQ(result.Cell(6, 1), "S1 AZF test");
    // Four names at 17 each, plus 30 on this first row of the sample.
    EXPECT_EQ(result.RowHeight(1), 4 * 17 + 30);
    EXPECT_EQ(result.Cell(1, 2), "КВМ\tsY127\tMarker");
    EXPECT_EQ(result.Cell(2, 2), "24.5\t33.0\t-");  // the marker shows no cycle
    EXPECT_EQ(result.Cell(3, 2), "+\tN\t-");
    EXPECT_EQ(result.Cell(6, 2), "");
    EXPECT_EQ(Record(0).Text1, "N\tN\tDEL\t+");
    EXPECT_EQ(Record(0).Text2, "ВК\tsY84\tsY86\tSRY");
    EXPECT_EQ(Record(0).Text5, "28.0\t30.0\t-\t25.0");
    EXPECT_EQ(Record(0).Text3, "");
    EXPECT_DOUBLE_EQ(records->SampleInfo[0].Values[1], 24.5);  // the sample's material control
}

TEST_F(AzfPage, HiddenControlsLeaveATabInFront) {
    input.ShowControlChannel = false;
    Fill(14);
    EXPECT_EQ(result.Cell(1, 1), "\tsY84\tsY86\tSRY");
    EXPECT_EQ(result.Cell(3, 1), "\tN\tDEL\t+");
    EXPECT_EQ(result.Cell(1, 2), "КВМ\tsY127");
    // The hidden internal control keeps its tab but no longer counts in the height, so three names
    // remain.
    EXPECT_EQ(result.RowHeight(1), 3 * 17 + 30);
}

TEST_F(AzfPage, NoDeletionIsShownWhereTheInternalControlDidNotRise) {
    SetCt(0, 0, -1.0, false);
    Fill(14);
    EXPECT_EQ(result.Cell(2, 1), "-\t30.0\t-\t25.0");
    // Without the internal control a missing cycle proves no deletion, so sY86 turns from DEL to
    // INVALID; sY84 and SRY did rise and keep their verdicts.
    EXPECT_EQ(result.Cell(3, 1), "INVALID\tN\tINVALID\t+");
}

}  // namespace
}  // namespace lumora
