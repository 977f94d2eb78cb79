// The digitised-signal window (TForm_Digitize): the well values of one frame as 3-D bars laid
// out like the plate, with their mean, extremes and spread; the chart's turn and tilt, the bar
// values, and which values are shown (the program's or the instrument's). DrawFrameStatistics
// fills it, and any other 3-D well chart.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include <functional>
#include <span>

#include "optics/frame_image.h"
#include "platform/chart/bar_view_3d.h"

namespace lumora {

class TForm_Digitize;

// DrawFrameStatistics: the first `tubes` values as bars of `columns` per plate row (height the
// value AND 0x7FFF, red when saturated, else the dye colour of header word 0), the depth by
// instrument type; the window's four labels when given. Returns the statistics.
FrameStatistics DrawFrameStatistics(chart::BarView3D& chart, std::span<const int> values, std::int32_t headerWord0,
                                    int rows, int columns, int tubes, int deviceType,
                                    TForm_Digitize* labels = nullptr);

class TForm_Digitize : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Digitize(QWidget* parent = nullptr);

    // Redraws from the chosen source; set by the window that fills this one.
    std::function<void()> ParentDigitize;

    QWidget* Panel1;
    QScrollBar *Scroll_Rotate, *Scroll_Elevate;
    QRadioButton *PC, *KestrelQ;
    chart::BarView3D* Digitize_Chart;
    QLabel *Label_mean, *Label_max, *Label_min, *Label_delta;
    QCheckBox* Digitize_Marker;

    void ParentDigitize_Click();
    void Digitize_MarkerClick() { Digitize_Chart->SetShowValues(Digitize_Marker->isChecked()); }

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace lumora
