/*
 * Checks what the protocol editor does to an in-memory state when the user selects cells, picks
 * types and roles, duplicates, inserts, deletes or drags rows. The grid cases build a state, fill
 * rows, call one editing function after another and read the result back from the grid text,
 * roles, concentrations, row flags and plate map, which have to stay in step with each other. Grid
 * rows and roles count rows from 1, while row flags and tube concentrations count from 0, so grid
 * row r sits at index r - 1 there. The last cases cover the comparison of program texts and the
 * bounded undo ring.
 */
#include "protocol/protocol_editing.h"

#include <gtest/gtest.h>

#include "protocol/plate_placement.h"
#include "protocol/protocol_undo.h"
#include "protocol_fixture.h"

namespace lumora {
namespace {

using test::FillRows;
using test::MakeState;
using test::MakeTest;

// GoogleTest builds a new fixture object for each case, so a case may change the test table, as
// the one on added tests does, without affecting the others.
class ProtocolEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        tests[0] = MakeTest("Qual", TestKind::Qualitative, 0x21);
        tests[1] = MakeTest("Snp2", TestKind::SnpTwoDyes, 0x11);
        // Replaces the text MakeTest built, so that the two tests differ in their run parameters
        // as well as in the saved name. The check for differing programs relies on this.
        tests[1].Text_Program = "XPRG 0 30 0;XLEV 9500 30 0 0 0 0;XCYC 45;XSAV Snp2";
        count = 2;
    }
    // A grid's test cell holds an index into this table as text: "0" is the qualitative test, "1"
    // the two-dye one, and "-1" stands for no test.
    TestTable tests;
    int count = 0;
};

// Follows the start of a protocol: selecting the number cell creates row 1, row 2 stays closed
// until row 1 has a tube type, and choosing a role fills in the missing cells of row 1.
TEST_F(ProtocolEditingTest, EnterOnAnEmptyProtocolMakesRowOneAndARoleCompletesIt) {
    ProtocolState s = MakeState(test::Plate96());
    EXPECT_FALSE(SelectProtocolCell(s, tests, count, 1, 2).Allowed) << "only row 1 may start a protocol";
    // Selecting is not a pure query. On an empty protocol this call adds the row, which is why the
    // row count is 1 afterwards.
    const CellSelection sel = SelectProtocolCell(s, tests, count, GridCol::Number, 1);
    EXPECT_TRUE(sel.Allowed);
    EXPECT_TRUE(sel.Editable);
    EXPECT_EQ(s.ProtocolRowCount, 1);
    EXPECT_FALSE(SelectProtocolCell(s, tests, count, 1, 2).Allowed) << "row 1 has no tube type yet";
    // ChooseRole gets neither row nor channel as an argument, so the current row and the role
    // channel must be set before the call.
    s.CurRow[0] = 1;
    s.CurrentRoleChannel = 0;
    ChooseRole(s, RoleItem(Role::Target));
    EXPECT_EQ(s.Grid.Cell(GridCol::Number, 1), "1");
    EXPECT_EQ(s.Grid.Cell(GridCol::Test, 1), "-1");
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 1), "1");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 1), s.Texts.Sample_str);
    EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 1), "-");
    // Role takes a channel counted from 0 and a row counted from 1, so this is the first channel
    // of the first row.
    EXPECT_EQ(s.Role(0, 1), Role::Target);
    EXPECT_TRUE(SelectProtocolCell(s, tests, count, 1, 2).Allowed);
    EXPECT_EQ(s.ProtocolRowCount, 2);
    // Index 1 is grid row 2. Row 1 has parity 0, so the new block gets 1; neighbouring blocks must
    // differ in this bit.
    EXPECT_EQ(s.RowFlags[1] & kRowParity, 1) << "a new row starts a new block";
}

// The tube type decides what the concentration cell may hold: a standard (stored as "0") starts
// with the number "0", while a control has no concentration and shows "-".
TEST_F(ProtocolEditingTest, TubeTypeChoiceSetsTheConcentrationCell) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 1);
    s.CurRow[0] = 1;
    ChooseTubeType(s, TubeTypeItem(GridTubeType::Standard));
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 1), "0");
    EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 1), "0");
    ChooseTubeType(s, TubeTypeItem(GridTubeType::PositiveControl));
    EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 1), "-");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 1), s.Texts.CPlus) << "a control takes its default name";
    // The plate map stores the grid row number, counted from 1, in each occupied well, and 0 means
    // an empty well.
    EXPECT_EQ(s.Plate_Map[0][0], 1) << "automatic placement placed the row";
}

TEST_F(ProtocolEditingTest, SelectionRulesOfLockedDuplicateAndInactiveCells) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 3, 0);
    // Makes row 2 a standard. Its concentration is editable below, while that of row 1, an
    // ordinary sample, is not.
    s.Grid.Cell(GridCol::TubeType, 2) = "0";
    // Index 2 marks grid row 3, not row 2, as the duplicate. Row 3 is the one whose channel cell
    // must offer no editor.
    s.RowFlags[2] = kRowDuplicate;
    EXPECT_EQ(SelectProtocolCell(s, tests, count, GridCol::TubeType, 1).Editor, InPlaceEditor::TubeType);
    EXPECT_TRUE(SelectProtocolCell(s, tests, count, GridCol::Conc, 2).Editable);
    EXPECT_FALSE(SelectProtocolCell(s, tests, count, GridCol::Conc, 1).Editable);
    EXPECT_EQ(SelectProtocolCell(s, tests, count, GridCol::FirstChannel, 3).Editor, InPlaceEditor::None);
    // Mode 1 locks the test: the tube type and the concentration that were editable a moment ago
    // must now be refused.
    s.ChangeTestMode = 1;
    EXPECT_EQ(SelectProtocolCell(s, tests, count, GridCol::TubeType, 1).Editor, InPlaceEditor::None);
    EXPECT_FALSE(SelectProtocolCell(s, tests, count, GridCol::Conc, 2).Editable);
    // Mode 2 is paired here with a row of the two-dye test, so that the kind of the test is what
    // withholds the role editor.
    s.ChangeTestMode = 2;
    s.Grid.Cell(GridCol::Test, 1) = "1";
    EXPECT_EQ(SelectProtocolCell(s, tests, count, GridCol::FirstChannel, 1).Editor, InPlaceEditor::None)
        << "a two-dye polymorphism test shows allele names, no role editor";
}

// Turning a row into a duplicate copies the content of the row above it, except for the number.
// Toggling again splits the block, and the parity bits must follow both times.
TEST_F(ProtocolEditingTest, DuplicateRowCopiesTestTypeConcentrationRolesAndName) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 3);
    s.Grid.Cell(GridCol::TubeType, 2) = "0";
    s.Grid.Cell(GridCol::Conc, 2) = "2,5";
    s.Role(3, 2) = Role::InternalControl;
    // A number that differs from both the row index and the number above, so that copying or
    // renumbering would show.
    s.Grid.Cell(GridCol::Number, 3) = "33";
    ToggleDuplicateRow(s, 3);
    EXPECT_TRUE(IsDuplicateRow(s, 3));
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 3), "S2");
    EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 3), "0");
    EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 3), "2,5");
    EXPECT_EQ(s.Role(3, 3), Role::InternalControl);
    EXPECT_EQ(s.Grid.Cell(GridCol::Number, 3), "33") << "its own number stays";
    // Only the text "2,5" was set for row 2, so the 2.5 at index 2 (row 3) has to come from
    // reading the cell, with the comma taken as decimal separator.
    EXPECT_DOUBLE_EQ(s.Tube_Conc[0][2], 2.5);
    // FillRows gives rows 1 to 3 the parities 0, 1, 0. Joined to row 2, row 3 must share its
    // parity; split off again, it must differ.
    EXPECT_EQ(s.RowFlags[2] & kRowParity, s.RowFlags[1] & kRowParity);
    ToggleDuplicateRow(s, 3);
    EXPECT_FALSE(IsDuplicateRow(s, 3));
    EXPECT_NE(s.RowFlags[2] & kRowParity, s.RowFlags[1] & kRowParity);
    ToggleDuplicateRow(s, 1);
    EXPECT_FALSE(IsDuplicateRow(s, 1)) << "row 1 cannot continue a block";
}

// The button is pressed on row 1, but the new row goes behind the last row of the block, at row 3.
// The rows from there on move down by one together with their roles, and their numbers are raised
// to match.
TEST_F(ProtocolEditingTest, DuplicateButtonInsertsAfterTheBlockAndKeepsTheNextSample) {
    ProtocolState s = MakeState(test::Plate96());
    UndoRing undo;
    FillRows(s, 4);
    // Block of rows 1-2 (a standard with roles of its own), then samples S3 and S4.
    s.RowFlags[1] = kRowDuplicate;
    s.Grid.Cell(GridCol::Name, 2) = "S1";
    for (int r : {1, 2}) {
        s.Grid.Cell(GridCol::TubeType, r) = "0";
        s.Grid.Cell(GridCol::Conc, r) = "7";
        s.Tube_Conc[0][r - 1] = 7.0;
        s.Role(2, r) = Role::InternalControl;
    }
    // FillRows leaves channel 4 without a role, so this value marks row 3 and can be traced to row
    // 4 after the insertion.
    s.Role(4, 3) = Role::Target;
    ASSERT_TRUE(PressDuplicateButton(s, tests, count, 1, undo));
    EXPECT_EQ(s.ProtocolRowCount, 5);
    EXPECT_TRUE(IsDuplicateRow(s, 3)) << "the new replicate follows the block";
    for (int col : {GridCol::Name, GridCol::Test, GridCol::TubeType, GridCol::Conc})
        EXPECT_EQ(s.Grid.Cell(col, 3), s.Grid.Cell(col, 1)) << col;
    EXPECT_EQ(s.Role(2, 3), Role::InternalControl);
    EXPECT_DOUBLE_EQ(s.Tube_Conc[0][2], 7.0);
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 4), "S3") << "the next sample moved down instead of being overwritten";
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 5), "S4");
    EXPECT_FALSE(IsDuplicateRow(s, 4));
    EXPECT_EQ(s.Role(4, 4), Role::Target) << "roles move with their rows";
    EXPECT_EQ(s.Grid.Cell(GridCol::Number, 4), "4");
    // Rows 1 to 3 are now one block with one parity, and S3 in row 4 opens the next block with the
    // other parity.
    EXPECT_EQ(s.RowFlags[2] & kRowParity, s.RowFlags[0] & kRowParity);
    EXPECT_NE(s.RowFlags[3] & kRowParity, s.RowFlags[2] & kRowParity);
    // The repeat cell keeps the button state as bits in a number written as text. The pressed bit
    // stays set until ReleaseDuplicateButtons clears it, so a press needs a matching release.
    EXPECT_EQ(CellIntOr(s.Grid.Cell(GridCol::Repeat, 1), 0) & kRepeatPressed, kRepeatPressed);
    EXPECT_EQ(undo.UndoCount, 1);
    ReleaseDuplicateButtons(s);
    EXPECT_EQ(s.Grid.Cell(GridCol::Repeat, 1), "0");
    EXPECT_FALSE(PressDuplicateButton(s, tests, count, 2, undo)) << "a duplicate row has no button";
}

// Covers the limits of the button: a last block with nothing below it to move, a grid with no room
// left, and a locked test.
TEST_F(ProtocolEditingTest, DuplicateButtonOnTheLastBlockFullGridAndLockedTest) {
    UndoRing undo;
    {
        ProtocolState s = MakeState(test::Plate96());
        FillRows(s, 1);
        ASSERT_TRUE(PressDuplicateButton(s, tests, count, 1, undo));
        EXPECT_EQ(s.ProtocolRowCount, 2);
        EXPECT_TRUE(IsDuplicateRow(s, 2));
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), "S1");
    }
    {
        ProtocolState s = MakeState(test::Plate96());
        FillRows(s, 96);
        // The result tells that the press was accepted, not that a row was added. With 96 rows on
        // 96 wells the call succeeds, yet it only moves the selection from row 5 to row 6.
        ASSERT_TRUE(PressDuplicateButton(s, tests, count, 5, undo));
        EXPECT_EQ(s.CurRow[0], 6) << "the selection moves down";
        EXPECT_FALSE(IsDuplicateRow(s, 6)) << "a full grid takes no row";
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 6), "S6");
    }
    {
        ProtocolState s = MakeState(test::Plate96());
        FillRows(s, 3);
        s.ChangeTestMode = 1;
        EXPECT_FALSE(PressDuplicateButton(s, tests, count, 1, undo));
        EXPECT_EQ(s.ProtocolRowCount, 3);
        // FillRows never writes this cell, so the empty text shows that a refused press does not
        // even set the pressed bit.
        EXPECT_EQ(s.Grid.Cell(GridCol::Repeat, 1), "");
    }
}

// Insertion has different sources for the new row: defaults in an empty protocol, the neighbouring
// rows for an ordinary sample, and the block for a duplicate. One undo ring is shared by the
// scopes, so its count grows through the case.
TEST_F(ProtocolEditingTest, RowInsertion) {
    UndoRing undo;
    {
        ProtocolState s = MakeState(test::Plate96());
        ASSERT_TRUE(InsertProtocolRow(s, 1, undo));
        EXPECT_EQ(s.ProtocolRowCount, 1);
        EXPECT_EQ(s.Grid.Cell(GridCol::Number, 1), "1");
        EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 1), "1");
        EXPECT_EQ(s.Grid.Cell(GridCol::Conc, 1), "-");
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 1), s.Texts.new_Sample);
    }
    {
        // An ordinary row inserted before row 2: the new sample keeps the test of row 1 and
        // the roles row 2 had; the rows below move down with everything they carry.
        ProtocolState s = MakeState(test::Plate96());
        FillRows(s, 3, 1, 0x21);
        s.Role(3, 2) = Role::Target;
        // Index 1 is grid row 2. The value has to travel to index 2 with its row and leave 0
        // behind for the new sample.
        s.Tube_Conc[1][1] = 4.0;
        s.Grid.Cell(GridCol::TubeType, 2) = "0";
        s.Grid.Cell(GridCol::Conc, 2) = "4";
        ASSERT_TRUE(InsertProtocolRow(s, 2, undo));
        EXPECT_EQ(s.ProtocolRowCount, 4);
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), s.Texts.new_Sample);
        EXPECT_EQ(s.Grid.Cell(GridCol::Test, 2), "1");
        EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 2), "1");
        EXPECT_EQ(s.Grid.Cell(GridCol::Number, 2), "2");
        EXPECT_DOUBLE_EQ(s.Tube_Conc[1][1], 0.0);
        EXPECT_EQ(s.Role(3, 2), Role::Target);
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 3), "S2");
        EXPECT_EQ(s.Grid.Cell(GridCol::TubeType, 3), "0");
        EXPECT_EQ(s.Grid.Cell(GridCol::Number, 3), "3");
        EXPECT_DOUBLE_EQ(s.Tube_Conc[1][2], 4.0);
        EXPECT_EQ(s.Role(3, 3), Role::Target);
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 4), "S3");
        EXPECT_EQ(s.Grid.Cell(GridCol::Number, 4), "4");
        // None of the four rows is a duplicate, so each starts a block and the parities must run
        // 0, 1, 0, 1 or the reverse.
        for (int r = 2; r <= 4; ++r) EXPECT_NE(s.RowFlags[r - 1] & kRowParity, s.RowFlags[r - 2] & kRowParity) << r;
        EXPECT_EQ(s.Plate_Map[0][PlateWell(s.Plate, 3, 0)], 4) << "automatic placement lays the four rows";
        EXPECT_EQ(PlacedWellCount(s), 4);
    }
    {
        // Inserting at a duplicate row makes one more duplicate of its block.
        ProtocolState s = MakeState(test::Plate96());
        FillRows(s, 3);
        // Assigning the flag alone also sets the parity to 0, the value of row 1, so that rows 1
        // and 2 form a consistent block.
        s.RowFlags[1] = kRowDuplicate;
        s.Grid.Cell(GridCol::Name, 2) = "S1";
        ASSERT_TRUE(InsertProtocolRow(s, 2, undo));
        EXPECT_TRUE(IsDuplicateRow(s, 2));
        EXPECT_TRUE(IsDuplicateRow(s, 3));
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), "S1");
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 4), "S3");
    }
    // Two reasons to refuse are tried: 96 rows with an unlocked test, then 2 rows with a locked
    // one.
    for (const bool full : {true, false}) {
        ProtocolState s = MakeState(test::Plate96());
        FillRows(s, full ? 96 : 2);
        s.ChangeTestMode = full ? 0 : 1;
        // The ring already holds snapshots of the insertions above, so the count is compared with
        // a copy and not with 0.
        const UndoRing before = undo;
        EXPECT_FALSE(InsertProtocolRow(s, 1, undo)) << (full ? "full grid" : "locked test");
        EXPECT_EQ(s.Grid.Cell(GridCol::Name, 1), "S1");
        EXPECT_EQ(undo.UndoCount, before.UndoCount) << "a refusal takes no snapshot";
    }
}

// When the head of a block goes, the next duplicate must lose its duplicate flag, because row 1
// cannot continue a block. The remaining rows of the block keep one parity and the blocks after it
// still alternate.
TEST_F(ProtocolEditingTest, DeletingTheFirstRowOfABlockKeepsTheBlocksAlternating) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 5);
    // Block of rows 1-3, then rows 4 and 5 as blocks of their own.
    s.RowFlags = {};
    s.RowFlags[1] = kRowDuplicate;
    s.RowFlags[2] = kRowDuplicate;
    s.RowFlags[3] = kRowParity;
    s.RowFlags[4] = 0;
    s.Role(2, 4) = Role::InternalControl;
    DeleteProtocolRow(s, 1);
    EXPECT_EQ(s.ProtocolRowCount, 4);
    EXPECT_FALSE(IsDuplicateRow(s, 1)) << "the second row became the first of its block";
    EXPECT_TRUE(IsDuplicateRow(s, 2));
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 1), "S2");
    auto parity = [&](int row) { return s.RowFlags[row - 1] & kRowParity; };
    EXPECT_EQ(parity(1), parity(2));
    EXPECT_NE(parity(2), parity(3));
    EXPECT_NE(parity(3), parity(4));
    EXPECT_EQ(s.Role(2, 3), Role::InternalControl) << "roles move up with their rows";
    // Row 4 now holds the former row 5, which had no role in this channel. A leftover value would
    // mean the roles were copied up but not moved.
    EXPECT_EQ(s.Role(2, 4), 0);
}

// Removing the last remaining row resets the whole protocol, including the plate and the code of
// an imported plate, which lives outside the state object.
TEST_F(ProtocolEditingTest, DeletingTheOnlyRowClearsTheProtocol) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 1);
    SetAllPlateMarks(s, 1);
    // FillRows does not touch the plate, so the row has to be placed here; otherwise a count of 0
    // after the deletion would prove nothing.
    PlaceRowsOnPlate(s);
    ImportedPlateCode = "X1";
    DeleteProtocolRow(s, 1);
    EXPECT_EQ(s.ProtocolRowCount, 0);
    EXPECT_TRUE(s.Grid.Cell(GridCol::Name, 1).empty());
    EXPECT_EQ(PlacedWellCount(s), 0);
    EXPECT_TRUE(ImportedPlateCode.empty());
    EXPECT_EQ(s.ChangeTestMode, 0);
}

// Without automatic placement the deleted row's well is emptied and the other tubes stay in
// their wells, also when the rows were laid column by column.
TEST_F(ProtocolEditingTest, DeletingARowWithoutAutoFillEmptiesItsWell) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 12);
    SetAllPlateMarks(s, 1);
    PlaceRowsOnPlate(s);
    // Switched off only after the rows have been placed, so that the deletion starts from a full
    // layout and may not lay the tubes again.
    s.Auto_Fill = false;
    // A column of this plate has 8 wells, so rows 1 to 8 fill the first column and row 9 opens the
    // second one at A2.
    const int wellOfRow9 = WellIndex("A2", s.Plate);
    const int wellOfRow10 = WellIndex("B2", s.Plate);
    DeleteProtocolRow(s, 9);
    EXPECT_EQ(s.Plate_Map[0][wellOfRow9], 0);
    // The map stores row numbers, so entries above the deleted row drop by one, here from 10 to 9,
    // while their wells stay the same.
    EXPECT_EQ(s.Plate_Map[0][wellOfRow10], 9) << "row 10 is now row 9 and keeps its well";
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 9), "S10");
    EXPECT_EQ(PlacedWellCount(s), 11);
}

// A drag spreads the value of the start row over the range up to the end row, in either direction.
// The last argument of DragNames chooses between counting and plain copying.
TEST_F(ProtocolEditingTest, NumberAndNameDrags) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 6);
    s.Grid.Cell(GridCol::Number, 2) = "7";
    ASSERT_TRUE(DragNumbers(s, 2, 5));
    // Row 2 holds 7 and each row below adds one, so row r gets 7 + (r - 2), which is r + 5: rows 2
    // to 5 read 7, 8, 9, 10.
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(s.Grid.Cell(GridCol::Number, r), std::to_string(r + 5));
    s.Grid.Cell(GridCol::Name, 5) = "Probe-12";
    // Dragging upwards counts down: row 5 keeps 12, row 4 gets 11 and row 3 gets 10.
    ASSERT_TRUE(DragNames(s, 5, 3, true));
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 3), "Probe-10");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 4), "Probe-11");
    s.Grid.Cell(GridCol::Name, 2) = "X1";
    ASSERT_TRUE(DragNames(s, 2, 1, true));
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 1), "X0") << "never below 0";
    ASSERT_TRUE(DragNames(s, 6, 5, false));
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 5), "S6");
    EXPECT_FALSE(DragNumbers(s, 2, 9)) << "the range must lie in the filled rows";
}

// Counting goes by sample, not by row. Rows 2, 4 and 6 are duplicates and repeat the name above
// them, so rows 1, 3 and 5 become Pat5, Pat6 and Pat7.
TEST_F(ProtocolEditingTest, BiocenoseNameDragNamesSamplesAndTheirDuplicates) {
    ProtocolState s = MakeState(test::Plate96());
    s.Page = 1;
    s.BiocenoseRowCount = 6;
    for (int r = 1; r <= 6; ++r) s.Bio.Cell(BioCol::Name, r) = "old";
    // This grid has its own cells and row count but uses the same row flags as the protocol grid.
    for (int r : {2, 4, 6}) s.RowFlags[r - 1] = kRowDuplicate;
    s.Bio.Cell(BioCol::Name, 1) = "Pat5";
    ASSERT_TRUE(DragBiocenoseNames(s, 1, 6));
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 3), "Pat6");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 5), "Pat7");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 4), "Pat6");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 2), "Pat5");
}

// The filter sees the text already in the cell and whether the point is the decimal separator.
// Column 1 takes digits only, column 6 also takes one separator of the chosen kind, so a second
// point after "1.5" is refused, and column 2 takes letters too.
TEST_F(ProtocolEditingTest, KeyFilterOfNumberAndConcentrationColumns) {
    struct Case {
        int col;
        char key;
        const char* text;
        bool point;
        bool accepted;
    } cases[] = {{1, '7', "", true, true},    {1, 'a', "", true, false},   {1, '.', "", true, false},
                 {6, '.', "1", true, true},   {6, '.', "1.5", true, false}, {6, ',', "1", true, false},
                 {6, ',', "1", false, true},  {6, '\b', "1", true, true},  {2, 'x', "", true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(AcceptGridKey(c.col, c.key, c.text, c.point), c.accepted) << c.col << " '" << c.key << "' " << c.text;
}

// The first test's Change_Test decides between mode 1 (off) and mode 2 (on). The programs differ
// as long as row 2 uses the second test, and agree once both rows point to test 0.
TEST_F(ProtocolEditingTest, AfterTestsAddedLocksTheTestAndWarnsAboutOtherPrograms) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 2, 0);
    s.Grid.Cell(GridCol::Test, 2) = "1";
    AfterTestsAddedResult r = AfterTestsAdded(s, tests, count);
    EXPECT_EQ(s.ChangeTestMode, 1);
    EXPECT_TRUE(r.TestValid);
    EXPECT_EQ(r.Volume, 25);
    EXPECT_TRUE(r.ProgramsDiffer);
    EXPECT_EQ(PlacedWellCount(s), 2);
    tests[0].Change_Test = true;
    s.Grid.Cell(GridCol::Test, 2) = "0";
    r = AfterTestsAdded(s, tests, count);
    EXPECT_EQ(s.ChangeTestMode, 2);
    EXPECT_FALSE(r.ProgramsDiffer);
}

TEST(ProgramCheck, WholeTextsAreCompared) {
    EXPECT_FALSE(ProgramTextsDiffer("XPRG 0 25 0;XCYC 40;XSAV A", "XPRG 0 25 0;XCYC 40;XSAV A"));
    EXPECT_TRUE(ProgramTextsDiffer("XPRG 0 25 0;XCYC 40;XSAV A", "XPRG 0 35 0;XCYC 40;XSAV A"));
    EXPECT_TRUE(ProgramTextsDiffer("XPRG 0 25 0;XCYC 40;XSAV A", "XPRG 0 25 0;XCYC 40;XSAV B"));
    // A command without arguments is dropped before the comparison, so both texts shrink to "XCYC
    // 40" and count as equal.
    EXPECT_FALSE(ProgramTextsDiffer("XPRG ;XCYC 40", "XCYC 40;xsav ")) << "bare command lines are left out";
}

// Twelve pushes into ten places lose the two oldest snapshots, so the pops return 12 down to 3 and
// the eleventh pop fails.
TEST(UndoRing, TenSnapshotsAndNoMore) {
    ProtocolState s = test::MakeState(test::Plate96());
    UndoRing ring;
    for (int i = 1; i <= 12; ++i) {
        s.NumProtocol = "x";
        s.ProtocolRowCount = i;
        PushUndo(ring, s);
    }
    EXPECT_EQ(ring.UndoCount, kUndoDepth);
    for (int i = 12; i >= 3; --i) {
        ASSERT_TRUE(PopUndo(ring, s));
        EXPECT_EQ(s.ProtocolRowCount, i);
    }
    EXPECT_FALSE(PopUndo(ring, s));
    // A failed pop must leave the state as the last successful one restored it.
    EXPECT_EQ(s.ProtocolRowCount, 3);
}

}  // namespace
}  // namespace lumora
