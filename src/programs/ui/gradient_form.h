// The gradient dialog: a level's temperature gradient across the block, as a swing from the
// level's temperature to an end temperature or as six zone offsets, shown as bars per well.
// OK hands back the zone line, the gradient kind and the level's gradient value (the cell).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>

#include <array>
#include <string>

#include "programs/gradient_dialog.h"
#include "programs/level_dialog_input.h"
#include "programs/ui/gradient_bar_view.h"
#include "programs/ui/level_dialog_widgets.h"

namespace lumora::ui {

class TGradient_Form : public QDialog {
    Q_OBJECT
public:
    // grid: the editor's grid, its current cell column 7 of the level's row; levelValue: T0
    // (the editor's LevelValue); deviceType: the connected instrument's kind. Set
    // GradientLine and GradientTypeIndex before showing; read them and GradientAccepted after.
    TGradient_Form(LevelDialogGrid& grid, double levelValue, int deviceType, QWidget* parent = nullptr);

    std::string GradientLine;
    int GradientTypeIndex = 0;
    bool GradientAccepted = false;
    ::lumora::GradientZoneTemps GradientZoneTemps{};

    QComboBox* Box_Gradient;
    QComboBox* Device_type;
    QStackedWidget* Page_Gradient;
    QWidget* Swing;
    QWidget* Gradient;
    QLineEdit* VALUE_Gradient;
    UpDownButtons* UpDown_VALGradient;
    QRadioButton* HorizontGradient;
    QRadioButton* VerticalGradient;
    QCheckBox* StripGradient;
    std::array<QLineEdit*, kGradientZoneCount> Value_Gradient{};
    std::array<UpDownButtons*, kGradientZoneCount> UpDown{};
    GradientBarView* Chart;
    QTableWidget* Horizontal_Grid;
    QTableWidget* Vertical_Grid;
    QLabel* T_init;
    QScrollBar* Scroll_Elevate;
    QScrollBar* Scroll_Rotate;
    QPushButton* Ok_Button;
    QPushButton* Cancel_Button;

    void FormShow();
    void FormActivate();
    void Ok_ButtonClick();
    void Cancel_ButtonClick();
    void Box_GradientCloseUp();
    void Device_typeCloseUp();
    void HorizontGradientClick();
    void StripGradientClick();
    void VALUE_GradientExit();
    void UpDown_VALGradientChangingEx(int direction);
    void VALUE_GradientChange() {}
    void Value_Gradient_1Change(int tag);
    void Value_Gradient_1Exit(int tag);
    void UpDown1ChangingEx(int tag, int direction);
    void ChartAfterDraw(QPainter& painter);
    void Scroll_ElevateChange();
    void Scroll_RotateChange();
    void DrawGradientChart();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    GradientChartInput ChartInput() const;
    double SwingEndValue() const;
    void SelectModel(int item);
    void FollowKind();

    LevelDialogGrid& grid_;
    double t0_;
    int deviceType_;
    int column_ = 0;
    int row_ = 0;
    bool activated_ = false;
};

}  // namespace lumora::ui
