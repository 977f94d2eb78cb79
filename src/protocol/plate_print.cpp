/*
 * Looks up what stands in one well for the plate picture and works out the headings and cell sizes
 * of the grid around it. Plate_Map links a well to a protocol row, whose texts come from Bio on
 * page 1 and from Grid otherwise. The functions keep no state and change nothing they are given.
 */
#include "protocol/plate_print.h"

#include <algorithm>
#include <filesystem>

#include "testdefs/test_info.h"

namespace lumora {

PlateMapCell PlatePrintCell(const ProtocolState& state, const TestTable& tests, int testCount, int r, int c) {
    PlateMapCell cell;
    const PlateGeometry& plate = state.Plate;
    if (r < 1 || c < 1 || r > plate.PlateRows || c > plate.PlateColumns) return cell;
    // Positions run along the rows from 0: with 12 columns, row 2, column 3 is 14.
    const int p = (r - 1) * plate.PlateColumns + (c - 1);
    if (p < 0 || p >= kProtocolCapacity) return cell;
    const int row = state.Plate_Map[0][static_cast<size_t>(p)];
    const StringGrid& grid = state.Page == 1 ? state.Bio : state.Grid;
    // Rows below 1 or past the grid's end leave the cell empty.
    if (row < 1 || row >= grid.RowCount()) return cell;
    cell.Number = Trimmed(grid.Cell(state.Page == 1 ? BioCol::Number : GridCol::Number, row));
    if (state.Page != 1) {
        int test = -1;
        if (CellInt(grid.Cell(GridCol::Test, row), test) && test >= 0 && test < testCount)
            cell.Test = tests[test].Name_Test;
    }
    return cell;
}

std::string PlatePrintCaption(const std::string& numProtocol) { return "Protocol - " + numProtocol; }

std::string PlatePrintHeading(int r, int c) {
    if (r == 0 && c > 0) return std::to_string(c);
    if (c == 0 && r > 0 && r <= 16) return std::string(1, static_cast<char>('A' + r - 1));
    return {};
}

PlatePrintSizes FitPlatePrint(int clientWidth, int clientHeight, int plateRows, int plateColumns, int gridLine) {
    PlatePrintSizes s;
    const int rows = std::max(plateRows, 1), columns = std::max(plateColumns, 1);
    const int h = std::max(clientHeight - rows * gridLine, 0);
    const int w = std::max(clientWidth - columns * gridLine, 0);
    // Height 500 with 8 rows and 1-pixel lines leaves 492: 54 per row, and 54 + 6 = 60 for the
    // heading.
    s.Row = h / (rows + 1);
    s.HeaderRow = s.Row + h % (rows + 1);
    s.Column = w / (columns + 1);
    s.HeaderColumn = s.Column + w % (columns + 1);
    return s;
}

std::string JpegFileName(const std::string& chosen) {
    return std::filesystem::path(chosen).replace_extension(".jpg").string();
}

}  // namespace lumora
