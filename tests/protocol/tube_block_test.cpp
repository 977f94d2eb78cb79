/*
 * Checks how a request for tubes becomes protocol rows and which tests may share a protocol. Most
 * tests build an empty state for a 96-well plate, fill a request, pass both with the test table to
 * PlaceTubeBlock and read back the grids, row flags and plate map that the call changed in place.
 * Ordinary tests land on one grid and family tests on another, with separate row counts. Where a
 * test calls PlaceTubeBlock again on the same state, the order of the calls is part of what is
 * checked. The last tests ask the choice functions directly, without placing anything.
 */
#include "protocol/tube_block.h"

#include <gtest/gtest.h>

#include "protocol/add_test_choice.h"
#include "protocol/plate_placement.h"
#include "protocol/test_packages.h"
#include "protocol_fixture.h"

namespace lumora {
namespace {

using test::MakeState;
using test::MakeTest;

// The values are positions in the test table, and the grids' Test column holds them as text. They
// must stay in step with SetUp and with count, which is one more than the last of them.
enum : int { kQual = 0, kHla = 1, kRhd = 2, kCpGender = 3, kMulti3 = 4, kCpA = 5, kCpB = 6, kMultiCp = 7, kHpv = 8,
             kQp = 9, kBio = 10, kQuant = 11 };

// The framework builds a new fixture for each test, so a test may change a table entry, as the
// standards test does with concentrations, without affecting the next one.
class TubeBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        tests[kQual] = MakeTest("Qual", TestKind::Qualitative, 0x21);
        tests[kHla] = MakeTest("HLA", TestKind::Hla, 0x111);
        tests[kHla].Hla.Count_tubes = 6;
        tests[kHla].Hla.Tube_Names = "DQA1*01;DQA1*02;IC;\r\nB;C;IC;\r\nD;E;IC;\r\nF;G;IC;\r\nH;I;IC;\r\nJ;K;IC;\r\n";
        tests[kRhd] = MakeTest("RhD", TestKind::Rhd, 0x21);
        tests[kRhd].Rhd.Count_tubes = 3;
        tests[kCpGender] = MakeTest("CpSex", TestKind::CpAll, 0x11111, 0xF);
        tests[kCpGender].CpAll.CpALL_progMethod = "Gender";
        tests[kCpGender].CpAll.Count_tubes = 2;
        tests[kMulti3] = MakeTest("Multi", TestKind::Qualitative, 0x1);
        tests[kMulti3].Multi_Test = true;
        tests[kMulti3].Type_MultiTest = 0;
        // Components are listed by test name, one to a line, so these words have to match names
        // given to MakeTest in this method.
        tests[kMulti3].Multi_Text = "Qual\r\nRhD\r\nQuant\r\n";
        tests[kCpA] = MakeTest("CpA", TestKind::CpAll, 0x11111);
        tests[kCpA].CpAll.Count_tubes = 3;
        // The first tube names five channels and the others one, so "a5" in row 1 and "b1" in row
        // 2 show both that a fifth name is kept and that a new line starts the next tube.
        tests[kCpA].CpAll.Tube_Names = "a1;a2;a3;a4;a5;\r\nb1;\r\nc1;\r\n";
        tests[kCpB] = MakeTest("CpB", TestKind::CpAll, 0x11111);
        tests[kCpB].CpAll.Count_tubes = 2;
        tests[kMultiCp] = MakeTest("MultiCp", TestKind::CpAll, 0x11111, 1);
        tests[kMultiCp].Multi_Test = true;
        tests[kMultiCp].Type_MultiTest = 2;
        tests[kMultiCp].Multi_Text = "CpA\r\nCpB\r\n";
        tests[kHpv] = MakeTest("HPV", TestKind::Hpv, 0x1111);
        tests[kHpv].Hpv.Count_tubes = 2;
        tests[kQp] = MakeTest("QP", TestKind::QualityPackage, 0x11);
        tests[kBio] = MakeTest("Bio", TestKind::Biocenose, 0x1111);
        tests[kBio].Num_Biocenose = 2;
        tests[kQuant] = MakeTest("Quant", TestKind::Quantitative, 0x21, 0x0222200D);
        count = 12;
    }

    // The order of Texts matters: the name stems for sample, standard, K+ and K-, then the caption
    // and the beginning of the refusal message. Placement completes the last one with the plate's
    // size, giving "Too many tubes (wells: 96)!".
    TubeBlockRequest Request(int t) const {
        TubeBlockRequest r;
        r.Test = t;
        r.Texts = {"Sample", "Std", "K+", "K-", "Attention!", "Too many tubes (wells:"};
        return r;
    }

    // Cells are addressed column first, row second. Both ends are included and grid rows count
    // from 1, so 1 to 8 yields eight strings.
    std::vector<std::string> Column(const StringGrid& g, int col, int from, int to) const {
        std::vector<std::string> v;
        for (int r = from; r <= to; ++r) v.push_back(g.Cell(col, r));
        return v;
    }

    TestTable tests;
    int count = 0;
};

TEST_F(TubeBlockTest, OrdinaryBlockOfSamplesWithDuplicatesAndControls) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kQual);
    r.Samples = r.PositiveControls = r.NegativeControls = true;
    // The expected size is 3 samples * 2 copies + 1 K+ + 1 K- = 8 rows.
    r.NumSample = 3;
    r.NumCopySample = 2;
    r.NumKplus = r.NumKminus = 1;
    const TubeBlockResult result = PlaceTubeBlock(s, tests, count, r);
    ASSERT_FALSE(result.Refused);
    EXPECT_EQ(result.TargetGrid, 0);
    EXPECT_EQ(s.ProtocolRowCount, 8);
    EXPECT_EQ(Column(s.Grid, GridCol::Name, 1, 8),
              (std::vector<std::string>{"Sample1", "Sample1", "Sample2", "Sample2", "Sample3", "Sample3", "K+", "K-"}));
    // Tube types are stored as text: "1" sample, "2" positive control, "3" negative control; a
    // standard is "0", as the standards test expects.
    EXPECT_EQ(Column(s.Grid, GridCol::TubeType, 1, 8), (std::vector<std::string>{"1", "1", "1", "1", "1", "1", "2", "3"}));
    EXPECT_EQ(Column(s.Grid, GridCol::Number, 1, 3), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(s.Role(1, 5), 2);
    // RowFlags counts from 0 while grid rows count from 1, so index 1 is row 2, the second copy of
    // Sample1. Copies of one sample share the parity bit and the next sample flips it: rows 1 and
    // 2 agree, row 3 differs.
    EXPECT_TRUE(s.RowFlags[1] & kRowDuplicate);
    EXPECT_EQ(s.RowFlags[0] & kRowParity, s.RowFlags[1] & kRowParity);
    EXPECT_NE(s.RowFlags[1] & kRowParity, s.RowFlags[2] & kRowParity);
    // The map is indexed by well from 0 and holds the row from 1, so index 7 with value 8 is the
    // eighth well holding row 8.
    EXPECT_EQ(s.Plate_Map[0][7], 8) << "automatic placement marks the row";
    EXPECT_EQ(s.CurRow[0], 8);
    EXPECT_EQ(s.Page, 0);
}

TEST_F(TubeBlockTest, NumbersAndSampleNamesContinueAndAnUnfinishedLastRowIsTakenOver) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kQual);
    r.Samples = true;
    r.NumSample = 5;
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    s.ProtocolRowCount = 6;  // row 6 entered but without a tube type
    s.Grid.Cell(GridCol::Number, 6) = "99";
    // Two samples must end at row 7, because the untyped row 6 is reused; appended after it they
    // would end at row 8. The stale number 99 has to give way to 6.
    r.NumSample = 2;
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    EXPECT_EQ(s.ProtocolRowCount, 7);
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 6), "Sample6");
    EXPECT_EQ(s.Grid.Cell(GridCol::Number, 6), "6");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 7), "Sample7");
}

TEST_F(TubeBlockTest, HlaSamplesTakeTheirTubesOnTheBiocenosisGrid) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kHla);
    r.Samples = true;
    // Two samples of six tubes make 12 rows. Rows 2 to 6 repeat the sample of row 1, and row 7,
    // index 6 in RowFlags, begins Sample2 with the other parity.
    r.NumSample = 2;
    r.TubesPerSample = 6;
    const TubeBlockResult result = PlaceTubeBlock(s, tests, count, r);
    ASSERT_FALSE(result.Refused);
    EXPECT_EQ(result.TargetGrid, 1);
    EXPECT_EQ(s.Page, 1);
    EXPECT_EQ(s.BiocenoseRowCount, 12);
    for (int row = 2; row <= 6; ++row) EXPECT_TRUE(s.RowFlags[row - 1] & kRowDuplicate) << row;
    EXPECT_FALSE(s.RowFlags[6] & kRowDuplicate);
    EXPECT_NE(s.RowFlags[0] & kRowParity, s.RowFlags[6] & kRowParity);
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel, 1), "DQA1*01");
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel + 2, 2), "IC");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 7), "Sample2");
    EXPECT_EQ(s.Bio.Cell(BioCol::Test, 7), std::to_string(kHla));
}

TEST_F(TubeBlockTest, RhdControlsTakeOneRowAndGenderCpAllControlsAreCounted) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kRhd);
    r.Samples = r.PositiveControls = r.NegativeControls = true;
    r.NumSample = 1;
    r.TubesPerSample = 3;
    r.NumKplus = r.NumKminus = 1;
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    // The sample takes three rows and each control one: 3 + 1 + 1 = 5. Controls spread over the
    // test's three tubes would have given 9.
    EXPECT_EQ(s.BiocenoseRowCount, 5);

    ProtocolState g = MakeState(test::Plate96());
    // No samples are requested, yet three control rows are expected. This differs from the HPV
    // test further down, whose controls take no rows without samples.
    TubeBlockRequest q = Request(kCpGender);
    q.NegativeControls = true;
    q.NumKminus = 3;
    ASSERT_FALSE(PlaceTubeBlock(g, tests, count, q).Refused);
    EXPECT_EQ(Column(g.Bio, BioCol::Name, 1, 3), (std::vector<std::string>{"K-(1)", "K-(2)", "K-(3)"}));
}

TEST_F(TubeBlockTest, MultiTestComponentsInTurnWithControlsWithoutTest) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kMulti3);
    r.Samples = r.PositiveControls = true;
    r.NumSample = 2;
    r.NumKplus = 1;
    r.IsMultiTest = true;
    r.ComponentCount = 3;
    r.MultiTestIndex = kMulti3;
    r.Components = {"Qual", "RhD", "Quant"};
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    // Each sample runs through all components before the next begins, so there are 2 * 3 sample
    // rows and one control row. The control belongs to no component and therefore holds "-1" as
    // its test.
    EXPECT_EQ(s.ProtocolRowCount, 7);
    EXPECT_EQ(Column(s.Grid, GridCol::Name, 1, 6),
              (std::vector<std::string>{"Sample1", "Sample1", "Sample1", "Sample2", "Sample2", "Sample2"}));
    EXPECT_EQ(Column(s.Grid, GridCol::Test, 1, 3),
              (std::vector<std::string>{std::to_string(kQual), std::to_string(kRhd), std::to_string(kQuant)}));
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 7), "-1");
    EXPECT_EQ(s.Role(1, 7), 2) << "the control takes the roles of the first component";
}

TEST_F(TubeBlockTest, MultiTestOfCpAllGroupsWritesEachComponentsTubes) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kMultiCp);
    r.Samples = true;
    r.NumSample = 1;
    r.IsMultiTest = true;
    r.ComponentCount = 2;
    r.MultiTestIndex = kMultiCp;
    r.Components = {"CpA", "CpB"};
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    // The table is checked as well as the grid: after placement the multi-test's own entry must
    // carry this kind.
    EXPECT_EQ(tests[kMultiCp].Type_Analysis, kMultiTestCpAllKind);
    // CpA brings 3 tubes and CpB 2, so the sample takes 5 rows. Rows 3 and 4 are compared below
    // because the change from CpA to CpB falls between them.
    EXPECT_EQ(s.BiocenoseRowCount, 5);
    EXPECT_EQ(Column(s.Bio, BioCol::Name, 1, 5), std::vector<std::string>(5, "Sample1"));
    EXPECT_EQ(Column(s.Bio, BioCol::Test, 3, 4), (std::vector<std::string>{std::to_string(kCpA), std::to_string(kCpB)}));
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel + 4, 1), "a5") << "a CpAll tube names five channels";
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel, 2), "b1");
}

TEST_F(TubeBlockTest, BlockOfTheWholePlateFitsAndOneMoreIsRefused) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kQual);
    r.Samples = true;
    r.NumSample = 97;
    // The refusal comes first and the same state is used again below, so the block of 96 fits only
    // if the refused call left nothing behind.
    const TubeBlockResult refused = PlaceTubeBlock(s, tests, count, r);
    EXPECT_TRUE(refused.Refused);
    EXPECT_EQ(refused.Caption, "Attention!");
    EXPECT_EQ(refused.Message, "Too many tubes (wells: 96)!");
    EXPECT_EQ(s.ProtocolRowCount, 0);
    EXPECT_TRUE(s.Grid.Cell(GridCol::Name, 1).empty()) << "nothing is written";
    r.NumSample = 96;
    EXPECT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    EXPECT_EQ(s.ProtocolRowCount, 96);
}

// A block that fits the plate but not next to the rows already there is refused whole instead
// of being cut at the last well.
TEST_F(TubeBlockTest, BlockMeetingExistingRowsIsRefusedNotCut) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kQual);
    r.Samples = true;
    r.NumSample = 90;
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    const StringGrid before = s.Grid;
    // With 90 rows present, 7 more would reach 97 and are refused, though 7 alone fit the plate.
    // The later 6 reach exactly 96 and go in.
    r.NumSample = 7;
    const TubeBlockResult result = PlaceTubeBlock(s, tests, count, r);
    EXPECT_TRUE(result.Refused);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_EQ(s.ProtocolRowCount, 90);
    EXPECT_EQ(s.Grid, before);
    r.NumSample = 6;
    EXPECT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    EXPECT_EQ(s.ProtocolRowCount, 96);
}

TEST_F(TubeBlockTest, StandardsWriteTheirConcentrationsAndWithoutAutoFillNoWell) {
    ProtocolState s = MakeState(test::Plate96());
    s.Auto_Fill = false;
    // The first index is the channel and the second the standard, both from 0. With two copies
    // Std2 fills rows 3 and 4, so its 250 is read from Tube_Conc[0][2] and its 5 from
    // Tube_Conc[2][3].
    tests[kQuant].Conc_Standart[0][1] = 250;
    tests[kQuant].Conc_Standart[2][1] = 5;
    TubeBlockRequest r = Request(kQuant);
    r.Standards = true;
    r.NumStandart = 2;
    r.NumCopyStandart = 2;
    // "2,5e2" uses a decimal comma and an exponent and also means 250; the Conc cell must show
    // "250", not this spelling.
    r.StandardConcTexts = {"10", "2,5e2"};
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    EXPECT_EQ(Column(s.Grid, GridCol::Name, 1, 4), (std::vector<std::string>{"Std1", "Std1", "Std2", "Std2"}));
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 3), "0");
    EXPECT_DOUBLE_EQ(s.Tube_Conc[0][2], 250);
    EXPECT_DOUBLE_EQ(s.Tube_Conc[2][3], 5);
    EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 3), "250");
    EXPECT_EQ(PlacedWellCount(s), 0);
}

TEST_F(TubeBlockTest, StandardsFromAFileArePlacedNotAndNamedInTheProtocol) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kQuant);
    r.Standards = r.Samples = true;
    r.NumSample = 1;
    r.NumStandart = 3;
    r.StandardsFileUsed = true;
    r.StandardsFile = "/data/run1.r96";
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    // The three standards asked for add no rows when a file supplies them, so the single sample is
    // the whole block.
    EXPECT_EQ(s.ProtocolRowCount, 1);
    EXPECT_EQ(s.ProtocolFileName, "/data/run1.r96");
}

TEST_F(TubeBlockTest, FamilyControlsWithoutSamplesTakeNoRows) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest r = Request(kHpv);
    r.PositiveControls = true;
    r.NumKplus = 2;
    r.TubesPerSample = 2;
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, r).Refused);
    // The request is accepted, not refused, and still leaves the grid empty: these controls are
    // placed only along with samples.
    EXPECT_EQ(s.BiocenoseRowCount, 0);
}

TEST(FindLastSampleNumber, LastLineHoldingTheTextDecides) {
    // The later "Sample5" wins over "Sample3", and the digits are those directly after the text,
    // so the answer is 5 and not the 12 at the line's end. Without digits it is 0.
    EXPECT_EQ(FindLastSampleNumber({"Id", "Sample3", "K+", "Sample5 x12", ""}, "Sample"), 5);
    EXPECT_EQ(FindLastSampleNumber({"Id", "Sample"}, "Sample"), 0);
    EXPECT_EQ(FindLastSampleNumber({"Head 7", "Sample3"}, ""), 7) << "an empty text is in no line: the header decides";
}

TEST_F(TubeBlockTest, WhichTestsMayJoinTheProtocol) {
    ProtocolState s = MakeState(test::Plate96());
    // The target is -1 for an empty protocol, 0 for ordinary rows and 1 for the biocenosis grid.
    // The calls below pass it as the fourth argument and the test of row 1 as the last.
    EXPECT_EQ(TargetGridOfProtocol(s), -1);
    s.ProtocolRowCount = 3;
    EXPECT_EQ(TargetGridOfProtocol(s), 0);
    EXPECT_FALSE(TestMayBeAdded(tests, count, kHla, 0, std::nullopt)) << "a family test cannot join ordinary rows";
    EXPECT_FALSE(TestShownAvailable(tests, count, kHpv, 0, std::nullopt));
    EXPECT_TRUE(TestMayBeAdded(tests, count, kQuant, 0, std::nullopt));
    EXPECT_FALSE(TestMayBeAdded(tests, count, kMultiCp, 0, std::nullopt));
    // A biocenose protocol whose row 1 is an HPV test.
    EXPECT_FALSE(TestMayBeAdded(tests, count, kHla, 1, kHpv)) << "HLA joins only HLA";
    EXPECT_TRUE(TestMayBeAdded(tests, count, kQp, 1, kHpv));
    EXPECT_TRUE(TestMayBeAdded(tests, count, kMultiCp, 1, kHpv));
    EXPECT_FALSE(TestMayBeAdded(tests, count, kQual, 1, kHpv));
    EXPECT_TRUE(TestMayBeAdded(tests, count, kHla, 1, std::nullopt));
    // 500 lies past the 12 tests of the table, so row 1 names no known test.
    EXPECT_FALSE(TestShownAvailable(tests, count, kHla, 1, 500)) << "the list shows a family test unavailable then";
    // Target -1 stands for an empty protocol, so even HLA is accepted and the HPV index passed
    // with it must not count.
    EXPECT_TRUE(TestMayBeAdded(tests, count, kHla, -1, kHpv));
}

TEST_F(TubeBlockTest, FiltersAndTheFirstChoice) {
    // Filter 3 keeps multi-tests and returns their indices in table order; a table with no
    // multi-test gives an empty list.
    EXPECT_EQ(FilterTests(tests, count, 3), (std::vector<int>{kMulti3, kMultiCp}));
    const auto complex = FilterTests(tests, count, 2);
    EXPECT_EQ(complex.front(), kHla);
    EXPECT_EQ(std::count(complex.begin(), complex.end(), kQual), 0);
    TestTable plain;
    plain[0] = MakeTest("A", 0);
    EXPECT_TRUE(FilterTests(plain, 1, 3).empty());
    // The test already in the protocol is offered again; with no such test, the first one that
    // suits the target grid is offered.
    EXPECT_EQ(InitialTestIndex(tests, count, 1, kQp), kQp);
    EXPECT_EQ(InitialTestIndex(tests, count, 0, std::nullopt), kQual);
}

TEST_F(TubeBlockTest, WhatTheDialogShowsForATest) {
    const BlockTestView quant = DescribeTestForBlock(tests, count, kQuant);
    EXPECT_TRUE(quant.Kinds[0]);
    EXPECT_FALSE(quant.Kinds[1]);
    EXPECT_EQ(quant.NumStandart, 0) << "standards unchecked";
    EXPECT_EQ(quant.NumKplus, 2);
    EXPECT_EQ(quant.NumKminus, 2);
    EXPECT_EQ(quant.RoleItems[0], 0);
    EXPECT_EQ(quant.RoleItems[1], 1);
    EXPECT_EQ(quant.RoleItems[2], 2);

    // The method name is in capitals with a blank on either side, and the view must still answer
    // with 1 positive and 3 negative controls.
    tests[kCpGender].CpAll.CpALL_progMethod = " RHD ";
    const BlockTestView rhd = DescribeTestForBlock(tests, count, kCpGender);
    EXPECT_EQ(rhd.NumKplus, 1);
    EXPECT_EQ(rhd.NumKminus, 3);
    EXPECT_EQ(rhd.ControlFigure, 1);
    EXPECT_TRUE(rhd.ShowControlLabels);
    EXPECT_EQ(rhd.AnalysisItem, -1) << "a CpAll test chooses no fixed item";
    const CountControls cc = CountControlsFor(tests[kCpGender], rhd.Kinds);
    EXPECT_EQ(cc.Kinds, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_FALSE(cc.SampleCopiesEnabled);

    // A CpAll test's kinds are all checked before its counts are read from Type_Pump.
    tests[kCpA].Type_Pump = 0x02205001;
    const BlockTestView cp = DescribeTestForBlock(tests, count, kCpA);
    EXPECT_EQ(cp.Kinds, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(cp.NumStandart, 80);
    EXPECT_EQ(cp.NumKplus, 2);
    EXPECT_EQ(cp.NumKminus, 2);

    const BlockTestView bio = DescribeTestForBlock(tests, count, kBio);
    EXPECT_EQ(bio.TubesPerSample, 16);
    EXPECT_TRUE(bio.FamilyKind);
    EXPECT_EQ(bio.NumSample, 1);

    const BlockTestView multi = DescribeTestForBlock(tests, count, kMultiCp);
    // The count is summed over the components: 3 tubes of CpA and 2 of CpB.
    EXPECT_EQ(multi.TubesPerSample, 5);
    EXPECT_EQ(multi.ComponentCount, 2);
    EXPECT_TRUE(multi.ChooseQualityReportForm);
}

}  // namespace
}  // namespace lumora
