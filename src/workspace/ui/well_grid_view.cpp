/*
 * Draws a grid of cells whose sizes live in two vectors, one entry per column and one per row, so
 * the vector lengths are also the grid's dimensions. Painting and hit testing both add up these
 * sizes, which keeps the picture and the mouse in step. What a cell shows comes from a painter
 * callback, and mouse events go out unprocessed as signals; CellAt turns a position into a cell.
 */
#include "workspace/ui/well_grid_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "workspace/ui/result_grid_view.h"

namespace lumora::ui {

WellGridView::WellGridView(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to fill the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    QFont f("Times New Roman");
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
    SetGridSize(13, 9);
}

void WellGridView::SetGridSize(int columns, int rows) {
    // Every size returns to its default here, so custom widths and heights must be set afterwards.
    widths_.assign(static_cast<std::size_t>(std::max(columns, 1)), 24);
    heights_.assign(static_cast<std::size_t>(std::max(rows, 1)), 20);
    update();
}

void WellGridView::SetColumnWidths(std::vector<int> widths) {
    // The new length replaces the column count; an empty vector keeps the old widths.
    if (!widths.empty()) widths_ = std::move(widths);
    update();
}

void WellGridView::SetRowHeights(std::vector<int> heights) {
    if (!heights.empty()) heights_ = std::move(heights);
    update();
}

QRect WellGridView::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
    int x = 0;
    for (int c = 0; c < col; ++c) x += widths_[static_cast<std::size_t>(c)] + kLineWidth;
    int y = 0;
    for (int r = 0; r < row; ++r) y += heights_[static_cast<std::size_t>(r)] + kLineWidth;
    return QRect(x, y, widths_[static_cast<std::size_t>(col)], heights_[static_cast<std::size_t>(row)]);
}

// A grid line counts with the cell to its left or above. On false, one of col and row may still be
// valid.
bool WellGridView::CellAt(const QPoint& p, int& col, int& row) const {
    col = row = -1;
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        const int next = x + widths_[static_cast<std::size_t>(c)] + kLineWidth;
        if (p.x() >= x && p.x() < next) col = c;
        x = next;
    }
    int y = 0;
    for (int r = 0; r < RowCount(); ++r) {
        const int next = y + heights_[static_cast<std::size_t>(r)] + kLineWidth;
        if (p.y() >= y && p.y() < next) row = r;
        y = next;
    }
    return col >= 0 && row >= 0;
}

// The extra pixel on each side takes in the adjoining grid lines.
void WellGridView::RepaintCell(int col, int row) { update(CellRect(col, row).adjusted(-1, -1, 1, 1)); }

void WellGridView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Background);
    p.setPen(Qt::black);
    for (int row = 0; row < RowCount(); ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            const QRect r = CellRect(col, row);
            if (!r.intersects(event->rect())) continue;
            if (row == 0 || col == 0) p.fillRect(r, FixedColor);
            if (painter_) {
                // QRect's right and bottom are inclusive, the painter's edges exclusive: left 0
                // and width 24 give right 23, passed as 24.
                const lumora::CellRect cell{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
                PaintCellSteps(p, painter_(col, row, cell), font());
            }
            p.setPen(QColor(128, 128, 128));
            p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1);
            p.drawLine(r.left(), r.bottom() + 1, r.right() + 1, r.bottom() + 1);
        }
    }
    // Runs after the cells so that it lies on top of them.
    if (overlay_) overlay_(p);
}

void WellGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (Resized) Resized();
}

void WellGridView::mousePressEvent(QMouseEvent* event) { emit MousePressed(event); }
void WellGridView::mouseMoveEvent(QMouseEvent* event) { emit MouseMoved(event); }
void WellGridView::mouseReleaseEvent(QMouseEvent* event) { emit MouseReleased(event); }

}  // namespace lumora::ui
