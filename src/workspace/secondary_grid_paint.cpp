/*
 * Builds the drawing steps of one cell at a time and leaves the drawing to the caller; no state is
 * kept between calls. In the grid painters row 0 gets captions, partly from lines of TitulGrid,
 * while other rows get the trimmed text of Grid over a fill. The three melting grids hand a header
 * and a data callback to MeltingGridCell, which first settles hidden rows, the tube of the row and
 * its label. The plate map reads its results from the frame instead of a grid, and LayoutPlateMap
 * gives the sizes of its columns and rows.
 */
#include "workspace/secondary_grid_paint.h"

#include <algorithm>

#include "shell/array_index.h"
#include "shell/text_lines.h"
#include "workspace/grid_paint_parts.h"

namespace lumora {

namespace {

using namespace grid_paint;

// Colours are held as 0xBBGGRR: 0x6060FF is red 255, green 96 and blue 96.
constexpr ColorRef kPlateRed = 0x6060FF;
constexpr ColorRef kPlateYellow = 0x51FFFF;
constexpr ColorRef kPlateGreen = 0x6CFF3C;
constexpr const char* kRowLetters = "ABCDEFGHIJKLMNOP";

// The pair of a channel item: Hex, Rox, Cy5 (items 3 and 4), or Fam for any other item.
const std::array<ColorRef, 2>& ChannelPair(int item) {
    switch (item) {
        case 1: return ChannelTint[1];
        case 2: return ChannelTint[2];
        case 3:
        case 4: return ChannelTint[3];
        default: return ChannelTint[0];
    }
}

std::string CaptionLine(const SecondaryGridPaintContext& ctx, int line) { return GetLine(ctx.TitulGrid, line); }

int Width(const SecondaryGridPaintContext& ctx, const std::string& text, bool bold, int delta) {
    return ctx.Meter ? ctx.Meter->Width(text, bold, delta) : 0;
}

std::string Identifier(const SecondaryGridPaintContext& ctx, int width) {
    const std::string l0 = CaptionLine(ctx, 0);
    // The break put in here is the LF CR that Caption looks for. A caption exactly as wide as the
    // cell already goes to two lines.
    if (Width(ctx, l0, false, 0) >= width) return CaptionLine(ctx, 1) + kLfCr + CaptionLine(ctx, 2);
    return l0;
}

Step Image(int image, int x, int y, int size = 10) {
    Step s;
    s.kind = Step::Kind::Image;
    s.Marker = image;
    s.Rect = {x, y, x + size, y + size};
    return s;
}

// A caption: on several lines from `drop` pixels lower when it holds LF CR, else on one line.
void Caption(Steps& steps, std::string text, const CellRect& rect, int drop) {
    CellRect r = rect;
    CellTextFormat format = CellTextFormat::CentredOneLine;
    if (Contains(text, kLfCr)) {
        // Only the top edge moves, so the text area gets shorter by drop and the bottom stays.
        r.Top += drop;
        format = CellTextFormat::CentredMultiLine;
    }
    // The text is moved away here, so the search for LF CR has to come before.
    steps.push_back(Text(r, std::move(text), kColorBlack, format));
}

// The tube isn't checked here; MeltingGridCell has tested it against kMaxTubes before this is
// reached.
bool SelectedTube(const AnalysisFrameData& frame, int tube) { return frame.Tube_Selected[Index(tube)] != 0; }

// The row label of a tube row of the melting grids.
void RowLabel(Steps& steps, const SecondaryGridPaintContext& ctx, int tube, const CellRect& rect) {
    // TubeColors may be shorter than the plate; a tube past its end gets its label without a fill.
    if (ctx.Modes.ColorIndicate && Index(tube) < ctx.TubeColors.size())
        steps.push_back(Fill(rect, static_cast<ColorRef>(ctx.TubeColors[Index(tube)])));
    std::string label;
    // The location wins when both modes are on. With neither, or with tube number 0, the label is
    // empty but its text step is still added.
    if (ctx.Modes.LocationNum) label = WellName(tube, ctx.Plate);
    else if (ctx.Modes.ProtocolNum && ctx.Frame->TubeNumber[Index(tube)] != 0)
        label = std::to_string(ctx.Frame->TubeNumber[Index(tube)]);
    steps.push_back(Text(rect, label, SelectedTube(*ctx.Frame, tube) ? kColorBlack : kColorGray, CellTextFormat::CentredOneLine));
}

// The rules the grids of the melting genotype types share; `data` paints a data cell with its
// fill colour and text colour given.
template <typename Header, typename Data>
Steps MeltingGridCell(const SecondaryGridPaintContext& ctx, int col, int row, const CellRect& rect, bool selected,
                      Header header, Data data) {
    Steps steps;
    // A missing grid or frame and a hidden row give an empty list. The pointer tests must stand
    // first, as the lookups below dereference both.
    if (!ctx.Grid || !ctx.Frame || ctx.Grid->RowHidden(row)) return steps;
    if (row == 0) {
        header(steps);
        return steps;
    }
    // Grid row 1 is position 0. Which tube stands there depends on the view modes, so the label
    // and text colour go by tube, while the tints in the callbacks go by row.
    const int tube = TubeAtPosition(row - 1, ctx.Modes, ctx.Plate, ctx.ProtocolRowWell);
    if (tube < 0 || tube >= kMaxTubes) return steps;
    if (col == 0) {
        RowLabel(steps, ctx, tube, rect);
        return steps;
    }
    const std::string text = TrimText(ctx.Grid->Cell(col, row));
    // ColorRef{} is 0 and tells the callback that the cell isn't selected, so that it takes the
    // row colour. This works as long as kSelectedCellColor isn't 0.
    data(steps, text, selected ? kSelectedCellColor : ColorRef{}, selected ? kColorWhite : (SelectedTube(*ctx.Frame, tube) ? kColorBlack : kColorGray));
    return steps;
}

// A data cell's fill (the row colour unless selected) and its text on one line, left-aligned
// when asked and the text is wider than the cell.
void DataCell(Steps& steps, const SecondaryGridPaintContext& ctx, const std::string& text, const CellRect& rect,
              ColorRef selectedFill, ColorRef rowColor, ColorRef textColor, bool leftWhenWide, int delta = 0) {
    steps.push_back(Fill(rect, selectedFill ? selectedFill : rowColor));
    // Measured with the same delta the text is drawn with, so that the choice fits the font in
    // use. A text exactly as wide as the cell stays centred.
    const bool wide = leftWhenWide && Width(ctx, text, false, delta) > rect.Width();
    steps.push_back(Text(rect, text, textColor, wide ? CellTextFormat::LeftOneLine : CellTextFormat::CentredOneLine, delta));
}

}  // namespace

int ChannelIconImage(int channel) {
    static constexpr std::array<int, kChannelCount> icons{5, 6, 13, 12, 7};
    // The clamp gives -1 the icon of channel 0 and a number too high that of the last channel. The
    // painters turn items above 4 into 0 beforehand, so "all channels" shows icon 5 and not 7.
    return icons[Index(std::clamp(channel, 0, kChannelCount - 1))];
}

std::vector<CellPaintStep> Grid_StatisticDrawCell(const SecondaryGridPaintContext& ctx, int col, int row, const CellRect& rect,
                                                  bool selected) {
    Steps steps;
    if (!ctx.Grid || ctx.Grid->RowHidden(row)) return steps;
    // These analyses change just the captions of columns 2 and 4; the data rows are painted
    // without regard to them.
    const bool melting = ctx.CurrentAnalysis == 3 || ctx.CurrentAnalysis == 7 || ctx.CurrentAnalysis == 9 ||
                         ctx.CurrentAnalysis == 17;
    if (row == 0) {
        std::string caption;
        switch (col) {
            case 0: caption = CaptionLine(ctx, 11) + kLfCr + CaptionLine(ctx, 12); break;
            case 1: caption = Identifier(ctx, rect.Width()); break;
            case 2: caption = melting ? "<T_hi>" : ctx.CpMethod ? "<Cp>" : "<Ct>"; break;
            case 3:
            case 5: caption = "StD,%"; break;
            case 4: caption = melting ? "<T_lo>" : "<Conc>"; break;
            default: break;
        }
        Caption(steps, caption, rect, 3);
        // The icon's step follows the caption's, so that drawn in order it lies over the text.
        if (col == 0) steps.push_back(Image(ChannelIconImage(ctx.FluorType > 4 ? 0 : ctx.FluorType), rect.Left, rect.Top));
        return steps;
    }
    std::string text = TrimText(ctx.Grid->Cell(col, row));
    if (col == 1) text = ReplaceAll(text, "'_'", " ");
    steps.push_back(Fill(rect, selected ? kSelectedCellColor : Tint(ChannelPair(ctx.FluorType), row)));
    Caption(steps, text, rect, 3);
    // Caption writes in black and adds its text step last, so back() is that step. A step pushed
    // between the two lines would be recoloured instead.
    steps.back().Color = selected ? kColorWhite : kColorBlack;
    return steps;
}

std::vector<CellPaintStep> Grid_AdditionalDrawCell(const SecondaryGridPaintContext& ctx, int col, int row, const CellRect& rect,
                                                   bool selected) {
    Steps steps;
    if (!ctx.Grid) return steps;
    if (row == 0) {
        std::string caption;
        switch (col) {
            case 0: caption = "N"; break;
            case 1: caption = Identifier(ctx, rect.Width()); break;
            case 2: caption = ctx.CpMethod ? "Cp" : "Ct"; break;
            case 3: caption = CaptionLine(ctx, 4) + kLfCr + CaptionLine(ctx, 5); break;
            default: break;
        }
        Caption(steps, caption, rect, 2);
        return steps;
    }
    std::string text = TrimText(ctx.Grid->Cell(col, row));
    if (col == 0) {
        // The row number, not the tube index of the other run that the cell holds.
        if (!text.empty()) text = std::to_string(row);
        // Column 0 looks like a fixed cell: it returns before the selection colours come in.
        steps.push_back(Fill(rect, kButtonFace));
        if (!text.empty()) steps.push_back(Text(rect, text, kColorBlack, CellTextFormat::CentredOneLine));
        return steps;
    }
    // The test is for a part of the text, so "-1" and "-1.0" both blank the cell.
    if (col == 2 && Contains(text, "-1")) text.clear();
    // Column 3 goes blank by the value in column 2 of its row. The grid still holds that value,
    // since only the local copy of the text is cleared.
    if (col == 3 && Contains(ctx.Grid->Cell(2, row), "-1")) text.clear();
    steps.push_back(Fill(rect, selected ? kSelectedCellColor : Tint(kGreyPair, row)));
    steps.push_back(Text(rect, text, selected ? kColorWhite : kColorBlack, CellTextFormat::CentredOneLine));
    return steps;
}

std::vector<CellPaintStep> Grid_MCDrawCell(const SecondaryGridPaintContext& ctx, int col, int row, const CellRect& rect,
                                           bool selected) {
    const bool hla = ctx.CurrentAnalysis == 13;
    return MeltingGridCell(
        ctx, col, row, rect, selected,
        [&](Steps& steps) {
            switch (col) {
                case 0: Caption(steps, "N", rect, 2); break;
                case 1: Caption(steps, Identifier(ctx, rect.Width()), rect, 2); break;
                case 2: Caption(steps, CaptionLine(ctx, 13), rect, 2); break;
                case 3: {
                    CellRect r = rect;
                    // Moving the left edge alone shifts the centred caption right by half as much,
                    // 7 pixels beside two icons and 3 or 4 beside one.
                    r.Left += hla ? 14 : 7;
                    Caption(steps, "Tm, °C", r, 2);
                    if (hla) {
                        // An icon is 10 pixels wide, so the pair covers 0 to 10 and 12 to 22 from
                        // the cell's left edge.
                        steps.push_back(Image(ChannelIconImage(0), rect.Left, rect.Top + 10));
                        steps.push_back(Image(ChannelIconImage(1), rect.Left + 12, rect.Top + 10));
                    } else {
                        steps.push_back(Image(ChannelIconImage(ctx.FluorType > 4 ? 0 : ctx.FluorType), rect.Left + 8, rect.Top + 10));
                    }
                    break;
                }
                default: break;
            }
        },
        [&](Steps& steps, const std::string& text, ColorRef selectedFill, ColorRef textColor) {
            // The condition reads as "hla, or FluorType above 4": grey is for rows not tied to one
            // chosen channel, and other rows take that channel's pair.
            const ColorRef rowColor =
                hla || ctx.FluorType > 4 ? Tint(kGreyPair, row) : Tint(ChannelPair(ctx.FluorType), row);
            if (col == 3) {
                steps.push_back(Fill(rect, selectedFill ? selectedFill : rowColor));
                const std::vector<std::string> words = Words(text);
                // The text of column 3 holds up to two words, one centred in each half. A cell
                // from 10 to 71 is 61 wide and splits at 40, so the right half gets the odd pixel.
                // A missing word leaves an empty text in its half.
                const int middle = rect.Left + rect.Width() / 2;
                steps.push_back(Text({rect.Left, rect.Top, middle, rect.Bottom}, words.empty() ? "" : words[0], textColor,
                                     CellTextFormat::CentredOneLine));
                steps.push_back(Text({middle, rect.Top, rect.Right, rect.Bottom}, words.size() > 1 ? words[1] : "", textColor,
                                     CellTextFormat::CentredOneLine));
                return;
            }
            DataCell(steps, ctx, text, rect, selectedFill, rowColor, textColor, col == 2);
        });
}

std::vector<CellPaintStep> Grid_BKDrawCell(const SecondaryGridPaintContext& ctx, int col, int row, const CellRect& rect,
                                           bool selected) {
    return MeltingGridCell(
        ctx, col, row, rect, selected,
        [&](Steps& steps) {
            // The blanks at 1 and 2 only keep the index equal to the column, since the branches
            // below caption those two columns themselves.
            static const std::array<const char*, 4> fixed{"N", "", "", "Cp"};
            if (col == 1) Caption(steps, Identifier(ctx, rect.Width()), rect, 2);
            else if (col == 2) Caption(steps, CaptionLine(ctx, 13), rect, 2);
            else if (col >= 0 && col < 4) Caption(steps, fixed[Index(col)], rect, 2);
        },
        [&](Steps& steps, const std::string& text, ColorRef selectedFill, ColorRef textColor) {
            DataCell(steps, ctx, text, rect, selectedFill, Tint(kGreyPair, row), textColor, col == 2);
        });
}

std::vector<CellPaintStep> Grid_PRDrawCell(const SecondaryGridPaintContext& ctx, int col, int row, const CellRect& rect,
                                           bool selected) {
    return MeltingGridCell(
        ctx, col, row, rect, selected,
        [&](Steps& steps) {
            static const std::array<const char*, 5> fixed{"N", "", "%", "P,R coeff", "S"};
            if (col == 1) Caption(steps, Identifier(ctx, rect.Width()), rect, 2);
            else if (col >= 0 && col < 5) Caption(steps, fixed[Index(col)], rect, 2);
        },
        [&](Steps& steps, const std::string& text, ColorRef selectedFill, ColorRef textColor) {
            // Item 1 takes pair 1 and any other item pair 0, so unlike with ChannelPair items 2 to
            // 4 have no tint of their own here.
            const ColorRef rowColor = Tint(ChannelTint[ctx.FluorType == 1 ? 1 : 0], row);
            // The smaller font goes with the left alignment: DataCell measures and draws these two
            // columns with delta -1.
            const bool small = col == 2 || col == 3;
            DataCell(steps, ctx, text, rect, selectedFill, rowColor, textColor, small, small ? -1 : 0);
        });
}

std::vector<CellPaintStep> PlateHeaderCell(int col, int row, const CellRect& rect) {
    Steps steps;
    std::string text;
    ColorRef color = kColorBlack;
    // The corner cell matches neither branch and gives no steps. Letters stop at row 16 because
    // kRowLetters has 16 of them.
    if (row == 0 && col >= 1) {
        text = std::to_string(col);
        color = grid_paint::kBlue;
    } else if (col == 0 && row >= 1 && row <= 16) {
        text = std::string(1, kRowLetters[row - 1]);
        color = grid_paint::kRed;
    }
    if (!text.empty()) {
        Step s = Text(rect, text, color, CellTextFormat::CentredOneLine, 0, true);
        s.Font = "Times New Roman";
        steps.push_back(s);
    }
    return steps;
}

std::vector<CellPaintStep> Plate_ResultDrawCell(const PlateMapContext& ctx, int col, int row, const CellRect& rect) {
    // Fixed cells come before the test of Frame, so the numbers and letters appear even with no
    // run loaded.
    if (row == 0 || col == 0) return PlateHeaderCell(col, row, rect);
    Steps steps;
    if (!ctx.Frame) return steps;
    const AnalysisFrameData& f = *ctx.Frame;
    // Wells count along the rows from 0: with 12 columns, row 2 and column 3 give 1 * 12 + 3 - 1 =
    // 14.
    const int tube = (row - 1) * ctx.Plate.PlateColumns + col - 1;
    if (tube < 0 || tube >= std::min(f.TubeCount, kMaxTubes)) return steps;
    const int c = ctx.FluorType;
    // The mask has 4 bits a channel, so channel 2 is read from bits 8 to 11. The range test of c
    // must stay ahead of the shift and of f.Cell, which need a real channel.
    const bool shown = f.Tube_Selected[Index(tube)] != 0 && ctx.CpCtMethodItem != 0 && c >= 0 && c < kChannelCount &&
                       ((f.TubeChannelMask[Index(tube)] >> (4 * c)) & 0xF) != 0;
    if (!shown) {
        steps.push_back(Framed(rect, kColorInfoBk));
        return steps;
    }
    const std::size_t cell = Index(f.Cell(c, tube));
    // Green without text is kept when the channel has no valid result. With one, the value is
    // printed on yellow if the curve's validity is positive, and in white on red if it is 0 or
    // less.
    ColorRef fill = kPlateGreen;
    ColorRef textColor = kColorBlack;
    std::string text;
    if (f.ChannelValid[cell]) {
        text = FixedText(f.CtValue[cell], 4, 1, CurrentNumberSeparators());
        if (f.CurveValidity[cell] <= 0) {
            fill = kPlateRed;
            textColor = kColorWhite;
        } else {
            fill = kPlateYellow;
        }
    }
    steps.push_back(Framed(rect, fill));
    Step t = Text(rect, text, textColor, CellTextFormat::CentredOneLine);
    t.Font = ctx.FontName;
    steps.push_back(t);
    return steps;
}

PlateGeometry PlateOfTubeCount(int tubeCount) {
    // The 96-well plate must stay first, as it is the fallback: 384 finds 16 rows by 24 columns,
    // while 100 finds nothing and gets 8 by 12.
    static constexpr std::array<PlateGeometry, 5> kPlates{
        {{96, 8, 12}, {384, 16, 24}, {32, 4, 8}, {48, 6, 8}, {192, 12, 16}}};
    for (const PlateGeometry& p : kPlates)
        if (p.TubeCount == tubeCount) return p;
    return kPlates[0];
}

PlateMapLayout LayoutPlateMap(int clientWidth, int clientHeight, int columns, int rows, int line) {
    PlateMapLayout layout;
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // Halving before and doubling after makes the width even, and at least 2. For 650 pixels, 12
    // columns and lines of 1, 638 / 26 gives 24, so w is 48.
    const int w = 2 * std::max((clientWidth - columns * line) / ((columns + 1) * 2), 1);
    layout.ColumnWidths.assign(Index(columns + 1), w);
    // This is the client width less the other columns and columns + 1 lines: 650 + 48 - 13 * 49 =
    // 61, and 61 + 12 * 48 + 13 is 650 again. In a very small area the floor of 1 holds and the
    // map is larger than the area.
    layout.ColumnWidths[0] = std::max(clientWidth + w - (columns + 1) * (line + w), 1);
    const int h = 2 * std::max((clientHeight - rows * line) / ((rows + 1) * 2), 1);
    layout.RowHeights.assign(Index(rows + 1), h);
    layout.RowHeights[0] = std::max(clientHeight + h - (rows + 1) * (line + h), 1);
    return layout;
}

}  // namespace lumora
