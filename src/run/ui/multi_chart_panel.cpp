/*
 * Paints the plate's small curves in one pass, with cell positions computed from the widget's
 * current size. The setters only store state and ask for a repaint; paintEvent then reads the
 * charts through the stored pointer. The panel does not own those charts, so they must outlive it
 * or be replaced through SetCharts.
 */
#include "run/ui/multi_chart_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lumora::ui {

MultiChartPanel::MultiChartPanel(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background with this attribute, so paintEvent must cover the whole
    // rectangle, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumSize(200, 120);
}

void MultiChartPanel::SetPlate(int rows, int columns) {
    // At most 16 x 24 = 384 cells are laid out, and at least one, so ChartRect(0) always has a row
    // and a column to work with.
    rows_ = std::clamp(rows, 1, 16);
    columns_ = std::clamp(columns, 1, 24);
    update();
}

void MultiChartPanel::SetShown(int tube, bool shown) {
    if (tube < 0 || tube >= kOnLineSeries) return;
    shown_[static_cast<std::size_t>(tube)] = shown;
    update();
}

void MultiChartPanel::SetCharts(const OnLineFluorChart* chart) {
    chart_ = chart;
    // A hidden panel needs no request, since Qt paints it when it is shown.
    if (isVisible()) update();
}

void MultiChartPanel::SetAxes(const OnLineAxis& bottom, const OnLineAxis& left) {
    bottom_ = bottom;
    left_ = left;
    if (isVisible()) update();
}

QRect MultiChartPanel::ChartRect(int k) const {
    const MiniChartCell c = MiniChartPlace(k, columns_, rows_, width(), height());
    return QRect(c.Left, c.Top, c.Width, c.Height);
}

void MultiChartPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRect first = ChartRect(0);
    // The grid's header row and column sit 3 pixels above and left of the first chart.
    const int headerTop = first.top() - 3 - first.height() / 2, headerLeft = first.left() - 3 - first.width() / 3;
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    for (int c = 0; c < columns_; ++c) {
        // With the first chart at top 40 and height 30, headerTop is 40 - 3 - 15 = 22 and the
        // header cell is 15 pixels high.
        const QRect cell(ChartRect(c).left(), headerTop, first.width(), first.top() - 3 - headerTop);
        p.setPen(Qt::blue);
        p.drawText(cell, Qt::AlignCenter, QString::number(c + 1));
    }
    for (int r = 0; r < rows_; ++r) {
        const QRect cell(headerLeft, ChartRect(r * columns_).top(), first.left() - 3 - headerLeft, first.height());
        p.setPen(Qt::red);
        p.drawText(cell, Qt::AlignCenter, QString(QChar('A' + r)));
    }
    const double xSpan = bottom_.Max - bottom_.Min, ySpan = left_.Max - left_.Min;
    for (int k = 0; k < rows_ * columns_ && k < kOnLineSeries; ++k) {
        const QRect cell = ChartRect(k).adjusted(1, 1, -1, -1);
        if (!shown_[static_cast<std::size_t>(k)]) {
            p.fillRect(cell, palette().color(QPalette::Button));
            continue;
        }
        const ColorRef bg = chart_ ? chart_->Background : 0xF2E8DF;
        p.fillRect(cell, QColor(RedOf(bg), GreenOf(bg), BlueOf(bg)));
        p.setPen(QColor(160, 160, 160));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell);
        // An empty or reversed axis range would divide by zero or mirror the curve, so the cell
        // stays blank.
        if (!chart_ || xSpan <= 0 || ySpan <= 0) continue;
        const OnLineSeries& s = chart_->Mini[static_cast<std::size_t>(k)];
        if (s.Points.size() < 2) continue;
        QPainterPath path;
        bool started = false;
        for (const OnLinePoint& pt : s.Points) {
            // On the axis 0 to 65, X 13 lies at 0.2 of the width: 110 in a cell 50 wide starting
            // at 100. Y is measured up from the bottom edge.
            const double x = cell.left() + (pt.X - bottom_.Min) / xSpan * cell.width();
            const double y = cell.bottom() - (pt.Y - left_.Min) / ySpan * cell.height();
            if (!started) path.moveTo(x, y);
            else path.lineTo(x, y);
            started = true;
        }
        p.save();
        // Points beyond the axes would run into neighbouring cells; the save and restore keep this
        // clip to one curve.
        p.setClipRect(cell);
        p.setPen(QPen(QColor(RedOf(s.Color), GreenOf(s.Color), BlueOf(s.Color)), 1));
        p.drawPath(path);
        p.restore();
    }
}

void MultiChartPanel::mousePressEvent(QMouseEvent* event) {
    // The grid's cells cannot be chosen: a click only focuses the panel.
    setFocus();
    event->accept();
}

}  // namespace lumora::ui
