// The checks after a load: sample names repeated within a test, and marker tubes too weak for
// a tube in its place.
#include <gtest/gtest.h>

#include "interpretation/sample_checks.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

class ControlNames : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        count = 3;
        Test(0).Name_Test = "HBV";
        Test(1).Name_Test = "HCV";
        Test(2).Name_Test = "Panel";
        Test(2).Type_Analysis = TestKind::CpAll;
        for (int t = 0; t < 8; ++t) frame->TubeTest[static_cast<std::size_t>(t)] = t < 4 ? 0 : t < 6 ? 1 : 2;
    }
    bool Check(std::string& out) { return CheckControlNames(*frame, *tests, count, input.Plate, out); }
};

TEST_F(ControlNames, RepeatedNamesWithinOneTestAreReportedOnce) {
    std::string out = "untouched";
    // Controls may repeat in ordinary tests; one sample name in two tests is no repeat.
    SetGroups({{"A1", "K+"}, {"A2", "K+"}, {"A3", "к-"}, {"A4", "к-"}, {"B1", "s1"}, {"B2", "Sample"}, {"A1", "s1"}});
    EXPECT_TRUE(Check(out));
    EXPECT_EQ(out, "untouched");
    // The same name twice in one test, letter case aside; three times is still one report.
    SetGroups({{"A1", "Sample"}, {"A2", "SAMPLE"}, {"A3", "sample"}, {"B1,B2", "x"}, {"B2", "x"}, {"B3", "K+"},
               {"B4", "K+"}});
    EXPECT_FALSE(Check(out));
    EXPECT_EQ(out, "HBV, HCV, Panel");  // the Cp_All test reports its controls too
    // Control names are compared exactly: "K +" is an ordinary name.
    SetGroups({{"A1", "K +"}, {"A2", "K +"}});
    EXPECT_FALSE(Check(out));
    EXPECT_EQ(out, "HBV");
    // A group whose first tube names no test is passed over.
    frame->TubeTest[0] = -1;
    SetGroups({{"A1", "a"}, {"A1", "a"}});
    EXPECT_TRUE(Check(out));
}

// A qualitative package of eight positions whose first tube carries the marker in Fam; the other
// positions have a Fam target only at position 1.
class MarkerCheck : public test::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        frame->TubeCount = 32;
        frame->PointsCount = 8;
        plate = {32, 4, 8};
        Test().Type_Analysis = TestKind::QualityPackage;
        std::string names = "Marker;IC;-;-;-\r\nTarget;IC;-;-;-\r\n";
        for (int p = 2; p < 12; ++p) names += "-;IC;-;-;-\r\n";
        Test().Quality.Tube_Names = names;
        for (int t = 0; t < 32; ++t) frame->TubeTest[static_cast<std::size_t>(t)] = 0;
        run.RunFluor.assign(static_cast<std::size_t>(5 * 32 * 8), 0.0);
        for (int t = 0; t < 32; ++t) Set(0, t, 100.0);
        Set(0, 1, 1000.0);  // a target: not background when empty positions exist
    }
    void Set(int dye, int tube, double value) { run.RunFluor[static_cast<std::size_t>((dye * 32 + tube) * 8 + 5)] = value; }
    std::string Check() { return CheckMarkerPositions(*frame, run, *tests, count, plate, input.Texts.MultiLangValue); }

    PlateGeometry plate;
    RunBuffers run;
};

TEST_F(MarkerCheck, AMarkerAtThreeTimesTheBackgroundPassesJustBelowItIsReported) {
    SetGroups({{"A1,A2,A3,A4,B1,B2,B3,B4", "S"}});
    Set(0, 0, 300.0);  // background mean 100 (the target tube is left out)
    EXPECT_EQ(Check(), "");
    Set(0, 0, 299.9);
    EXPECT_EQ(Check(), " A1");
    // Without an empty position the mean takes every other tube: (1000 + 6 x 100) / 7.
    std::string names = "Marker;IC;-;-;-\r\n";
    for (int p = 1; p < 8; ++p) names += "Target;IC;-;-;-\r\n";
    Test().Quality.Tube_Names = names;
    Set(0, 0, 3 * 1600.0 / 7 + 1.0);
    EXPECT_EQ(Check(), "");
    Set(0, 0, 3 * 1600.0 / 7 - 1.0);
    EXPECT_EQ(Check(), " A1");
}

TEST_F(MarkerCheck, BlocksOfEightAndTheSamplesTheyLeaveOut) {
    Set(0, 0, 10.0);
    // Twelve tubes: the first block of eight only; the marker in position 8 (B1) is not looked at.
    std::string names = "Marker;IC;-;-;-\r\n";
    for (int p = 1; p < 8; ++p) names += "-;IC;-;-;-\r\n";
    names += "Marker;IC;-;-;-\r\n-;IC;-;-;-\r\n-;IC;-;-;-\r\n-;IC;-;-;-\r\n";
    Test().Quality.Tube_Names = names;
    Set(0, 8, 10.0);
    SetGroups({{"A1,A2,A3,A4,A5,A6,A7,A8,B1,B2,B3,B4", "S"}});
    EXPECT_EQ(Check(), " A1");
    // Seven tubes: one block of all seven; weak markers of two samples in sample order.
    Set(0, 6, 10.0);
    Test().Quality.Tube_Names = "Marker;IC;-;-;-\r\n-;IC;-;-;-\r\n-;IC;-;-;-\r\n-;IC;-;-;-\r\n-;IC;-;-;-\r\n"
                                "-;IC;-;-;-\r\nMarker;IC;-;-;-\r\n";
    SetGroups({{"B1,B2", "T"}, {"A1,A2,A3,A4,A5,A6,A7", "S"}});
    EXPECT_EQ(Check(), " B1, A1, A7");
    // A marker tube alone: nothing to compare, nothing said.
    SetGroups({{"A1", "S"}});
    EXPECT_EQ(Check(), "");
}

TEST_F(MarkerCheck, BlocksThatCannotBeJudgedAreSkipped) {
    Set(0, 0, 10.0);
    SetGroups({{"A1,A2,A3", "S"}});
    ASSERT_EQ(Check(), " A1");
    // The marker in two channels of one block.
    Test().Quality.Tube_Names = "Marker;IC;-;-;-\r\n-;Маркер;-;-;-\r\n-;IC;-;-;-\r\n";
    EXPECT_EQ(Check(), "");
    // A tube of a kind without target names.
    Test().Quality.Tube_Names = "Marker;IC;-;-;-\r\n-;IC;-;-;-\r\n-;IC;-;-;-\r\n";
    count = 2;
    Test(1).Type_Analysis = TestKind::Qualitative;
    frame->TubeTest[2] = 1;
    EXPECT_EQ(Check(), "");
    // Too few measurements for the sixth reading.
    frame->TubeTest[2] = 0;
    frame->PointsCount = 5;
    EXPECT_EQ(Check(), "");
}

TEST_F(MarkerCheck, ABiocenosisTubeNamesItsProbesByItsCode) {
    Test().Type_Analysis = TestKind::Biocenose;
    Test().Names_Biocenose = "Lactobacillus\r\nMarker\r\nGardnerella";
    frame->TubeCode[0] = 0x0302;  // Fam: probe 2 (the marker), Hex: probe 3
    frame->TubeCode[1] = 0x0001;
    frame->TubeCode[2] = 0x0000;
    Set(0, 0, 250.0);
    Set(0, 1, 100.0);  // Fam holds probe 1: not background, an empty tube is there
    Set(0, 2, 100.0);
    SetGroups({{"A1,A2,A3", "S"}});
    EXPECT_EQ(Check(), " A1");
}

}  // namespace
}  // namespace lumora
