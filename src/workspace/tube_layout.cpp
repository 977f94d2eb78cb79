/*
 * Works out the parts of a plate layout view: groups of replicate tubes, the colours they share,
 * the grid's sizes, the steps that draw its cells and the tubes a row or column stands for.
 * SyncReplicateColors needs the group table NumberReplicateGroups makes, where 0 means no group,
 * and changes the caller's colours in place. The functions share no state and work on what they
 * are passed.
 */
#include "workspace/tube_layout.h"

#include <algorithm>

#include "shell/array_index.h"
#include "shell/tube_colors.h"
#include "workspace/grid_paint_parts.h"

namespace lumora {

namespace {

using namespace grid_paint;

// Bits 8 to 19 hold the row: code 0x503 gives 5.
int RowOfCode(int code) { return (code >> 8) & 0xFFF; }

Step Shape(Step::Kind kind, const CellRect& rect, ColorRef color) {
    Step s;
    s.kind = kind;
    s.Rect = rect;
    s.Color = color;
    return s;
}

}  // namespace

std::array<int, kLayoutTubes> NumberReplicateGroups(std::span<const int> codes, int tubeCount) {
    std::array<int, kLayoutTubes> groups{};
    const int n = std::clamp(tubeCount, 0, std::min<int>(kLayoutTubes, static_cast<int>(codes.size())));
    std::vector<int> listed;
    for (int k = 1; k <= n; ++k) {
        // Rows are looked up as 1, 2, 3 and so on, the lowest tube winning a duplicate. The first
        // number not found ends the list, so tubes with higher rows stay in group 0.
        int found = -1;
        for (int t = 0; t < n && found < 0; ++t)
            if (RowOfCode(codes[Index(t)]) == k) found = t;
        if (found < 0) break;
        listed.push_back(found);
    }
    int counter = 0;
    for (int t : listed) {
        // A clear bit 0x2 starts a new group and a set one joins the tube to the row before. Codes
        // 0x100, 0x202 and 0x300 give groups 1, 1 and 2.
        if ((codes[Index(t)] & 0x2) == 0) ++counter;
        groups[Index(t)] = counter;
    }
    return groups;
}

std::vector<int> SyncReplicateColors(std::span<std::int32_t> colors, const std::array<int, kLayoutTubes>& groups, int tube,
                                     int tubeCount) {
    std::vector<int> changed;
    const int n = std::clamp(tubeCount, 0, std::min<int>(kLayoutTubes, static_cast<int>(colors.size())));
    const auto spread = [&](int group, std::int32_t color, int except) {
        for (int t = 0; t < n; ++t) {
            if (t == except || groups[Index(t)] != group) continue;
            // Noted before the colour is overwritten, so that the result lists only tubes whose
            // colour really differs.
            if (colors[Index(t)] != color) changed.push_back(t);
            colors[Index(t)] = color;
        }
    };
    // A negative tube means the whole plate, where each group takes the colour of its lowest tube.
    // Otherwise the given tube's colour goes to the rest of its group.
    if (tube < 0) {
        for (int g = 1; g <= n; ++g) {
            const auto first = std::find(groups.begin(), groups.begin() + n, g);
            if (first == groups.begin() + n) continue;
            const int lowest = static_cast<int>(first - groups.begin());
            spread(g, colors[Index(lowest)], lowest);
        }
    } else if (tube < n && groups[Index(tube)] != 0) {
        spread(groups[Index(tube)], colors[Index(tube)], tube);
    }
    // The tubes were gathered group by group, so they aren't in tube order yet.
    std::sort(changed.begin(), changed.end());
    return changed;
}

std::array<std::int32_t, kLayoutTubes> StandardTubeColors() {
    // The loop below reads kLayoutTubes entries, so kTubePaletteSize must not be smaller.
    std::array<ColorRef, kTubePaletteSize> palette{};
    MakeTubePalette(palette);
    std::array<std::int32_t, kLayoutTubes> colors{};
    for (int t = 0; t < kLayoutTubes; ++t) colors[Index(t)] = static_cast<std::int32_t>(palette[Index(t)]);
    return colors;
}

PlateGridSizes ArrangePlateGrid(int clientWidth, int clientHeight, int columns, int rows, int line) {
    PlateGridSizes sizes;
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // For 650 pixels, 12 columns and lines of 1, first is 54 and w is 582. The columns get 48 and
    // column 0 gets 54 plus the remainder 6, so 60 + 576 + 14 lines fill the 650.
    int first = clientWidth / columns;
    const int w = clientWidth - first - (columns + 2) * line;
    sizes.ColumnWidths.assign(Index(columns + 1), std::max(w / columns, 1));
    sizes.ColumnWidths[0] = std::max(first + w % columns, 1);
    // The header row starts from half a row's share, where the header column starts from a full
    // one.
    first = clientHeight / (2 * rows);
    const int h = clientHeight - first - (rows + 2) * line;
    sizes.RowHeights.assign(Index(rows + 1), std::max(h / rows, 1));
    sizes.RowHeights[0] = std::max(first + h % rows, 1);
    return sizes;
}

CellRect InnerSquare(const CellRect& cell) {
    const int w = cell.Width();
    const int h = cell.Height();
    int dx = 0;
    int dy = 0;
    // The square's side is 0.8 of the shorter side, centred: a cell of 50 by 40 gives dx 9 and dy
    // 4, leaving 32 by 32.
    if (w > h) {
        dy = static_cast<int>(0.1 * h);
        dx = static_cast<int>((w - 0.8 * h) * 0.5);
    } else {
        dx = static_cast<int>(0.1 * w);
        dy = static_cast<int>((h - 0.8 * w) * 0.5);
    }
    return {cell.Left + dx, cell.Top + dy, cell.Right - dx, cell.Bottom - dy};
}

std::vector<CellPaintStep> TubeLayoutTubeCell(const TubeLayoutCellState& s, const CellRect& rect) {
    Steps steps;
    steps.push_back(Framed(rect, kColorInfoBk));
    const int delta = s.SmallText ? -1 : 0;
    if (s.Shown) {
        const CellRect square = InnerSquare(rect);
        if (!s.TypeMarks) {
            steps.push_back(Shape(Step::Kind::Ellipse, square, s.Color));
        } else {
            std::string mark;
            // Type 0 colours the whole cell and type 2 a framed square; the rest get a disc, with
            // no letters for types above 4.
            switch (s.Type) {
                case 0: steps.push_back(Fill(rect, s.Color)); break;
                case 2:
                    steps.push_back(Framed(square, s.Color));
                    mark = "O";
                    break;
                default:
                    steps.push_back(Shape(Step::Kind::Ellipse, square, s.Color));
                    mark = s.Type == 1 ? "C" : s.Type == 3 ? "K+" : s.Type == 4 ? "K-" : "";
                    break;
            }
            if (!mark.empty()) steps.push_back(Text(rect, mark, s.TextColor, CellTextFormat::CentredOneLine, delta, true));
        }
    }
    // Stands outside the Shown branch, so a hidden tube still gets its number. Number 0 means
    // there is none.
    if (s.Numbers && s.Number != 0)
        steps.push_back(Text(rect, std::to_string(s.Number), s.TextColor, CellTextFormat::CentredOneLine, delta, true));
    return steps;
}

std::vector<CellPaintStep> TubeLayoutHeaderCell(int col, int row, const CellRect& rect, bool highlighted, bool smallText) {
    Steps steps;
    if (col == 0 && row == 0) return steps;
    if (highlighted) steps.push_back(Fill(rect, kColorGray));
    std::string text;
    ColorRef color = 0xFF0000;
    if (row == 0) {
        text = std::to_string(col);
    } else {
        // The literal has 16 letters, so a later row gets an empty text.
        if (row <= 16) text = std::string(1, "ABCDEFGHIJKLMNOP"[row - 1]);
        color = 0x0000FF;
    }
    steps.push_back(Text(rect, text, color, CellTextFormat::CentredOneLine, smallText ? -1 : 0, true));
    return steps;
}

std::vector<int> ToggledTubesOfRow(const TubeLayoutTables& t, const PlateGeometry& plate, int row) {
    std::vector<int> tubes;
    for (int c = 1; c <= plate.PlateColumns; ++c) {
        const int tube = (row - 1) * plate.PlateColumns + c - 1;
        // Row 0 gives negative tubes, which are dropped, so the result is empty.
        if (tube < 0 || tube >= kLayoutTubes) continue;
        if (t.Types[Index(tube)] != 0 || t.Shown[Index(tube)] != 0) tubes.push_back(tube);
    }
    return tubes;
}

std::vector<int> ToggledTubesOfColumn(const TubeLayoutTables& t, const PlateGeometry& plate, int column) {
    std::vector<int> tubes;
    for (int r = 1; r <= plate.PlateRows; ++r) {
        // The column must be 1 or more: with 12 columns, column 0 would name tube 11 at r = 2,
        // which the range test lets through.
        const int tube = (r - 1) * plate.PlateColumns + column - 1;
        if (tube < 0 || tube >= kLayoutTubes) continue;
        if (t.Types[Index(tube)] != 0 || t.Shown[Index(tube)] != 0) tubes.push_back(tube);
    }
    return tubes;
}

ValueRange OnlineRescaleRange(bool anyShown, double min, double max) {
    // With nothing shown, min and max aren't used and the range is -30 to 330. Values from 100 to
    // 250 span less than 300 and give 70 to 430; 0 to 1000 gets a tenth on either side, -100 to
    // 1100.
    const double range = anyShown ? max - min : 0.0;
    if (!anyShown) min = max = 0.0;
    if (range < 300) return {min - 30, min + 330};
    return {min - 0.1 * range, max + 0.1 * range};
}

}  // namespace lumora
