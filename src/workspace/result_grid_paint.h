// How each cell of the results grid Grid_Result is painted over the grid's default drawing
// (Grid_ResultDrawCell): the header captions by analysis type, the row labels, and the data
// cells whose stored texts are normalised and whose verdicts show as colours, split cells,
// quantity bars and the blinking marker of questionable curves. The rules give a list of
// drawing steps; the window carries them out with its painter.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_view.h"
#include "analysedrun/result_grid.h"
#include "analysedrun/test_selection.h"

namespace lumora {

// The row tint of a row: odd rows take the first colour of a pair, even rows the second.
inline constexpr std::array<ColorRef, 2> kGreyPair{0xF5F5F5, 0xEAEAEA};
inline constexpr ColorRef kSelectedCellColor = 0x02C08080;
inline constexpr ColorRef kQuestionYellow = 0x66FFFF;
inline constexpr ColorRef kLightRed = 0xAEAEFF;
inline constexpr ColorRef kLightGreen = 0xB0FFB0;
inline constexpr ColorRef kBarRed = 0x6060FF;
inline constexpr ColorRef kFamAllele = 0xE9D0C0;
inline constexpr ColorRef kHexAllele = 0xC1DDC1;

struct CellRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const CellRect&) const = default;
};

// Centred multi-line texts start at the top; RightTop and RightBottom are single lines at the
// top or the bottom edge.
enum class CellTextFormat { CentredOneLine, CentredMultiLine, LeftOneLine, RightOneLine, RightTop, RightBottom };

// One drawing step of a cell.
struct CellPaintStep {
    enum class Kind {
        Fill,    // Rect in Color
        Text,    // Text in Rect, Color, Format, bold and size change FontDelta (points)
        Bar,     // framed rectangle Rect: brush Color, black pen
        Line,    // from (Rect.Left, Rect.Top) to (Rect.Right, Rect.Bottom) in a pen of Color
        Marker,  // the questionable-curve picture (Marker 1, or 2 for the very bad one) at Rect's corner
        Image,   // image Marker of ImageList3 (0 the bars picture; 5, 6, 13, 12, 7 the channel icons) at (Rect.Left, Rect.Top)
        Ellipse, // in Rect: brush Color, black pen
        FocusFrame,  // a dotted frame on Rect
    };
    Kind kind = Kind::Fill;
    CellRect Rect;
    ColorRef Color = kColorBlack;
    std::string Text;
    CellTextFormat Format = CellTextFormat::CentredOneLine;
    bool Bold = false;
    int FontDelta = 0;
    int Marker = 0;
    // Font family of a text; empty: the grid's own font.
    std::string Font;
};

// The pixel width of a text in the grid's font, bold or not, changed by a number of points.
class CellTextMeter {
public:
    virtual ~CellTextMeter() = default;
    virtual int Width(const std::string& text, bool bold, int fontDelta) const = 0;
};

// The frame's localised texts the painter uses.
struct ResultGridTexts {
    std::string TitulGrid;          // "TitulGrid_str": caption lines
    std::string Research;           // "Research_str"
    std::string Result;             // "Result_str"
    std::string Polimorphisms;      // "Polimorphisms_str"
    std::string TypeHpvAnalysis;    // "TypeHpvAnalysis_str": three lines
    std::string Tbm;                // "TBM_str"
    std::string Invalid;            // "Invalid_str"
    std::string Bk = "ВК";          // "BK_str": the internal control's target name
    std::string Marker = "Маркер";  // "Marker_str"
    std::string Kbm = "КВМ";        // "KBM_str"
};

// The synonym lookup of the frame's name table (FindNameInList): `index` is the position of
// `name` among the names of line `line` of `table`; with `translate` the position in the lines
// of `list` of the first of those names found there.
using NameLookup = std::function<bool(std::string_view table, std::string_view name, int& index, bool translate,
                                      std::string_view list, int line)>;

// What the painter reads at every cell.
struct ResultGridPaintContext {
    const ResultGrid* Grid = nullptr;
    const AnalysisFrameData* Frame = nullptr;
    int CurrentAnalysis = 2;
    bool CpMethod = true;
    bool BaseLineOn = true;
    int CpCtMethodItem = 3;
    int TypeAnalysisKind = 0;       // kind code of the chosen TypeANALYSIS item
    int BoxAllChannel = 0;
    ViewModes Modes;
    PlateGeometry Plate;
    ProtocolRowWellFunction ProtocolRowWell;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump
    TestChannels Channels;                     // INFO_2CH_ANALYSIS
    std::array<std::string, kChannelCount> ChannelNames{"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};  // ChannelDyeNames[c][0]
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    ResultGridTexts Texts;
    bool ValidityBlinkOn = false;
    bool TbmTargetFound = false;
    const CellTextMeter* Meter = nullptr;
    int MarkerImageWidth = 16;
    // The multi-line cells: the frame's name table ("MultiLangValue_str") with its lookup, the
    // view menu's Show_ControlChannel, and the left and right edges of a grid column in the
    // coordinates of the cell rectangles (the sample band spans several columns).
    std::string TargetNameList;
    NameLookup FindName;
    bool ShowControlChannel = true;
    std::function<std::pair<int, int>(int col)> ColumnEdges;
};

// The tube a data row shows in the chosen order; negative for none.
int TubeOfRow(const ResultGridPaintContext& context, int row);

// The steps that paint cell (col, row) with the cell rectangle; `selected` is the grid's
// selected state of the cell. Nothing for a hidden row or an analysis type above 20.
std::vector<CellPaintStep> Grid_ResultDrawCell(const ResultGridPaintContext& context, int col, int row,
                                               const CellRect& rect, bool selected);

// The caption of a header cell (row 0) for the analysis type.
std::string ResultHeaderCaption(const ResultGridPaintContext& context, int col, int columnOneWidth);

}  // namespace lumora
