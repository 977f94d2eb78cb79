// Panel_MultiChart: the tubes' small charts laid out like the plate, with the row letters and
// column numbers of the grid around them. The 384 mini-charts are data of one widget painted
// in one pass (double-buffered), not 384 widgets; a tube's chart is shown only when the tube
// takes part in the run.
#pragma once

#include <QWidget>

#include <array>

#include "run/online_chart.h"

namespace lumora::ui {

class MultiChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit MultiChartPanel(QWidget* parent = nullptr);

    // The plate's rows and columns, and which tubes show a chart.
    void SetPlate(int rows, int columns);
    void SetShown(int tube, bool shown);
    bool Shown(int tube) const { return tube >= 0 && tube < kOnLineSeries && shown_[static_cast<std::size_t>(tube)]; }
    // The curves (the mini-chart series of the frame's chart) and the axes they share.
    void SetCharts(const OnLineFluorChart* chart);
    void SetAxes(const OnLineAxis& bottom, const OnLineAxis& left);
    OnLineAxis Bottom() const { return bottom_; }
    OnLineAxis Left() const { return left_; }
    // Where chart k sits (MiniChartPlace of the panel's size).
    QRect ChartRect(int k) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const OnLineFluorChart* chart_ = nullptr;
    std::array<bool, kOnLineSeries> shown_{};
    int rows_ = 8, columns_ = 12;
    OnLineAxis bottom_{0, 65}, left_{154, 300};
};

}  // namespace lumora::ui
