/*
 * Holds the result table's texts and row heights and works out its column count and widths. Cells
 * lie row by row in one array, with row 0 as the header and tube rows from 1 on.
 * SetResultGridSizes fits the rows to the plate and clears the tube selection;
 * ShowSelectedTubeRows later hides rows through their height, leaving their texts in place. The
 * width functions are plain calculations on the client width and grid line width, mostly giving
 * one column whatever the others leave.
 */
#include "analysedrun/result_grid.h"

#include <algorithm>

namespace lumora {

namespace {

// Cell returns a reference, so an outside position needs a string that outlives the call.
const std::string kEmpty;

// Cuts the fraction off towards zero and does not round, so 83.9 becomes 83; the column that takes
// the remainder makes up for the loss.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

ResultGrid::ResultGrid() { Resize(kMaxTubes / 4 + 1, 5); }

// Keeps the texts in the part that old and new size share, and has at least one row and one
// column. Rows that remain keep their height, while added ones get the normal height.
void ResultGrid::Resize(int rows, int cols) {
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    // A new array is needed because the position depends on the column count: going from 5 to 7
    // columns, row 2, column 1 moves from 11 to 15.
    std::vector<std::string> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            cells[static_cast<std::size_t>(r * cols + c)] = std::move(cells_[static_cast<std::size_t>(r * cols_ + c)]);
    cells_ = std::move(cells);
    heights_.resize(static_cast<std::size_t>(rows), kResultRowHeight);
    // The sizes change last, since the copy above still finds the old cells through them.
    rows_ = rows;
    cols_ = cols;
}

const std::string& ResultGrid::Cell(int col, int row) const {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return kEmpty;
    return cells_[static_cast<std::size_t>(row * cols_ + col)];
}

// A text for a position outside the grid is dropped, so callers may write without checking the
// size; ClearRow relies on this for its row number.
void ResultGrid::SetCell(int col, int row, std::string text) {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
    cells_[static_cast<std::size_t>(row * cols_ + col)] = std::move(text);
}

void ResultGrid::ClearRow(int row) {
    for (int c = 0; c < cols_; ++c) SetCell(c, row, {});
}

// A row outside the grid reports the hidden height, as if it were there but not shown.
int ResultGrid::RowHeight(int row) const {
    if (row < 0 || row >= rows_) return kHiddenRowHeight;
    return heights_[static_cast<std::size_t>(row)];
}

void ResultGrid::SetRowHeight(int row, int height) {
    if (row >= 0 && row < rows_) heights_[static_cast<std::size_t>(row)] = height;
}

void SetResultGridSizes(ResultGrid& grid, AnalysisFrameData& frame, int tubeCount) {
    const int n = std::clamp(tubeCount, 0, kMaxTubes);
    // One row more than tubes, for the header: 96 tubes give 97 rows. The column count stays as it
    // is.
    grid.Resize(n + 1, grid.ColCount());
    grid.SetRowHeight(0, kResultHeaderHeight);
    // Rows hidden by ShowSelectedTubeRows become visible again, as Resize alone would keep their
    // height.
    for (int r = 1; r <= n; ++r) grid.SetRowHeight(r, kResultRowHeight);
    frame.Tube_Selected.fill(0);
}

void ShowSelectedTubeRows(ResultGrid& grid, const AnalysisFrameData& frame, const ViewModes& modes,
                          const PlateGeometry& plate, const ProtocolRowWellFunction& protocolRowWell) {
    const int n = std::min(grid.RowCount() - 1, kMaxTubes);
    for (int i = 0; i < n; ++i) {
        if (!modes.OnlySelectPump) {
            grid.SetRowHeight(i + 1, kResultRowHeight);
            continue;
        }
        // The row's position is not the tube number when the view sorts by column or protocol, so
        // the selection is looked up through the mapping. A position without a tube is hidden.
        const int w = TubeAtPosition(i, modes, plate, protocolRowWell);
        const bool shown = w >= 0 && w < kMaxTubes && frame.Tube_Selected[static_cast<std::size_t>(w)] != 0;
        grid.SetRowHeight(i + 1, shown ? kResultRowHeight : kHiddenRowHeight);
    }
}

int ResultGridColumnCount(int analysisType, int boxAllChannel) {
    switch (analysisType) {
        case 4:
        case 5:
        case 8:
        case 11:
        case 15:
        case 16:
        case 18:
        case 20: return 6;
        // This is the one type whose column count depends on the box: its first choice needs 7
        // columns, the others 4. ResultGridColumnWidths makes the same distinction.
        case 6: return boxAllChannel == 0 ? 7 : 4;
        case 12:
        case 14: return 7;
        default: return 5;
    }
}

// Returns the widths with the first column as it was passed in. The names w1 to w6 refer into the
// vector, so it must have its final size before they are bound. Columns a type does not mention
// keep the width they came with.
std::vector<int> ResultGridColumnWidths(int type, int boxAllChannel, int clientWidth, int lineWidth, std::vector<int> w) {
    if (w.size() < 7) w.resize(7, 64);
    const int W = clientWidth;
    const int L = lineWidth;
    const int w0 = w[0];
    int& w1 = w[1];
    int& w2 = w[2];
    int& w3 = w[3];
    int& w4 = w[4];
    int& w5 = w[5];
    int& w6 = w[6];
    // A third of the free width is the base for the types below. With W = 600, L = 1 and w0 = 55
    // it is 540 / 3 = 180.
    w1 = Trunc((W - 5 * L - w0) / 3.0);
    switch (type) {
        case 0:
        case 1:
        case 2:
            w1 = Trunc(w1 * 1.2);
            w2 = Trunc((W - 5 * L - w0) / 6.5);
            w3 = w2;
            // The last column takes the rest: from that base of 180 the widths are 216, 83, 83 and
            // 158, together the 540 available.
            w4 = W - 5 * L - w0 - w1 - 2 * w2;
            break;
        case 3:
            w2 = (W - 4 * L - w0 - w1) / 2;
            w3 = w2;
            break;
        case 4:
            w1 = Trunc(w1 * 0.9);
            w2 = Trunc((W - 7 * L - w0 - w1) / 4.15);
            w3 = w4 = w2;
            w5 = W - 7 * L - w0 - w1 - 3 * w2 + 1;
            break;
        case 5:
            w1 = Trunc(w1 * 0.9);
            w2 = Trunc(w1 * 1.4);
            w4 = (W - 7 * L - w0 - w1 - w2) / 3;
            w5 = w4;
            w3 = W - 7 * L - w0 - w1 - w2 - w4 - w5 + 1;
            break;
        case 6:
            if (boxAllChannel == 0) {
                w1 = Trunc(w1 * 0.9);
                w2 = w3 = w4 = w5 = w6 = Trunc((W - 7 * L - w0 - w1) / 5.15);
                // The reduced first width served just to size the five equal columns. It is then
                // replaced by what they leave: with the numbers above they get 73 each, and w1
                // goes from 162 to 171.
                w1 = W - 9 * L - w0 - 5 * w2;
            } else {
                w1 = Trunc(w1 * 1.3);
                w2 = Trunc((W - 4 * L - w0) / 6.5);
                w3 = W - 4 * L - w0 - w1 - w2;
            }
            break;
        case 7:
        case 9:
            w1 = Trunc(w1 * 0.955);
            w2 = Trunc(w1 * 1.2);
            w3 = W - 4 * L - w0 - w1 - w2;
            break;
        case 8:
            w1 = Trunc(w1 * 1.4);
            w2 = Trunc(w1 * 0.3);
            w3 = w2;
            w4 = W - 5 * L - w0 - w1 - w2 - w3;
            break;
        case 10:
            w1 = Trunc(w1 * 1.45);
            w3 = Trunc(w1 / 1.15);
            w2 = W - 4 * L - w0 - w1 - w3;
            break;
        case 11:
        case 15:
            w1 = Trunc(w1 * 1.75);
            w2 = Trunc(w1 / 5.5);
            w3 = w2;
            w4 = W - 5 * L - w0 - w1 - w2 - w3;
            break;
        case 12:
            w1 = Trunc(w1 * 1.75);
            // The width of -1 is subtracted with the others below, which gives one pixel back to
            // w1.
            w2 = -1;
            w3 = w4 = w5 = w1 / 6;
            w3 = 2 * w3;
            w4 = 2 * w4;
            w5 = w1 / 7;
            w1 = W - 6 * L - w0 - w2 - w3 - w4 - w5;
            break;
        case 13:
        case 14:
            w1 = Trunc(w1 * 1.75);
            w3 = Trunc(w1 / 1.85);
            // The order matters: w3 is a share of w1, and w2 is what both leave.
            w2 = W - 4 * L - w0 - w1 - w3;
            if (type == 14) w4 = w5 = -1;
            break;
        case 16:
            w1 = Trunc(w1 * 1.75);
            w2 = Trunc(w1 / 5.5);
            w3 = W - 4 * L - w0 - w1 - w2;
            break;
        case 17:
            w1 = Trunc(w1 * 0.955);
            w2 = Trunc(w1 * 1.0);
            w3 = W - 4 * L - w0 - w1 - w2;
            w4 = w5 = -1;
            break;
        case 18:
            w1 = Trunc(w1 * 1.75);
            w3 = Trunc(w1 / 2.5);
            w2 = W - 4 * L - w0 - w1 - w3;
            w4 = w5 = -1;
            break;
        case 19:
        case 20:
            // Two thirds of the free width go to the first text column and the rest to the second:
            // 360 and 182 for the numbers above.
            w1 = Trunc(w1 * 2);
            w2 = W - 3 * L - w0 - w1;
            break;
        default: break;
    }
    return w;
}

std::vector<int> SecondaryGridColumnWidths(SecondaryGrid grid, int type, int W, int L, std::vector<int> w) {
    // The vector is brought to the grid's column count first, so the fixed indexes below exist;
    // added entries start at 64.
    const std::size_t columns = grid == SecondaryGrid::Statistic ? 6 : grid == SecondaryGrid::Pr ? 5 : 4;
    if (w.size() < columns) w.resize(columns, 64);
    const int w0 = w[0];
    switch (grid) {
        case SecondaryGrid::Additional:
            w[1] = Trunc((W - 4 * L - w0) * 0.4);
            w[2] = Trunc((W - 4 * L - w0) / 5.3);
            w[3] = W - 4 * L - w0 - w[1] - w[2];
            break;
        case SecondaryGrid::Mc:
            w[2] = 70;
            w[3] = 70;
            // The second column stretches, while the last two have fixed widths.
            w[1] = W - 4 * L - w0 - w[3] - w[2];
            break;
        case SecondaryGrid::Bk:
            w[2] = 100;
            w[3] = 50;
            w[1] = W - 4 * L - w0 - w[3] - w[2];
            break;
        case SecondaryGrid::Pr:
            w[1] = 70;
            w[2] = 20;
            w[4] = 20;
            w[3] = W - 4 * L - w0 - w[1] - w[2] - w[4];
            break;
        case SecondaryGrid::Statistic: {
            w[0] = W / 4;
            w[2] = w[3] = w[4] = w[5] = W / 8;
            // These analysis types use all six columns; the others give up the last two and share
            // their room among the rest.
            const bool quantities = type == 0 || type == 1 || type == 3 || type == 7 || type == 9 || type == 17;
            if (!quantities) {
                w[4] = w[5] = -1;
                w[0] = W / 3;
                w[2] = w[3] = W / 6;
            }
            // For W = 480 and L = 1 this leaves 113 with six columns. Without the last two, their
            // -1 is subtracted twice and so adds 2, which gives 155.
            w[1] = W - 7 * L - w[0] - 2 * w[2] - 2 * w[4];
            break;
        }
    }
    return w;
}

}  // namespace lumora
