/*
 * Draws a GradientChart as blocks on a plain QPainter, without a 3-D library: a single screen
 * offset, from Depth, stands for one row further back. PlotArea shrinks the front wall so that the
 * shifted rows still fit, and FrontPoint maps columns and values into it. The setters only store
 * state and ask for a repaint. paintEvent then works out the geometry anew from the chart, the
 * angles and the widget size, so nothing has to be refreshed on resize.
 */
#include "programs/ui/gradient_bar_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "programs/program_editor.h"
#include "shell/ui/qt_colour.h"

namespace lumora::ui {

namespace {

constexpr double kBarFill = 0.7;  // part of a column's width a bar takes

}  // namespace

GradientBarView::GradientBarView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(420, 300);
    // The gradient form moves the keyboard focus here to take it out of its controls, so the view
    // has to accept it.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

void GradientBarView::SetChart(const GradientChart& chart) {
    chart_ = chart;
    update();
}

void GradientBarView::SetElevation(int degrees) {
    elevation_ = std::clamp(degrees, 270, 360);
    update();
}

void GradientBarView::SetRotation(int degrees) {
    rotation_ = std::clamp(degrees, 270, 360);
    update();
}

// Dividing by the row count keeps the depth of the whole block in proportion to the widget. With
// both angles 345, 8 rows and 420 x 300 pixels, unit is 300 * 0.35 / 8 = 13.1 and the offset about
// (5.4, -4.4). The constants 2 and 1 keep the rows apart even at 360.
QPointF GradientBarView::Depth() const {
    // 360 looks straight at the front wall; smaller angles turn and tilt the block so that
    // the rows behind show above and beside the front row.
    const double turn = (360 - rotation_) * std::numbers::pi / 180.0;
    const double tilt = (360 - elevation_) * std::numbers::pi / 180.0;
    const double rows = std::max(1, chart_.Rows);
    const double unit = std::min(width(), height()) * 0.35 / rows;
    return {unit * std::sin(turn) + 2.0, -unit * std::sin(tilt) - 1.0};
}

QRectF GradientBarView::PlotArea() const {
    const QPointF depth = Depth();
    const double back = std::max(0, chart_.Rows - 1);
    // The rows behind need room at the top and right: with 8 rows and an offset of (5.4, -4.4) the
    // wall starts 41 pixels down and ends 38 pixels further left.
    const double left = 50, top = 10 - depth.y() * back, right = width() - 10 - depth.x() * back, bottom = height() - 30;
    return QRectF(QPointF(left, top), QPointF(std::max(left + 10, right), std::max(top + 10, bottom)));
}

QPointF GradientBarView::FrontPoint(double column, double value) const {
    const QRectF area = PlotArea();
    const double columns = std::max(1, chart_.Columns);
    const double span = chart_.AxisMax - chart_.AxisMin;
    // An empty axis range puts each value on the floor instead of dividing by zero.
    const double fraction = span > 0 ? (value - chart_.AxisMin) / span : 0.0;
    return {area.left() + area.width() * column / columns, area.bottom() - area.height() * fraction};
}

void GradientBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRectF area = PlotArea();
    const QPointF depth = Depth();
    const double back = std::max(0, chart_.Rows - 1);
    // Back wall and floor.
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(QColor(255, 255, 185));
    painter.drawRect(area.translated(depth * back));
    // Left axis with whole-degree labels every few degrees.
    painter.setPen(Qt::black);
    painter.drawLine(area.bottomLeft(), area.topLeft());
    const double span = chart_.AxisMax - chart_.AxisMin;
    if (span > 0) {
        const double step = span > 40 ? 10 : 5;
        // Starts at the first multiple of the step inside the axis: from 52 with step 5 that is
        // 55.
        for (double v = std::ceil(chart_.AxisMin / step) * step; v <= chart_.AxisMax; v += step) {
            const QPointF p = FrontPoint(0, v);
            painter.drawLine(p, p - QPointF(4, 0));
            painter.drawText(QRectF(p.x() - 40, p.y() - 8, 34, 16), Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromStdString(FixedText(v, 0)));
        }
    }
    // The title turns the whole coordinate system; without the restore the bars would be turned
    // too.
    painter.save();
    painter.translate(12, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-60, -10, 120, 20), Qt::AlignCenter, LeftAxisTitle);
    painter.restore();

    // Rows from the back to the front, each bar with its top and side.
    const double columnWidth = area.width() / std::max(1, chart_.Columns);
    // Nearer rows must be painted later, because covering is the only hiding done here.
    for (int r = chart_.Rows - 1; r >= 0; --r) {
        const QPointF shift = depth * r;
        for (int c = 0; c < chart_.Columns; ++c) {
            const auto ri = static_cast<std::size_t>(r), ci = static_cast<std::size_t>(c);
            if (ri >= chart_.Heights.size() || ci >= chart_.Heights[ri].size()) continue;
            const double h = std::clamp(chart_.Heights[ri][ci], chart_.AxisMin, chart_.AxisMax);
            const QColor color = ToQColor(chart_.Colors[ri][ci]);
            // Centres the bar in its column: (1 - 0.7) / 2 leaves 0.15 free on both sides, so
            // column 2 is filled from 2.15 to 2.85.
            const QPointF base = FrontPoint(c + (1 - kBarFill) / 2, chart_.AxisMin) + shift;
            const QPointF topLeft = FrontPoint(c + (1 - kBarFill) / 2, h) + shift;
            const double w = columnWidth * kBarFill;
            const QRectF front(topLeft, QPointF(topLeft.x() + w, base.y()));
            QPainterPath top;
            top.moveTo(front.topLeft());
            top.lineTo(front.topRight());
            top.lineTo(front.topRight() + depth);
            top.lineTo(front.topLeft() + depth);
            top.closeSubpath();
            QPainterPath side;
            side.moveTo(front.topRight());
            side.lineTo(front.bottomRight());
            side.lineTo(front.bottomRight() + depth);
            side.lineTo(front.topRight() + depth);
            side.closeSubpath();
            painter.setPen(color.darker(160));
            painter.setBrush(color.darker(130));
            painter.drawPath(side);
            painter.setBrush(color.lighter(120));
            painter.drawPath(top);
            painter.setBrush(color);
            painter.drawRect(front);
        }
    }
    // Column numbers under the front row.
    painter.setPen(Qt::black);
    for (int c = 0; c < chart_.Columns; ++c) {
        const QPointF p = FrontPoint(c + 0.5, chart_.AxisMin);
        painter.drawText(QRectF(p.x() - 15, p.y() + 2, 30, 16), Qt::AlignCenter, QString::number(c + 1));
    }
    // Comes last so that the labels lie over the bars.
    if (AfterDraw) AfterDraw(painter);
}

}  // namespace lumora::ui
