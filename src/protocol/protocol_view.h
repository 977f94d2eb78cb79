// What the protocol frame's grids and plate picture show, worked out without a window: column
// widths, the plate's size and cells, the concentration text, icon choices, which cells look
// editable, and the areas of a well painted in its channels' colours.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/protocol_state.h"

namespace lumora {

class TestTable;

inline constexpr int kRowHeight = 18;
inline constexpr int kHeaderRowHeight = 35;
inline constexpr std::array<int, GridCol::Count> kGridColumnWidths = {25, 23, 86, 19, 50, 55, 87, 31, 31, 31, 31, 31};

// Column widths of Grid_Protocol for a client width: what the twelve columns and one grid
// line each take beyond it is removed a pixel at a time from columns 11, 10, 9, 8, 7, 11, ...
std::array<int, GridCol::Count> FitGridColumns(int clientWidth, int gridLine = 1);
// Column widths of Biocenose_Protocol: column 2 takes what the others leave.
std::array<int, BioCol::Count> FitBiocenoseColumns(int clientWidth, int gridLine = 1);

// The plate's size inside Pump_Position, kept at 1.7 : 1.
struct PlateSize {
    int Width = 0;
    int Height = 0;
};
PlateSize FitPlate(int panelClientWidth, int panelClientHeight);

// Cell sizes of Grid_Plate: every well column 2d wide (d = width / (2C + 1) minus the grid
// line), column 0 the rest less 1; rows alike (row 0 the rest less 2).
struct PlateCellSizes {
    int HeaderColumn = 0;
    int Column = 0;
    int HeaderRow = 0;
    int Row = 0;
};
PlateCellSizes FitPlateCells(int width, int height, int plateRows, int plateColumns, int gridLine = 1);

// Column 6 of a standard as drawn: Format_style 0 plain (values from 1 rounded, halves to even),
// 1 scientific; right aligned with two trailing blanks. Drawing never changes the cell.
std::string ConcentrationDisplay(std::string_view cell, int formatStyle);

// Icons of the image list of the frame.
int ChannelHeaderIcon(int channel, bool active);
int TubeTypeIcon(int code, int idLang);
int RoleIcon(int role, bool channelActive, int idLang);  // -1: no icon ("-")

// A selected cell of a filled row shows the selection colours only where it can be edited.
bool CellShowsSelection(const ProtocolState& state, const TestTable& tests, int testCount, int col, int row);

// Channels (in channel order) whose role in protocol row t is above 0.
std::vector<int> RowChannels(const ProtocolState& state, int t);

// Parts of a well cell painted in the channels' colours (Grid_PlateDrawCell, role mode).
struct WellArea {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // rectangle, or the triangle's bounding box
    int Color = -1;                                 // channel 0..4, 5 white
    bool UpperTriangle = false;                     // the part above the diagonal (fifth channel)
};
std::vector<WellArea> WellChannelAreas(int left, int top, int right, int bottom, const std::vector<int>& channels);

// Inner rectangle of the tube mark of a well (margins by the tube type).
struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
Rect TubeMarkRect(const Rect& cell, int tubeType);

// Tube type of protocol row t as the plate shows it (-1 none).
int PlateRowTubeType(const ProtocolState& state, int t);

// The hint of a cell of a sample grid under the mouse and whether it goes after the hint time
// (Timer_ShowHint); the hand cursor over a duplicate button that a press would use. Hint
// lines: 0 the duplicate button, 1-6 the headings of columns 1-6, 7 the channel headings.
struct GridHint {
    std::string Text;
    bool Timed = false;
    bool HandCursor = false;
};
GridHint ProtocolGridHint(const ProtocolState& state, const TestTable& tests, int testCount,
                          const std::vector<std::string>& hintLines, int col, int row);
GridHint BiocenoseGridHint(const ProtocolState& state, const TestTable& tests, int testCount, int col, int row);

}  // namespace lumora
