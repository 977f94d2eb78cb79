// What the views of the analysis frame share: the channel colours and row tints, the axis
// settings of a chart, the ticks of the view-mode menu, the choice of the data the chart shows,
// and the tube that a row of the result grids shows in the chosen tube order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "shell/number_format.h"
#include "shell/tube_colors.h"
#include "shell/well_names.h"

namespace lumora {

// The analysis frame's component name: its texts are read from the section of this name
// followed by "_msg" in the language file.
inline constexpr const char* kAnalysisViewFormName = "AnalysisPCR1";

// Point colour of each channel's curves in the all-channels view (0x00BBGGRR).
inline constexpr std::array<ColorRef, 5> ChannelColor{0xFF0000, 0x00FF00, 0x0080FF, 0xFF00FF, 0x0000FF};
// Light (odd rows) and dark (even rows) tint of each channel's result columns.
inline constexpr std::array<std::array<ColorRef, 2>, 5> ChannelTint{{
    {0xF1E2D8, 0xE9D0C0},
    {0xD8E9D8, 0xC1DDC1},
    {0xCBF0FE, 0xBAEBFE},
    {0xFFE6FF, 0xFFCEFF},
    {0xFFE6FF, 0xFFCEFF},
}};

// A colour value with this bit set is the palette-relative form of the same colour.
inline constexpr ColorRef kPaletteRelative = 0x02000000;
// The system colour of tool-tip backgrounds (clInfoBk).
inline constexpr ColorRef kColorInfoBk = 0xE1FFFF;

// The axis settings of one chart (ChartScale): four automatic ends, a logarithmic value axis,
// four fixed bounds.
struct ChartScale {
    bool AutoXMin = true;
    bool AutoXMax = true;
    bool AutoYMin = true;
    bool AutoYMax = true;
    bool LogY = false;
    int XMax = 60;
    int YMax = 10000;
    int XMin = 0;
    int YMin = 0;
};

// The ticks of the frame's view-mode menu (PopupMenu_Rejime) and of the two menu items of the
// all-channels view, with their start values.
struct ViewModes {
    bool OnlySelectPump = true;
    bool ColorIndicate = false;   // Color_Indicate
    bool LocationNum = true;      // Location_Num (radio group with Protocol_Num)
    bool ProtocolNum = false;     // Protocol_Num
    bool LocateColumn = false;    // tube order (radio group): by column,
    bool LocateRow = true;        //   by row,
    bool LocateProtocol = false;  //   by protocol numbering
    bool OnlySinglePump = false;
    bool ScaleCoef = false;
    bool CtFamHex = false;        // Ct_FamHex
};

// Well named in a row (0-based, below the heading) of the protocol frame's sample grid, -1 for
// none (ProtocolRowWell).
using ProtocolRowWellFunction = std::function<int(int row)>;

// The tube shown at display position `position` (0-based; grid row position + 1) in the
// chosen order: column order, protocol order, or row order. Negative: no tube.
int TubeAtPosition(int position, const ViewModes& modes, const PlateGeometry& plate,
                   const ProtocolRowWellFunction& protocolRowWell);

// The melting view: the chart and the grids show melting data on the melting types 3, 7, 9
// and 17, or while the HLA or the Cp_All page shows melting data.
bool IsMeltingView(int currentAnalysis, bool showMelting, bool cpAllMode);

// The data the chart's amplification view draws (ChartData).
enum class ChartDataSource { RunFluor, RunFluorWork, McFluor, McDerivative, McDerivativeFiltered };

// Source_DataClick's choice: processed (Source_Data down) or source data, by view and the
// melting filter button.
ChartDataSource ChooseChartData(bool sourceDataDown, bool meltingView, bool filterMcDown);

// Back wall of the chart by the item of Fluor_Type (0-4 a channel, 5 all channels); black for
// any other item.
ColorRef BackWallColor(int fluorTypeItem);

// Fixed notation with `decimals` decimals of a value rounded to `precision` significant
// digits; the general form when the value has more integer digits than `precision`. The
// separator is the given one (no thousands separators).
std::string FixedText(double value, int precision, int decimals, const NumberSeparators& separators);

}  // namespace lumora
