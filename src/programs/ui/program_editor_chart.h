// The program editor's chart: the temperature profile of one pass through the program, block
// marks, the labels of each level and the block bands, and the drag of a plateau's temperature.
#pragma once

#include <qcustomplot.h>

#include "platform/chart/colored_line.h"
#include "programs/program_editor.h"

namespace lumora::ui {

class TForm_Editor;

class EditorChartView : public QCustomPlot {
    Q_OBJECT
public:
    EditorChartView(TForm_Editor* form, ProgramEditor& editor, QWidget* parent);
    // Copies the model's profile and marks into the chart and repaints.
    void ShowProfile();
    void ChartAfterDraw(QCPPainter* painter);

    chart::ColoredLine* Series1() const { return series1_; }
    int LargeFontsStep = 0;
    bool ShowTemperatures = true;
    bool ShowTimes = true;
    bool ShowGradIncr = true;
    int DragStep = 1;  // 0: 1 °C, 1: 0.5 °C, 2: 0.1 °C

    // The drag as the mouse handlers run it, in chart coordinates (tests drive these).
    bool ChartMouseMove(double second, double temperature);
    bool ChartMouseDown(double second, double temperature);
    void ChartMouseUp();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TForm_Editor* form_;
    ProgramEditor& editor_;
    chart::ColoredLine* series1_;
    bool resizeCursor_ = false;
};

}  // namespace lumora::ui
