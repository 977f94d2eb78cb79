// The HPV settings dialog: N_i and E_i of every named target, which of the three analysis types
// apply to each target, the normalisation multiplier, the output type, the clinical-
// significance level and the summary load.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "testsettings/hpv_settings.h"

namespace lumora {

class TForm_AddHpvPreference : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AddHpvPreference(QWidget* parent = nullptr);

    // What the opener gives: tag 1 the test editor's record, tag 2 the held copies.
    int Tag = 0;
    int TestIndex = -1;
    FamilyTarget Target;
    HpvInput Input;

    QTabWidget* PageControl1;
    QTableWidget *Grid, *Grid_TypeAnalysis;
    QComboBox *Box_Norm, *Box_TypeResult, *ComboBox_typeAnalysis;
    QCheckBox *CheckBox_MinBorder, *CheckBox_Sum;
    QLineEdit* Edit_MinBorder;
    QLabel *Label2, *Label_lg, *Label_levelMinBorder, *Label_TypeMinBorder;
    QPushButton *Ok_Button, *Cancel_Button;

    const HpvGrid& Types() const { return grid_; }
    void CheckBox_MinBorderClick();
    void Ok_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillTypeRow(int row);
    void UnitLabels();
    HpvGrid grid_;
    HpvOptions options_;
};

}  // namespace lumora
