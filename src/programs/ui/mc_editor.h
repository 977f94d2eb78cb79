// The melting-step dialog: a melting block's ramp from start, end, step and step count, three
// given and one computed, drawn as a chart; Apply writes the row and the editor's values.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <array>

#include <qcustomplot.h>

#include "programs/level_dialog_input.h"
#include "programs/melting_step_dialog.h"
#include "programs/ui/level_dialog_widgets.h"

namespace lumora::ui {

class TMC_Editor : public QDialog {
    Q_OBJECT
public:
    // grid: the editor's grid, its current cell column 9 of the melting level's row;
    // levelValue and dialogCycles: the editor's LevelValue and DialogCycles, changed by Apply.
    TMC_Editor(LevelDialogGrid& grid, double& levelValue, int& dialogCycles, QWidget* parent = nullptr);

    QCustomPlot* Chart;
    QCPGraph* Series1;
    QCheckBox* CheckBox_T0;
    QCheckBox* CheckBox_T1;
    QCheckBox* CheckBox_dT;
    QCheckBox* CheckBox_N;
    QLineEdit* Edit_T0;
    QLineEdit* Edit_T1;
    QLineEdit* Edit_dT;
    QLineEdit* Edit_N;
    UpDownButtons* UpDown_T0;
    UpDownButtons* UpDown_T1;
    UpDownButtons* UpDown_dT;
    UpDownButtons* UpDown_N;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* Ok_Button;
    QPushButton* Cancel_Button;
    QTimer* Timer_Attention;

    void FormShow();
    void CheckBox_Click(MeltingValue box);
    void Edit_Exit(MeltingValue value);
    void UpDownClick(MeltingValue value);
    void Timer_AttentionTimer();
    void Ok_ButtonClick();
    void Cancel_ButtonClick();
    void ChartAfterDraw(QCPPainter* painter);

    const MeltingStepState& State() const { return state_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QLineEdit* EditOf(MeltingValue value) const;
    QCheckBox* BoxOf(MeltingValue value) const;
    UpDownButtons* UpDownOf(MeltingValue value) const;
    void ApplyEnabling();
    void Recompute();
    void ShowValues(bool warning);

    LevelDialogGrid& grid_;
    double& levelValue_;
    int& dialogCycles_;
    int column_ = 0;
    int row_ = 0;
    MeltingStepState state_;
    QString warningText_;
    bool accepted_ = false;
    bool updating_ = false;
};

}  // namespace lumora::ui
