// Placement of the protocol rows on the plate picture: the marks of usable wells, the one rule
// that lays rows 1, 2, 3 ... into them in fill order, free placement, the row word of a well,
// and the plate's answer to a deleted row.
#pragma once

#include <cstdint>

#include "protocol/protocol_state.h"

namespace lumora {

// Well index of plate row r and column c (both from 0).
inline int PlateWell(const PlateGeometry& plate, int r, int c) { return r * plate.PlateColumns + c; }

// Row n of the visible page exists: on the biocenosis page n <= BiocenoseRowCount, on the
// ordinary page column 5 of row n holds a number.
bool ProtocolRowExists(const ProtocolState& state, int n);

// Marked wells take rows 1, 2, ... in fill order (column by column while Order_Pump is down,
// else row by row); marks past the last row are cleared; unmarked wells stay empty.
void PlaceRowsOnPlate(ProtocolState& state);

// Sets every one of the 384 marks to `mark` (0 clears the plate).
void SetAllPlateMarks(ProtocolState& state, int32_t mark);
// Inverts one well's mark (0 becomes 1, anything else 0).
void InvertWellMark(ProtocolState& state, int well);
// Inverts the marks of every well of one plate row or column (from 0).
void TogglePlateRow(ProtocolState& state, int plateRow);
void TogglePlateColumn(ProtocolState& state, int plateColumn);
// Inverts the marks of the wells of the rectangle between two wells (plate rows and columns
// from 0, either corner first), except the well `except` (-1 none).
void InvertPlateRectangle(ProtocolState& state, int row1, int col1, int row2, int col2, int except);

// Free placement of row t into a well: the well is cleared when it holds t already, else it
// takes t and every other well holding t is cleared. True when the grid's current row should
// move on to t + 1.
bool FreePlaceRow(ProtocolState& state, int well, int t);

// Row word of a well from the current frame state (the arrays' PumpCopy).
int32_t RowWordOfWell(const ProtocolState& state, int well);

// The plate after protocol row y was deleted without automatic placement: the well that held
// row y is emptied and every well of a later row keeps its tube, its row number lowered by one.
void RemoveRowFromPlate(ProtocolState& state, int y);

// Number of wells below the tube count that hold a row (or a mark).
int PlacedWellCount(const ProtocolState& state);

}  // namespace lumora

namespace lumora {

// Column 0 of both grids emptied, then the visible grid's row placed in each well gets that
// well's name.
void ShowWellNamesInGrids(ProtocolState& state);

}  // namespace lumora
