// The GMO content window (TGMI_Form): the calibration line of the GMO content against the
// difference of threshold cycles of the two channels, its standards and the shown samples
// placed on it, with R squared and the line's formula.
#pragma once

#include <QLabel>

#include "analysis/standard_curve_view.h"
#include "workspace/ui/satellite_window.h"

class QCustomPlot;
class QCPGraph;

namespace lumora {

class TGMI_Form : public SatelliteWindow {
    Q_OBJECT
public:
    TGMI_Form(TAnalysisPCR& frame, QWidget* parent);

    QCustomPlot* GMI_Curve;
    QCPGraph *Series1, *Series2, *Series3;
    QLabel *Label2, *Label3, *Label4, *R_2_value, *Line_Formula;
    std::string CaptionText = "Содержание ГМИ";

    void FormShow();
    void ShowGmiCurve();
    const GmiCurveView& View() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    GmiCurveView view_;
    QString relationSign_ = " = ";  // of the R squared line, after the square
};

}  // namespace lumora
