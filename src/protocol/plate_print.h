// The plate map of the plate picture window: for each well the tube number and the test name
// of the protocol row placed there, the window's caption and the cell sizes of its grid.
#pragma once

#include <string>

#include "protocol/protocol_state.h"

namespace lumora {

class TestTable;

struct PlateMapCell {
    std::string Number;  // trimmed column 1 of the row; empty: no tube in the well
    std::string Test;    // the test's name (ordinary page only)
    bool operator==(const PlateMapCell&) const = default;
};

// The well of plate row r and column c (both from 1).
PlateMapCell PlatePrintCell(const ProtocolState& state, const TestTable& tests, int testCount, int r, int c);

// The caption of the window: "Protocol - " and the protocol number.
std::string PlatePrintCaption(const std::string& numProtocol);

// The heading of a fixed cell: the column number over column c, the row letter beside row r
// ("A" .. "P", nothing past 16), empty for the corner.
std::string PlatePrintHeading(int r, int c);

// Row heights and column widths of the grid for its client size: every row the same, row 0
// taking the remainder; columns alike.
struct PlatePrintSizes {
    int HeaderRow = 0, Row = 0, HeaderColumn = 0, Column = 0;
};
PlatePrintSizes FitPlatePrint(int clientWidth, int clientHeight, int plateRows, int plateColumns, int gridLine = 1);

// The file name the JPEG goes to: the chosen name with its extension replaced by ".jpg".
std::string JpegFileName(const std::string& chosen);

}  // namespace lumora
