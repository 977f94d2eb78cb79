// A layer of its own above a chart's curves, painted by a callback and refreshed alone: what
// follows the mouse (a dragged threshold line, a zoom rectangle) is drawn again without drawing
// again every curve below it, which on a plate of 384 tubes in five channels is what keeps a drag
// smooth.
#pragma once

#include <functional>

#include <qcustomplot.h>

namespace lumora::chart {

class DragOverlay : public QCPLayerable {
    Q_OBJECT
public:
    // Placed on a buffered layer "drag" above every other layer of the plot.
    DragOverlay(QCustomPlot* plot, std::function<void(QCPPainter*)> paint);

    // Paints the layer again from its own buffer; the curves' layers are not redrawn. Until the
    // plot has been drawn once this draws everything.
    void Refresh();

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    QCustomPlot* plot_;
    std::function<void(QCPPainter*)> paint_;
};

}  // namespace lumora::chart
