// The "other preferences" dialog: signal compensation, the raw-data filter and validity
// borders, melting-curve areas, exposure coefficient and type, frame saving on the instrument,
// fit parameters, import and export folders, the report options of the LIS export, the XSL
// transformation and the result-name template. One instance lives for the whole run and is the
// store of these settings: the rest of the program reads OtherPreferences(), which the form
// keeps in step with its controls and members.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/other_preferences_model.h"

namespace lumora {

namespace platform {
class Registry;
}
namespace ui {
class RadioGroup;
}


// What Apply changes outside the dialog; unset hooks are skipped.
struct OtherFormHooks {
    std::function<void(bool)> SetAnalysisFilterButton;       // the analysis frame's filter button down
    std::function<void(const std::string& optic, const std::string& spectral)> SetCrossTalkFiles;
    std::function<void()> RedrawOnLineCharts;                // when the on-line page is shown
    std::function<void(const std::string& command, int target)> SendDeviceCommand;
};

class TOther_Form : public QDialog {
    Q_OBJECT
public:
    explicit TOther_Form(QWidget* parent = nullptr, OtherFormHooks hooks = {});
    ~TOther_Form() override;

    void SetHooks(OtherFormHooks hooks) { hooks_ = std::move(hooks); }
    // What the constructor's read could not take (values of the wrong kind); empty normally.
    const std::vector<std::string>& ReadProblems() const { return readProblems_; }

    QTabWidget* Other_PageControl;
    QWidget *MeltingCurve_Analysis, *Type_AnalyseExpo, *Type_MC, *Expo_coef, *Cross_Talk, *Filter_RawData, *SaveToSD,
        *Network_Test_INI, *PCR_settings, *Import, *LIS, *Template_Name;
    std::array<QLineEdit*, 8> McEdits;  // _0 to _7
    ui::RadioGroup* Type_Expo;
    QLineEdit *Edit_first, *Edit_last, *Edit_ExpoCoef;
    QCheckBox *Use_CrossTalk, *FromCrossTalkFile, *FromCrossTalk_spectr_File, *UnequalPlate, *UnequalChannel,
        *DependOnExpo;
    QPushButton *nameFile_Button, *nameSpectr_Button;
    QLabel *fn_CrossTalk, *fn_CrossTalk_spectr;
    QCheckBox *Filter, *Area_Filter, *use_DSignal;
    QLineEdit* Edit_deltaSignal;
    QLabel *Label_percent, *Label3, *Label11, *Label1;
    QGroupBox* GroupBox2;
    QSlider *TrackBar1, *TrackBar2;
    QPushButton* Default_Button;
    QCheckBox *Save_To_SD, *Replace_Cp, *Network_check;
    QLabel* Label2;
    QPushButton* Open_networkPass;
    QSpinBox *UpDown_TakeOff, *UpDown_Coef_ReduceCp;
    QLineEdit* Edit_ImportDir;
    QPushButton* ImportDir;
    QCheckBox* Only_SelectDir;
    QTabWidget* Export_LIS;
    QWidget *General, *Report, *XSLT;
    QLineEdit* Edit_ExportDir;
    QPushButton* ExportProtocol;
    QCheckBox *Close_Protocol_, *Forbid_export, *Forbid_changeName, *FullBiocenoseAnalysis, *ReplaceBiocenoseComments,
        *Info_Channel, *Old_txtFormat;
    QCheckBox* Add_pdf;
    QComboBox* Box_Format;
    QWidget *Panel_pdf, *Panel_jpeg;
    QCheckBox *pdf_compress, *pdf_resolution, *pdf_EmbeddedFonts, *jpeg_cutpage;
    QSpinBox *jpeg_quality, *jpeg_resolution;  // with their up-downs UpDown_jpegQuality, UpDown_jpegResolution
    QLabel *Label15, *Label16, *Label17;
    QCheckBox *Header_Report, *Info_Sample, *Conclusion_Report, *Date_Report, *Legend_Report;
    QCheckBox* useXSLT;
    QLineEdit* Edit_XSLT;
    QPushButton* XSL_OpenFile;
    QCheckBox* Template;
    QGroupBox* User_Template;
    QLabel *Label_Caption, *Label_Number, *Label_Formatted, *Example_Template;
    QLineEdit *Caption_Template, *Formatted_TimeDate;
    QCheckBox* NumberTemplate;
    QPushButton* Button_Example;
    QPushButton *Button_Ok, *Button_Cancel;

    // The members the rest of the program reads (kept in OtherPreferences() too).
    const OtherPreferenceState& State() const { return OtherPreferences(); }

    void ReadSettings();
    void WriteSettings();
    void FormShow();
    void Button_OkClick();
    void Button_CancelClick();
    // The numeric edits' key rule: true when the key is swallowed (a comma is put in as a point).
    bool _0KeyPress(QLineEdit* edit, QKeyEvent* key);
    void Edit_firstChange();
    void Edit_lastChange();
    void Use_CrossTalkClick();
    void FromCrossTalkFileClick();
    void FromCrossTalk_spectr_FileClick();
    void nameFile_ButtonClick();
    void nameSpectr_ButtonClick();
    void UnequalChannelClick();
    void FilterClick();
    void use_DSignalClick();
    void TrackBar1Change(int tag);
    void Default_ButtonClick();
    void Network_checkClick();
    void Open_networkPassClick();
    void Add_pdfClick();
    void Box_FormatCloseUp();
    void ImportDirClick();
    void ExportProtocolClick();
    void TemplateClick();
    void Button_ExampleClick();
    void useXSLTClick();
    void XSL_OpenFileClick();

    // The open and folder dialogs; tests answer them (empty: cancelled).
    std::function<std::string(const QString& filter)> PickFile;
    std::function<std::string(const std::string& title, const std::string& start)> PickFolder;
    // The time the example is built for; tests fix it.
    std::function<std::tm()> Now;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    void BuildCompensationPage();
    void BuildFilterPage();
    void BuildLisPage();
    void BuildTemplatePage();
    void SyncControls();
    std::string ChooseFile(const QString& filter);
    std::string ChooseFolder(const std::string& title, const std::string& start);
    QString Text(const char* key) const;

    OtherFormHooks hooks_;
    std::unique_ptr<platform::Registry> OtherRegistry;
    std::vector<std::string> readProblems_;
    bool applying_ = false;
};

// The program-wide instance, made with the main window; null until then.
TOther_Form*& Other_Form();

}  // namespace lumora
