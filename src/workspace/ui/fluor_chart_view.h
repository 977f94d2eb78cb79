// Fluor_Chart on screen: copies the chart state that DrawFluorCurves built into a QCustomPlot,
// one graph per series, on a single-shot timer so that a burst of redraws (every handler
// redraws, a 384-well run has 1,920 curves) costs one copy and one replot.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

#include <qcustomplot.h>

#include "platform/chart/colored_line.h"
#include "workspace/fluor_chart.h"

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

    void SetBackWall(ColorRef color) { backWall_ = color; }
    // The threshold value named on the chart; nothing hides the label.
    void SetThresholdLabel(std::optional<double> value) { threshold_ = value; }
    // Runs after each replot (the frame's after-draw steps that place its labels).
    void SetAfterDraw(std::function<void()> afterDraw) { afterDraw_ = std::move(afterDraw); }

    // Graphs shown at the last copy.
    int VisibleGraphCount() const;

private:
    void PaintLabels(QCPPainter* painter);

    QCustomPlot* plot_;
    const FluorChart* chart_;
    QTimer* timer_;
    chart::PaintHook* hook_;
    ColorRef backWall_ = 0xF2E8DF;
    std::optional<double> threshold_;
    std::function<void()> afterDraw_;
};

}  // namespace lumora::ui
