// The copies of the result grids: what the grids show (cell texts, shown rows, the columns the
// screen does not cut off) as tab-separated lines for the clipboard, as one column of
// numbers, or as semicolon-separated lines of a spreadsheet file. The numbers the grids show
// with a "." leave with the decimal separator `decimal` of the interface's language.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testdefs/test_info.h"
#include "analysedrun/result_grid.h"

namespace lumora {

// What Grid_Result shows besides its texts.
struct ResultGridShown {
    std::vector<int> ColumnWidths;  // on-screen widths, -1 for a hidden column
    int GridWidth = 0;              // the grid's width on screen, row labels, frame and scroll bar included
};

struct ResultTableCopyInput {
    int TestKind = 0;          // the frame's TestKind
    int BoxAllChannelItem = 0; // item of Box_AllChannel
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    // LocateProtocol is ticked: every line of a row starts with the well of the protocol row.
    bool LocateProtocol = false;
    std::function<std::string(int protocolRow)> ProtocolRowWellName;
    std::string Decimal = ".";  // the interface's decimal separator
};

// CopyClick (Grid_BK, Grid_PR): the shown rows' cells of columns 1 to the last, each followed by
// a tab, "." turned into `decimal` in all but column 1.
std::vector<std::string> GridCopyLines(const ResultGrid& grid, const std::string& decimal);

// CopyToColumnClick: the cells of columns 2 to 5 of each shown row, one per line; a cell that
// does not read as a number above 0 becomes "0"; "." becomes `decimal`.
std::vector<std::string> ResultColumnLines(const ResultGrid& grid, const std::string& decimal);

// The full copy of Grid_Result (CopyToClipBoardClick).
std::vector<std::string> ResultTableCopyLines(const ResultGrid& grid, const ResultGridShown& shown,
                                              const ResultTableCopyInput& input);

// CopyToClipboard_MC: columns 1 to 3 of each shown row of Grid_MC, each followed by a tab, the
// peak temperature with `decimal` and without " -".
std::vector<std::string> McCopyLines(const ResultGrid& grid, const std::string& decimal);

// CopyToExcel_MC: the header with the channel of Fluor_Type's item, then rows of height 5 or
// more: "id;Test;Peak" values, the peak "%3.1lf" with `decimal` or "-".
std::vector<std::string> McSpreadsheetLines(const ResultGrid& grid, int fluorTypeItem, const std::string& decimal);

// The spreadsheet file of a chosen name: ".csv" appended unless the name ends in ".csv" exactly.
std::filesystem::path SpreadsheetFile(const std::filesystem::path& chosen);

// The lines joined with CR LF, as the clipboard receives them.
std::string CopyText(const std::vector<std::string>& lines);
// The lines written over the file in code page 1251, CR LF after each. Throws platform::FileError.
void WriteCopyFile(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace lumora
