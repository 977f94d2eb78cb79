// Fluor_Chart on screen: copies the chart state that DrawFluorCurves built into a QCustomPlot,
// one graph per series, on a single-shot timer so that a burst of redraws (every handler
// redraws, a 384-well run has 1,920 curves) costs one copy and one replot. The threshold line,
// its label and the zoom rectangle are drawn on a layer of their own, so that dragging them
// repaints only that layer.
#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>

#include <qcustomplot.h>

#include "analysis/chart_readouts.h"
#include "platform/chart/colored_line.h"
#include "platform/chart/drag_overlay.h"
#include "analysedrun/fluor_chart.h"

namespace lumora::ui {

class FluorChartView : public QObject {
    Q_OBJECT
public:
    // The chart state stays owned by the caller and must outlive the view.
    FluorChartView(QCustomPlot* plot, const FluorChart* chart);

    // Asks for the chart to be shown again; the copy runs once the event loop is free.
    void Schedule();
    // Shows the chart state now (also what the timer runs).
    void Flush();
    bool Pending() const { return timer_->isActive(); }
    // Paints the threshold line, its label and the zoom rectangle again from the chart state,
    // without drawing the curves.
    void RefreshOverlay();

    void SetBackWall(ColorRef color) { backWall_ = color; }
    // The threshold value named on the chart; nothing hides the label.
    void SetThresholdLabel(std::optional<double> value) { threshold_ = value; }
    // The dotted zoom rectangle in widget pixels; nothing hides it.
    void SetRubberBand(std::optional<QRect> rect) { rubberBand_ = rect; }
    // Point markers of the curves: 0 none, else their width and height in pixels.
    void SetMarkerSize(int size);
    // Runs after each replot (the frame's after-draw steps that place its labels).
    void SetAfterDraw(std::function<void()> afterDraw) { afterDraw_ = std::move(afterDraw); }

    // Graphs shown at the last copy.
    int VisibleGraphCount() const;
    // The axes and plotting rectangle as shown, for the read-outs and the mouse.
    ReadoutAxes Axes() const;
    double XValue(double pixel) const { return plot_->xAxis->pixelToCoord(pixel); }
    double YValue(double pixel) const { return plot_->yAxis->pixelToCoord(pixel); }
    // Full replots and overlay-only repaints since the view was made.
    int ReplotCount() const { return replots_; }
    int OverlayCount() const { return overlays_; }

private:
    void PaintOverlay(QCPPainter* painter);

    QCustomPlot* plot_;
    const FluorChart* chart_;
    QTimer* timer_;
    chart::DragOverlay* overlay_;
    ColorRef backWall_ = 0xF2E8DF;
    std::optional<double> threshold_;
    std::optional<QRect> rubberBand_;
    int markerSize_ = 0;
    bool markersChanged_ = true;
    std::function<void()> afterDraw_;
    int replots_ = 0;
    int overlays_ = 0;
};

}  // namespace lumora::ui
