// Well names ("A1" to "P24") and well indexes (row by row from 0) by the current plate
// geometry, or by a geometry given explicitly (worker threads must not read the main window).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

struct PlateGeometry {
    int TubeCount = 96;
    int PlateRows = 8;
    int PlateColumns = 12;
};

// The geometry the main window holds for the current instrument type (GUI thread).
PlateGeometry CurrentPlateGeometry();

// Row letter and column number from 1; the column count is taken as 12 unless it is 8, 12,
// 16 or 24. Empty for an index above 384 or below 0; 384 on a 24-column plate is "1".
std::string WellName(int index, const PlateGeometry& geometry);
std::string WellName(int index);

// Row (letters "A" to "P", any other first character counts as "A") x columns + column - 1,
// the column read from the one or two characters after the letter. 0 for an empty name and
// for an index not below the tube count; -1 or below when no column can be read.
int WellIndex(std::string_view name, const PlateGeometry& geometry);
int WellIndex(std::string_view name);

// WellIndex of every comma-separated item, items taken as they stand (a blank after a comma
// makes the item unreadable). An empty text gives one index, 0.
std::vector<int> ParseWellList(std::string_view text, const PlateGeometry& geometry);
std::vector<int> ParseWellList(std::string_view text);

// Row-major well index of a position counted down the columns.
int WellByColumnOrder(int index, const PlateGeometry& geometry);
int WellByColumnOrder(int index);

// Reads the first-column cell of one line of the protocol's active sample grid (line 0 is
// the heading); empty when the grid has no such line.
using ProtocolCellReader = std::function<std::string(int line)>;

// Well index named in the protocol grid for protocol row `row` (0-based, below the heading);
// -1 when the row names no well of the plate.
int ProtocolRowWell(int row, const ProtocolCellReader& cells, const PlateGeometry& geometry);

// The protocol frame registers the reader of its grid here; until then (or after it is
// cleared with an empty function) every row gives -1. GUI thread.
void SetProtocolCellReader(ProtocolCellReader reader);
int ProtocolRowWell(int row);

}  // namespace lumora
