// The axis-scale dialog TScale_Form: for the four bounds of a chart either automatic scaling or a
// fixed whole number, and a logarithmic value axis. It shows the chart's present bounds, stores
// the edited values into the chart's ChartScale record on confirmation, and the caller then
// applies the record to its chart. Without a record (opened where no chart of its kind is shown)
// it closes at once.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "analysedrun/analysis_view.h"
#include "analysedrun/fluor_chart.h"

namespace lumora {

// The chart a dialog edits: its record and its bounds as shown. A temperature chart (tag 1)
// keeps its x bounds.
struct ScaleFormTarget {
    ChartScale* Record = nullptr;
    AxisRange Bottom;
    AxisRange Left;
};

class TScale_Form : public QDialog {
    Q_OBJECT
public:
    // Tag 1 selects a temperature chart (its x bounds not edited), any other value a
    // fluorescence chart.
    TScale_Form(QWidget* parent, std::optional<ScaleFormTarget> target, int tag = 0);

    QLabel *Label1, *Label2, *Label3, *Label4;
    QCheckBox *AutoScale_Xmin, *AutoScale_Xmax, *AutoScale_Ymin, *AutoScale_Ymax, *Log_Y;
    QLineEdit *Edit_Xmin, *Edit_Xmax, *Edit_Ymin, *Edit_Ymax;
    QPushButton *Ok_Button, *Cancel_Button;

    void setTag(int tag);
    int Tag() const;
    // 1 when the values were stored, 2 otherwise (also when it closed at once).
    int exec() override;
    // The values were stored (the confirm button).
    bool Applied() const { return applied_; }
    void UpdateScaleControls();
    void Ok_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();

    std::optional<ScaleFormTarget> target_;
    bool applied_ = false;
};

}  // namespace lumora
