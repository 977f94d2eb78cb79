// The histogram window (THistogramma_Form): for one channel and one amplification measurement
// of the running run, the signal of every tube as a 3-D bar laid out like the plate, in its
// test colour; channel choice, measurement stepper, turning, tilting and zoom.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include <functional>

#include "platform/chart/bar_view_3d.h"
#include "run/running_arrays.h"

namespace lumora {

class THistogramma_Form : public QDialog {
    Q_OBJECT
public:
    explicit THistogramma_Form(QWidget* parent = nullptr);

    // The running run whose arrays the window reads (none: the chart stays empty).
    std::function<RunningRun*()> Run;

    QSpinBox* Number_Measure;
    QLabel* Label_NumMeas;
    QComboBox* Box_Fluor;
    QPushButton *Zoom_in, *Zoom_out;
    QScrollBar *Scroll_Rotate, *Scroll_Elevate;
    chart::BarView3D* Histogramma;
    QCheckBox* Histogramma_Marker;

    // The chart for amplification measurement m of the chosen channel.
    void FillHistogram(int m);
    // The polling thread's update: the latest measurement shown, its number in the label and
    // the stepper.
    void ShowLatest(int measurements);
    void Box_FluorSelect();
    void Number_MeasureClick();
    void Histogramma_MarkerClick();
    void Zoom_inClick();
    void Zoom_outClick();
    // The message box of a fill that failed; tests answer it.
    std::function<void(const QString&)> ShowFillError;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetTitle();
    int FetchedMeasurements() const;
};

}  // namespace lumora
