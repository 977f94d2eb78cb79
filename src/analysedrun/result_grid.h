// The results grid Grid_Result as data: the cell texts that the results table writes and the
// painters parse, the row heights (a row of height 1 or less is hidden), the column count and
// widths by analysis type, and the rows that the tube selection shows.
#pragma once

#include <string>
#include <vector>

#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

inline constexpr int kResultRowHeight = 20;
inline constexpr int kResultHeaderHeight = 35;
inline constexpr int kHiddenRowHeight = -1;

class ResultGrid {
public:
    ResultGrid();

    int RowCount() const { return rows_; }
    int ColCount() const { return cols_; }
    // Texts are kept when the grid grows or shrinks; new cells are empty.
    void Resize(int rows, int cols);

    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    // Empties every cell of the row.
    void ClearRow(int row);

    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    bool RowHidden(int row) const { return RowHeight(row) <= 1; }

private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<std::string> cells_;
    std::vector<int> heights_;
};

// SetResultGridSizes for Grid_Result: n + 1 rows, the header 35 pixels high and the tube rows
// 20; every tube's selection flag is cleared.
void SetResultGridSizes(ResultGrid& grid, AnalysisFrameData& frame, int tubeCount);

// OnlySelectPumpClick's rows: with OnlySelectPump ticked the row of a display position shows
// only when it names a selected tube; unticked every tube row shows.
void ShowSelectedTubeRows(ResultGrid& grid, const AnalysisFrameData& frame, const ViewModes& modes,
                          const PlateGeometry& plate, const ProtocolRowWellFunction& protocolRowWell);

// Columns of Grid_Result for an analysis type: the header row's captions name them.
int ResultGridColumnCount(int analysisType, int boxAllChannel);

// Column widths of Grid_Result for the grid's client width, grid-line width and the width of
// column 0; -1 hides a column. Columns a type does not name keep `previous`.
std::vector<int> ResultGridColumnWidths(int analysisType, int boxAllChannel, int clientWidth, int lineWidth,
                                        std::vector<int> previous);

// Column widths of the secondary grids for the grid's client width W and grid-line width; column
// 0 keeps its width except in the statistics grid, which has no fixed column. -1 hides a column.
enum class SecondaryGrid { Statistic, Additional, Mc, Bk, Pr };
std::vector<int> SecondaryGridColumnWidths(SecondaryGrid grid, int analysisType, int clientWidth, int lineWidth,
                                           std::vector<int> previous);

}  // namespace lumora
