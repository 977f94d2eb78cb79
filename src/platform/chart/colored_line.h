// A line series whose every segment takes the colour of the point it ends in (ramps and
// plateaus of a temperature programme in their own colours), for QCustomPlot.
#pragma once

#include <QColor>
#include <QVector>

#include <qcustomplot.h>

namespace lumora::chart {

struct ColoredPoint {
    double key = 0;
    double value = 0;
    QColor color;
};

class ColoredLine : public QCPAbstractPlottable {
    Q_OBJECT
public:
    // Created on the plot of the axes, which owns it (as every QCustomPlot plottable).
    ColoredLine(QCPAxis* keyAxis, QCPAxis* valueAxis);

    void Clear() { points_.clear(); }
    void AddPoint(double key, double value, const QColor& color) { points_.push_back({key, value, color}); }
    const QVector<ColoredPoint>& Points() const { return points_; }
    // Line width in pixels; the colour comes from the points.
    void SetLineWidth(double width) { width_ = width; }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    QVector<ColoredPoint> points_;
    double width_ = 2;
};

// The usual set-up of the suite's charts: no plottable goes to the legend on its own (with
// hundreds of series the legend items alone cost seconds), no interaction.
void PrepareChart(QCustomPlot* plot);

// Keeps the tick labels of the plot's bottom and left axes apart at every size: after each
// layout the axes ask for as many ticks as leave each label one and a half times its own
// height (left axis) or twice its width (bottom axis) of room, two at least and five at most. A small chart thus shows fewer labels rather
// than labels lying over each other.
void KeepTickLabelsApart(QCustomPlot* plot);

// A layer-drawn hook: paints with the plot's painter after everything below it, for labels
// and marks that depend on pixel positions of the axes.
class PaintHook : public QCPLayerable {
    Q_OBJECT
public:
    // Placed on a layer "overlay" above the main layer, created when missing.
    PaintHook(QCustomPlot* plot, std::function<void(QCPPainter*)> paint);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    std::function<void(QCPPainter*)> paint_;
};

}  // namespace lumora::chart
