// The on-line frame's charts on screen: copies the frame's chart data (OnLineFluorChart and
// TemperatureChart) into its two QCustomPlots and its mini-chart panel on a single-shot
// timer, so that the 384 curves of a burst of updates cost one copy and one replot; draws the
// labels over the charts (temperature, phase shape, drag rectangle) and finds the curve
// nearest to the pointer.
#pragma once

#include <QObject>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "analysis/chart_readouts.h"
#include "platform/chart/colored_line.h"

namespace lumora {
class TOn_Line;
}

namespace lumora::ui {

class OnLineChartView : public QObject {
    Q_OBJECT
public:
    explicit OnLineChartView(TOn_Line* frame);

    // Asks for the charts to be shown again once the event loop is free.
    void Schedule();
    // Shows them now.
    void Flush();
    bool Pending() const { return timer_->isActive(); }

    // The tube whose curve passes within a few pixels of the point, or -1.
    int TubeAt(const QPoint& pixel) const;
    // The read-out under the pointer over the first `tubes` curves: the nearest curve's label
    // in the label mode first, "___" when no curve is near, then the position.
    std::string CurveReadout(const QPoint& pixel, int tubes, int labelMode, const PlateGeometry& plate,
                             const TubeLabelFunction& label) const;
    // The newest temperature point in pixels of the temperature chart (none without points).
    std::optional<QPointF> LastTemperaturePixel() const;
    // The point markers and line width of every curve.
    void SetMarkerSize(int size);
    void SetLineWidth(int width);
    void SetWideTube(int tube) { wideTube_ = tube; }
    // The rubber band of a drag over the fluorescence chart (none: no band).
    void SetDragRect(std::optional<QRect> rect);

private:
    void CopyFluor();
    void CopyTemperature();
    void PaintTemperatureLabels(QCPPainter* painter);
    void PaintFluorLabels(QCPPainter* painter);

    TOn_Line* frame_;
    QTimer* timer_;
    std::vector<QCPGraph*> graphs_;
    chart::ColoredLine* temperature_ = nullptr;
    unsigned long fluorRevision_ = ~0UL, tempRevision_ = ~0UL;
    std::optional<QRect> drag_;
    int markerSize_ = 0, lineWidth_ = 1, wideTube_ = -1, shownWide_ = -2;
};

}  // namespace lumora::ui
