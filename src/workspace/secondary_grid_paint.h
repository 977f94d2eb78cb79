// How the frame's secondary grids are painted (replicate statistics, additional standards,
// melting peaks, internal control, match with the melting standards) and the plate map of
// results over the chart: captions, row labels, row colours by the chosen channel, and the
// result of each well in the chosen channel. The rules give drawing steps, as the results grid.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "workspace/result_grid_paint.h"

namespace lumora {

// What the secondary grids' painters read.
struct SecondaryGridPaintContext {
    const ResultGrid* Grid = nullptr;
    const AnalysisFrameData* Frame = nullptr;
    int FluorType = 0;          // Fluor_Type item: 0-4 a channel, 5 all channels
    int CurrentAnalysis = 2;
    bool CpMethod = true;
    ViewModes Modes;
    PlateGeometry Plate;
    ProtocolRowWellFunction ProtocolRowWell;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump
    std::string TitulGrid;                     // "TitulGrid_str"
    const CellTextMeter* Meter = nullptr;
};

// The channel icons of the main window's image list: Fam 5, Hex 6, Rox 13, Cy5 12, Cy5.5 7.
int ChannelIconImage(int channel);

std::vector<CellPaintStep> Grid_StatisticDrawCell(const SecondaryGridPaintContext& context, int col, int row,
                                                  const CellRect& rect, bool selected);
std::vector<CellPaintStep> Grid_AdditionalDrawCell(const SecondaryGridPaintContext& context, int col, int row,
                                                   const CellRect& rect, bool selected);
std::vector<CellPaintStep> Grid_MCDrawCell(const SecondaryGridPaintContext& context, int col, int row, const CellRect& rect,
                                           bool selected);
std::vector<CellPaintStep> Grid_BKDrawCell(const SecondaryGridPaintContext& context, int col, int row, const CellRect& rect,
                                           bool selected);
std::vector<CellPaintStep> Grid_PRDrawCell(const SecondaryGridPaintContext& context, int col, int row, const CellRect& rect,
                                           bool selected);

// The plate map of results and the results-plate window: the plate of the loaded run, one cell
// a well.
struct PlateMapContext {
    const AnalysisFrameData* Frame = nullptr;
    PlateGeometry Plate;        // of the loaded run
    int FluorType = 0;
    int CpCtMethodItem = 3;
    std::string FontName;       // Font_Name: the data cells' font
};

// Plate_ResultDrawCell of the frame's plate map.
std::vector<CellPaintStep> Plate_ResultDrawCell(const PlateMapContext& context, int col, int row, const CellRect& rect);

// The fixed cells of both plate maps: the column numbers in blue, the row letters in red.
std::vector<CellPaintStep> PlateHeaderCell(int col, int row, const CellRect& rect);

// The rows and columns of the plate a run of `tubeCount` wells was measured on (96 wells for a
// count no instrument has).
PlateGeometry PlateOfTubeCount(int tubeCount);

// Column widths and row heights of a plate map of `columns` x `rows` wells in a client area:
// every column 2 x trunc((width - columns x line) / (2 (columns + 1))) wide, the fixed column 0
// taking the rest; the rows likewise.
struct PlateMapLayout {
    std::vector<int> ColumnWidths;
    std::vector<int> RowHeights;
};
PlateMapLayout LayoutPlateMap(int clientWidth, int clientHeight, int columns, int rows, int lineWidth);

}  // namespace lumora
