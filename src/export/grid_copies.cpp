/*
 * Turns the result grid into text lines, one function per layout, and joins them for copying or
 * writes them to a file. The layouts read the rows from 1, leave out hidden ones, and use the
 * decimal separator the caller gives. Row 0 and column 0 do not reach the output. CopyText and
 * WriteCopyFile take the finished lines of whichever layout was chosen.
 */
#include "export/grid_copies.h"

#include <algorithm>

#include "analysis/number_scan.h"
#include "interpretation/print_format.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "resultfile/result_file_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// A hidden row stays in the grid with height 0, so row numbers do not shift.
bool Shown(const ResultGrid& grid, int row) { return grid.RowHeight(row) > 0; }

// A shown number's "." as the interface's decimal separator.
std::string Decimal(const std::string& text, const std::string& separator) {
    return separator.empty() || separator == "." ? text : ReplaceAll(text, ".", separator);
}

// The number a cell starts with, "," read as ".".
bool CellNumber(const std::string& cell, double& value) {
    std::size_t used = 0;
    return ScanDouble(ReplaceAll(cell, ",", "."), value, used);
}

}  // namespace

std::vector<std::string> GridCopyLines(const ResultGrid& grid, const std::string& decimal) {
    std::vector<std::string> lines;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!Shown(grid, row)) continue;
        std::string line;
        // Decimal replaces every point in a text, not only a number's; column 1 bypasses it and
        // keeps its points.
        for (int col = 1; col < grid.ColCount(); ++col) line += (col == 1 ? grid.Cell(col, row) : Decimal(grid.Cell(col, row), decimal)) + "\t";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> ResultColumnLines(const ResultGrid& grid, const std::string& decimal) {
    std::vector<std::string> lines;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!Shown(grid, row)) continue;
        // Each shown row gives exactly four lines, because a missing column, a text or a value not
        // above 0 still gives "0". Cells "12.5", "", "-1.0" and "3" become 12.5, 0, 0 and 3. The
        // cell's own text is copied, not the number read from it.
        for (int col = 2; col <= 5; ++col) {
            const std::string cell = col < grid.ColCount() ? grid.Cell(col, row) : std::string();
            double value = 0.0;
            lines.push_back(Decimal(CellNumber(cell, value) && value > 0.0 ? cell : std::string("0"), decimal));
        }
    }
    return lines;
}

std::vector<std::string> ResultTableCopyLines(const ResultGrid& grid, const ResultGridShown& shown,
                                              const ResultTableCopyInput& input) {
    const int kind = input.TestKind;
    int limit = 0;
    int sum = 0;
    // Counts the columns that fit the grid, each taking its width plus 1. Widths 30, 80 and 60 in
    // a grid 150 wide add up to 31, 112 and 173, so limit is 2; as the loop below stops before
    // limit, only column 1 would be copied.
    for (int col = 0; col < grid.ColCount(); ++col) {
        const int width = col < static_cast<int>(shown.ColumnWidths.size()) ? shown.ColumnWidths[static_cast<std::size_t>(col)] : 0;
        sum += width + 1;
        if (sum > shown.GridWidth) break;
        limit = col + 1;
    }
    if (limit == 0) limit = kind == TestKind::RelativeNorm ? (input.BoxAllChannelItem == 0 ? 6 : 3) : 5;
    // These kinds set a fixed limit whatever the widths gave; the min below then keeps it inside
    // the grid.
    if (kind == TestKind::Biocenose) limit = 3;
    if (kind == TestKind::QualityPackage || kind == TestKind::Rhd || kind == TestKind::Hpv) limit = 5;
    if (kind == TestKind::Gender) limit = 4;
    limit = std::min(limit, grid.ColCount());
    // The column whose text goes on a line of its own above the row, -1 for none. The last test
    // has to stay last, as it overrides the choices before it.
    int header = 5;
    if (kind == TestKind::Biocenose) header = 4;
    if (kind == TestKind::Hpv) header = 6;
    if (kind == TestKind::RelativeNorm || kind < 0x100) header = -1;

    std::vector<std::string> lines;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!Shown(grid, row)) continue;
        if (header >= 0 && header < grid.ColCount()) {
            std::string text = grid.Cell(header, row);
            if (kind == TestKind::Rhd || kind == TestKind::Gender) std::replace(text.begin(), text.end(), '@', ' ');
            if (!text.empty()) lines.push_back(text);
        }
        std::vector<std::vector<std::string>> columns;
        for (int col = 1; col < limit; ++col) {
            if (kind == TestKind::Hpv && col == 2) continue;
            std::string cell = grid.Cell(col, row);
            // The sign in column 3 is spelled out with the mutation names of the first test called
            // as column 2 says: with names A and G, "+" gives AA, "-" gives GG and "+-" gives AG.
            if (kind == TestKind::SnpMeltingEarly && col == 3 && input.Tests) {
                const std::string name = TrimText(grid.Cell(2, row));
                for (int t = 0; t < input.CountTest; ++t) {
                    const TEST_INFO& test = (*input.Tests)[t];
                    if (test.Name_Test != name) continue;
                    const std::string& a = test.Names_Mutation[0];
                    const std::string& b = test.Names_Mutation[1];
                    if (cell == "+") cell = a + a;
                    else if (cell == "-") cell = b + b;
                    else if (cell == "+-") cell = a + b;
                    break;
                }
            }
            if ((kind == TestKind::Qualitative || kind == TestKind::Quantitative) && col == 4) {
                if (cell == "1") cell = "+";
                else if (cell == "-1") cell = "-";
            }
            // Only a cell that is exactly this value is blanked, with either separator, since
            // Decimal has not run yet.
            if (cell == "-1.0" || cell == "-1,0") cell = " ";
            if (col >= 2) cell = Decimal(ReplaceAll(cell, "...", " "), input.Decimal);
            // A tab left inside a cell would read as a new column, so it becomes a line break and
            // the parts go below each other.
            columns.push_back(SplitLines(ReplaceAll(cell, "\t", "\r\n")));
        }
        if (columns.empty()) continue;
        // Column 1 sets how many lines the row gives. A column with fewer entries is filled with
        // blanks, and entries beyond that number are dropped.
        const std::size_t n = columns.front().size();
        const std::string well = input.LocateProtocol && input.ProtocolRowWellName ? input.ProtocolRowWellName(row - 1) : std::string();
        for (std::size_t k = 0; k < n; ++k) {
            std::string line = well;
            for (const std::vector<std::string>& entries : columns) {
                if (!line.empty()) line += "\t";
                line += k < entries.size() ? entries[k] : std::string(" ");
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<std::string> McCopyLines(const ResultGrid& grid, const std::string& decimal) {
    std::vector<std::string> lines;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!Shown(grid, row)) continue;
        std::string line;
        for (int col = 1; col <= 3 && col < grid.ColCount(); ++col)
            line += (col == 3 ? ReplaceAll(Decimal(grid.Cell(col, row), decimal), " -", "") : grid.Cell(col, row)) + "\t";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> McSpreadsheetLines(const ResultGrid& grid, int fluorTypeItem, const std::string& decimal) {
    static constexpr const char* kChannels[] = {" Fam", " Hex", " Rox", " Cy5", " Cy5.5"};
    // An item outside 0 to 4 leaves the heading without a channel; item 1 gives "id;Test;Peak
    // Hex".
    std::vector<std::string> lines{std::string("id;Test;Peak") + (fluorTypeItem >= 0 && fluorTypeItem < 5 ? kChannels[fluorTypeItem] : "")};
    for (int row = 1; row < grid.RowCount(); ++row) {
        // The bar is higher here than in Shown: rows less than 5 high are left out too.
        if (grid.RowHeight(row) < 5) continue;
        std::string line;
        for (int col = 1; col <= 3; ++col) {
            std::string value = col < grid.ColCount() ? TrimText(grid.Cell(col, row)) : std::string();
            if (col == 3) {
                // A cell without a number, or with a negative one, comes out as "-"; "84.26" comes
                // out as 84.3.
                double peak = -1.0;
                if (!CellNumber(value, peak)) peak = -1.0;
                value = Decimal(peak >= 0.0 ? PrintFixed(peak, 3, 1) : std::string("-"), decimal);
            }
            if (!line.empty()) line += ";";
            line += value;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::filesystem::path SpreadsheetFile(const std::filesystem::path& chosen) {
    // The comparison minds case, and the ending is appended, not exchanged: "run.1" becomes
    // "run.1.csv" and "a.CSV" becomes "a.CSV.csv".
    if (chosen.extension() == ".csv") return chosen;
    return chosen.string() + ".csv";
}

std::string CopyText(const std::vector<std::string>& lines) {
    std::string text;
    // Breaks go only between lines, so the copied text ends without one, unlike the file below,
    // where each line is ended.
    for (std::size_t k = 0; k < lines.size(); ++k) text += (k ? "\r\n" : "") + lines[k];
    return text;
}

void WriteCopyFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    platform::WriteFileAtomically(file, platform::ToCp1251(text));
}

}  // namespace lumora
