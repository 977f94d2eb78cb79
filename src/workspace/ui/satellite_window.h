// What the analysis workspace's satellite windows share: one window each for the frame's life,
// not modal, on top of the main window, opened centred over it; the frame refreshes one only
// while it is showing. Also the plot and label pieces the curve windows are made of.
#pragma once

#include <QLabel>
#include <QWidget>

#include <vector>

#include "analysis/standard_curve_view.h"

class QCustomPlot;
class QCPGraph;

namespace lumora {

class TAnalysisPCR;

class SatelliteWindow : public QWidget {
    Q_OBJECT
public:
    SatelliteWindow(TAnalysisPCR& frame, const char* name, QWidget* parent);
    bool Showing() const { return isVisible(); }
    // Shows the window (centred over the owner's window the first time, when there is an
    // owner) and raises it.
    void ShowOver(QWidget* owner);

protected:
    TAnalysisPCR& Frame;

private:
    bool placed_ = false;
};

QLabel* MakeFormLabel(QWidget* parent, const char* name, const char* text);
// The caption "R  = " before the square and the value: the letter stays on its label and the
// sign is kept in `sign` for the value's label, so that the square stands between them. A
// caption without a sign (taken apart before) leaves both as they are.
void SplitRelationCaption(QLabel* letter, QString& sign);

// A plot of a curve window: no legend, no zoom or panning, axis texts in Times New Roman.
QCustomPlot* MakeCurveChart(QWidget* parent, const char* name, const char* bottomTitle, const char* leftTitle);
// Line: red, 2 pixels; Circles: red circles of 6 pixels; Squares: yellow squares of 3 pixels;
// Points: yellow squares of 2 pixels.
enum class CurveSeriesLook { Line, Circles, Squares, Points };
QCPGraph* AddCurveSeries(QCustomPlot* plot, const char* name, CurveSeriesLook look);
void SetCurvePoints(QCPGraph* graph, const CurvePoints& points);
void SetCurvePoints(QCPGraph* graph, const std::vector<double>& x, const std::vector<double>& y);
// Both axes to the points with a small margin, then a replot.
void FitCurveChart(QCustomPlot* plot);

}  // namespace lumora
