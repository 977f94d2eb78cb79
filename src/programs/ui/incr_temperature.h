// The increment dialog: a per-cycle step of a level's time or temperature switched on or
// off, typed as a step or (temperatures) as the value of the last cycle, with the level's
// value cycle by cycle as a staircase chart. OK writes the step into the current cell.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <qcustomplot.h>

#include "platform/chart/colored_line.h"
#include "programs/increment_dialog.h"
#include "programs/level_dialog_input.h"
#include "programs/ui/level_dialog_widgets.h"

namespace lumora::ui {

class TIncr_Temperature : public QDialog {
    Q_OBJECT
public:
    // grid: the editor's grid, its current cell column 8 (time) or 9 (temperature) of the
    // level's row; levelValue: V0 (seconds or °C); blockCycles: the block's cycles;
    // incrementKind: the editor's IncrementKind (0 time, 1 temperature).
    TIncr_Temperature(LevelDialogGrid& grid, double levelValue, int blockCycles, int incrementKind,
                      QWidget* parent = nullptr);

    QLabel* Label_Name;
    QCheckBox* OnOff_Increment;
    QLineEdit* Value_Incr;
    UpDownButtons* UpDown1;
    QLabel* Label2;
    QFrame* Panel_Tk;
    QLabel* Label_Tk;
    QLineEdit* Edit_Tk;
    UpDownButtons* UpDown2;
    QLabel* Label3;
    QLabel* Image1;
    QLabel* Image2;
    QCustomPlot* Chart;
    chart::ColoredLine* Series1;
    QPushButton* Ok_Button;
    QPushButton* Cancel_Button;

    void FormShow();
    void FormActivate();
    void Ok_ButtonClick();
    void Cancel_ButtonClick();
    void OnOff_IncrementClick();
    void Value_IncrChange();
    void Value_IncrExit();
    void UpDown1ChangingEx(int direction);
    void Edit_TkExit();
    void UpDown2ChangingEx(int direction);
    void Edit_TkChange() {}
    void ChartAfterDraw(QCPPainter* painter);
    void DrawIncrementChart();

    int IncrementSteps() const { return steps_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void SetStepText(const QString& text);

    LevelDialogGrid& grid_;
    double startValue_;
    int kind_;
    int steps_;
    int column_ = 0;
    int row_ = 0;
    QString seconds_;
    bool accepted_ = false;
};

}  // namespace lumora::ui
