/*
 * Checks the text side of the protocol grids: pasting and copying identifiers, stepping the
 * protocol number, and the hints shown over cells. Pasted or edited names have to respect
 * duplicate blocks, which the row flags describe with row r at index r - 1. The cases compare
 * returned strings or grid cells, and use a copy of the state where a call must change nothing.
 */
#include "protocol/protocol_text_edits.h"

#include <gtest/gtest.h>

#include "protocol/protocol_editing.h"
#include "protocol/protocol_view.h"
#include "protocol_fixture.h"

namespace lumora {
namespace {

using test::FillRows;
using test::MakeState;

// Lines are used up by samples, not by rows: P1 goes to row 3, P2 to row 4, and duplicate row 5
// repeats P2 without taking P3. With only 5 used rows, P3 to P5 have no place.
TEST(ProtocolTextEdits, PasteFillsUsedRowsAndRefusesColumns) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 5);
    s.RowFlags[4] = kRowDuplicate;  // row 5 continues the block of row 4
    ASSERT_TRUE(PasteIdentifiers(s, 3, "P1\r\nP2\r\nP3\r\nP4\r\nP5"));
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 2), "S2");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 3), "P1");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 4), "P2");
    EXPECT_EQ(s.Grid.Cell(GridCol::Name, 5), "P2") << "a duplicate keeps its block's identifier";
    EXPECT_TRUE(s.Grid.Cell(GridCol::Name, 6).empty()) << "the rest is dropped";
    const ProtocolState before = s;
    EXPECT_FALSE(PasteIdentifiers(s, 1, "A\tB\r\nC"));
    EXPECT_EQ(s.Grid, before.Grid) << "a text of several columns changes nothing";
    // An empty text counts as success although nothing is written, unlike a text with tabs, which
    // is refused.
    EXPECT_TRUE(PasteIdentifiers(s, 1, ""));
    EXPECT_EQ(s.Grid, before.Grid);
}

TEST(ProtocolTextEdits, CopyAndCopyBlock) {
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 4);
    // An identifier of blanks only counts as empty, so the block copy ends before row 4 and a copy
    // starting there is empty.
    s.Grid.Cell(GridCol::Name, 4) = "  ";
    EXPECT_EQ(CopyIdentifier(s, 2), "S2");
    EXPECT_EQ(CopyIdentifierBlock(s, 2), "S2\r\nS3\r\n") << "up to the first empty identifier";
    EXPECT_EQ(CopyIdentifierBlock(s, 4), "");
}

TEST(ProtocolTextEdits, BiocenosisIdentifierGoesToTheDuplicatesOfItsBlock) {
    ProtocolState s = MakeState(test::Plate96());
    for (int r = 1; r <= 4; ++r) s.Bio.Cell(BioCol::Name, r) = "old";
    // Rows 2 and 3 continue the block of row 1, while row 4 heads its own.
    s.RowFlags[1] = s.RowFlags[2] = kRowDuplicate;
    s.BiocenoseRowCount = 4;
    s.Bio.Cell(BioCol::Name, 1) = "new";
    EXPECT_TRUE(CopyBiocenoseNameToDuplicates(s, 1));
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 3), "new");
    EXPECT_EQ(s.Bio.Cell(BioCol::Name, 4), "old") << "the next block keeps its own";
    EXPECT_FALSE(CopyBiocenoseNameToDuplicates(s, 2)) << "a duplicate heads nothing";
}

// Only the last group of digits is stepped, and the text around it stays: "7-x-199z" becomes
// "7-x-200z" with the leading 7 untouched. Zero does not go below 0, an empty text starts at 1,
// and a text without digits is returned as it is.
TEST(ProtocolTextEdits, ProtocolNumberStep) {
    struct Case {
        const char* text;
        int direction;
        const char* expected;
    } cases[] = {{"A-09", 1, "A-10"}, {"12B", -1, "11B"}, {"0", -1, "0"}, {"", 1, "1"},
                 {"no digits", 1, "no digits"}, {"7-x-199z", 1, "7-x-200z"}, {"N0", 1, "N1"}};
    for (const Case& c : cases) EXPECT_EQ(StepProtocolNumber(c.text, c.direction), c.expected) << c.text;
}

TEST(ProtocolTextEdits, HintsOfTheGrids) {
    TestTable tests;
    tests[0] = test::MakeTest("FluA", TestKind::Qualitative);
    ProtocolState s = MakeState(test::Plate96());
    FillRows(s, 2);
    s.RowFlags[1] = kRowDuplicate;
    // Entry 0 is the hint of the duplicate button, entries 1 to 6 match the header columns of the
    // same number, and the last entry serves column 9.
    const std::vector<std::string> lines = {"dup", "h1", "h2", "h3", "h4", "h5", "h6", "roles"};
    EXPECT_EQ(ProtocolGridHint(s, tests, 1, lines, 4, 0).Text, "h4");
    EXPECT_EQ(ProtocolGridHint(s, tests, 1, lines, 9, 0).Text, "roles");
    const GridHint button = ProtocolGridHint(s, tests, 1, lines, GridCol::Repeat, 1);
    EXPECT_EQ(button.Text, "dup");
    EXPECT_FALSE(button.Timed);
    EXPECT_TRUE(button.HandCursor);
    EXPECT_EQ(ProtocolGridHint(s, tests, 1, lines, GridCol::Repeat, 2).Text, "") << "a duplicate has no button";
    // With two filled rows the button column also reacts on row 3, the next free row, but not on
    // row 4.
    EXPECT_TRUE(ProtocolGridHint(s, tests, 1, lines, GridCol::Repeat, 3).HandCursor) << "the row after the last";
    EXPECT_FALSE(ProtocolGridHint(s, tests, 1, lines, GridCol::Repeat, 4).HandCursor);
    const GridHint test = ProtocolGridHint(s, tests, 1, lines, GridCol::Test, 1);
    EXPECT_EQ(test.Text, "FluA");
    EXPECT_TRUE(test.Timed);
    s.ChangeTestMode = 1;
    EXPECT_FALSE(ProtocolGridHint(s, tests, 1, lines, GridCol::Repeat, 1).HandCursor);
    s.Bio.Cell(BioCol::Test, 1) = "0";
    // The blanks around the text are there to show that the hint is trimmed.
    s.Bio.Cell(BioCol::FirstChannel, 1) = " DQ2 ";
    EXPECT_EQ(BiocenoseGridHint(s, tests, 1, BioCol::Test, 1).Text, "FluA");
    EXPECT_EQ(BiocenoseGridHint(s, tests, 1, BioCol::FirstChannel, 1).Text, "DQ2");
    EXPECT_EQ(BiocenoseGridHint(s, tests, 1, BioCol::Name, 1).Text, "");
}

}  // namespace
}  // namespace lumora
