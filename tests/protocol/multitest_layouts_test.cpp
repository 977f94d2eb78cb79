/*
 * Checks the catalogue of multi-test plate layouts and the filling of a protocol from them. The
 * first tests compare single wells of LayoutWellMap with the catalogue's counts. The placement
 * tests run the whole chain: the well map goes to ChooseMultiTest, which picks tests and tubes,
 * and both go to PlaceMultiTestLayout, which writes grid rows and Plate_Map. Choice and placement
 * must get the map of the same layout. Samples and grid rows count from 1, with 0 for an empty
 * well; slots, channels and wells count from 0.
 */
#include "protocol/multitest_layouts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lumora {
namespace {

// Counts wells along the rows from 0: on 24 columns B13 gives 1 * 24 + 13 - 1 = 36. The name must
// be one capital letter and a number; it is not checked against the plate.
int WellOf(const LOCATION_INFO& info, const char* name) {
    const int r = name[0] - 'A';
    return r * info.ColCount + std::stoi(name + 1) - 1;
}

TEST(MultiTestLayouts, EverySampleHasEachSlotOnce) {
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        const LOCATION_INFO& info = LayoutCatalogue[static_cast<size_t>(layout)];
        ASSERT_EQ(info.ColCount * info.RowCount, info.WellCount) << info.Name;
        const WellMap map = LayoutWellMap(layout);
        std::set<std::pair<int, int>> seen;
        for (size_t w = 0; w < map.Sample.size(); ++w) {
            const int s = map.Sample[w], t = map.Slot[w];
            if (s == 0) {
                EXPECT_EQ(t, -1) << info.Name << " well " << w;
                continue;
            }
            EXPECT_GE(s, 1) << info.Name;
            EXPECT_LE(s, info.DnaCount) << info.Name << " well " << w;
            EXPECT_GE(t, 0) << info.Name;
            EXPECT_LT(t, info.SlotCount) << info.Name << " well " << w;
            EXPECT_TRUE(seen.insert({s, t}).second) << info.Name << ": sample " << s << " slot " << t << " twice";
        }
        // With no pair repeated and every pair in range, reaching DnaCount * SlotCount pairs
        // proves that none is missing.
        EXPECT_EQ(seen.size(), static_cast<size_t>(info.DnaCount * info.SlotCount)) << info.Name;
    }
}

// Pins the order of the numbering, since a layout with its samples shuffled would still pass the
// test above. In layout 3, sample 1 has slot 0 in A1 and slot 1 in A3, while A2 between them
// belongs to sample 33.
TEST(MultiTestLayouts, WellsOfTheLayouts) {
    struct Case {
        int layout;
        const char* well;
        int sample, slot;
    } cases[] = {
        {0, "A1", 1, 0},   {0, "B1", 9, 0},   {0, "C1", 2, 0},    {0, "P24", 16, 23}, {3, "A1", 1, 0},
        {3, "A2", 33, 0},  {3, "A13", 9, 0},  {3, "B1", 17, 0},   {3, "A3", 1, 1},    {10, "P24", 384, 0},
        {10, "B1", 97, 0}, {10, "A13", 193, 0}, {44, "A1", 12, 0}, {44, "A2", 12, 8}, {44, "L16", 1, 15},
        {22, "F13", 0, -1}, {22, "P24", 0, -1}, {22, "B13", 1, 24}, {22, "D13", 1, 25}, {52, "H12", 96, 0},
        {52, "B1", 5, 0},
    };
    for (const Case& c : cases) {
        const LOCATION_INFO& info = LayoutCatalogue[static_cast<size_t>(c.layout)];
        const WellMap map = LayoutWellMap(c.layout);
        const size_t w = static_cast<size_t>(WellOf(info, c.well));
        EXPECT_EQ(map.Sample[w], c.sample) << info.Name << " " << c.well;
        EXPECT_EQ(map.Slot[w], c.slot) << info.Name << " " << c.well;
    }
    const WellMap chess = LayoutWellMap(49), half = LayoutWellMap(48);
    const int chessColumn[16] = {1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15, 4, 12, 8, 16};
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(chess.Sample[static_cast<size_t>(r * 24)], chessColumn[r]);
        // r * 24 is the first well of row r. Even rows count from 1 and odd rows from 9, so rows 0
        // to 3 hold samples 1, 9, 2 and 10.
        EXPECT_EQ(half.Sample[static_cast<size_t>(r * 24)], r % 2 == 0 ? r / 2 + 1 : 9 + r / 2);
    }
}

// Entries 37 and 44 share a name but not a plate, so a layout is identified by its index, not by
// its name.
TEST(MultiTestLayouts, CatalogueNamesAndFamilies) {
    EXPECT_STREQ(LayoutCatalogue[37].Name, "MIX16_DNA12");
    EXPECT_STREQ(LayoutCatalogue[44].Name, "MIX16_DNA12");
    EXPECT_EQ(LayoutCatalogue[44].WellCount, 192);
    EXPECT_EQ(LayoutCatalogue[44].PlateType, 4);
    EXPECT_EQ(LayoutCatalogue[37].ColCount, 24);
    EXPECT_EQ(FamilyOfLayout(26), LayoutFamily::Hla);
    EXPECT_EQ(FamilyOfLayout(19), LayoutFamily::Drb);
    EXPECT_EQ(FamilyOfLayout(33), LayoutFamily::Mix);
    EXPECT_EQ(FamilyOfLayout(27), LayoutFamily::Qlt);
    EXPECT_EQ(Mix24(17), 20);
    EXPECT_EQ(Mix12(9), 10);
    EXPECT_EQ(Half(12, 3), 7);
    int offered = 0;
    for (const LOCATION_INFO& info : LayoutCatalogue) offered += info.Offered;
    EXPECT_EQ(offered, 23);
}

}  // namespace
}  // namespace lumora

#include "protocol/multitest_placement.h"
#include "protocol/protocol_editing.h"
#include "protocol_fixture.h"

namespace lumora {
namespace {

// Entry 0 of the table is a multi-test whose text lists the next three entries by name; entries 4
// to 6 are tests of several tubes. The checks compare grid cells with these positions, so moving
// an entry breaks them.
class MultiTestPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        tests[0] = test::MakeTest("Panel", TestKind::Qualitative, 0x21);
        tests[0].Multi_Test = true;
        tests[0].Multi_Text = "SubA\r\nsubb\r\nSubC\r\n";
        tests[1] = test::MakeTest("SubA", TestKind::Qualitative, 0x1);
        // 0x21 has a 2 as its second hex digit and 0x201 as its third; the role checks expect the
        // internal control on channels 1 and 2 for them.
        tests[2] = test::MakeTest("SubB", TestKind::Qualitative, 0x21);
        tests[3] = test::MakeTest("SubC", TestKind::Qualitative, 0x201);
        tests[4] = test::MakeTest("DQA1", TestKind::HlaDq, 0x111);
        tests[4].Hla.Count_tubes = 4;
        // One line per tube, so Count_tubes must equal the number of lines. A line has one name
        // per channel, with "-" where the tube has no probe.
        tests[4].Hla.Tube_Names = "A1;A2;K;\r\nA3;A4;K;\r\nA5;-;K;\r\nA6;A7;K;\r\n";
        tests[5] = test::MakeTest("DQB1", TestKind::HlaDq, 0x111);
        tests[5].Hla.Count_tubes = 6;
        tests[5].Hla.Tube_Names = "B1;B2;K;\r\nB3;B4;K;\r\nB5;B6;K;\r\nB7;B8;K;\r\nB9;B10;K;\r\nB11;B12;K;\r\n";
        tests[6] = test::MakeTest("QP", TestKind::QualityPackage, 0x1111);
        tests[6].Quality.Count_tubes = 4;
        tests[6].Quality.Tube_Names = "Q1;Q2;Q3;Q4;\r\nQ5;Q6;Q7;Q8;\r\nQ9;-;-;-;\r\nQ10;Q11;-;-;\r\n";
        count = 7;
        for (int n = 1; n <= 384; ++n) names.push_back("P" + std::to_string(n));
    }
    // The state is a 384-well plate, so the layout must have that size. A refused placement is
    // recorded with EXPECT, because ASSERT cannot stand in a function that returns a value, and
    // the state is returned all the same.
    ProtocolState Place(int layout, int test, MultiTestChoice* out = nullptr) {
        ProtocolState s = test::MakeState(test::Plate384());
        const WellMap map = LayoutWellMap(layout);
        const MultiTestChoice choice = ChooseMultiTest(layout, test, tests, count, map);
        EXPECT_TRUE(PlaceMultiTestLayout(s, layout, choice, map, names, tests, count));
        if (out) *out = choice;
        return s;
    }
    TestTable tests;
    int count = 0;
    std::vector<std::string> names;
};

TEST_F(MultiTestPlacement, SubTestRowsOfAMultiTest) {
    MultiTestChoice choice;
    const ProtocolState s = Place(33, 0, &choice);  // MIX32_DNA12: 12 samples, 32 slots
    EXPECT_EQ(choice.TestFamily, 1);
    EXPECT_EQ(choice.TubeList, (std::vector<std::string>{"SubA", "subb", "SubC"}));
    EXPECT_TRUE(choice.OkEnabled);
    EXPECT_EQ(s.Page, 0);
    ASSERT_EQ(s.ProtocolRowCount, 36) << "only the slots with a sub-test get rows";
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(s.Grid.Cell(GridCol::Number, r), "1");
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, r), "P1");
    }
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 1), "1");
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 2), "2") << "sub-tests are found whatever the letter case";
    EXPECT_EQ(s.Role(1, 2), Role::InternalControl);
    EXPECT_EQ(s.Role(2, 3), Role::InternalControl);
    EXPECT_EQ(s.Grid.Cell(GridCol::Number, 36), "12");
    EXPECT_FALSE(s.Auto_Fill);
    EXPECT_TRUE(s.Free_Order);
    EXPECT_FALSE(s.Order_Pump) << "the layout is counted along the rows";
    const WellMap map = LayoutWellMap(33);
    for (size_t w = 0; w < map.Sample.size(); ++w) {
        const int row = s.Plate_Map[0][w];
        // Three sub-tests fill slots 0 to 2 of 32, so 12 * 3 = 36 wells get a row and the other
        // 348 must stay 0.
        if (map.Slot[w] > 2) {
            EXPECT_EQ(row, 0) << w;
            continue;
        }
        ASSERT_GT(row, 0) << w;
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, row), "P" + std::to_string(map.Sample[w])) << w;
        EXPECT_EQ(s.Grid.Cell(GridCol::Test, row), std::to_string(1 + map.Slot[w])) << w;
    }
}

TEST_F(MultiTestPlacement, HlaGroupPlacements) {
    MultiTestChoice choice;
    ProtocolState s = Place(26, 4, &choice);  // HLA10_DNA32: DQA1 and DQB1 for every sample
    EXPECT_EQ(choice.TestFamily, 4);
    EXPECT_EQ(choice.TubeList.size(), 10u);
    EXPECT_EQ(s.Page, 1);
    ASSERT_EQ(s.BiocenoseRowCount, 320);
    const LOCATION_INFO& info = LayoutCatalogue[26];
    auto rowAt = [&](int r, int c) { return s.Plate_Map[0][static_cast<size_t>(r * info.ColCount + c)]; };
    for (int u = 0; u < 10; ++u) {
        // Two samples share each plate row: sample 1 has its ten tubes in the odd-numbered columns
        // and sample 17 in the even ones. Slot 3 of sample 1 is therefore in A7, at column index
        // 6, and in grid row 4.
        EXPECT_EQ(rowAt(0, 2 * u), u + 1) << "A" << 2 * u + 1;
        EXPECT_EQ(s.Bio.Cell(BioCol::Name, u + 1), "P1");
        EXPECT_EQ(s.Bio.Cell(BioCol::Test, u + 1), u < 4 ? "4" : "5");
        // The first tube of each test starts a new group: row 1 for DQA1 and row 5, after its four
        // tubes, for DQB1.
        EXPECT_EQ(IsDuplicateRow(s, u + 1), u != 0 && u != 4) << u;
    }
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel, 5), "B1");
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel + 1, 3), "-");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 11), "P2");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, rowAt(0, 1)), "P17");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, rowAt(0, 19)), "P17");
    EXPECT_EQ(rowAt(0, 20), 0) << "column 21 is empty";

    // Layout 22 places HLA_DRB1, DQA1 and DQB1; without a test named HLA_DRB1 its 16 slots stay empty.
    s = Place(22, 5);
    // Each of the 12 samples gets only the 4 tubes of DQA1 and the 6 of DQB1.
    EXPECT_EQ(s.BiocenoseRowCount, 12 * 10);
    const WellMap map = LayoutWellMap(22);
    for (size_t w = 0; w < map.Sample.size(); ++w)
        if (map.Slot[w] >= 0 && map.Slot[w] < 16) {
            EXPECT_EQ(s.Plate_Map[0][w], 0) << w;
        }
}

TEST_F(MultiTestPlacement, TubesOfOneFamilyTestOnAMixLayout) {
    MultiTestChoice choice;
    const ProtocolState s = Place(40, 6, &choice);  // MIX8_DNA48: 48 samples of 8 slots, the test has 4 tubes
    EXPECT_EQ(choice.TestFamily, 6);
    EXPECT_EQ(choice.TubeList.size(), 4u);
    ASSERT_EQ(s.BiocenoseRowCount, 48 * 4) << "each sample takes as many wells as the test has tubes";
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(s.Bio.Cell(BioCol::Name, r), r <= 4 ? "P1" : "P2");
        EXPECT_EQ(IsDuplicateRow(s, r), r != 1 && r != 5) << r;
        EXPECT_EQ(s.Bio.Cell(BioCol::TubeType, r), "1");
    }
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel, 2), "Q5");
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel + 1, 4), "Q11");
    EXPECT_EQ(s.Bio.Cell(BioCol::FirstChannel, 5), "Q1") << "the next sample starts the list again";
    int placed = 0;
    for (int w = 0; w < 384; ++w) placed += s.Plate_Map[0][static_cast<size_t>(w)] > 0;
    // The other half of the 384 wells belongs to slots the test has no tube for.
    EXPECT_EQ(placed, 192);
}

TEST_F(MultiTestPlacement, RefusalsSuitabilityAndTheFillHandle) {
    EXPECT_TRUE(LayoutRefused(48, true, 1, 96)) << "a 384-well layout on a 96-well instrument";
    EXPECT_FALSE(LayoutRefused(52, true, 1, 96));
    EXPECT_FALSE(LayoutRefused(48, false, 1, 96)) << "without an instrument any layout";
    EXPECT_TRUE(LayoutRefused(52, false, 3, 384)) << "the open run's plate on the analysis step";
    const WellMap map = LayoutWellMap(5);
    EXPECT_EQ(ChooseMultiTest(5, 0, tests, count, map).Test, -1) << "a BIO layout takes biocenosis tests only";
    EXPECT_FALSE(ChooseMultiTest(5, 0, tests, count, map).OkEnabled);
    EXPECT_FALSE(TestUsableForLayout(26, tests[6]));
    EXPECT_TRUE(TestUsableForLayout(26, tests[4]));
    std::vector<std::string> rows = {"a", "Patient 7", "c", "d", "e", "f"};
    // Row numbers count from 1 and the first one given is the source. Its trailing number goes up
    // on the way down the list and, in the second call, down on the way up: from 7 in row 5 to 4
    // in row 2. Rows outside the range keep their names.
    FillSampleNames(rows, 2, 5);
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "Patient 7", "Patient 8", "Patient 9", "Patient 10", "f"}));
    rows = {"a", "b", "c", "d", "Patient 7"};
    FillSampleNames(rows, 5, 2);
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "Patient 4", "Patient 5", "Patient 6", "Patient 7"}));
}

}  // namespace
}  // namespace lumora
