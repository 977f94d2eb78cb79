/*
 * Checks how grid rows are given wells on a plate and how wells are marked by hand, with further
 * cases for plate geometry and tube positions. The shared state is Plate_Map[0], one number per
 * well: 0 for an empty well, a nonzero mark for a well that may take a row, and the row's number
 * once PlaceRowsOnPlate has run. The placement cases fill rows, set marks and then place, in that
 * order, and place again after a mark is changed.
 */
#include "protocol/plate_placement.h"

#include <gtest/gtest.h>

#include "protocol/plate_type.h"
#include "protocol_fixture.h"

namespace lumora {
namespace {

using test::FillRows;
using test::MakeState;

// Well indexes start at 0 and run along the plate rows, so on a 96-well plate A1 is 0 and B1 is
// 12.
int WellOf(const ProtocolState& s, const char* name) { return WellIndex(name, s.Plate); }
int RowIn(const ProtocolState& s, const char* well) { return s.Plate_Map[0][WellOf(s, well)]; }

TEST(PlatePlacement, TenRowsByColumnsAndByRows) {
    // Order_Pump starts out true here: rows 1 to 8 go down column 1, so row 9 begins column 2 at
    // A2.
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 10);
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);
    EXPECT_EQ(RowIn(s, "A1"), 1);
    EXPECT_EQ(RowIn(s, "H1"), 8);
    EXPECT_EQ(RowIn(s, "A2"), 9);
    EXPECT_EQ(RowIn(s, "B2"), 10);
    EXPECT_EQ(RowIn(s, "C2"), 0) << "marks past the last row are cleared";
    EXPECT_EQ(PlacedWellCount(s), 10);

    s.Order_Pump = false;
    // The first placement cleared the marks past row 10, so they are set again to offer the whole
    // plate to the other fill order.
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(RowIn(s, ("A" + std::to_string(c)).c_str()), c);
    EXPECT_EQ(RowIn(s, "B1"), 0);
}

TEST(PlatePlacement, UnmarkedWellMovesTheRowsOnAndTheLastRowWaitsForAWell) {
    ProtocolState s = MakeState(test::Plate96());
    s.Auto_Fill = false;
    FillRows(s, 10);
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);
    // Ten marks less B1 leave nine, and the rows keep their order over them: A1 gets 1, C1 to H1
    // get 2 to 7, A2 gets 8 and B2 gets 9.
    InvertWellMark(s, WellOf(s, "B1"));
    PlaceRowsOnPlate(s);
    EXPECT_EQ(RowIn(s, "A1"), 1);
    EXPECT_EQ(RowIn(s, "B1"), 0);
    EXPECT_EQ(RowIn(s, "C1"), 2);
    EXPECT_EQ(RowIn(s, "B2"), 9);
    EXPECT_EQ(PlacedWellCount(s), 9) << "row 10 has no well until another one is marked";
    InvertWellMark(s, WellOf(s, "H12"));
    PlaceRowsOnPlate(s);
    EXPECT_EQ(RowIn(s, "H12"), 10);
}

TEST(PlatePlacement, CornerInvertsEveryWellAndTwiceRestores) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 96);
    SetAllPlateMarks(s, 0);
    InvertWellMark(s, 5);
    const auto before = s.Plate_Map[0];
    // Well 5 is the one marked well, so the first pass empties it and marks the other 95.
    for (int w = 0; w < 96; ++w) InvertWellMark(s, w);
    EXPECT_EQ(s.Plate_Map[0][5], 0);
    EXPECT_EQ(s.Plate_Map[0][6], 1);
    for (int w = 0; w < 96; ++w) InvertWellMark(s, w);
    EXPECT_EQ(s.Plate_Map[0], before);
}

TEST(PlatePlacement, FreePlacementTogglesAndMovesTheCurrentRow) {
    ProtocolState s = MakeState(test::Plate96());
    s.Auto_Fill = false;
    s.Free_Order = true;
    FillRows(s, 3);
    SetAllPlateMarks(s, 0);
    // The result tells whether the row now sits in the pressed well: true when the press placed
    // it, false when the press took it out.
    EXPECT_TRUE(FreePlaceRow(s, 10, 2));
    EXPECT_EQ(s.Plate_Map[0][10], 2);
    EXPECT_FALSE(FreePlaceRow(s, 10, 2));
    EXPECT_EQ(s.Plate_Map[0][10], 0) << "a second press empties the well";
    FreePlaceRow(s, 10, 2);
    // A row holds one well at a time, so placing row 2 in well 20 empties well 10.
    FreePlaceRow(s, 20, 2);
    EXPECT_EQ(s.Plate_Map[0][10], 0);
    EXPECT_EQ(s.Plate_Map[0][20], 2);
}

TEST(PlatePlacement, RowAndColumnTogglesStayOnThePlate) {
    ProtocolState s = MakeState(test::Plate96());
    SetAllPlateMarks(s, 0);
    // Indexes are zero-based, 0 to 7 for the plate rows and 0 to 11 for the columns of this plate;
    // one outside that range changes nothing.
    TogglePlateRow(s, -1);
    TogglePlateRow(s, 8);
    TogglePlateColumn(s, 12);
    EXPECT_EQ(PlacedWellCount(s), 0);
    TogglePlateRow(s, 1);
    EXPECT_EQ(PlacedWellCount(s), 12);
    TogglePlateColumn(s, 0);
    EXPECT_EQ(PlacedWellCount(s), 12 + 8 - 2) << "B1 was marked by the row and is unmarked by the column";
    // The corners may come in falling order: rows 7 to 6 and columns 11 to 10 cover G11, G12, H11
    // and H12.
    InvertPlateRectangle(s, 7, 11, 6, 10, WellOf(s, "H12"));
    EXPECT_EQ(RowIn(s, "G11"), 1);
    EXPECT_EQ(RowIn(s, "H12"), 0) << "the pressed well is left out";
}

TEST(PlatePlacement, NoRowsClearsEveryMark) {
    ProtocolState s = MakeState(test::Plate384());
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);
    EXPECT_EQ(PlacedWellCount(s), 0);
}

TEST(PlatePlacement, RowWordCarriesFlagsRowAndFillOptions) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 3);
    s.RowFlags[2] = kRowDuplicate | kRowParity;
    s.Plate_Map[0][40] = 3;
    s.Auto_Fill = false;
    s.Order_Pump = true;
    s.Free_Order = true;
    // Row 3 in the second byte gives 0x300, its two flags give 3 and the fill settings add 0x70,
    // together 0x373. Row flags are indexed from 0, so RowFlags[2] belongs to row 3.
    EXPECT_EQ(RowWordOfWell(s, 40), 3 | (3 << 8) | 0x10 | 0x20 | 0x40);
    EXPECT_EQ(RowWordOfWell(s, 41), 0);
}

// Deleting a row without automatic placement must empty the well of that row, whatever the fill
// order; the old rule emptied the y-th marked well in index order, which is another well when
// the rows were laid column by column.
TEST(PlatePlacement, RemovedRowEmptiesItsOwnWell) {
    ProtocolState s = MakeState(test::Plate96());
    s.Auto_Fill = false;
    FillRows(s, 10);
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);  // by columns: row 2 in B1, row 9 in A2
    RemoveRowFromPlate(s, 2);
    EXPECT_EQ(RowIn(s, "B1"), 0);
    EXPECT_EQ(RowIn(s, "A1"), 1);
    EXPECT_EQ(RowIn(s, "C1"), 2);
    EXPECT_EQ(RowIn(s, "A2"), 8) << "the tube stays, its row number one lower";
    EXPECT_EQ(PlacedWellCount(s), 9);
}

TEST(PlateType, GeometryResizesBothGridsForEveryPlateKind) {
    for (const PlateGeometry plate : {test::Plate96(), test::Plate384(), test::Plate32(), test::Plate48(), test::Plate192()}) {
        ProtocolState s(test::Plate96());
        ApplyPlateGeometry(s, plate);
        // Tube rows in the grids start at 1, so a grid needs one row more than the plate has
        // wells.
        EXPECT_EQ(s.Grid.RowCount(), plate.TubeCount + 1);
        EXPECT_EQ(s.Bio.RowCount(), plate.TubeCount + 1);
        EXPECT_EQ(s.Plate_WellName[plate.TubeCount - 1], WellName(plate.TubeCount - 1, plate));
        if (plate.TubeCount < kProtocolCapacity) {
            EXPECT_TRUE(s.Plate_WellName[plate.TubeCount].empty());
        }
    }
}

TEST(PlateType, AllocatorTakesTheAskedWellOrTheFirstFreeOne) {
    std::array<bool, kProtocolCapacity> used{};
    const PlateGeometry plate = test::Plate96();
    // Each call marks the well it returns as used, so the expected answers depend on the order of
    // these calls.
    EXPECT_EQ(AllocateTubePosition("C3", used, plate), "C3");
    EXPECT_TRUE(used[WellIndex("C3", plate)]);
    EXPECT_EQ(AllocateTubePosition("C3", used, plate), "A1");
    EXPECT_EQ(AllocateTubePosition("", used, plate), "A2");
    EXPECT_EQ(AllocateTubePosition("Z99", used, plate), "A3") << "a name of no well takes the first free well";
}

// The free scan stops at the plate's last well: on a full 32-position plate a tube gets the well
// it asked for (unmarked), never a position past the plate.
TEST(PlateType, AllocatorNeverOffersPositionsPastThePlate) {
    std::array<bool, kProtocolCapacity> used{};
    const PlateGeometry plate = test::Plate32();
    // The used array is longer than this plate, so entry 32 is free but lies past the last well.
    // With all 32 wells taken, a request without a name falls back to A1.
    for (int i = 0; i < 32; ++i) used[i] = true;
    EXPECT_EQ(AllocateTubePosition("B2", used, plate), "B2");
    EXPECT_EQ(AllocateTubePosition("", used, plate), "A1");
    EXPECT_FALSE(used[32]);
}

}  // namespace
}  // namespace lumora
