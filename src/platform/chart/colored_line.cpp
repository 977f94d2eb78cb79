/*
 * Draws a polyline in a QCustomPlot whose segments each have their own colour, and holds helpers
 * for the plot around it. The plot calls the line's range methods when it rescales axes,
 * selectTest for hits and draw on a replot. The tick helper hooks into the layout step of a replot
 * and may queue another, while the paint hook runs a given function on a layer above the data.
 */
#include "platform/chart/colored_line.h"

#include <algorithm>
#include <limits>

namespace lumora::chart {

ColoredLine::ColoredLine(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis) {}

// Works in pixels, so the result compares with a mouse tolerance whatever the axis scales. Squared
// distances to the segments are compared and the root is taken once at the end; -1 means no hit,
// also for a single point, which has no segment.
double ColoredLine::selectTest(const QPointF& pos, bool onlySelectable, QVariant*) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || points_.size() < 2) return -1;
    double best = std::numeric_limits<double>::max();
    for (int i = 1; i < points_.size(); ++i) {
        const QCPVector2D a(coordsToPixels(points_[i - 1].key, points_[i - 1].value));
        const QCPVector2D b(coordsToPixels(points_[i].key, points_[i].value));
        best = std::min(best, QCPVector2D(pos).distanceSquaredToLine(a, b));
    }
    return std::sqrt(best);
}

QCPRange ColoredLine::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    QCPRange range;
    foundRange = false;
    for (const auto& p : points_) {
        // A logarithmic axis can show one sign only and asks for that domain; a key of 0 fits
        // neither and is skipped for both.
        if ((inSignDomain == QCP::sdPositive && p.key <= 0) || (inSignDomain == QCP::sdNegative && p.key >= 0)) continue;
        if (!foundRange) range = QCPRange(p.key, p.key);
        else range.expand(p.key);
        foundRange = true;
    }
    return range;
}

QCPRange ColoredLine::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain, const QCPRange& inKeyRange) const {
    QCPRange range;
    foundRange = false;
    // A default range (0 to 0) stands for no restriction on the keys.
    const bool anyKey = inKeyRange == QCPRange();
    for (const auto& p : points_) {
        if (!anyKey && !inKeyRange.contains(p.key)) continue;
        if ((inSignDomain == QCP::sdPositive && p.value <= 0) || (inSignDomain == QCP::sdNegative && p.value >= 0))
            continue;
        if (!foundRange) range = QCPRange(p.value, p.value);
        else range.expand(p.value);
        foundRange = true;
    }
    return range;
}

void ColoredLine::draw(QCPPainter* painter) {
    if (points_.isEmpty()) return;
    applyDefaultAntialiasingHint(painter);
    QPointF previous = coordsToPixels(points_[0].key, points_[0].value);
    for (int i = 1; i < points_.size(); ++i) {
        const QPointF next = coordsToPixels(points_[i].key, points_[i].value);
        // A segment takes the colour of the point it ends at, so the first point's colour is not
        // used here. Flat caps keep a wide segment from running over its neighbour's colour.
        QPen pen(points_[i].color);
        pen.setWidthF(width_);
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        painter->drawLine(previous, next);
        previous = next;
    }
}

void ColoredLine::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    // The legend shows the newest colour, that of the last point.
    QPen pen(points_.isEmpty() ? QColor(Qt::black) : points_.back().color);
    pen.setWidthF(width_);
    painter->setPen(pen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

// Plottables added after this call stay out of the legend, and the empty flags turn off dragging,
// zooming and selecting.
void PrepareChart(QCustomPlot* plot) {
    plot->setAutoAddPlottableToLegend(false);
    plot->legend->setVisible(false);
    plot->setInteractions(QCP::Interactions());
}

void KeepTickLabelsApart(QCustomPlot* plot) {
    static constexpr int kMostTicks = 5;
    // The plot is also the context object, so the connection ends with it.
    QObject::connect(plot, &QCustomPlot::afterLayout, plot, [plot] {
        QCPAxisRect* rect = plot->axisRect();
        if (rect == nullptr) return;
        bool changed = false;
        for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
            if (axis == nullptr || !axis->visible() || !axis->tickLabels()) continue;
            const bool vertical = axis->orientation() == Qt::Vertical;
            const int room = vertical ? rect->height() : rect->width();
            const QFontMetrics metrics(axis->tickLabelFont());
            int label = metrics.height();
            if (!vertical)
                for (const QString& text : axis->tickVectorLabels()) label = std::max(label, metrics.horizontalAdvance(text));
            // Within one room the label size only grows, so that labels that change with the
            // count cannot move it back and forth.
            const bool sameRoom = axis->property("lumoraTickRoom").toInt() == room;
            // A changed room forgets the remembered size, so the tick count can rise again after a
            // resize.
            const int before = sameRoom ? axis->property("lumoraTickLabel").toInt() : 0;
            if (sameRoom && label <= before) continue;
            axis->setProperty("lumoraTickRoom", room);
            axis->setProperty("lumoraTickLabel", label);
            // Two at least: a single step as long as the range may fall on no tick inside it.
            const int perTick = vertical ? label * 3 / 2 : 2 * label;
            // A 300 pixel wide axis with 40 pixel labels allows 80 per tick, so 3 ticks; a 300
            // pixel high one with 16 pixel text allows 24, and 12 is cut to 5.
            const int ticks = std::clamp(room / std::max(1, perTick), 2, kMostTicks);
            if (axis->ticker()->tickCount() != ticks) {
                axis->ticker()->setTickCount(ticks);
                changed = true;
            }
        }
        // This runs inside a replot, before drawing, so the new count is shown by a queued replot
        // rather than a nested one.
        if (changed) plot->replot(QCustomPlot::rpQueuedReplot);
    });
}

PaintHook::PaintHook(QCustomPlot* plot, std::function<void(QCPPainter*)> paint)
    : QCPLayerable(plot), paint_(std::move(paint)) {
    // setLayer needs an existing layer; one made here goes directly above "main".
    if (!plot->layer("overlay")) plot->addLayer("overlay", plot->layer("main"), QCustomPlot::limAbove);
    setLayer("overlay");
}

void PaintHook::applyDefaultAntialiasingHint(QCPPainter* painter) const { applyAntialiasingHint(painter, true, QCP::aeOther); }

void PaintHook::draw(QCPPainter* painter) {
    // Calling an empty std::function would throw, so a hook without one paints nothing.
    if (paint_) paint_(painter);
}

}  // namespace lumora::chart
