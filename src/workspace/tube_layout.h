// The rules of the tube layout and colour window that need no window: the replicate groups by
// the tubes' codes, the tubes a row, column or corner press reaches, the colours of a standard
// colouring and of replicates, the plate grid's layout, what a plate cell shows, and the value
// range of the running run's chart after tubes were shown or hidden.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/well_names.h"
#include "workspace/result_grid_paint.h"

namespace lumora {

inline constexpr int kLayoutTubes = 384;

// The tables the window edits, bound by the page it works for: the next run's on the protocol
// and on-line pages, the open analysis' on the analysis page.
struct TubeLayoutTables {
    std::span<std::uint8_t> Shown;          // Run_PumpEnable or Tube_Selected
    std::span<std::int32_t> Colors;         // Run_ColorPump or Ana_ColorPump
    std::span<const int> CopyCodes;         // Run_PumpCopy or TubeCopyCode
    std::span<const int> Numbers;           // Run_NumPump or TubeNumber
    std::span<const int> Types;             // Run_TypePump or TubeUsed
    bool Valid() const {
        return Shown.size() >= kLayoutTubes && Colors.size() >= kLayoutTubes && CopyCodes.size() >= kLayoutTubes &&
               Numbers.size() >= kLayoutTubes && Types.size() >= kLayoutTubes;
    }
};

// The replicate group of every tube (0 none): for k = 1, 2, ... the lowest tube whose code
// carries row k (bits 8-19) is listed, up to the first row no tube has; walking the list, a tube
// whose bit 1 is clear opens the next group and a tube with it set joins the group before.
std::array<int, kLayoutTubes> NumberReplicateGroups(std::span<const int> copyCodes, int tubeCount);

// SyncReplicateColors: with `tube` -1 every group takes the colour of its lowest tube; else the
// other tubes of the tube's group take its colour (nothing for group 0). The tubes whose colour
// changed, in tube order.
std::vector<int> SyncReplicateColors(std::span<std::int32_t> colors, const std::array<int, kLayoutTubes>& groups,
                                     int tube, int tubeCount);

// The 16 colours of the palette and the first brush colour.
inline constexpr std::array<ColorRef, 16> kLayoutPalette{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                         0x808000, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000,
                                                         0xFF00FF, 0xFFFF00, 0xC0DCC0, 0xF0CAA6};
inline constexpr std::array<ColorRef, 16> kLayoutCustomColors{0x0000FF, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                              0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF0000,
                                                              0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
inline constexpr ColorRef kLayoutBrushColor = 0x0000FF;

// The standard colouring: position t takes entry t of MakeTubePalette.
std::array<std::int32_t, kLayoutTubes> StandardTubeColors();

// ArrangePlateGrid's widths and heights of the plate grid for its client size.
struct PlateGridSizes {
    std::vector<int> ColumnWidths;
    std::vector<int> RowHeights;
};
PlateGridSizes ArrangePlateGrid(int clientWidth, int clientHeight, int columns, int rows, int lineWidth);

// The square a tube's mark is drawn in: 80 % of the cell's shorter side, centred.
CellRect InnerSquare(const CellRect& cell);

// What a plate cell of the window shows.
struct TubeLayoutCellState {
    bool Shown = false;
    ColorRef Color = 0;
    int Type = 0;
    int Number = 0;
    bool TypeMarks = false;      // TypePump_Button down
    bool Numbers = false;        // Numeration_Button down
    ColorRef TextColor = 0;      // Shape_ColorText
    bool SmallText = false;      // 384- and 192-well instruments
};
std::vector<CellPaintStep> TubeLayoutTubeCell(const TubeLayoutCellState& state, const CellRect& rect);
// A header cell: the column number in blue or the row letter in red, on grey while a drag over
// the headers covers it.
std::vector<CellPaintStep> TubeLayoutHeaderCell(int col, int row, const CellRect& rect, bool highlighted, bool smallText);

// The tubes a press on a row or column header, or on the corner, toggles: those that have a
// tube or are shown.
std::vector<int> ToggledTubesOfRow(const TubeLayoutTables& tables, const PlateGeometry& plate, int row);
std::vector<int> ToggledTubesOfColumn(const TubeLayoutTables& tables, const PlateGeometry& plate, int column);

// RescaleChart of the running run's chart: over the shown series' values the axis from
// min - 30 to min + 330 when they span less than 300, else 10 % beyond both ends.
struct ValueRange {
    double Min = 0;
    double Max = 0;
};
ValueRange OnlineRescaleRange(bool anyShown, double min, double max);

}  // namespace lumora
