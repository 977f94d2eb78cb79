/*
 * Hooks a paint callback into a plot through the layer "drag", whose own buffer lets Refresh
 * repaint it separately from the curves.
 */
#include "platform/chart/drag_overlay.h"

namespace lumora::chart {

DragOverlay::DragOverlay(QCustomPlot* plot, std::function<void(QCPPainter*)> paint)
    : QCPLayerable(plot), plot_(plot), paint_(std::move(paint)) {
    // Looked up by name, so a second overlay on the same plot shares the layer and is repainted
    // with it.
    if (!plot->layer("drag")) {
        QCPLayer* top = plot->layer(plot->layerCount() - 1);
        plot->addLayer("drag", top, QCustomPlot::limAbove);
    }
    QCPLayer* layer = plot->layer("drag");
    layer->setMode(QCPLayer::lmBuffered);
    setLayer(layer);
}

void DragOverlay::Refresh() {
    if (plot_->width() <= 0 || plot_->height() <= 0) return;
    layer()->replot();
}

void DragOverlay::applyDefaultAntialiasingHint(QCPPainter* painter) const { applyAntialiasingHint(painter, false, QCP::aeOther); }

void DragOverlay::draw(QCPPainter* painter) {
    if (paint_) paint_(painter);
}

}  // namespace lumora::chart
