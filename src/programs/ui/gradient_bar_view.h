// The gradient dialog's chart: one bar per well of the block, rows one behind the other,
// drawn in a simple 3-D view whose elevation and rotation the dialog's scroll bars set.
#pragma once

#include <QWidget>

#include <functional>

#include "programs/gradient_dialog.h"

namespace lumora::ui {

class GradientBarView : public QWidget {
    Q_OBJECT
public:
    explicit GradientBarView(QWidget* parent = nullptr);

    void SetChart(const GradientChart& chart);
    const GradientChart& Chart() const { return chart_; }
    // 270 ... 360 degrees, as the scroll bars give them.
    void SetElevation(int degrees);
    void SetRotation(int degrees);
    int Elevation() const { return elevation_; }
    int Rotation() const { return rotation_; }
    QString LeftAxisTitle;

    // Screen position of a point on the front wall: x in columns (0.5 the middle of the first
    // column), y in °C.
    QPointF FrontPoint(double column, double value) const;
    // Runs after every drawing (ChartAfterDraw).
    std::function<void(QPainter&)> AfterDraw;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF PlotArea() const;
    QPointF Depth() const;  // screen offset of one row further back

    GradientChart chart_;
    int elevation_ = 345;
    int rotation_ = 345;
};

}  // namespace lumora::ui
