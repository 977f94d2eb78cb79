// The Options dialog: the operator list, the criteria of the result analysis, the options of
// the optical measurements and the interface font, language and style. Nothing changes before
// OK; OK puts every control into its preference, stores the operator lists and updates the
// main window through the hooks it is given.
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

#include <functional>
#include <optional>

#include "shell/options_dialog_model.h"

namespace lumora {

class TAddOperator_Form;
namespace ui {
class RadioGroup;
}

// What OK changes outside the dialog, and the state the dialog looks at; unset hooks are skipped.
struct OptionsFormHooks {
    std::function<void()> ApplyAnalysisSwitches;
    std::function<void(int)> SetAnalysisEfficiency;      // the analysis frame's efficiency up-down
    std::function<void(bool)> SetBackgroundButton;       // the on-line frame's Base_Button enabled (else released)
    std::function<void(const QString&)> SetRunButtonCaption;
    std::function<void()> ApplyInterfaceFont;
    std::function<void()> FormResize;
    std::function<void()> ResizeMainWindow;              // Button_1024_768
    // The fit-parameter dialog of AdditionalPreference_Button, on this dialog's own controls;
    // the button stays off without it.
    std::function<void(class TOptions_Form&)> AdditionalPreference;
    bool RunActive = false;
    int DeviceState = 0;
};

class TOptions_Form : public QDialog {
    Q_OBJECT
public:
    explicit TOptions_Form(QWidget* parent = nullptr, OptionsFormHooks hooks = {});

    QTabWidget* PageControl1;
    QWidget *Operators_Sheet, *Analysis_Sheet, *OnLine_Sheet, *Preference_Sheet, *AutoRun_Sheet;
    QPushButton *Ok_Button, *Cancel_Button;
    // Operator page.
    QTableWidget* List_Operator;
    QPushButton *Add_Operators, *Change_Button, *Delete_Operators;
    // Analysis page.
    QLabel *Label33, *Label1, *Label20, *Label2, *Label23;
    QSlider* criteria_pcr;
    QSpinBox* coefThreshold_default;
    QCheckBox* sts_thresholdPR;
    QSpinBox *Edit_Validate, *Edit_valueTPR;
    QCheckBox* sts_amplNorm;
    QPushButton* AdditionalPreference_Button;
    // Measurement page.
    QCheckBox *view_calibrationData, *use_dt_norm, *backGround_substructed, *automatic_exp;
    QSpinBox *first_point, *second_point, *Edit_countMeas, *Edit_countMeas_32;
    QLabel *Label13, *Label14, *Label15, *Label22;
    // Interface page.
    QPushButton* Font_Button;
    QLabel *Label16, *Label28, *Label24;
    // Under the language box: what the choice does, since the main window is always English.
    QLabel* Label_LangNote;
    QComboBox* Box_Lang;
    ui::RadioGroup* Style_Application;
    QPushButton* Button_1024_768;
    // Controls that are never shown.
    QCheckBox *sts_sort, *sts_fft, *sts_bl, *view_calibrationData_Analysis, *sts_fit, *Coef_FromFile,
        *autoStart_Analysis, *use_dt_norm_analysis, *calibration_data, *auto_run, *Change_nameResult;
    QSpinBox *num_periodSort, *coef_fft, *leng_linFitting, *depth_checkLinFit, *num_exp_fit, *efficiency_pcr;
    ui::RadioGroup *Method_CalcConcentration, *Reference_Type;
    QLineEdit *Edit_nameProtocol, *Edit_nameDir, *Edit_nameResult;

    // The working lists of the operator page (the add-operator dialog changes them).
    OperatorLists& WorkingLists() { return lists_; }

    void List_OperatorDrawCell();
    void Add_OperatorsClick();
    void Change_ButtonClick();
    void Delete_OperatorsClick();
    void criteria_pcrChange();
    void sts_thresholdPRClick();
    void backGround_substructedClick();
    void Font_ButtonClick();
    void Button_1024_768Click();
    void Ok_ButtonClick();
    void AdditionalPreference_ButtonClick();

    // The font dialog, the add-operator dialog and the delete question; tests answer them.
    std::function<std::optional<QFont>(const QFont&)> PickFont;
    std::function<int(TAddOperator_Form&)> RunAddOperatorDialog;
    std::function<bool(const QString& question)> AskDelete;
    // Answers the warning before the fit-parameter dialog (tests); unset: the message box.
    std::function<bool(const QString& question)> AskAdditional;

    // The font the button shows (the one OK stores).
    QFont ChosenFont() const { return chosenFont_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildOperatorPage();
    void BuildAnalysisPage();
    void BuildMeasurementPage();
    void BuildInterfacePage();
    void BuildHiddenControls();
    void LoadControls(const OptionsValues& values);
    OptionsValues ValuesOfControls() const;
    void FillOperatorTable(int selectRow);
    void SetButtonFont(const QFont& font, int size);
    QString Text(const char* key, const char* builtIn) const;
    void OpenAddOperator(bool changeMode, int index);

    OptionsFormHooks hooks_;
    OperatorLists lists_;
    OptionsValues loaded_;
    // The run button's text, read with the interface's language when the dialog is made: OK
    // may switch the language id, but the interface keeps its language until the next start.
    QString startText_;
    QFont chosenFont_;
    bool accepted_ = false;
};

}  // namespace lumora
