// The standard-curve window (TStandartCurve_Form): the standards' threshold cycles against the
// logarithm of their concentrations with the fitted line and the shown tubes placed on it, the
// PCR efficiency, sigma and R squared of the channel chosen in the frame; or why the channel
// has no line to draw.
#pragma once

#include <QLabel>

#include <string>

#include "analysis/standard_curve_view.h"
#include "workspace/ui/satellite_window.h"

class QCustomPlot;
class QCPGraph;

namespace lumora {

class TStandartCurve_Form : public SatelliteWindow {
    Q_OBJECT
public:
    TStandartCurve_Form(TAnalysisPCR& frame, QWidget* parent);

    QCustomPlot* SCurve;
    QCPGraph *Series1, *Series2, *Series3;
    QLabel *Efficiency_PCR, *Line_Formula, *Sigma, *Sigma_value, *R_2_value;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    // Why the channel has no curve (empty while a curve is drawn).
    QLabel* Problem_Label;
    std::string CaptionText = "Стандартная кривая";
    std::string AxisText = "Log10(Концентрация)";

    void FormShow();
    // Draws the curve of the frame's channel again; all channels leave the window as it is.
    void RefreshCurve();
    // The last view drawn.
    const StandardCurveView& View() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The message that says why a channel has no line.
    std::string ProblemText(StandardCurveProblem problem) const;
    StandardCurveView view_;
    QString relationSign_ = " = ";  // of the R squared line, after the square
};

}  // namespace lumora
