/*
 * Drives a ProgramEditor through the calls its form would make, without a window. A program text
 * is first turned into a bracketed form, from which the Blocks list and the grid cells are filled;
 * each edit changes these and the device text is then written anew from them. The tests follow a
 * value along that path and back, and check which cells and buttons are open at each place. Rows
 * count from 1, and each block takes its level rows plus one empty closing row.
 */
#include "programs/program_editor.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "programs/program_file.h"
#include "shell/number_format.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using Lines = std::vector<std::string>;

// Number separators are global to the process and decide how cells are written and read, so each
// test starts with a point and leaves one behind, even if it switched to a comma.
class ProgramEditorTest : public ::testing::Test {
protected:
    void SetUp() override { SetNumberSeparators({".", ""}); }
    void TearDown() override { SetNumberSeparators({".", ""}); }

    // An editor opened with the given program, as a caller hands it in.
    static ProgramEditor Opened(const Lines& program) {
        ProgramEditor e;
        // The text has to be in place before FormShow, which loads it; with nothing there FormShow
        // starts a new empty program.
        e.Block_Code = program;
        e.FormShow();
        return e;
    }

    // Gives columns 1 to 9: number, temperature, minutes, seconds, cycles, measuring, gradient,
    // time step, temperature step. Column 0 is left out.
    static Lines Row(const ProgramEditor& e, int row) {
        Lines cells;
        for (int c = 1; c < kEditorColumns; ++c) cells.push_back(e.Cell(c, row));
        return cells;
    }

    // Types a text into a cell as the grid does, one character at a time.
    static void Type(ProgramEditor& e, int col, int row, const std::string& text) {
        // A failed ASSERT leaves this helper, not the calling test, which then goes on with the
        // cell as it was.
        ASSERT_TRUE(e.GridSelectCell(col, row));
        std::string typed;
        for (const char ch : text) {
            if (e.GridKeyPress(ch) != CharAction::Accept) continue;
            typed += ch;
            // The editor may correct the text after a character, and the next one is added to the
            // corrected text. That is why the returned string replaces what was typed.
            typed = e.GridSetEditText(col, row, typed);
        }
    }
};

// Written just as the editor writes a program, so loading it must not count as a change.
const Lines kTwoLevels = {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 40", "XSAV Test"};

TEST_F(ProgramEditorTest, DeviceTextLoadsThroughTheBracketedFormAndIsWrittenBackUnchanged) {
    ProgramEditor e = Opened(kTwoLevels);
    // [PROGRAM] holds block count, volume, first header value and gradient type; [BLOCK] holds
    // kind, level count and cycles. In [LEVEL] the temperature is in tenths, so 9500 becomes 950,
    // and the flag moves to third place, followed by gradient, time step and temperature step.
    EXPECT_EQ(e.Block_Code, (Lines{"[PROGRAM] 1 25 0 0", "[BLOCK] 0 2 40", "[LEVEL] 950 15 0 0 0 0",
                                   "[LEVEL] 600 30 1 0 0 0"}));
    EXPECT_EQ(e.Name_Program, "Test");
    EXPECT_EQ(Row(e, 1), (Lines{"1", "95.0", "0", "15", "40", "", "", "", ""}));
    EXPECT_EQ(Row(e, 2), (Lines{"", "60.0", "0", "30", "", "1", "", "", ""}));
    // Row 3 is the closing row of the block: it holds nine empty cells and belongs to no level.
    EXPECT_EQ(Row(e, 3), Lines(9));
    EXPECT_EQ(e.DeviceText, kTwoLevels);
    EXPECT_FALSE(e.ProgramModified);
}

TEST_F(ProgramEditorTest, TextFormsTableOfPrograms) {
    struct Case {
        const char* what;
        Lines device;
        Lines bracketed;
        Lines writtenBack;  // empty: unchanged
    };
    // Several cases lose something on the way through the grid. With gradient type 5, 25 is 0.25
    // °C, shown as 0.3 and written back as 30. 9505 becomes 950 tenths and returns as 9500. Type 6
    // gains an XTCH line made from the single gradient value, while type 0 loses the one it had.
    const Case cases[] = {
        {"melting flag makes kind 3, hold block before its level",
         {"XPRG 1 30 0", "XLEV 6500 15 -50 0 0 2", "XCYC 50", "XLEV 2500 10 0 0 0 0", "XHLD", "XSAV M"},
         {"[PROGRAM] 2 30 1 0", "[BLOCK] 3 1 50", "[LEVEL] 650 15 2 0 0 -50", "[BLOCK] 1 1 1", "[LEVEL] 250 10 0 0 0 0"},
         {}},
        {"pause block",
         {"XPRG 0 35 0", "XLEV 5000 10 0 0 0 0", "XPAU", "XLEV 9500 5 0 0 0 0", "XCYC 2", "XSAV P"},
         {"[PROGRAM] 2 35 0 0", "[BLOCK] 2 1 1", "[LEVEL] 500 10 0 0 0 0", "[BLOCK] 0 1 2", "[LEVEL] 950 5 0 0 0 0"},
         {}},
        {"gradient type 5: hundredths shown with one decimal",
         {"XPRG 0 25 5", "XLEV 9500 15 0 0 25 0", "XCYC 1", "XSAV G"},
         {"[PROGRAM] 1 25 0 5", "[BLOCK] 0 1 1", "[GRADIENT] 0 25 0 0 0 0", "[LEVEL] 950 15 0 25 0 0"},
         {"XPRG 0 25 5", "XLEV 9500 15 0 0 30 0", "XCYC 1", "XSAV G"}},
        {"gradient type 6 writes its zone line",
         {"XPRG 0 25 6", "XLEV 9500 15 0 0 25 0", "XCYC 1", "XSAV G"},
         {"[PROGRAM] 1 25 0 6", "[BLOCK] 0 1 1", "[GRADIENT] 0 25 0 0 0 0", "[LEVEL] 950 15 0 25 0 0"},
         {"XPRG 0 25 6", "XTCH 0 25 0 0 0 0", "XLEV 9500 15 0 0 25 0", "XCYC 1", "XSAV G"}},
        {"zone line of zeros drops the gradient value",
         {"XPRG 0 25 2", "XTCH 0 0 0 0 0 0", "XLEV 9500 15 0 0 40 0", "XCYC 1", "XSAV Z"},
         {"[PROGRAM] 1 25 0 2", "[BLOCK] 0 1 1", "[LEVEL] 950 15 0 0 0 0"},
         {"XPRG 0 25 2", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XSAV Z"}},
        {"gradient type 2 keeps a zone line with its level",
         {"XPRG 0 25 2", "XTCH 10 20 30 40 50 60", "XLEV 9500 15 0 0 40 0", "XCYC 1", "XSAV Z"},
         {"[PROGRAM] 1 25 0 2", "[BLOCK] 0 1 1", "[GRADIENT] 10 20 30 40 50 60", "[LEVEL] 950 15 0 40 0 0"},
         {}},
        {"gradient type 0 never writes a zone line",
         {"XPRG 0 25 0", "XTCH 10 20 30 40 50 60", "XLEV 9500 15 0 0 40 0", "XCYC 1", "XSAV Z"},
         {"[PROGRAM] 1 25 0 0", "[BLOCK] 0 1 1", "[GRADIENT] 10 20 30 40 50 60", "[LEVEL] 950 15 0 40 0 0"},
         {"XPRG 0 25 0", "XLEV 9500 15 0 0 40 0", "XCYC 1", "XSAV Z"}},
        {"hundredths of a degree are dropped",
         {"XPRG 0 25 0", "XLEV 9505 15 0 0 0 0", "XCYC 1", "XSAV T"},
         {"[PROGRAM] 1 25 0 0", "[BLOCK] 0 1 1", "[LEVEL] 950 15 0 0 0 0"},
         {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XSAV T"}},
        {"header value 3 reads as 0",
         {"XPRG 3 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XSAV T"},
         {"[PROGRAM] 1 25 3 0", "[BLOCK] 0 1 1", "[LEVEL] 950 15 0 0 0 0"},
         {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XSAV T"}},
        {"negative header value reads as 0",
         {"XPRG -1 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XSAV T"},
         {"[PROGRAM] 1 25 -1 0", "[BLOCK] 0 1 1", "[LEVEL] 950 15 0 0 0 0"},
         {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XSAV T"}},
        {"time and temperature increments",
         {"XPRG 0 25 0", "XLEV 9500 15 30 25 0 1", "XCYC 10", "XSAV I"},
         {"[PROGRAM] 1 25 0 0", "[BLOCK] 0 1 10", "[LEVEL] 950 15 1 0 25 30"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramEditor e = Opened(c.device);
        EXPECT_EQ(e.Block_Code, c.bracketed);
        EXPECT_EQ(e.DeviceText, c.writtenBack.empty() ? c.device : c.writtenBack);
        // A program counts as modified as soon as the editor would write it differently, even if
        // the user has touched nothing.
        EXPECT_EQ(e.ProgramModified, !c.writtenBack.empty());
    }
}

TEST_F(ProgramEditorTest, GridShowsIncrementsAndGradientsWithTheirDecimals) {
    ProgramEditor g5 = Opened({"XPRG 0 25 5", "XLEV 9500 15 0 0 25 0", "XCYC 1", "XSAV G"});
    // The same 25 means hundredths for type 5, rounded to 0.3, and tenths for type 6, shown as
    // 2.5.
    EXPECT_EQ(g5.Cell(kColGradient, 1), "0.3");
    ProgramEditor g6 = Opened({"XPRG 0 25 6", "XLEV 9500 15 0 0 25 0", "XCYC 1", "XSAV G"});
    EXPECT_EQ(g6.Cell(kColGradient, 1), "2.5");
    // 75 s is split into 1 minute and 15 seconds. The time step 25 is in tenths of a second, the
    // temperature step -30 in hundredths of a degree.
    ProgramEditor incr = Opened({"XPRG 0 25 0", "XLEV 9500 75 -30 25 0 1", "XCYC 10", "XSAV I"});
    EXPECT_EQ(Row(incr, 1), (Lines{"1", "95.0", "1", "15", "10", "1", "", "2.5", "-0.30"}));
    // The optional columns open by themselves when the loaded program uses them.
    EXPECT_TRUE(incr.ColumnShown[kColTimeIncr]);
    EXPECT_TRUE(incr.ColumnShown[kColTempIncr]);
    EXPECT_FALSE(incr.ColumnShown[kColGradient]);
}

TEST_F(ProgramEditorTest, TextsThatAreNoProgramLoadNothing) {
    const Lines cases[] = {
        {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 40"},                 // no XSAV
        {"[BLOCK] 0 1 1", "[LEVEL] 950 15 0 0 0 0"},                        // no [PROGRAM]
        {"[PROGRAM] 0 25 0 0"},                                             // no blocks
        {"[PROGRAM] 2 25 0 0", "[BLOCK] 0 1 1", "[LEVEL] 950 15 0 0 0 0"},  // a block missing
        {"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 15 0 0 0 0", "XHLD", "XSAV H"},  // hold of two levels
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.front());
        ProgramEditor e;
        e.Block_Code = text;
        // Called directly, because FormShow gives an editor without a program an empty block of
        // its own.
        EXPECT_FALSE(e.LoadProgramText());
        // A refused text must leave neither blocks nor cells behind, even if its first lines were
        // good.
        EXPECT_TRUE(e.Blocks.empty());
        EXPECT_EQ(e.Cell(kColTemp, 1), "");
    }
}

TEST_F(ProgramEditorTest, ShowWithoutProgramGivesOneEmptyCycleBlockAndAsksForTemplates) {
    ProgramEditor e;
    // The result true asks the caller to offer templates.
    EXPECT_TRUE(e.FormShow());
    ASSERT_EQ(e.Blocks.size(), 1u);
    EXPECT_EQ(e.Blocks[0].Kind, kBlockCycle);
    EXPECT_EQ(e.Blocks[0].FirstRow, 1);
    // EndRow is the closing row, so the levels of a block are the rows from FirstRow up to but not
    // including EndRow.
    EXPECT_EQ(e.Blocks[0].EndRow, 2);
    // A new row has "0" in the measuring column where a loaded one has an empty cell. Both mean
    // that the level does not measure.
    EXPECT_EQ(Row(e, 1), (Lines{"1", "", "0", "0", "1", "0", "", "", ""}));
    EXPECT_TRUE(e.HasEmptyLevel);
    // No block can be added while a level still lacks its temperature; there is also nothing to
    // write as device text yet.
    EXPECT_FALSE(e.Controls.AddBlock);
    EXPECT_FALSE(e.WriteDeviceText());
    EXPECT_FALSE(e.ProgramModified);
}

TEST_F(ProgramEditorTest, AddingBlocksBeforeAndAfterMovesAndRenumbers) {
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XLEV 6000 30 0 0 0 1", "XLEV 7200 30 0 0 0 0",
                              "XCYC 40", "XSAV T"});
    // Before the first block: the new block is number 1, the others move down two rows.
    e.AddAfter = false;
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 1));
    // Two rows are inserted, the level and its closing row. The old first block moves from row 1
    // to 3 and the second from row 3 to 5.
    ASSERT_TRUE(e.AddBlock_ButtonClick());
    ASSERT_EQ(e.Blocks.size(), 3u);
    EXPECT_EQ(e.Row, 1);
    EXPECT_EQ(Row(e, 1), (Lines{"1", "", "0", "0", "1", "0", "", "", ""}));
    EXPECT_EQ(Row(e, 2), Lines(9));
    EXPECT_EQ(Row(e, 3), (Lines{"2", "95.0", "0", "15", "1", "", "", "", ""}));
    EXPECT_EQ(Row(e, 5), (Lines{"3", "60.0", "0", "30", "40", "1", "", "", ""}));
    EXPECT_EQ(e.Blocks[2].FirstRow, 5);
    EXPECT_EQ(e.Blocks[2].EndRow, 7);
    EXPECT_TRUE(e.HasEmptyLevel);

    // From a closing row the new block always goes after that block.
    Type(e, kColTemp, 1, "50");
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 4));
    // AddAfter is still false, but row 4 is a closing row and so belongs to the block above it.
    // The new block takes rows 5 and 6, and the last one moves to 7.
    ASSERT_TRUE(e.AddBlock_ButtonClick());
    ASSERT_EQ(e.Blocks.size(), 4u);
    EXPECT_EQ(e.Blocks[2].FirstRow, 5);
    EXPECT_EQ(e.Blocks[2].Number, 3);
    EXPECT_EQ(e.Blocks[3].FirstRow, 7);
    EXPECT_EQ(e.Blocks[3].Number, 4);
    EXPECT_EQ(e.Cell(kColNumber, 7), "4");
    EXPECT_EQ(e.Cell(kColTemp, 7), "60.0");
    EXPECT_EQ(e.Cell(kColTemp, 8), "72.0");
    EXPECT_EQ(Row(e, 9), Lines(9));
    EXPECT_EQ(e.Blocks[3].EndRow, 9);
}

TEST_F(ProgramEditorTest, AddingLevelsInsertsRowsInTheBlock) {
    ProgramEditor e = Opened(kTwoLevels);
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 1));
    // With AddAfter left as it is by default, the new row goes below the selected one and the
    // cursor follows to it.
    ASSERT_TRUE(e.AddString_ButtonClick());
    EXPECT_EQ(e.Row, 2);
    EXPECT_EQ(Row(e, 2), (Lines{"", "", "0", "0", "", "0", "", "", ""}));
    EXPECT_EQ(e.Cell(kColTemp, 3), "60.0");
    EXPECT_EQ(e.Blocks[0].EndRow, 4);
    EXPECT_TRUE(e.HasEmptyLevel);
    // The level without temperature is not part of the device text yet.
    EXPECT_EQ(e.DeviceText, kTwoLevels);
    Type(e, kColTemp, 2, "72");
    // The level joins the device text with its temperature, even though its time is still 0 s.
    EXPECT_EQ(e.DeviceText[2], "XLEV 7200 0 0 0 0 0");

    // Before the first level the new row starts as any new level; the block keeps its number
    // and cycle count.
    ProgramEditor before = Opened(kTwoLevels);
    before.AddAfter = false;
    ASSERT_TRUE(before.GridSelectCell(kColTemp, 1));
    ASSERT_TRUE(before.AddString_ButtonClick());
    // The cells for number and cycles are empty in the new first row; the Blocks record still
    // holds 1 and 40, and the text below still ends the block with XCYC 40.
    EXPECT_EQ(Row(before, 1), (Lines{"", "", "0", "0", "", "0", "", "", ""}));
    EXPECT_EQ(before.Cell(kColTemp, 2), "95.0");
    EXPECT_EQ(before.Blocks[0].Number, 1);
    EXPECT_EQ(before.Blocks[0].Cycles, 40);
    Type(before, kColTemp, 1, "50");
    EXPECT_EQ(before.DeviceText, (Lines{"XPRG 0 25 0", "XLEV 5000 0 0 0 0 0", "XLEV 9500 15 0 0 0 0",
                                        "XLEV 6000 30 0 0 0 1", "XCYC 40", "XSAV Test"}));
}

TEST_F(ProgramEditorTest, DeletingLevels) {
    // The only level of the only block is reset in place: the increment columns stay.
    ProgramEditor only = Opened({"XPRG 0 25 0", "XLEV 6000 15 -50 0 0 2", "XCYC 80", "XSAV T"});
    ASSERT_EQ(only.Blocks[0].Kind, kBlockMelting);
    ASSERT_EQ(only.Cell(kColTempIncr, 1), "-0.50");
    only.DeleteString_ButtonClick();
    ASSERT_EQ(only.Blocks.size(), 1u);
    EXPECT_EQ(only.Blocks[0].Kind, kBlockCycle);
    // An editor is never left without a block, so the row is emptied instead of removed. The
    // melting block falls back to a cycling block with one cycle.
    EXPECT_EQ(Row(only, 1), (Lines{"1", "", "0", "0", "1", "0", "0", "", "-0.50"}));

    // The last level of another block removes the block; later blocks are renumbered.
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XLEV 6000 30 0 0 0 1", "XCYC 40",
                              "XLEV 5000 10 0 0 0 0", "XPAU", "XSAV T"});
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 1));
    // The level and its closing row both go, so the following blocks move up two rows.
    e.DeleteString_ButtonClick();
    ASSERT_EQ(e.Blocks.size(), 2u);
    EXPECT_EQ(e.Blocks[0].Number, 1);
    EXPECT_EQ(e.Blocks[0].FirstRow, 1);
    EXPECT_EQ(e.Blocks[1].Number, 2);
    EXPECT_EQ(e.Blocks[1].FirstRow, 3);
    EXPECT_EQ(e.Cell(kColNumber, 1), "1");
    EXPECT_EQ(e.Cell(kColNumber, 3), "2");
    // The rows set free at the bottom have to be cleared, or the old last block would still be
    // seen there.
    EXPECT_EQ(Row(e, 5), Lines(9));
    EXPECT_EQ(e.DeviceText,
              (Lines{"XPRG 0 25 0", "XLEV 6000 30 0 0 0 1", "XCYC 40", "XLEV 5000 10 0 0 0 0", "XPAU", "XSAV T"}));

    // The first of several levels: number and cycles move into the new first row.
    ProgramEditor two = Opened(kTwoLevels);
    two.DeleteString_ButtonClick();
    EXPECT_EQ(Row(two, 1), (Lines{"1", "60.0", "0", "30", "40", "1", "", "", ""}));
    EXPECT_EQ(two.Blocks[0].EndRow, 2);

    // Deleting the block deletes every level of it.
    ProgramEditor block = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 40",
                                  "XLEV 5000 10 0 0 0 0", "XPAU", "XSAV T"});
    ASSERT_TRUE(block.GridSelectCell(kColTemp, 2));
    // Any level row of the block will do as the selected one; here it is the second.
    block.DeleteBlock_ButtonClick();
    ASSERT_EQ(block.Blocks.size(), 1u);
    EXPECT_EQ(block.Blocks[0].Kind, kBlockPause);
    EXPECT_EQ(block.DeviceText, (Lines{"XPRG 0 25 0", "XLEV 5000 10 0 0 0 0", "XPAU", "XSAV T"}));
}

TEST_F(ProgramEditorTest, ChangingAOneLevelBlockToMeltingSetsItsSteps) {
    struct Case {
        const char* temperature;
        Lines row;
        int cycles;
    };
    // 60 °C gets 80 steps of -0.5, down to 20. 40 °C gets 100 steps of +0.5, up to 90. An empty
    // temperature becomes 90 with 100 steps of -0.5, down to 40.
    const Case cases[] = {
        {"60", {"1", "60.0", "0", "15", "80", "2", "", "", "-0.5"}, 80},
        {"40", {"1", "40.0", "0", "15", "100", "2", "", "", "0.5"}, 100},
        {"", {"1", "90", "0", "15", "100", "2", "", "", "-0.5"}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.temperature);
        ProgramEditor e;
        e.FormShow();
        if (*c.temperature) Type(e, kColTemp, 1, c.temperature);
        e.ChangeKind(kBlockMelting);
        EXPECT_EQ(Row(e, 1), c.row);
        EXPECT_EQ(e.Blocks[0].Cycles, c.cycles);
        EXPECT_TRUE(e.ColumnShown[kColTempIncr]);
    }
    ProgramEditor e;
    e.FormShow();
    Type(e, kColTemp, 1, "60");
    e.ChangeKind(kBlockMelting);
    // A new program has a volume of 35 and no name yet, so its last line ends in a blank after
    // XSAV. The step of -0.5 °C is written as -50 and the melting kind as flag 2.
    EXPECT_EQ(e.DeviceText, (Lines{"XPRG 0 35 0", "XLEV 6000 15 -50 0 0 2", "XCYC 80", "XSAV "}));
}

TEST_F(ProgramEditorTest, ChangingKindsToHoldPauseAndBack) {
    ProgramEditor e;
    e.FormShow();
    e.ChangeKind(kBlockHold);
    // An empty temperature becomes 25.0 for a hold, and the cycles cell shows a word instead of a
    // count.
    EXPECT_EQ(Row(e, 1), (Lines{"1", "25.0", "0", "10", "хранение", "0", "", "", ""}));
    e.ChangeKind(kBlockPause);
    // The pause keeps the 25.0 already there. Its own default of 36.6 is used for an empty cell,
    // as the comma case below shows.
    EXPECT_EQ(Row(e, 1), (Lines{"1", "25.0", "0", "10", "пауза", "0", "", "", ""}));
    e.ChangeKind(kBlockCycle);
    // Going back to cycling clears the time and sets one cycle, but keeps the temperature.
    EXPECT_EQ(Row(e, 1), (Lines{"1", "25.0", "0", "0", "1", "0", "", "", ""}));
    // On a block's closing row there is no level to rewrite.
    ProgramEditor two = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XLEV 6000 30 0 0 0 1", "XCYC 40",
                                "XSAV T"});
    // Sets the row directly, because on a closing row the kind buttons are off and ChangeKind
    // itself is to be tested.
    two.Row = 2;
    two.ChangeKind(kBlockPause);
    EXPECT_EQ(two.Blocks[0].Kind, kBlockCycle);
    EXPECT_EQ(Row(two, 1), (Lines{"1", "95.0", "0", "15", "1", "", "", "", ""}));
    EXPECT_EQ(Row(two, 2), Lines(9));

    SetNumberSeparators({",", ""});
    ProgramEditor comma;
    comma.FormShow();
    comma.ChangeKind(kBlockPause);
    EXPECT_EQ(comma.Cell(kColTemp, 1), "36,6");
    // The cell is written and read with the comma, yet the device text holds plain hundredths:
    // "36,6" becomes 3660.
    EXPECT_EQ(comma.DeviceText, (Lines{"XPRG 0 35 0", "XLEV 3660 10 0 0 0 0", "XPAU", "XSAV "}));
}

TEST_F(ProgramEditorTest, TypedValuesAreKeptInTheirRanges) {
    struct Case {
        int col;
        const char* typed;
        const char* cell;
        bool beep;
    };
    // Limits are 100 °C, 999 minutes and 60 seconds, each still allowed itself. Going over a limit
    // beeps; rounding 1.25 to 1.3 and dropping a lone point do not.
    const Case cases[] = {
        {kColTemp, "150", "100.0", true}, {kColTemp, "12.34", "12.3", false}, {kColTemp, "101.5", "100.0", true},
        {kColTemp, "1.25", "1.3", false},  {kColTemp, ".", "", false},        {kColSeconds, "75", "60", true},
        {kColSeconds, "60", "60", false},  {kColMinutes, "1000", "999", true}, {kColMinutes, "999", "999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ProgramEditor e = Opened(kTwoLevels);
        ASSERT_TRUE(e.GridSelectCell(c.col, 2));
        // The loaded cell holds "60.0". Its point would make a typed point the second one, so the
        // cell is emptied first.
        e.GridSetEditText(c.col, 2, "");
        bool beeped = false;
        std::string typed;
        for (const char ch : std::string(c.typed)) {
            if (e.GridKeyPress(ch) != CharAction::Accept) continue;
            typed += ch;
            bool beep = false;
            typed = e.GridSetEditText(c.col, 2, typed, &beep);
            // The limit may be passed before the last character, so a beep at any character has to
            // be remembered.
            beeped = beeped || beep;
        }
        EXPECT_EQ(e.Cell(c.col, 2), c.cell);
        EXPECT_EQ(beeped, c.beep);
    }
}

TEST_F(ProgramEditorTest, LeavingACellWritesWholeNumbersAndTheCycleCountFieldKeepsItsBounds) {
    ProgramEditor e = Opened(kTwoLevels);
    ASSERT_TRUE(e.GridSelectCell(kColMinutes, 2));
    e.GridSetEditText(kColMinutes, 2, "07");
    e.GridSetEditText(kColMinutes, 2, "");
    // The cell is tidied when another one is selected, not while typing: an empty number becomes 0
    // and "07" becomes 7.
    ASSERT_TRUE(e.GridSelectCell(kColSeconds, 2));
    EXPECT_EQ(e.Cell(kColMinutes, 2), "0");
    e.GridSetEditText(kColSeconds, 2, "07");
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 2));
    EXPECT_EQ(e.Cell(kColSeconds, 2), "7");

    ASSERT_TRUE(e.GridSelectCell(kColCycles, 1));
    EXPECT_TRUE(e.Controls.CycleField);
    // Returns the corrected text for the field. Counts are held between 1 and 999, so 1500 becomes
    // 999 and 0 becomes 1.
    EXPECT_EQ(e.Memo_CountCycleChange("1500"), "999");
    EXPECT_EQ(e.Blocks[0].Cycles, 999);
    e.Memo_CountCycleChange("0");
    EXPECT_EQ(e.Blocks[0].Cycles, 1);
    e.Memo_CountCycleChange("45");
    EXPECT_EQ(e.Cell(kColCycles, 1), "45");
    EXPECT_EQ(e.DeviceText[3], "XCYC 45");
}

TEST_F(ProgramEditorTest, ACycleBlockMeasuresAtOneLevelAtMost) {
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 1", "XLEV 6000 30 0 0 0 0", "XCYC 40", "XSAV T"});
    // Row 1 measures already, so the click on row 2 does nothing. The old mark has to be taken off
    // first; it is not moved.
    e.GridMouseDown(kColMeasure, 2, true);
    EXPECT_EQ(e.Cell(kColMeasure, 2), "");
    e.GridMouseDown(kColMeasure, 1, true);
    EXPECT_EQ(e.Cell(kColMeasure, 1), "");
    e.GridMouseDown(kColMeasure, 2, true);
    EXPECT_EQ(e.Cell(kColMeasure, 2), "1");
    EXPECT_EQ(e.DeviceText[2], "XLEV 6000 30 0 0 0 1");
}

TEST_F(ProgramEditorTest, NameAndVolumeRules) {
    ProgramEditor e = Opened(kTwoLevels);
    auto warnings = e.Name_ProgramChange("ABCDEFGHIJKLMNO");
    EXPECT_EQ(warnings, std::vector<NameWarning>{NameWarning::TooLong});
    // Cut to 14 characters, the same limit the upload keeps for device 2.
    EXPECT_EQ(e.Name_Program, "ABCDEFGHIJKLMN");
    EXPECT_EQ(e.DeviceText.back(), "XSAV ABCDEFGHIJKLMN");
    EXPECT_TRUE(e.ProgramModified);
    warnings = e.Name_ProgramChange("Тест");
    EXPECT_EQ(warnings, std::vector<NameWarning>{NameWarning::NotLatin});
    // A name with other than Latin letters is replaced as a whole, not stripped of the wrong
    // letters.
    EXPECT_EQ(e.Name_Program, "example");
    e.Name_ProgramChange("Test");
    // The modified flag comes from comparing texts: with the old name back the program is
    // unmodified again.
    EXPECT_FALSE(e.ProgramModified);

    e.Volume_pumpChange("150");
    EXPECT_EQ(e.Volume_pump, "100");
    e.Volume_pumpChange("2x");
    // A text that is not a number falls back to 35, while a number that is too large is set to
    // 100.
    EXPECT_EQ(e.Volume_pump, "35");
    EXPECT_EQ(e.DeviceText.front(), "XPRG 0 35 0");
}

TEST_F(ProgramEditorTest, AProgramLaidOutOtherwiseCountsAsModifiedOnceLoaded) {
    // The same program in bracketed form is still another text than the device form, so it would
    // be written differently and counts as modified.
    ProgramEditor bracketed = Opened({"[PROGRAM] 1 25 0 0", "[BLOCK] 0 2 40", "[LEVEL] 950 15 0 0 0 0",
                                      "[LEVEL] 600 30 1 0 0 0"});
    EXPECT_TRUE(bracketed.ProgramModified);
    EXPECT_EQ(bracketed.DeviceText.front(), "XPRG 0 25 0");
    // Two blanks in "XCYC  40" are enough, since the comparison is by text and not by value.
    ProgramEditor spaced = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC  40", "XSAV Test"});
    EXPECT_TRUE(spaced.ProgramModified);
}

TEST_F(ProgramEditorTest, ChartProfileOfOneCycleBlock) {
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 9500 10 0 0 0 0", "XLEV 6000 30 0 0 0 0", "XCYC 40", "XSAV T"});
    const auto& b = e.Blocks[0];
    // The first plateau ends at 10 s. Falling from 95 to 60 °C at 2 °C/s takes 17.5 s, cut to 17,
    // so the second starts at 27 and ends at 57.
    EXPECT_EQ(b.PlateauStarts, (Lines{"0", "27"}));
    EXPECT_EQ(b.ChartSpan, 57);
    EXPECT_TRUE(e.Chart.BlockEnds.empty());
    ASSERT_FALSE(e.Chart.Profile.empty());
    EXPECT_EQ(e.Chart.Profile.front().X, 0);
    EXPECT_EQ(e.Chart.Profile.front().Color, kColorGreen);
    // A plateau has one point for each second, so points 0 to 10 lie at 0 to 10 s. The ramp has no
    // points between: point 11 is already at 27 s.
    EXPECT_EQ(e.Chart.Profile[10].X, 10);
    EXPECT_EQ(e.Chart.Profile[10].Color, kColorRed);
    EXPECT_EQ(e.Chart.Profile[11].X, 27);
    EXPECT_DOUBLE_EQ(e.Chart.Profile[11].T, 60.0);
    EXPECT_EQ(e.Chart.Profile[11].Color, kColorGreen);
    EXPECT_EQ(e.Chart.Profile.back().X, 57);
    EXPECT_EQ(e.Chart.AxisMax, 57);
    EXPECT_EQ(e.LevelRowAtTime(5), 1);
    EXPECT_EQ(e.LevelRowAtTime(40), 2);
    // 20 s lies on the ramp between 10 and 27 s, where there is no level to take hold of, so the
    // answer is 0.
    EXPECT_EQ(e.LevelRowAtTime(20), 0);
}

TEST_F(ProgramEditorTest, HoldAndPauseBlocksShareThreeSeventhsOfTheCyclingTime) {
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 5000 10 0 0 0 0", "XPAU", "XLEV 9500 100 0 0 0 0",
                              "XLEV 6000 600 0 0 0 1", "XCYC 40", "XLEV 2500 10 0 0 0 0", "XHLD", "XSAV T"});
    // The cycling levels last 100 + 600 = 700 s, counted for one cycle. Three sevenths are 300 s,
    // and the two blocks get 150 each. Durations keeps the real time next to the drawn one.
    EXPECT_EQ(e.Blocks[0].Durations, (Lines{"10", "150"}));
    EXPECT_EQ(e.Blocks[2].Durations, (Lines{"10", "150"}));
    EXPECT_EQ(e.Blocks[0].ChartSpan, 150);
    EXPECT_EQ(e.Chart.BlockEnds.size(), 3u);
    EXPECT_EQ(e.Chart.BlockEnds.front(), 150);
    // The pause's ramp to 95 °C: (95 - 50) / 3 = 15 s.
    EXPECT_EQ(e.Blocks[1].PlateauStarts.front(), "165");
    // The written program keeps the real times of hold and pause.
    EXPECT_EQ(e.DeviceText[1], "XLEV 5000 10 0 0 0 0");
}

TEST_F(ProgramEditorTest, DragStepsAndTheDraggedLevel) {
    // Detail 1 goes to the nearest half degree, detail 0 cuts to whole degrees, so 72.8 gives 72,
    // and detail 2 keeps the hundredths. Results stay within 0 and 100.
    EXPECT_DOUBLE_EQ(DragStepTemperature(72.8, 1), 73.0);
    EXPECT_DOUBLE_EQ(DragStepTemperature(72.6, 1), 72.5);
    EXPECT_DOUBLE_EQ(DragStepTemperature(72.2, 1), 72.0);
    EXPECT_DOUBLE_EQ(DragStepTemperature(72.8, 0), 72.0);
    EXPECT_DOUBLE_EQ(DragStepTemperature(72.86, 2), 72.86);
    EXPECT_DOUBLE_EQ(DragStepTemperature(130.0, 2), 100.0);
    EXPECT_DOUBLE_EQ(DragStepTemperature(-3.0, 0), 0.0);

    ProgramEditor e = Opened(kTwoLevels);
    // At 40 s the chart shows the second plateau, which runs from 27 to 57 s, so row 2 is the one
    // dragged.
    e.DraggedRow = e.LevelRowAtTime(40);
    e.DraggingLevel = true;
    e.DragLevelTo(72.6, 1);
    EXPECT_EQ(e.Cell(kColTemp, 2), "72.5");
    // Dragging writes the cell and the device text at once: 72.6 goes to 72.5 and is written as
    // 7250.
    EXPECT_EQ(e.DeviceText[2], "XLEV 7250 30 0 0 0 1");
}

TEST_F(ProgramEditorTest, SelectionRulesOfRowsAndKinds) {
    // Block 1 takes rows 1 and 2 with closing row 3, block 2 takes row 4 with closing row 5.
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 40",
                              "XLEV 5000 10 0 0 0 0", "XCYC 1", "XSAV T"});
    EXPECT_FALSE(e.GridSelectCell(kColNumber, 1));
    EXPECT_FALSE(e.GridSelectCell(kColTemp, 5));  // the last closing row
    EXPECT_FALSE(e.GridSelectCell(kColTemp, 6));
    // A closing row between blocks can be selected, because a new block can be added from there;
    // the other controls checked are off.
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 3));  // a closing row
    EXPECT_FALSE(e.Controls.DeleteString);
    EXPECT_FALSE(e.Controls.DeleteBlock);
    EXPECT_FALSE(e.Controls.NormalType);
    EXPECT_FALSE(e.Controls.PausaType);
    EXPECT_FALSE(e.Controls.StorageType);
    EXPECT_FALSE(e.Controls.GridEditing);
    EXPECT_FALSE(e.Controls.AddString);
    EXPECT_TRUE(e.Controls.AddBlock);

    ASSERT_TRUE(e.GridSelectCell(kColTemp, 1));  // a two-level block
    EXPECT_TRUE(e.Controls.NormalType);
    // Pause, hold and melting blocks have one level, so these kinds are closed to a block with
    // two.
    EXPECT_FALSE(e.Controls.PausaType);
    EXPECT_FALSE(e.Controls.CurveMeltingType);
    EXPECT_TRUE(e.Controls.GridEditing);
    EXPECT_TRUE(e.Controls.AddString);

    ASSERT_TRUE(e.GridSelectCell(kColTemp, 4));  // the last one-level block
    EXPECT_TRUE(e.Controls.PausaType);
    EXPECT_TRUE(e.Controls.StorageType);
    ASSERT_TRUE(e.GridSelectCell(kColCycles, 4));
    // The cycle count is typed in a field of its own laid over the cell, so the grid itself stays
    // closed for editing there.
    EXPECT_FALSE(e.Controls.GridEditing);
    EXPECT_TRUE(e.Controls.CycleField);

    // A click on the header selects row 1; below the program nothing happens.
    EXPECT_TRUE(e.GridMouseDown(kColSeconds, 0, true));
    EXPECT_EQ(e.Row, 1);
    EXPECT_EQ(e.Col, kColSeconds);
    EXPECT_FALSE(e.GridMouseDown(kColTemp, 7, false));
    EXPECT_EQ(e.Row, 1);

    // A hold block: no adding at all, minutes not typed.
    ProgramEditor hold = Opened({"XPRG 0 25 0", "XLEV 2500 10 0 0 0 0", "XHLD", "XSAV H"});
    ASSERT_TRUE(hold.GridSelectCell(kColMinutes, 1));
    // A hold has no set end, so nothing can follow it in its block or after it.
    EXPECT_FALSE(hold.Controls.AddBlock);
    EXPECT_FALSE(hold.Controls.AddString);
    EXPECT_FALSE(hold.Controls.GridEditing);
}

TEST_F(ProgramEditorTest, EnterWalksThroughTheProgram) {
    ProgramEditor e;
    e.FormShow();
    Type(e, kColTemp, 1, "95");
    // Enter follows the order in which a level is filled in: temperature, minutes, seconds.
    EXPECT_TRUE(e.GridKeyDown(EditorKey::Enter, false, false).Handled);
    EXPECT_EQ(e.Col, kColMinutes);
    e.GridKeyDown(EditorKey::Enter, false, false);
    EXPECT_EQ(e.Col, kColSeconds);
    e.GridSetEditText(kColSeconds, 1, "15");
    // Seconds of the last level of the last block: a new level, cursor on its temperature.
    e.GridKeyDown(EditorKey::Enter, false, false);
    EXPECT_EQ(e.Blocks[0].EndRow, 3);
    EXPECT_EQ(e.Row, 2);
    EXPECT_EQ(e.Col, kColTemp);
    // Enter on its empty temperature removes it and lands on the cycle count.
    e.GridKeyDown(EditorKey::Enter, false, false);
    EXPECT_EQ(e.Blocks[0].EndRow, 2);
    EXPECT_EQ(e.Row, 1);
    EXPECT_EQ(e.Col, kColCycles);
    EXPECT_TRUE(e.GridKeyDown(EditorKey::Enter, false, false).OpenCycleField);
    // Enter in the cycle-count field of the last, complete cycle block starts a new block.
    e.Memo_CountCycleChange("35");
    // The new block starts at row 3, since row 1 is the level and row 2 the closing row of the
    // first block.
    EXPECT_TRUE(e.Memo_CountCycleKey(EditorKey::Enter));
    ASSERT_EQ(e.Blocks.size(), 2u);
    EXPECT_EQ(e.Row, 3);
    EXPECT_EQ(e.Col, kColTemp);
    EXPECT_EQ(e.Blocks[0].Cycles, 35);
}

TEST_F(ProgramEditorTest, KeysBetweenTheOptionalColumnsAndOnTheCycleCount) {
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 40",
                              "XLEV 5000 10 0 0 0 0", "XLEV 5000 10 0 0 0 0", "XCYC 1", "XSAV T"});
    // Shows the gradient and temperature step columns but not the time step column between them,
    // so that Tab has a hidden column to skip.
    e.Gradient_IncrClick(kColGradient, true);
    e.Gradient_IncrClick(kColTempIncr, true);
    ASSERT_TRUE(e.GridSelectCell(kColMeasure, 1));
    e.GridKeyDown(EditorKey::Tab, false, false);
    EXPECT_EQ(e.Col, kColGradient);
    e.GridKeyDown(EditorKey::Tab, false, false);
    EXPECT_EQ(e.Col, kColTempIncr);
    // At the last visible column Tab is used up without moving, so the focus does not leave the
    // grid.
    EXPECT_TRUE(e.GridKeyDown(EditorKey::Tab, false, false).Handled);
    EXPECT_EQ(e.Col, kColTempIncr);
    e.GridKeyDown(EditorKey::Left, false, false);
    EXPECT_EQ(e.Col, kColGradient);

    // Up and Down on column 5 treat the block's merged cycle cell as one.
    ASSERT_TRUE(e.GridSelectCell(kColCycles, 5));
    // Row 5 is the second level of block 2. Up passes over row 4, which shares the same cycle
    // cell, and lands on closing row 3; Down from row 1 skips row 2 in the same way.
    e.GridKeyDown(EditorKey::Up, false, false);
    EXPECT_EQ(e.Row, 3);
    ASSERT_TRUE(e.GridSelectCell(kColCycles, 1));
    e.GridKeyDown(EditorKey::Down, false, false);
    EXPECT_EQ(e.Row, 3);

    // Ctrl+Delete deletes the level, Alt+Insert adds a block.
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 2));
    // The two flags are Ctrl and Alt, in this order.
    EXPECT_TRUE(e.GridKeyDown(EditorKey::Delete, true, false).Handled);
    EXPECT_EQ(e.Blocks[0].EndRow, 2);
    EXPECT_TRUE(e.GridKeyDown(EditorKey::Insert, false, true).Handled);
    EXPECT_EQ(e.Blocks.size(), 3u);
}

TEST_F(ProgramEditorTest, CharactersAcceptedByColumn) {
    ProgramEditor e = Opened(kTwoLevels);
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 2));
    e.GridSetEditText(kColTemp, 2, "60");
    EXPECT_EQ(e.GridKeyPress('.'), CharAction::Accept);
    // Only the decimal separator in force is taken, and the fixture has set the point.
    EXPECT_EQ(e.GridKeyPress(','), CharAction::Drop);
    EXPECT_EQ(e.GridKeyPress('a'), CharAction::Drop);
    e.GridSetEditText(kColTemp, 2, "60.");
    // The cell already holds a point, so a second one is dropped while a digit still passes.
    EXPECT_EQ(e.GridKeyPress('.'), CharAction::Drop);
    EXPECT_EQ(e.GridKeyPress('5'), CharAction::Accept);
    ASSERT_TRUE(e.GridSelectCell(kColMinutes, 2));
    EXPECT_EQ(e.GridKeyPress('.'), CharAction::Drop);
    ASSERT_TRUE(e.GridSelectCell(kColCycles, 1));
    // A digit on the cycles column is not lost: it is passed on to the cycle count field.
    EXPECT_EQ(e.GridKeyPress('7'), CharAction::ToCycleField);
    e.Gradient_IncrClick(kColTimeIncr, true);
    ASSERT_TRUE(e.GridSelectCell(kColTimeIncr, 1));
    // The step columns are filled in by dialogs, so Enter opens one there.
    EXPECT_EQ(e.GridKeyPress('\r'), CharAction::LevelDialog);
}

TEST_F(ProgramEditorTest, UntickingTheGradientColumnDropsTheGradient) {
    ProgramEditor e = Opened({"XPRG 0 25 6", "XLEV 9500 15 0 0 25 0", "XCYC 1", "XSAV G"});
    EXPECT_TRUE(e.ColumnShown[kColGradient]);
    e.Gradient_IncrClick(kColGradient, false);
    // Type 6 would write an XTCH line, so the type has to go back to 0 together with the value.
    // The text below has neither.
    EXPECT_EQ(e.GradientType, 0);
    EXPECT_EQ(e.Cell(kColGradient, 1), "");
    EXPECT_EQ(e.DeviceText, (Lines{"XPRG 0 25 0", "XLEV 9500 15 0 0 0 0", "XCYC 1", "XSAV G"}));
}

TEST_F(ProgramEditorTest, LevelDialogsGetTheLevelsValues) {
    ProgramEditor e = Opened({"XPRG 0 25 0", "XLEV 9500 75 0 0 0 0", "XCYC 40", "XLEV 6000 15 -50 0 0 2", "XCYC 80",
                              "XSAV T"});
    e.Gradient_IncrClick(kColTimeIncr, true);
    ASSERT_TRUE(e.GridSelectCell(kColTimeIncr, 1));
    EXPECT_EQ(e.PrepareLevelDialog(), LevelDialogKind::TimeIncrement);
    // LevelValue, IncrementKind and DialogCycles are shared by the editor and its dialogs. For a
    // time step LevelValue is the level's whole time, 1 min 15 s = 75; for a melting step it is
    // the temperature.
    EXPECT_DOUBLE_EQ(LevelValue, 75.0);
    EXPECT_EQ(IncrementKind, 0);
    EXPECT_EQ(DialogCycles, 40);
    ASSERT_TRUE(e.GridSelectCell(kColTempIncr, 3));
    EXPECT_EQ(e.PrepareLevelDialog(), LevelDialogKind::MeltingStep);
    EXPECT_DOUBLE_EQ(LevelValue, 60.0);
    EXPECT_EQ(IncrementKind, 2);
    // Plays the part of the dialog, which leaves its result in the shared variable;
    // FinishLevelDialog then takes it into the selected block.
    DialogCycles = 70;
    e.FinishLevelDialog(LevelDialogKind::MeltingStep);
    EXPECT_EQ(e.Blocks[1].Cycles, 70);
    EXPECT_EQ(e.DeviceText[4], "XCYC 70");

    ASSERT_TRUE(e.GridSelectCell(kColGradient, 1));
    // The gradient dialog depends on the instrument: device 1 gets one of its own.
    e.DeviceType = 1;
    EXPECT_EQ(e.PrepareLevelDialog(), LevelDialogKind::Gradient384);
    e.DeviceType = 0;
    EXPECT_EQ(e.PrepareLevelDialog(), LevelDialogKind::Gradient);
    EXPECT_EQ(e.GradientLineOfCurrentLevel(), "");
    e.SetGradientLineOfCurrentLevel("0 30 0 0 0 0", true, 1);
    // The device text is built anew here before it is read. The zone line gives the program
    // gradient type 2, and its XTCH line stands before the level.
    e.RebuildProgram();
    EXPECT_EQ(e.GradientType, 2);
    EXPECT_EQ(e.DeviceText[1], "XTCH 0 30 0 0 0 0");
}

TEST_F(ProgramEditorTest, ABlockWithoutTemperaturesIsLeftOutOfTheDeviceText) {
    ProgramEditor e = Opened(kTwoLevels);
    ASSERT_TRUE(e.GridSelectCell(kColTemp, 2));
    ASSERT_TRUE(e.AddBlock_ButtonClick());
    e.RebuildProgram();
    // The block stays in the editor, to be filled in later, but the device text leaves it out
    // whole, cycle line included. An XCYC without a level before it would spoil the program.
    EXPECT_EQ(e.Blocks.size(), 2u);
    EXPECT_EQ(e.DeviceText, kTwoLevels);
    EXPECT_FALSE(FindBadProgramLine(e.DeviceText).has_value());
}

TEST_F(ProgramEditorTest, InsertionsStopAtTheLastGridRow) {
    ProgramEditor e;
    e.FormShow();
    Type(e, kColTemp, 1, "50");
    int added = 0;
    while (e.AddBlock_ButtonClick()) {
        // Each new level gets a temperature, since an empty one would end the loop before the grid
        // is full.
        e.GridSetEditText(kColTemp, e.Row, "50");
        ++added;
        // Keeps a missing limit from turning the loop into an endless one.
        ASSERT_LT(added, 100);
    }
    EXPECT_LE(e.LastEndRow(), kEditorLastRow);
    // A block needs two rows, its level and its closing row, so one free row may be left. Single
    // levels need one row and fill the grid to the last.
    EXPECT_EQ(e.LastEndRow() + 2 > kEditorLastRow, true);
    while (e.AddString_ButtonClick()) {
        e.GridSetEditText(kColTemp, e.Row, "50");
        ASSERT_LE(e.LastEndRow(), kEditorLastRow);
    }
    EXPECT_EQ(e.LastEndRow(), kEditorLastRow);
}

TEST_F(ProgramEditorTest, SaveWritesTheFileAndRenamesTheProgramAfterIt) {
    test::TempDir dir;
    ProgramEditor e = Opened(kTwoLevels);
    e.Description = "  two steps ";
    // The extension .txt is replaced by .lma, and the program takes its name from the file, so
    // XSAV in the file reads Other and not Test.
    const auto result = e.SaveProgramAs((dir.Path() / "Other.txt").string());
    ASSERT_TRUE(result.Ok);
    EXPECT_TRUE(result.Close);
    EXPECT_EQ(e.Name_Program, "Other");
    EXPECT_EQ(e.FileName, (dir.Path() / "Other.lma").string());
    // The file is in code page 1251 with CRLF line ends. The description is trimmed and comes
    // before the XPRG line.
    EXPECT_EQ(platform::Cp1251ToUtf8(test::ReadFileBytes(dir.Path() / "Other.lma")),
              "%Description:two steps\r\nXPRG 0 25 0\r\nXLEV 9500 15 0 0 0 0\r\nXLEV 6000 30 0 0 0 1\r\nXCYC 40\r\n"
              "XSAV Other\r\n");
    EXPECT_TRUE(e.ProgramSaved);
    EXPECT_TRUE(e.AcceptProgram);
    EXPECT_FALSE(e.ProgramModified);
    // The first line carries name, path and description for the list of recent programs, and the
    // device text follows.
    EXPECT_EQ(e.RecentListEntry(),
              (Lines{"%PROGRAM%name=Other%path=" + e.FileName + "%Description=two steps", "XPRG 0 25 0",
                     "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 0 0 0 1", "XCYC 40", "XSAV Other"}));

    // An existing file is replaced; a blank description writes no line; a save started from a
    // question does not close the editor.
    e.Description = "  ";
    // Holds for one save: the save reports Close as false and then sets the flag back to true for
    // the next.
    e.CloseAfterSave = false;
    const auto again = e.SaveProgramAs((dir.Path() / "Other.lma").string());
    ASSERT_TRUE(again.Ok);
    EXPECT_FALSE(again.Close);
    EXPECT_TRUE(e.CloseAfterSave);
    // The text starts with XPRG at once, so no empty description line was written and the old
    // content is gone.
    EXPECT_EQ(platform::Cp1251ToUtf8(test::ReadFileBytes(dir.Path() / "Other.lma")).substr(0, 12), "XPRG 0 25 0\r");
}

TEST_F(ProgramEditorTest, FailedSavesKeepTheProgramModified) {
    test::TempDir dir;
    ProgramEditor e = Opened(kTwoLevels);
    e.Name_ProgramChange("Test1");
    ASSERT_TRUE(e.ProgramModified);
    // The folder does not exist, so the file cannot be created. The program must still count as
    // modified, or closing the editor would lose the change without a question.
    const auto result = e.SaveProgramAs((dir.Path() / "missing" / "Test1.lma").string());
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Text, kImpossibleSaveText);
    EXPECT_TRUE(e.ProgramModified);
    EXPECT_FALSE(e.ProgramSaved);
    e.RebuildProgram();
    EXPECT_TRUE(e.ProgramModified);

    ProgramEditor empty;
    empty.FormShow();
    empty.Name_Program = "Empty";
    // There is no level with a temperature and so no device text. The save stops before a file is
    // made.
    EXPECT_FALSE(empty.SaveProgramAs((dir.Path() / "Empty.lma").string()).Ok);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Empty.lma"));
}

TEST_F(ProgramEditorTest, OpenReadsProgramFilesAndRefusesOthers) {
    test::TempDir dir;
    const auto write = [&](const char* name, const std::string& text) {
        // Writes the bytes in code page 1251, the encoding in which the editor saves its files.
        test::WriteFileBytes(dir.Path() / name, platform::ToCp1251(text));
        return (dir.Path() / name).string();
    };
    ProgramEditor e = Opened(kTwoLevels);
    auto result = e.OpenProgramFile(
        write("A.lma", "%Description: with blanks\r\nXPRG 0 30 0\r\nXLEV 5000 10 0 0 0 0\r\nXPAU\r\nXSAV A\r\n"));
    ASSERT_TRUE(result.Ok);
    // Loading keeps the blank after the colon; blanks are trimmed when the program is saved.
    EXPECT_EQ(e.Description, " with blanks");
    EXPECT_EQ(e.Name_Program, "A");
    EXPECT_EQ(e.Blocks.size(), 1u);
    EXPECT_EQ(e.Blocks[0].Kind, kBlockPause);
    EXPECT_EQ(e.DeviceText, (Lines{"XPRG 0 30 0", "XLEV 5000 10 0 0 0 0", "XPAU", "XSAV A"}));
    // The device text is the same as in the file, and still the opened program counts as modified.
    EXPECT_TRUE(e.ProgramModified);

    result = e.OpenProgramFile(write("Old.lma", "[PROGRAM] 1 25 0\r\n[BLOCK] 0 1 30\r\n[LEVEL] 950 15 1 0 25 0\r\n"));
    ASSERT_TRUE(result.Ok);
    // [PROGRAM] has three numbers here instead of four. In this form the time step is ten times
    // finer, so 25 becomes 2 where the four-number form keeps 25. With no XSAV line, the name
    // comes from the file name.
    EXPECT_EQ(e.DeviceText, (Lines{"XPRG 0 25 0", "XLEV 9500 15 0 2 0 1", "XCYC 30", "XSAV Old"}));

    // Reasons for refusal: an empty line after XSAV, no XSAV at all, block kind 3 in the
    // three-number form, a block with no levels, and a hold with two levels.
    const std::pair<const char*, std::string> refused[] = {
        {"Empty.lma", "XPRG 0 25 0\r\nXLEV 9500 15 0 0 0 0\r\nXCYC 40\r\nXSAV T\r\n\r\n"},
        {"NoSave.lma", "XPRG 0 25 0\r\nXLEV 9500 15 0 0 0 0\r\nXCYC 40\r\n"},
        {"Kind3.lma", "[PROGRAM] 1 25 0\r\n[BLOCK] 3 1 30\r\n[LEVEL] 950 15 1 0 25 0\r\n"},
        {"Zero.lma", "[PROGRAM] 1 25 0\r\n[BLOCK] 0 0 30\r\n"},
        {"Hold2.lma", "XPRG 0 25 0\r\nXLEV 9500 15 0 0 0 0\r\nXLEV 6000 15 0 0 0 0\r\nXHLD\r\nXSAV T\r\n"},
    };
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        result = e.OpenProgramFile(write(name, text));
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Text, kInvalidProgramText);
        EXPECT_EQ(result.Caption, kErrorCaption);
        // The text is checked before anything is replaced, so after each refusal the program
        // opened before is still whole.
        EXPECT_EQ(e.DeviceText, (Lines{"XPRG 0 25 0", "XLEV 9500 15 0 2 0 1", "XCYC 30", "XSAV Old"}));
    }
    result = e.OpenProgramFile((dir.Path() / "absent.lma").string());
    // A file that cannot be read gets another message than one whose content is no program.
    EXPECT_EQ(result.Text, kImpossibleOpenText);
}

}  // namespace
}  // namespace lumora
