/*
 * Turns sizes, cell texts and the protocol state into plain values for drawing and hints; the
 * state is only read. The fitting functions share out pixels, the icon and selection functions
 * apply rules in a fixed order, and the list that RowChannels returns has the form
 * WellChannelAreas takes. Grid rows count from 1 below the header row 0, whereas RowFlags counts
 * from 0, hence the row - 1 in its lookups.
 */
#include "protocol/protocol_view.h"

#include <algorithm>
#include <cmath>

#include "shell/analysis_items.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

// With a 1 pixel grid line the default widths need 512. A client width of 505 leaves an excess of
// 7: the first pass takes one pixel from each of columns 11 to 7, the second one each from 11 and
// 10, which gives 30, 30, 30, 29, 29 for columns 7 to 11.
std::array<int, GridCol::Count> FitGridColumns(int clientWidth, int gridLine) {
    auto widths = kGridColumnWidths;
    int total = 0;
    for (int w : widths) total += w + gridLine;
    int excess = total - clientWidth;
    static constexpr int kOrder[5] = {11, 10, 9, 8, 7};
    while (excess > 0) {
        bool taken = false;
        for (int col : kOrder) {
            if (excess <= 0) break;
            if (widths[col] > 0) {
                --widths[col];
                --excess;
                taken = true;
            }
        }
        // Ends the loop once all five channel columns are down to 0. Columns 0 to 6 never shrink,
        // so below a width of 357 the grid stays wider than its client area.
        if (!taken) break;
    }
    return widths;
}

// Column 9 has width 0, so neither it nor its grid line is counted. For a client width of 600 and
// a 1 pixel line the others take 406, and column 2 gets 600 - 406 - 4 = 190. The floor of 20 wins
// over fitting the width.
std::array<int, BioCol::Count> FitBiocenoseColumns(int clientWidth, int gridLine) {
    std::array<int, BioCol::Count> widths = {kGridColumnWidths[0], kGridColumnWidths[1], kGridColumnWidths[2],
                                              kGridColumnWidths[4], 60, 60, 60, 60, 60, 0};
    int others = 0;
    for (int col = 0; col < BioCol::Count; ++col)
        if (col != 2 && col != 9) others += widths[col] + gridLine;
    widths[2] = std::max(clientWidth - others - 4, 20);
    return widths;
}

// Sets 12 pixels of width and 75 of height aside, then cuts the side that is too long. A panel of
// 652 x 475 leaves 640 x 400; 400 * 1.7 = 680 is too wide, so the height drops to 376. With 800 x
// 400 left, the width drops to 680.
PlateSize FitPlate(int panelClientWidth, int panelClientHeight) {
    PlateSize s{std::max(panelClientWidth - 12, 0), std::max(panelClientHeight - 75, 0)};
    if (s.Height * 1.7 > s.Width)
        s.Height = static_cast<int>(std::lround(s.Width * 0.5882353));
    else
        s.Width = static_cast<int>(std::lround(s.Height * 1.7));
    return s;
}

// The width is split into 2C + 1 half columns; the header gets the odd one plus what integer
// division leaves over. For width 640, 12 columns and a 1 pixel line, d = 640 / 25 - 1 = 24, so
// wells are 48 wide and the header 640 - 12 * 49 - 2 = 50. The lower limits keep sizes positive on
// a tiny plate.
PlateCellSizes FitPlateCells(int width, int height, int plateRows, int plateColumns, int gridLine) {
    PlateCellSizes c;
    const int cols = std::max(plateColumns, 1);
    const int rows = std::max(plateRows, 1);
    const int d = std::max(width / (2 * cols + 1) - gridLine, 1);
    const int e = std::max(height / (2 * rows + 1) - gridLine, 1);
    c.Column = 2 * d;
    c.Row = 2 * e;
    c.HeaderColumn = std::max(width - cols * (c.Column + gridLine) - gridLine - 1, d);
    c.HeaderRow = std::max(height - rows * (c.Row + gridLine) - gridLine - 2, e);
    return c;
}

// A blank cell gives an empty text without the trailing blanks. A cell that isn't a number is
// shown as typed, untrimmed, so nothing the user entered disappears from view.
std::string ConcentrationDisplay(std::string_view cell, int formatStyle) {
    std::string text = TrimText(cell);
    if (text.empty()) return {};
    const bool hadSeparator = text.find_first_of(".,") != std::string::npos;
    std::replace(text.begin(), text.end(), ',', '.');
    const auto value = ParseNumberText(text, ".");
    if (!value) return std::string(cell) + "  ";
    std::string shown;
    if (formatStyle == 1) {
        shown = FormatExponent(*value, 3, 2);
    } else if (*value >= 1.0) {
        // Typing a point or comma switches the thousands separator off: "1500,5" is read as 1500.5
        // and shown as 1500 without one, while "1500" keeps the current separators. Values below 1
        // skip this rounding, which would turn 0.3 into 0.
        const double whole = std::nearbyint(*value);
        NumberSeparators separators = CurrentNumberSeparators();
        if (hadSeparator) separators.Thousands.clear();
        shown = FormatNumber(whole, 18, 0, separators);
    } else {
        shown = FormatGeneral(*value, 12, 0);
    }
    return shown + "  ";
}

int ChannelHeaderIcon(int channel, bool active) {
    static constexpr int kIcons[5] = {5, 6, 17, 12, 11};
    if (!active) return 21;
    return channel >= 0 && channel < 5 ? kIcons[channel] : 21;
}

int TubeTypeIcon(int code, int idLang) {
    switch (code) {
        case GridTubeType::Standard: return 0;
        case GridTubeType::Sample: return 1;
        case GridTubeType::PositiveControl: return idLang != 0 ? 18 : 7;
        case GridTubeType::NegativeControl: return idLang != 0 ? 19 : 8;
        default: return -1;
    }
}

// The role is tested first, so a cell without a role gets no icon even on an inactive channel. An
// inactive channel then shows 14 for both roles.
int RoleIcon(int role, bool channelActive, int idLang) {
    if (role != Role::Target && role != Role::InternalControl) return -1;
    if (!channelActive) return 14;
    if (role == Role::Target) return 13;
    return idLang != 0 ? 20 : 15;
}

// Each test rules out one case, and the cell shows the selection only if none applies. The >=
// comparisons rely on the order of the GridCol columns. The row check must come first because
// RowFlags is indexed with row - 1. Concentrations are open only to standards, whose type code is
// "0".
bool CellShowsSelection(const ProtocolState& state, const TestTable& tests, int testCount, int col, int row) {
    if (row < 1 || row >= state.Grid.RowCount()) return false;
    if (col == GridCol::Repeat || col == GridCol::Test) return false;
    if (col == GridCol::Conc && state.Grid.Cell(GridCol::TubeType, row) != "0") return false;
    if (col >= GridCol::TubeType && state.ChangeTestMode == 1) return false;
    if (col >= GridCol::Test && (state.RowFlags[row - 1] & kRowDuplicate)) return false;
    if (col >= GridCol::FirstChannel &&
        TestKindOf(tests, testCount, CellIntOr(state.Grid.Cell(GridCol::Test, row), -1)) == TestKind::SnpTwoDyes)
        return false;
    return true;
}

std::vector<int> RowChannels(const ProtocolState& state, int t) {
    std::vector<int> channels;
    if (t < 1 || t > kProtocolCapacity) return channels;
    for (int c = 0; c < kProtocolChannels; ++c)
        if (state.Role(c, t) > 0) channels.push_back(c);
    return channels;
}

// Neighbouring parts overlap by two pixels around the middle so that no gap shows: a well from 0
// to 40 is split into 0..21 and 19..40. With no channel the whole well is white, and with three
// the fourth quarter is.
std::vector<WellArea> WellChannelAreas(int left, int top, int right, int bottom, const std::vector<int>& channels) {
    constexpr int kWhite = 5;
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    std::vector<WellArea> areas;
    auto color = [&](size_t i) { return i < channels.size() ? channels[i] : kWhite; };
    if (channels.size() <= 1) {
        areas.push_back({left, top, right, bottom, color(0), false});
    } else if (channels.size() == 2) {
        areas.push_back({left, top, midX + 1, bottom, color(0), false});
        areas.push_back({midX - 1, top, right, bottom, color(1), false});
    } else {
        areas.push_back({left, top, midX + 1, midY + 1, color(0), false});
        areas.push_back({midX - 1, top, right, midY + 1, color(1), false});
        areas.push_back({left, midY - 1, midX + 1, bottom, color(2), false});
        areas.push_back({midX - 1, midY - 1, right, bottom, color(3), false});
        // The fifth channel shares the lower right quarter with the fourth; it comes last so that
        // painting in list order puts its triangle on top.
        if (channels.size() >= 5) areas.push_back({midX - 1, midY - 1, right, bottom, color(4), true});
    }
    return areas;
}

// Centres the mark along the longer side at 0.8 of the shorter one; the type only changes the
// margin on the shorter side. In a cell 40 wide and 20 high a sample gets margins 12 and 3, a mark
// of 16 x 14, and other types 12 and 2, a mark of 16 x 16.
Rect TubeMarkRect(const Rect& cell, int tubeType) {
    const double f = tubeType == GridTubeType::Sample ? 0.15 : 0.1;
    const int b = cell.Right - cell.Left;
    const int h = cell.Bottom - cell.Top;
    int horizontal = 0, vertical = 0;
    if (h < b) {
        vertical = static_cast<int>(std::lround(h * f));
        horizontal = static_cast<int>(std::lround((b - 0.8 * h) / 2));
    } else {
        horizontal = static_cast<int>(std::lround(b * f));
        vertical = static_cast<int>(std::lround((h - 0.8 * b) / 2));
    }
    return {cell.Left + horizontal, cell.Top + vertical, cell.Right - horizontal, cell.Bottom - vertical};
}

// On page 1 a row past the biocenosis count is reported as a sample, whereas the ordinary grid
// answers -1 for a row it doesn't have.
int PlateRowTubeType(const ProtocolState& state, int t) {
    if (state.Page == 1) {
        if (t > state.BiocenoseRowCount || t >= state.Bio.RowCount()) return GridTubeType::Sample;
        return CellIntOr(state.Bio.Cell(BioCol::TubeType, t), GridTubeType::Sample);
    }
    if (t < 1 || t >= state.Grid.RowCount()) return -1;
    return CellIntOr(state.Grid.Cell(GridCol::TubeType, t), -1);
}

GridHint ProtocolGridHint(const ProtocolState& state, const TestTable& tests, int testCount,
                          const std::vector<std::string>& hintLines, int col, int row) {
    GridHint hint;
    auto line = [&](int n) { return n >= 0 && n < static_cast<int>(hintLines.size()) ? hintLines[n] : std::string(); };
    if (row < 0) return hint;
    // Set before the early returns below so that they keep it. The + 1 includes the row just under
    // the last filled one.
    hint.HandCursor = col == GridCol::Repeat && row >= 1 && row <= state.ProtocolRowCount + 1 && state.ChangeTestMode != 1;
    if (row == 0) {
        if (col >= 1 && col <= 6) hint.Text = line(col);
        if (col >= GridCol::FirstChannel && col < GridCol::Count) hint.Text = line(7);
        hint.Timed = true;
        return hint;
    }
    const StringGrid& g = state.Grid;
    if (row >= g.RowCount()) return hint;
    if (col == GridCol::Repeat && !(state.RowFlags[static_cast<size_t>(row - 1)] & kRowDuplicate) &&
        !g.Cell(GridCol::TubeType, row).empty()) {
        // Returned with Timed still false, unlike the heading and test name hints.
        hint.Text = line(0);
        return hint;
    }
    int test = -1;
    if (col == GridCol::Test && !g.Cell(col, row).empty() && CellInt(g.Cell(col, row), test) && test >= 0 &&
        test < testCount) {
        hint.Text = tests[test].Name_Test;
        hint.Timed = true;
    }
    return hint;
}

// The test column holds an index, so the hint shows the test's name instead; the other columns
// repeat their own text. Timed is set only when there is a text, while the header row of
// ProtocolGridHint sets it regardless.
GridHint BiocenoseGridHint(const ProtocolState& state, const TestTable& tests, int testCount, int col, int row) {
    GridHint hint;
    const StringGrid& g = state.Bio;
    if (row < 1 || col <= 2 || row >= g.RowCount() || col >= g.ColumnCount()) return hint;
    if (col == BioCol::Test) {
        int test = -1;
        if (CellInt(g.Cell(col, row), test) && test >= 0 && test < testCount) hint.Text = tests[test].Name_Test;
    } else {
        hint.Text = Trimmed(g.Cell(col, row));
    }
    hint.Timed = !hint.Text.empty();
    return hint;
}

}  // namespace lumora
