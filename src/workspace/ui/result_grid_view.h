// The results grid Grid_Result on screen: a table over the frame's ResultGrid whose header row
// and row-label column are the grid's fixed row 0 and column 0, every cell painted by the
// drawing steps of Grid_ResultDrawCell, rows hidden or sized as the grid's row heights say.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

#include <functional>
#include <vector>

#include "analysedrun/result_grid.h"
#include "workspace/result_grid_paint.h"

namespace lumora::ui {

// Carries out the drawing steps of one cell with the grid's font.
void PaintCellSteps(QPainter& painter, const std::vector<CellPaintStep>& steps, const QFont& font);

// The width of texts in the font the grid draws with, for the painter's fitting rules: the
// grid's font as it is when measured, which the program's font preference changes after the
// grid is made.
class QtCellTextMeter : public CellTextMeter {
public:
    explicit QtCellTextMeter(const QWidget* grid) : grid_(grid) {}
    int Width(const std::string& text, bool bold, int fontDelta) const override;

private:
    const QWidget* grid_;
};

class ResultGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultGridModel(const ResultGrid* grid, QObject* parent = nullptr) : QAbstractTableModel(parent), grid_(grid) {}
    // Rows and columns below the fixed row and column.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The grid changed size (reset) or texts (repaint).
    void Reset();
    void TextsChanged();

private:
    const ResultGrid* grid_;
};

class ResultGridView : public QTableView {
    Q_OBJECT
public:
    // The painter: steps of cell (col, row) of the grid for its rectangle and selected state.
    using CellPainter = std::function<std::vector<CellPaintStep>(int col, int row, const CellRect& rect, bool selected)>;

    ResultGridView(const ResultGrid* grid, QWidget* parent = nullptr);

    void SetCellPainter(CellPainter painter) { painter_ = std::move(painter); }
    // The grid's rows, their heights and its column count as the ResultGrid holds them.
    void SyncRows();
    // Repaints every cell from the stored texts.
    void RepaintCells();
    // Column widths of the grid's columns (column 0 is the row labels); -1 hides a column.
    void SetColumnWidths(const std::vector<int>& widths);
    std::vector<int> ColumnWidths() const;
    // The grid's row shown at the top, and the current row (0 without one).
    int TopRow() const;
    void SetTopRow(int row);
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // Left and right edge of a grid column in the coordinates the cells are painted in.
    std::pair<int, int> ColumnEdges(int col) const;
    // The width the columns share on screen: the row labels and the cells, without the frame
    // and the vertical scroll bar.
    int ClientWidth() const;

    // The steps of a cell with the painter, for the fixed row and column too.
    std::vector<CellPaintStep> CellSteps(int col, int row, const QRect& rect, bool selected) const;
    // The last column whose header shows a caption or a picture (0 without one). The columns
    // after it carry texts that other cells draw (allele names, sample bands) and are not
    // meant to be seen.
    int LastCaptionedColumn() const;
    // Whether every centred text of the header and of the data columns from 2 on, up to the
    // last captioned column, lies within its cell in the grid's font at these column widths
    // (column 0 first). The sample names of column 1 have their own rule for a text wider
    // than the cell (drawn left-aligned, one point smaller).
    bool TextsFit(const std::vector<int>& widths) const;
    // The smallest client width in [from, to] at which the texts fit with the column widths
    // that layout gives for it; to when they fit nowhere in that range.
    int FittingClientWidth(const std::function<std::vector<int>(int)>& layout, int from, int to) const;
    // A horizontal scroll bar only while the captioned columns do not fit the client width.
    void FitHorizontalScrollBar();

signals:
    // The current row moved to a grid row (1 .. tube count).
    void CurrentRowChanged(int row);
    // ClientWidth changed: the grid was resized (also a hidden page's grid when its page comes
    // up), or its vertical scroll bar came or went.
    void ClientWidthChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:

    const ResultGrid* grid_;
    ResultGridModel* model_;
    int clientWidth_ = -1;
    CellPainter painter_;
};

}  // namespace lumora::ui
