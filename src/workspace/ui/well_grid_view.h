// A grid of the plate's wells painted cell by cell from drawing steps: one fixed row of column
// numbers and one fixed column of row letters (silver), grid lines, column widths and row
// heights set by its owner, and the mouse reported by cell. The plate maps and the tube layout
// window use it.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "workspace/result_grid_paint.h"

namespace lumora::ui {

class WellGridView : public QWidget {
    Q_OBJECT
public:
    using CellPainter = std::function<std::vector<CellPaintStep>(int col, int row, const CellRect& rect)>;

    explicit WellGridView(QWidget* parent = nullptr);

    void SetCellPainter(CellPainter painter) { painter_ = std::move(painter); }
    // Columns and rows, the first of each fixed.
    void SetGridSize(int columns, int rows);
    int ColCount() const { return static_cast<int>(widths_.size()); }
    int RowCount() const { return static_cast<int>(heights_.size()); }
    void SetColumnWidths(std::vector<int> widths);
    void SetRowHeights(std::vector<int> heights);
    const std::vector<int>& ColumnWidths() const { return widths_; }
    const std::vector<int>& RowHeights() const { return heights_; }
    static constexpr int kLineWidth = 1;
    // The rectangle of a cell (without its grid line) and the cell at a point (-1 outside).
    QRect CellRect(int col, int row) const;
    bool CellAt(const QPoint& p, int& col, int& row) const;
    // Repaints one cell (the design's assignment of " " to the cell).
    void RepaintCell(int col, int row);
    // Draws over the cells after they are painted (a dragged selection rectangle).
    void SetOverlay(std::function<void(QPainter&)> overlay) { overlay_ = std::move(overlay); }
    // Called after every resize (the owner lays the cells out again).
    std::function<void()> Resized;
    // The font of the fixed cells and of texts without their own.
    QColor FixedColor = QColor(192, 192, 192);
    QColor Background = QColor(240, 240, 240);

signals:
    void MousePressed(QMouseEvent* event);
    void MouseMoved(QMouseEvent* event);
    void MouseReleased(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CellPainter painter_;
    std::function<void(QPainter&)> overlay_;
    std::vector<int> widths_;
    std::vector<int> heights_;
};

}  // namespace lumora::ui
