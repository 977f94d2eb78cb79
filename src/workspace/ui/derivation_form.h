// The derivative window (TDerivation_Form): how the sigmoid fit sees the tube of the results
// grid's current row in the channel chosen in the frame: the fitted curve, the measured points
// and the fit's figures.
#pragma once

#include <QLabel>

#include <array>

#include "workspace/satellite_views.h"
#include "workspace/ui/satellite_window.h"

class QCustomPlot;
class QCPGraph;

namespace lumora {

class TDerivation_Form : public SatelliteWindow {
    Q_OBJECT
public:
    TDerivation_Form(TAnalysisPCR& frame, QWidget* parent);

    QCustomPlot* Derivative_Chart;
    QCPGraph *Series1, *Series2, *Series3, *Series4;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QLabel *Label_Xotr, *Label_First, *Label_Second, *Label_chi2, *Label_sl, *Label_sigma, *Label_x1;

    void FormShow();
    // The tube of a row of the results grid (1-based).
    void ShowTubeDerivatives(int row);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace lumora
