// The analysis-parameters dialog: the analysis block of one test, of the test editor's record
// or of the loaded run (criterion, threshold, normalisation, validity borders), the dCp levels,
// the melting-curve page or the biocenosis scale of the analysis kind, and the button that
// opens the family settings of the chosen test. Nothing but a raised criterion is written
// before "Применить".
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <string>

#include "testsettings/analysis_parameters.h"

namespace lumora {

class ReportLibrary;
namespace ui {
class RadioGroup;
}

// What the family dialogs opened from the dialog need of the program.
struct ParametersHosting {
    const ReportLibrary* ReportLib = nullptr;  // the analysis frame's outside report library
    std::string NameTable;                     // the frame's multi-language name list
    // Runs a family dialog modally (tests answer it); unset: exec().
    std::function<int(QDialog&)> RunDialog;
    // Chooses a file to open (filter, starting folder); unset: the file dialog.
    std::function<QString(const QString& filter, const QString& folder)> ChooseFile;
};

class TParametersAnalysis_Form : public QDialog {
    Q_OBJECT
public:
    TParametersAnalysis_Form(QWidget* parent, ParametersContext context, ParametersHosting hosting = {});
    ~TParametersAnalysis_Form() override;

    int Tag() const { return context_.Tag; }
    bool Applied = false;
    ParametersSession Session;  // the view shown and the held copies of the family settings

    // The block.
    QWidget* Panel1;
    QLabel *Label1, *Label2, *Label3, *Label5, *Label_High, *Label_Low, *Value_criteria;
    QSlider* criteria__pcr;
    QSpinBox* Edit_tv;  // with its up-down UpDown_tv
    QCheckBox *Box_ANorm, *Box_CalibrData, *CoefFromFile, *Validate_Result;
    QSpinBox *High_level_Validate, *Low_level_Validate;  // with UpDown_high, UpDown_low
    QPushButton *AdditionalPreference_Button, *Additional_Button;
    QTabWidget* Page_Polimorfizm;
    // The dCp levels.
    QLineEdit *Edit_Level1, *Edit_Level2;
    QToolButton *UpDown_Level1Up, *UpDown_Level1Down, *UpDown_Level2Up, *UpDown_Level2Down;
    // The melting-curve page.
    QTabWidget* MtltingCurve_Page;
    QWidget *Temperature_Tab, *Coefficient_Tab, *Cp_Tab, *MCauto, *Type_Report, *Standart_Tab;
    QTableWidget* Polimorfizm_Grid;
    QCheckBox *Use_Difference, *Use_Abs, *Validity_II, *Fam_channel, *Hex_channel;
    QLineEdit *Edit_dt, *Edit_diffdt, *Edit_df, *Edit_Cp_melting;
    QLineEdit *P_coef, *Q_coef, *a_coef, *b_coef, *c_coef, *P_st, *Q_st, *R_st;
    QComboBox *Box_IC, *Box_report, *MCauto_channel, *qualitative_ch;
    QPushButton *SampleTypes, *Standart_Open, *Standart_Open_second;
    QLabel *Label43, *Label10, *Label_Fam, *Label_Hex;
    // The biocenosis scale.
    QLineEdit *Edit_Max, *Edit_min0, *Edit_Level;
    QCheckBox* Check_Level;
    ui::RadioGroup *max, *min;
    QPushButton *Ok_Button, *Cancel_Button;

    void Ok_ButtonClick();
    void AdditionalPreference_ButtonClick();
    void Edit_LevelExit(int level);
    void UpDown_LevelClick(int level, bool up);
    void Validate_ResultClick();
    void Box_ICCloseUp();
    void Use_Click(bool abs);
    void SampleTypesClick();
    void Standart_OpenClick(bool hex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPanel();
    void BuildLevelsPage();
    void BuildMeltingPage();
    void BuildBiocenosePage();
    void ShowBlock();
    void ShowMelting();
    ParametersControls ReadControls() const;
    MeltingPage ReadMelting() const;
    int RunFamily(QDialog& dialog);
    void OpenFamilyDialog(TEST_INFO& test, int index);
    void Refuse(const ParametersRefusal& refusal);

    ParametersContext context_;
    ParametersHosting hosting_;
    QString defaultText_, biocenoseLabelText_;
    bool shown_ = false;
};

}  // namespace lumora
