/*
 * Checks how result grids become lines for the clipboard and for spreadsheet files. Grid() turns
 * literal rows into a ResultGrid, the copy functions turn that into lines, and the last tests
 * cover the file name and the bytes written. What is copied depends on the row heights, the column
 * widths, the kind of test and the decimal separator, so the cases vary these over small grids.
 */
#include "export/grid_copies.h"

#include <gtest/gtest.h>

#include "support/family_runs.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

using Lines = std::vector<std::string>;

// A grid of the rows given (row 0 the header), every row shown unless its height is set.
ResultGrid Grid(const std::vector<Lines>& rows) {
    // The widest row sets the number of columns; a shorter row leaves its last cells unset.
    ResultGrid grid;
    std::size_t cols = 0;
    for (const Lines& r : rows) cols = std::max(cols, r.size());
    grid.Resize(static_cast<int>(rows.size()), static_cast<int>(cols));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Visibility is judged by row height, so each row gets a normal one here and a test lowers
        // it afterwards to hide a row.
        grid.SetRowHeight(static_cast<int>(r), 20);
        for (std::size_t c = 0; c < rows[r].size(); ++c) grid.SetCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }
    return grid;
}

// The 10000 is the visible width, far more than the columns of 50 need, so no column is cut off.
ResultGridShown Wide(int cols) { return {std::vector<int>(static_cast<std::size_t>(cols), 50), 10000}; }

TEST(GridCopies, SecondaryGridsAndTheColumnOfNumbers) {
    ResultGrid grid = Grid({{"", "a", "b", "c", "d", "e"},
                            {"1", "A1", "12.5", "-1.0", "x", "0"},
                            {"2", "A2", "3.25", "7", "", "1.5"},
                            {"3", "A3", "9", "9", "9", "9"}});
    grid.SetRowHeight(3, kHiddenRowHeight);
    // A Russian interface's decimal comma, an English one's point.
    EXPECT_EQ(GridCopyLines(grid, ","), (Lines{"A1\t12,5\t-1,0\tx\t0\t", "A2\t3,25\t7\t\t1,5\t"}));
    // The numbers are read row by row from column 2 on. The negative -1.0, the text x and the
    // empty cell each give 0, so the places of the other values do not shift. Row 3 is hidden and
    // adds none of its nines.
    EXPECT_EQ(ResultColumnLines(grid, ","), (Lines{"12,5", "0", "0", "0", "3,25", "7", "0", "1,5"}));
    EXPECT_EQ(GridCopyLines(grid, "."), (Lines{"A1\t12.5\t-1.0\tx\t0\t", "A2\t3.25\t7\t\t1.5\t"}));
    EXPECT_EQ(ResultColumnLines(grid, "."), (Lines{"12.5", "0", "0", "0", "3.25", "7", "0", "1.5"}));
}

TEST(GridCopies, TheFullCopyOfTheResultsGrid) {
    struct Case {
        const char* what;
        int kind;
        std::vector<Lines> rows;
        ResultGridShown shown;
        Lines expected;
    };
    // In the first case the separator is replaced in names too, so S.1 becomes S,1, while -1.0 and
    // "..." become a blank. The first copied column sets the number of lines: one well keeps 20,1
    // of two Ct values, and two RhD targets drop the third Cp value 9. In the cut-off case the
    // widths add up to 20 + 50 + 50 = 120, which fits in 130, but the next column would end at
    // 170.
    const std::vector<Case> cases = {
        {"qualitative: verdict marks, no Ct, decimal comma, no header column", TestKind::Qualitative,
         {{"", "Well", "Name", "Ct", "Result", "Note"}, {"1", "A1", "S.1", "-1.0", "1", "x"}, {"2", "A2", "S2", "21.5", "-1", "..."}},
         Wide(6),
         {"A1\tS,1\t \t+\tx", "A2\tS2\t21,5\t-\t "}},
        {"a result of several lines pads the other columns", TestKind::Qualitative,
         {{"", "Well", "Name", "Ct", "Result"}, {"1", "A1", "S1", "20.1\t22.3", "1"}}, Wide(5),
         {"A1\tS1\t20,1\t+"}},
        {"a cut-off column and everything right of it are left out", TestKind::Qualitative,
         {{"", "Well", "Name", "Ct", "Result"}, {"1", "A1", "S1", "20.0", "1"}}, {{20, 50, 50, 50, 50}, 130},
         {"A1\tS1"}},
        {"RhD: the sample line from column 5 with blanks for @; the first column's lines count", TestKind::Rhd,
         {{"", "Target", "Cp", "Res", "x", "Sample"}, {"1", "RHD7\tRHD10", "20.1\t21.2\t9", "+", "", "S@1@+"}}, Wide(6),
         {"S 1 +", "RHD7\t20,1\t+\t ", "RHD10\t21,2\t \t "}},
        {"HPV: column 2 left out, the load text on its own line", TestKind::Hpv,
         {{"", "Well", "Skip", "Type", "Lg", "Res", "Load"}, {"1", "A1", "x", "16", "5.2", "+", "high"}}, Wide(7),
         {"high", "A1\t16\t5,2"}},
        {"an empty first column gives only the header line", TestKind::Biocenose,
         {{"", "Well", "Name", "Group", "Sample"}, {"1", "", "x", "y", "Bio"}}, Wide(5), {"Bio"}},
    };
    for (const Case& c : cases) {
        const ResultGrid grid = Grid(c.rows);
        ResultTableCopyInput input;
        input.TestKind = c.kind;
        input.Decimal = ",";
        EXPECT_EQ(ResultTableCopyLines(grid, c.shown, input), c.expected) << c.what;
    }
    // The English interface keeps the points the grid shows.
    ResultTableCopyInput english;
    english.TestKind = TestKind::Qualitative;
    english.Decimal = ".";
    EXPECT_EQ(ResultTableCopyLines(Grid(cases[0].rows), cases[0].shown, english), (Lines{"A1\tS.1\t \t+\tx", "A2\tS2\t21.5\t-\t "}));
}

TEST(GridCopies, MutationAllelesAndTheProtocolWell) {
    TestTable tests;
    // The names in the test table turn the genotype signs into alleles: "+-" gives AG and "-"
    // gives GG. The test "Other" is not in the table, so its "+" stays as it is.
    tests[0] = test::FamilyTest("F2", TestKind::SnpMeltingEarly, 0x1);
    tests[0].Names_Mutation[0] = "A";
    tests[0].Names_Mutation[1] = "G";
    const ResultGrid grid = Grid({{"", "Well", "Test", "Geno", "x", "y"},
                                  {"1", "A1", "F2", "+-", "", ""},
                                  {"2", "A2", "F2", "-", "", ""},
                                  {"3", "A3", "Other", "+", "", ""}});
    ResultTableCopyInput input;
    input.TestKind = TestKind::SnpMeltingEarly;
    input.Tests = &tests;
    input.CountTest = 1;
    input.LocateProtocol = true;
    // The row passed in counts from 0 without the header, so grid row 1 asks for row 0 and gets
    // H12. The name is put before the grid's own well.
    input.ProtocolRowWellName = [](int row) { return row == 0 ? std::string("H12") : std::string("B") + std::to_string(row); };
    EXPECT_EQ(ResultTableCopyLines(grid, Wide(6), input), (Lines{"H12\tA1\tF2\tAG\t \t ", "B1\tA2\tF2\tGG\t \t ", "B2\tA3\tOther\t+\t \t "}));
}

TEST(GridCopies, MeltingPeaks) {
    ResultGrid grid = Grid({{"", "Well", "Test", "Peak"}, {"1", "A1", "F2", "61.25 -"}, {"2", "A2", "F2", " -"}, {"3", "A3", "F5", "70,04"}});
    // The low row is still copied by McCopyLines but is left out of the spreadsheet lines.
    grid.SetRowHeight(3, 4);
    EXPECT_EQ(McCopyLines(grid, ","), (Lines{"A1\tF2\t61,25\t", "A2\tF2\t\t", "A3\tF5\t70,04\t"}));
    // The spreadsheet rounds the peak to one decimal, 61.25 to 61,2, and writes "-" for a missing
    // peak, where the copy leaves an empty field.
    EXPECT_EQ(McSpreadsheetLines(grid, 1, ","), (Lines{"id;Test;Peak Hex", "A1;F2;61,2", "A2;F2;-"}));
    EXPECT_EQ(McSpreadsheetLines(grid, 5, ",").front(), "id;Test;Peak");
    // A comma already in the grid stays: the point is turned into the chosen separator, but 70,04
    // is not turned back.
    EXPECT_EQ(McCopyLines(grid, "."), (Lines{"A1\tF2\t61.25\t", "A2\tF2\t\t", "A3\tF5\t70,04\t"}));
    EXPECT_EQ(McSpreadsheetLines(grid, 1, "."), (Lines{"id;Test;Peak Hex", "A1;F2;61.2", "A2;F2;-"}));
}

TEST(GridCopies, SpreadsheetFileNames) {
    // Only a lower-case ".csv" at the end counts as present; any other ending is kept and ".csv"
    // is added after it.
    EXPECT_EQ(SpreadsheetFile("/r/ToExcel.csv"), "/r/ToExcel.csv");
    EXPECT_EQ(SpreadsheetFile("/r/name.txt"), "/r/name.txt.csv");
    EXPECT_EQ(SpreadsheetFile("/r/NAME.CSV"), "/r/NAME.CSV.csv");
    EXPECT_EQ(SpreadsheetFile("/r/plain"), "/r/plain.csv");
}

TEST(GridCopies, FilesAreCodePage1251WithCrLf) {
    test::TempDir dir;
    WriteCopyFile(dir / "copy.csv", {"a;Проба", "b"});
    // Each Cyrillic letter becomes one byte. The file ends its last line with CR LF, while
    // CopyText puts the break between lines only.
    EXPECT_EQ(test::ReadFileBytes(dir / "copy.csv"), "a;\xcf\xf0\xee\xe1\xe0\r\nb\r\n");
    EXPECT_EQ(CopyText({"a", "b"}), "a\r\nb");
}

}  // namespace
}  // namespace lumora
