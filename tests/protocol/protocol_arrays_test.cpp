/*
 * Checks the trip between the editable protocol and the per-well arrays, in both directions. Rows
 * live in Grid, or in Bio on page 1, and Plate_Map links a well to its row; SaveProtocolToArrays
 * follows that link to write each well, and LoadProtocolFromArrays rebuilds rows and map from the
 * row number kept in PumpCopy. Rows need their wells before a save, because a row without one
 * makes the save fail. The round-trip cases save, load into a fresh state and save again,
 * expecting equal arrays.
 */
#include "protocol/protocol_arrays.h"

#include <gtest/gtest.h>

#include "protocol/plate_placement.h"
#include "protocol/tube_block.h"
#include "protocol_fixture.h"
#include "shell/analysis_items.h"
#include "shell/text_fitting.h"

namespace lumora {
namespace {

using test::FillRows;
using test::MakeState;
using test::MakeTest;

// Builds a table with one test of each kind used below. The Test column of a grid holds an index
// into this table as text, so "1" means the HPV test. SetUp runs before each case on a new fixture
// object, so a case may change the table without touching the others.
class ProtocolArraysTest : public ::testing::Test {
protected:
    void SetUp() override {
        tests[0] = MakeTest("Qual", TestKind::Qualitative, 0x21);
        tests[1] = MakeTest("HPV", TestKind::Hpv, 0x1111);
        tests[1].Hpv.Tube_Names = "HPV16;HPV18;-;KBM;\r\nHPV31;HPV33;HPV35;KBM;\r\n";
        tests[1].Hpv.HPV_color = "ff00 ff0000";
        tests[1].Hpv.Count_tubes = 2;
        tests[2] = MakeTest("CpAll", TestKind::CpAll, 0x11111);
        tests[3] = MakeTest("Bio", TestKind::Biocenose, 0x1111);
        // A probe is coded by its line number counted from 1: KVM is 1, Lacto 2 and Entero 3.
        tests[3].Names_Biocenose = "KVM\r\nLacto\r\nEntero\r\n";
        tests[3].Index_Biocenose[0] = 0x0201;
        tests[3].Biocenose.Biocenose_Colors[0] = 0x123456;
        tests[3].Biocenose.Biocenose_Colors[1] = 0x654321;
        tests[4] = MakeTest("Quant", TestKind::Quantitative, 0x21);
        count = 5;
    }
    TestTable tests;
    // Number of filled entries in the table; a case that adds a test must raise it too.
    int count = 0;
};

TEST_F(ProtocolArraysTest, EmptyProtocolSavesEmptyWells) {
    ProtocolState s = MakeState(test::Plate96());
    ProtocolArrays a;
    // Both values are set to something an empty save must replace, and the filled PumpEnable also
    // shows where the save stops writing.
    a.TypeAnalysis = 0x300;
    a.PumpEnable.fill(1);
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
    for (int w = 0; w < 96; ++w) {
        EXPECT_EQ(a.PumpEnable[w], 0);
        EXPECT_EQ(a.TypePump[w], 0);
        EXPECT_EQ(a.TypeTest[w], -1);
        EXPECT_EQ(a.InfoPump[0][w], "-");
        EXPECT_EQ(a.InfoPump[1][w], "-");
    }
    EXPECT_EQ(a.PumpEnable[96], 1) << "wells past the plate are not written";
    EXPECT_EQ(a.TypeAnalysis, AnalysisItemCodes[0]);
    EXPECT_EQ(s.TypeAnalysisItem, 0);
}

TEST_F(ProtocolArraysTest, OrdinaryRowsBecomeArraysWithRolesNamesAndRowWords) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 3, 4, 0x21);
    s.Grid.Cell(GridCol::Name, 2) = "Patient 12 a";
    // Tube type "0" is saved as a standard, while the rows left as FillRows made them are saved as
    // samples.
    s.Grid.Cell(GridCol::TubeType, 3) = "0";
    // Tube_Conc is indexed by row from 0, the saved Concentration by well: entry 2 is row 3, which
    // sits in C1, well 24.
    s.Tube_Conc[0][2] = 1500.5;
    s.Tube_Conc[4][2] = 7;
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);
    ProtocolArrays a;
    const auto colors = a.ColorPump;
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
    EXPECT_EQ(a.PumpEnable[0], 1);
    EXPECT_EQ(a.NumPump[12], 2) << "row 2 sits in B1 (well 12) by columns";
    EXPECT_EQ(a.InfoPump[0][12], "Patient_12_a");
    EXPECT_EQ(a.InfoPump[1][12], "Patient_12_a");
    EXPECT_EQ(a.TypePump[0], ArrayTubeType::Sample);
    EXPECT_EQ(a.TypePump[24], ArrayTubeType::Standard);
    EXPECT_EQ(a.TypeFluor[0], 0x21);
    EXPECT_FLOAT_EQ(a.Concentration[0][24], 1500.5f);
    EXPECT_FLOAT_EQ(a.Concentration[4][24], 7.0f);
    EXPECT_EQ(a.TypeTest[0], 4);
    EXPECT_EQ(a.TypeAnalysis, TestKind::Quantitative);
    // The row number sits above the low byte: row 2 gives 0x200, and the flag and fill order bits
    // are added below it.
    EXPECT_EQ(a.PumpCopy[12], (2 << 8) | 1 | RowWord::ColumnOrder);
    EXPECT_EQ(a.ColorPump, colors) << "a save from the ordinary page leaves the colours";
    // A save also fills per-well number and name lists in the state itself, not just the arrays.
    EXPECT_EQ(s.Well_SampleNumber[12], 2);
    EXPECT_EQ(s.Well_SampleName[12], "Patient_12_a");
    EXPECT_FALSE(ProtocolDiffersFromArrays(s, tests, count, a));
    // One changed concentration is enough for the state to count as different from what was saved.
    s.Tube_Conc[0][2] = 2000;
    EXPECT_TRUE(ProtocolDiffersFromArrays(s, tests, count, a));
}

// The kind comes from row 1's test. Taking it from the combo's item let an HPV test (its item
// lies past the frame combo's 24 items) or a kind of no item write the kind of some other item.
TEST_F(ProtocolArraysTest, AnalysisKindIsTheKindOfRowOnesTest) {
    ProtocolState s = MakeState(test::Plate96());
    s.Page = 1;
    s.Bio.Cell(BioCol::Number, 1) = "1";
    s.Bio.Cell(BioCol::Test, 1) = "1";
    s.BiocenoseRowCount = 1;
    s.Plate_Map[0][0] = 1;
    ProtocolArrays a;
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
    EXPECT_EQ(a.TypeAnalysis, TestKind::Hpv);
    EXPECT_EQ(s.TypeAnalysisItem, AnalysisItemOfKind(TestKind::Hpv));
    tests[1].Type_Analysis = 0x30;  // a kind no combo item names
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
    // The arrays keep a kind that no item names, while the item shown falls back to 0.
    EXPECT_EQ(a.TypeAnalysis, 0x30);
    EXPECT_EQ(s.TypeAnalysisItem, 0);
}

TEST_F(ProtocolArraysTest, ManualPlacementWithAnUnplacedRowIsRefused) {
    ProtocolState s = MakeState(test::Plate96());
    s.Auto_Fill = false;
    FillRows(s, 2);
    // Only row 1 gets a well. With automatic filling off, row 2 stays unplaced and the save has to
    // fail without touching the arrays.
    s.Plate_Map[0][5] = 1;
    ProtocolArrays a;
    const ProtocolArrays before = a;
    EXPECT_FALSE(SaveProtocolToArrays(s, tests, count, a, true));
    // This flag tells the two refusals apart: it stays false for an unplaced row and is set for a
    // repeated sample.
    EXPECT_FALSE(s.DuplicateSamplesFound);
    EXPECT_EQ(a, before);
}

TEST_F(ProtocolArraysTest, CpAllSampleTwiceInOneTestIsRefusedInTwoTestsAccepted) {
    tests[5] = MakeTest("CpAll2", TestKind::CpAll, 0x11111);
    count = 6;
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 2, 2);
    s.Grid.Cell(GridCol::Name, 1) = "Anna";
    // The names differ in letter case only and still count as the same sample.
    s.Grid.Cell(GridCol::Name, 2) = "anna";
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);
    ProtocolArrays a;
    const ProtocolArrays before = a;
    EXPECT_FALSE(SaveProtocolToArrays(s, tests, count, a, true));
    EXPECT_TRUE(s.DuplicateSamplesFound);
    EXPECT_EQ(s.DuplicateSampleTests, "CpAll");
    EXPECT_EQ(a, before);
    // Index 5 is the second CpAll test, so the same sample now appears once in each test and the
    // save goes through.
    s.Grid.Cell(GridCol::Test, 2) = "5";
    EXPECT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
}

TEST_F(ProtocolArraysTest, LoadRepairsRowWordsAndCopiesColours) {
    ProtocolState s = MakeState(test::Plate96());
    ProtocolArrays a;
    a.TypePump[5] = ArrayTubeType::Sample;
    a.NumPump[5] = 11;
    a.InfoPump[0][5] = "A_b";
    a.TypeTest[5] = 0;
    // The repaired row is the well index plus one, so well 5 gets row 6.
    a.PumpCopy[5] = 0;  // row 0: the well's own row
    a.TypePump[7] = ArrayTubeType::Sample;
    a.TypeTest[7] = 0;
    // Row 500 does not exist on a 96-well plate, so it is brought down to 96.
    a.PumpCopy[7] = 500 << 8;  // past the plate: the last row
    a.ColorPump[5] = 0x010203;
    a.PumpEnable[9] = 1;  // no tube type
    LoadProtocolFromArrays(s, tests, count, a);
    EXPECT_EQ(s.Plate_Map[0][5], 6);
    EXPECT_EQ(s.Plate_Map[0][7], 96);
    EXPECT_EQ(s.Grid.Cell(GridCol::Number, 6), "11");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 6), "A_b");
    EXPECT_EQ(s.Tube_Color[5], 0x010203);
    // Loading writes to the arrays as well: PumpEnable is made to follow the tube type, cleared
    // for well 9 and set for well 5.
    EXPECT_EQ(a.PumpEnable[9], 0);
    EXPECT_EQ(a.PumpEnable[5], 1);
    // The count is the number of tubes loaded, not the highest row number, which is 96 here.
    EXPECT_EQ(s.ProtocolRowCount, 2);
    // The row words above carry no fill option bits, which reads back as automatic filling on and
    // column order off.
    EXPECT_TRUE(s.Auto_Fill);
    EXPECT_FALSE(s.Order_Pump);
}

TEST_F(ProtocolArraysTest, BiocenosePackageTubesCodeTheirProbeLineAndColour) {
    ProtocolState s = MakeState(test::Plate96());
    s.Page = 1;
    for (int r = 1; r <= 3; ++r) {
        s.Bio.Cell(BioCol::Number, r) = "1";
        s.Bio.Cell(BioCol::Name, r) = "Sample1";
        s.Bio.Cell(BioCol::Test, r) = "1";
        s.Plate_Map[0][r - 1] = r;
    }
    // The rows were written straight into the grid, so the row count has to be set by hand.
    s.BiocenoseRowCount = 3;
    for (int c = 0; c < 4; ++c) s.Bio.Cell(BioCol::FirstChannel + c, 1) = std::vector<std::string>{"HPV31", "HPV33", "HPV35", "KBM"}[c];
    s.Bio.Cell(BioCol::FirstChannel, 2) = "HPV16";
    s.Bio.Cell(BioCol::FirstChannel + 1, 2) = "HPV18";
    s.Bio.Cell(BioCol::FirstChannel + 2, 2) = "-";
    s.Bio.Cell(BioCol::FirstChannel + 3, 2) = "kbm";
    s.Bio.Cell(BioCol::FirstChannel, 3) = "nothing";
    ProtocolArrays a;
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
    // TubeCode is the number of the matching package line, counted from 1. Row 1 holds the names
    // of the second line, so it gets 2 and the second colour.
    EXPECT_EQ(a.TubeCode[0], 2);
    EXPECT_EQ(a.ColorPump[0], 0xff0000);
    EXPECT_EQ(a.TubeCode[1], 1) << "letter case is ignored";
    EXPECT_EQ(a.ColorPump[1], 0xff00);
    EXPECT_EQ(a.TubeCode[2], 1) << "a combination not in the list is stored as line 1";
    EXPECT_EQ(a.ColorPump[2], 0xff00);
    EXPECT_EQ(a.TypePump[0], ArrayTubeType::Sample) << "an empty column 9 is a sample";
}

TEST_F(ProtocolArraysTest, BiocenosisTubeCodeHoldsOneByteOfProbeLinePerChannel) {
    ProtocolState s = MakeState(test::Plate96());
    s.Page = 1;
    s.Bio.Cell(BioCol::Test, 1) = "3";
    s.Bio.Cell(BioCol::FirstChannel, 1) = "KVM";
    s.Bio.Cell(BioCol::FirstChannel + 1, 1) = "-";
    s.Bio.Cell(BioCol::FirstChannel + 2, 1) = "Entero";
    s.Bio.Cell(BioCol::FirstChannel + 3, 1) = "unknown";
    s.Bio.Cell(BioCol::Test, 2) = "3";
    // Flags are indexed from 0, so this marks row 2 as the second tube of the sample in row 1.
    s.RowFlags[1] = kRowDuplicate;
    s.BiocenoseRowCount = 2;
    s.Plate_Map[0][0] = 1;
    s.Plate_Map[0][1] = 2;
    ProtocolArrays a;
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
    EXPECT_EQ(a.TubeCode[0], 1 | (3 << 16));
    EXPECT_EQ(a.ColorPump[0], 0x123456);
    EXPECT_EQ(a.ColorPump[1], 0x654321) << "the second tube of the sample takes colour 1";
    ProtocolState back = MakeState(test::Plate96());
    // The loaded state started as an ordinary one; loading moves it to page 1 and turns the code
    // bytes back into probe names.
    LoadProtocolFromArrays(back, tests, count, a);
    EXPECT_EQ(back.Page, 1);
    EXPECT_EQ(back.Bio.Cell(BioCol::FirstChannel, 1), "KVM");
    EXPECT_EQ(back.Bio.Cell(BioCol::FirstChannel + 1, 1), "-");
    EXPECT_EQ(back.Bio.Cell(BioCol::FirstChannel + 2, 1), "Entero");
}

// Gives each byte of text a width of 6, so "HPV16" measures 30 and the layout does not depend on
// an installed font.
class FixedWidth : public TextWidthMeter {
public:
    int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()) * 6; }
};

// Builds 15 rows for the quantitative test: 5 samples in 2 copies fill rows 1 to 10, 3 standards
// rows 11 to 13, and the two controls the last rows. That fits even the 32-position plate. It
// writes concentrations into the caller's table, so later calls must use that same table.
ProtocolState BuildMixedProtocol(const PlateGeometry& plate, TestTable& tests, int count) {
    ProtocolState s = MakeState(plate);
    TubeBlockRequest req;
    req.Test = 4;
    req.Samples = req.Standards = req.PositiveControls = req.NegativeControls = true;
    req.NumSample = 5;
    req.NumCopySample = 2;
    req.NumStandart = 3;
    req.NumCopyStandart = 1;
    req.NumKplus = req.NumKminus = 1;
    req.StandardConcTexts = {"1000", "100,5", "0.25"};
    req.Texts = {"Sample", "Standard", "C+", "C-", "Attention", "Too many"};
    tests[4].Conc_Standart[0][0] = 1000;
    tests[4].Conc_Standart[0][1] = 100.5;
    tests[4].Conc_Standart[1][2] = 0.25;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_FALSE(PlaceTubeBlock(s, tests, count, req).Refused);
    // The blanks are there to be turned into underscores by the save, which the round trip checks
    // on the loaded name.
    s.Grid.Cell(GridCol::Name, 3) = "name with blanks";
    PlaceRowsOnPlate(s);
    return s;
}

// Save, load and save again: the arrays come back identical for every plate kind.
TEST_F(ProtocolArraysTest, SaveLoadSaveIsIdempotentOnEveryPlate) {
    for (const PlateGeometry plate : {test::Plate96(), test::Plate384(), test::Plate32(), test::Plate48(), test::Plate192()}) {
        // Adds the plate size to any failure message inside the loop.
        SCOPED_TRACE(plate.TubeCount);
        ProtocolState s = BuildMixedProtocol(plate, tests, count);
        s.NumProtocol = "P_17";
        ProtocolArrays first;
        ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, first, true));
        ProtocolState loaded = MakeState(plate);
        // Loading may change the arrays it reads, so it gets a copy and the first save stays
        // intact for the comparison.
        ProtocolArrays copy = first;
        LoadProtocolFromArrays(loaded, tests, count, copy);
        EXPECT_EQ(loaded.ProtocolRowCount, s.ProtocolRowCount);
        EXPECT_FALSE(ProtocolDiffersFromArrays(loaded, tests, count, first));
        // Starting from the first save means that a difference can only come from something the
        // second save wrote.
        ProtocolArrays second = first;
        ASSERT_TRUE(SaveProtocolToArrays(loaded, tests, count, second, true));
        EXPECT_EQ(second, first);
        EXPECT_EQ(loaded.Grid.Cell(GridCol::Name, 3), "name_with_blanks");
    }
}

TEST_F(ProtocolArraysTest, BiocenoseSaveLoadSaveIsIdempotent) {
    ProtocolState s = MakeState(test::Plate96());
    TubeBlockRequest req;
    req.Test = 1;
    req.Samples = true;
    req.NumSample = 3;
    req.TubesPerSample = 2;
    req.Texts = {"Sample", "Standard", "C+", "C-", "Attention", "Too many"};
    FixedWidth meter;
    ProbeNameLayout layout;
    // The layout keeps only a pointer, so the meter must live as long as the layout is used.
    layout.Meter = &meter;
    ASSERT_FALSE(PlaceTubeBlock(s, tests, count, req, layout).Refused);
    PlaceRowsOnPlate(s);
    ProtocolArrays first;
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, first, true));
    // Each sample takes both lines of the package, and its two tubes lie side by side in A1 and
    // A2. Three samples of two tubes give the six rows expected after loading.
    EXPECT_EQ(first.TubeCode[0], 1);
    EXPECT_EQ(first.TubeCode[1], 2);
    ProtocolState loaded = MakeState(test::Plate96());
    ProtocolArrays copy = first;
    LoadProtocolFromArrays(loaded, tests, count, copy, layout);
    ProtocolArrays second = first;
    ASSERT_TRUE(SaveProtocolToArrays(loaded, tests, count, second, true));
    EXPECT_EQ(second, first);
    EXPECT_EQ(loaded.BiocenoseRowCount, 6);
}

TEST_F(ProtocolArraysTest, SamplesAndControlsLists) {
    ProtocolState s = BuildMixedProtocol(test::Plate96(), tests, count);
    ShowWellNamesInGrids(s);
    const auto samples = BuildSamplesList(s, tests, count);
    // The samples list has one entry per row, so the two copies of a sample are not merged.
    ASSERT_EQ(samples.size(), static_cast<size_t>(s.ProtocolRowCount));
    EXPECT_EQ(samples[0].TestName, "Quant");
    EXPECT_EQ(samples[0].Tubes[0].Well, 0);
    EXPECT_EQ(samples[1].Tubes[0].Well, 12);
    EXPECT_EQ(samples[0].Tubes[0].ChannelWord, 0x21);
    const auto controls = BuildControlsList(s, tests, count);
    // The controls list groups tubes by test and tube type instead: five rows become three
    // entries, the first holding all three standards.
    ASSERT_EQ(controls.size(), 3u) << "standards, K+ and K- of one test";
    EXPECT_EQ(controls[0].TubeType, ArrayTubeType::Standard);
    EXPECT_EQ(controls[0].Tubes.size(), 3u);
    EXPECT_DOUBLE_EQ(controls[0].Tubes[1].Concentration[0], 100.5);
}

TEST_F(ProtocolArraysTest, ConcentrationColumnFollowsTheChosenActiveChannel) {
    ProtocolState s = BuildMixedProtocol(test::Plate96(), tests, count);
    // Row 11 is the first standard, shown for channel 0 until another channel is chosen.
    EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 11), "1000");
    ASSERT_TRUE(ShowConcentrationChannel(s, 1));
    EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 13), "0.25");
    const int saved = ActiveChannelMask;
    // The mask is global, so it is put back before the case ends. With only the lowest bit set,
    // channel 1 is not active: the request is refused and the earlier choice stays. The check in
    // between is an EXPECT, so a failure still reaches the line that restores the mask.
    ActiveChannelMask = 0x1;
    EXPECT_FALSE(ShowConcentrationChannel(s, 1));
    ActiveChannelMask = saved;
    EXPECT_EQ(s.ConcChannel, 1);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// A package whose tube lines name fewer channels than the grid has columns: the empty columns
// at the end must not stop the tube from finding its line again.
TEST_F(ProtocolArraysTest, ShortTubeLinesFindTheirTubes) {
    tests[1].Hpv.Tube_Names = "A;B;\r\nC;-;D;\r\n";
    ProtocolState s = MakeState(test::Plate96());
    s.Page = 1;
    s.BiocenoseRowCount = 2;
    for (int r = 1; r <= 2; ++r) {
        s.Bio.Cell(BioCol::Test, r) = "1";
        s.Plate_Map[0][r - 1] = r;
    }
    s.Bio.Cell(BioCol::FirstChannel, 1) = "A";
    s.Bio.Cell(BioCol::FirstChannel + 1, 1) = "B";
    s.Bio.Cell(BioCol::FirstChannel, 2) = "C";
    // A "-" inside the line holds the place of its channel and must match, unlike the empty
    // columns at the end.
    s.Bio.Cell(BioCol::FirstChannel + 1, 2) = "-";
    s.Bio.Cell(BioCol::FirstChannel + 2, 2) = "D";
    ProtocolArrays a;
    ASSERT_TRUE(SaveProtocolToArrays(s, tests, count, a, true));
    EXPECT_EQ(a.TubeCode[0], 1);
    EXPECT_EQ(a.TubeCode[1], 2);
}

}  // namespace
}  // namespace lumora
