// The curve-fit viewer TForm_AnalysisPCRcurve ("PCR analysis"): one tube at a time, the
// exponential-phase search on its source curve with the analysis's fit parameters or the user's,
// every candidate start with its fit figures in a grid (the analysis's choice in red), and the
// selected candidate's baseline-subtracted data, fitted sigmoid and smoothed tail. Nothing it
// computes goes back into the analysis.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

#include "analysis/curve_fit_viewer.h"
#include "shell/well_names.h"

class QCustomPlot;

namespace lumora::ui {

class TForm_AnalysisPCRcurve : public QDialog {
    Q_OBJECT
public:
    // `dataLines`: one line per measurement point, every tube's value and a tab. `criteriaOfTube`
    // gives the Criteria_PCR of a tube's analysis preferences (9 when not given).
    TForm_AnalysisPCRcurve(QWidget* parent, std::vector<std::string> dataLines, PlateGeometry plate,
                           std::function<int(int tube)> criteriaOfTube = {}, ExponentialPhaseOptions options = {});

    QSpinBox *UpDown1, *UpDown2, *UpDown3, *UpDown4, *UpDown5, *UpDown6;
    QLabel* Label_Tube;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QPushButton* Open_file;
    QTableWidget* Grid;
    QCustomPlot *Chart1, *Chart2;

    void Open_fileClick();
    void UpDown1Click();
    void CheckBox3Click();
    void ShowSelectedCandidate();

    const ViewerTubeFit& Fit() const { return fit_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<std::string> lines_;
    PlateGeometry plate_;
    std::function<int(int)> criteria_;
    ExponentialPhaseOptions options_;
    ViewerTubeFit fit_;
    bool opened_ = false;
};

}  // namespace lumora::ui
