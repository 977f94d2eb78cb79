// The test editor window TTestSystem_Form: every test of the working table, one at a time,
// on the page of its kind (single test, multi-test, biocenosis, tube package, CpAll), with
// OK writing the table through the test definitions file writer and Cancel dropping every
// edit. Handlers keep the form's names and call the test editor core (testdefs/test_editor*.h).
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/program_drawing.h"
#include "programs/ui/level_dialog_widgets.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/radio_group.h"
#include "testdefs/test_editor.h"
#include "testdefs/test_editor_melting.h"
#include "testdefs/test_editor_multi.h"
#include "testdefs/test_editor_single.h"
#include "testdefs/test_editor_standards.h"
#include "testdefs/test_editor_texts.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/ui/test_editor_widgets.h"

namespace lumora::ui {

struct ProgramEditorRequest;

// What the editor's two "Дополнительно..." buttons hand to the analysis-settings dialog of the
// edited test's kind; the dialog writes into Test (the working-table entry).
struct KindSettingsRequest {
    QWidget* Parent = nullptr;
    int TestIndex = -1;
    TEST_INFO* Test = nullptr;
    ReportFormsList* ReportForms = nullptr;  // the editor's copy (its first "hla2" item)
    bool Biocenose = false;                  // the biocenosis page's button
    int TubeCount = 0;                       // tube-package page: UpDown_TubesQP (16-bit)
    // Biocenosis page: the probe names of Grid_Biocenose, cellNames[tube x 4 + channel].
    std::vector<std::string> CellNames;
    std::string DefaultComment;  // default_str
};

// What the editor takes from the main window and what it asks of it.
struct TestSystemHooks {
    // The protocol frame's test definitions file (its reader's and writer's state).
    TestsFileContext* TestsFile = nullptr;
    // The tests the editor starts from (the file as read for it); Test_Table when not given.
    const TestTable* Tests = nullptr;
    int TestCount = 0;
    // Run after OK wrote the file (the frame refills its test list).
    std::function<void()> TestsWritten;
    // TMainForm::OpenProgramFile with an empty path and a test's program (one command a line):
    // true when it became the current program (SelectedProgramInfo). Without it the editor
    // parses the program itself.
    std::function<bool(const std::string& programLines)> OpenProgramFile;
    // The program editor, modal: 1 when a program was saved, 2 otherwise.
    std::function<int(const ProgramEditorRequest& request)> RunProgramEditor;
    // List_Program's item 0 made the current program (List_ProgramClick): its name and lines.
    std::function<std::pair<std::string, std::vector<std::string>>()> TakeFirstRecentProgram;
    // Disables the protocol frame's undo button and clears its undo history.
    std::function<void()> ClearProtocolUndo;
    // Message boxes and file dialogs (tests answer them).
    std::function<QMessageBox::StandardButton(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)>
        Ask;
    std::function<QString(const FileDialogComponent& dialog)> ChooseOpenFile;
    std::function<void()> ShowWaitWindow;
    std::function<void()> CloseWaitWindow;
    // Opens the analysis-settings dialog of the request's test kind, modally. Without it the
    // two "Дополнительно..." buttons stay disabled.
    std::function<void(const KindSettingsRequest& request)> OpenKindSettings;
    // Addition_Button: the analysis-parameters dialog on the edited record (the opener reaches it
    // through the open editor; nothing is passed or read back here).
    std::function<void(QWidget* parent)> OpenAnalysisParameters;
    // The program-wide calibration-file setting: the analysis-parameters dialog changes the
    // editor's copy (CalCoefFromFile), which only a saved OK stores here.
    bool* CalCoefFromFile = nullptr;
    // The outside report library consulted by OK and the report settings (its default file
    // when empty).
    std::filesystem::path ReportLibraryFile;
    // The colour dialog of the tube grids (the six custom colours given): the chosen colour,
    // nothing when cancelled.
    std::function<std::optional<QColor>(const QColor& initial)> ChooseColor;

    // Values of the main window.
    std::filesystem::path LanguageFile;
    std::string Attention_str = "Внимание!";
    std::string ReportForms;      // "----------" and one line per installed report form
    std::string ReportFormNames;  // "$name$:caption (version)" lines
    // The report forms were looked up (ReportForms holds what is installed). Without a list a
    // CpAll test's form is not taken for missing, so the test keeps its kind.
    bool ReportFormsListed = false;
    std::string BiocenoseNames_str;
    std::string ResultDir;
    int TubeCount = 96;
    int IdLang = 0;
    QString FontName;
    ProgramWords Words;
};

class TTestSystem_Form : public QDialog {
    Q_OBJECT
public:
    // Builds the working copy of the hooks' tests (Test_Table and Count_Test when none) and the
    // report-form copy.
    TTestSystem_Form(QWidget* parent, TestSystemHooks hooks);
    ~TTestSystem_Form() override;

    const TestEditorTexts& Texts() const { return texts_; }
    // The calibration-file setting as the editor's analysis parameters left it.
    bool CalCoefFromFile = false;
    // The index of the edited test (Box_TestName's item).
    int Edited() const;
    TEST_INFO* EditedTest();

    // The program editor's hand-back while this editor is open: the edited test takes the
    // name of the saved program; the Program page's open gives name and text.
    void TakeProgramName(const std::string& name);
    void TakeProgram(const std::string& name, const std::string& textProgram);

    // Handlers (3.107).
    void FormShow();
    void Box_TestNameCloseUp();
    void Ok_ButtonClick();
    void Cancel_ButtonClick();
    void Test_manualChange();
    // Loading a test into the controls (3.108).
    void LoadTestControls(int i);
    void EnableTubeKindControls();
    // Analysis type and page routing (3.109).
    void Type_ANALYSISChange(EditorComboBox* combo);
    void Type_ANALYSISCloseUp();
    void Type_ANALYSIS_BiocenoseCloseUp();
    void Type_ANALYSIS_QualitatePackageCloseUp();
    void Type_ANALYSIS_CPALLCloseUp();
    // Single-test page and the shared controls (3.110).
    void Box_FluorCloseUp(int channel);
    void Box_Exit(int channel);
    void FamFluor_BoxCloseUp(int channel);
    void ChangeFam_ButtonClick();
    void ChangeHex_ButtonClick();
    void Box_TypePumpClick();
    void SetDefaultTubeKinds(int item);
    void UpDown_NumCopyStandartClick();
    void UpDown_NumKplusClick();
    void UpDown_NumKminusClick();
    void Method_ANALYSISCloseUp(EditorComboBox* combo);
    void UpDown_VolumePumpClick(QSpinBox* spinner);
    void OpenProgram_ButtonClick();
    void NewProgram_ButtonClick();
    void EditProgram_ButtonClick();
    void EditElement_ButtonClick();
    void DeleteElement_ButtonClick();
    void AddElement_ButtonClick() {}
    void ChangeNameTest_submenuClick();
    void Box_TestNameExit();
    void Box_TestNameKeyUp();
    void ChangeTest_ButtonClick();
    void FormClose();
    void ResetMinBorderControls();
    void CheckBox_MinBorderClick();
    void Edit_MinBorderExit();
    // Standards and titration (3.111).
    void LayoutStandartGrid();
    void UpDown_NumStandartClick();
    void Standart_GridSelectCell(int column, int row);
    void Standart_GridSetEditText(int column, const QString& value, int row);
    void Fluor_standartCloseUp();
    void Type_standartCloseUp();
    void StandartArrow_ButtonClick();
    void Apply_ButtonClick();
    // Melting-curve boxes (3.112) and polymorphism settings (3.113).
    void Edit_dtChange(QLineEdit* box);
    void Use_AbsClick();
    void Use_DifferenceClick();
    void qualitative_chCloseUp();
    void UpdatePolymorphismControls();
    void Box_FamChange(int allele);
    void UpDown_LevelClick(int level, int direction);
    void Edit_LevelExit(int level);
    void Polimorfizm_GridSetEditText(int column, int row, const QString& value);
    void Box_ICCloseUp();
    void Validity_IIClick();
    void MCauto_channelCloseUp();
    void SampleTypesClick();
    void Box_ReportCloseUp();
    void Fam_channelClick(int channel);
    void Standart_OpenClick(int channel);
    // Multi-test program preview (3.114).
    void ShowMultiTestProgram();
    // Multi-test page (3.115).
    void Type_MultiTestCloseUp();
    void Test_AvailableClick();
    void Test_AvailableMouseUp();
    void Up_indexClick();
    void Down_indexClick();
    // Biocenosis page.
    void Box_CountTubeCloseUp();
    void Grid_BiocenoseSelectCell(int column, int row);
    void Grid_BiocenoseSetEditText(int column, int row, const QString& text);
    void Grid_BiocenoseMouseUp(int column, int row);
    void Type_TubeBiocenoseCloseUp();
    void Max_ScaleClick();
    void Min_ScaleClick();
    void Sts_LevelClick();
    void Edit_Change(QLineEdit* box);
    // Tube-package page.
    void Page_TypeTestChange();
    void FillTubeNameChoices(int32_t kind);
    void UpDown_TubesQPClick();
    // Additional settings by test kind.
    void AdditionalPreference_ButtonQPClick();
    void AdditionalPreference_ButtonClick();
    void Grid_QPMouseDown(int column, int row);
    void Grid_QPSelectCell(int column, int row);
    void Grid_QPSetEditText(int column, int row, const QString& text);
    void Type_TubeQPCloseUp();
    void ReportPreference_ButtonClick();
    // CpAll page.
    void LoadCpAllModuleInfo();
    void Box_ProgNameCloseUp();
    void UpDown_TubesCPALLClick();
    void Grid_CPALLMouseDown(int column, int row);
    void Grid_CPALLSelectCell(int column, int row);
    void Grid_CPALLSetEditText(int column, int row, const QString& text);
    void Type_TubeCPALLCloseUp();
    void AdditionalPreference_ButtonCPALLClick();

    // Components outside the pages.
    EditorComboBox* Box_TestName;
    QMenu* PopupMenu_TestName;
    QAction* ChangeNameTest_submenu;
    QLabel *Label25, *Label_NameTest, *Label_Damage;
    QToolButton *AddElement_Button, *DeleteElement_Button, *EditElement_Button, *ChangeTest_Button;
    QPlainTextEdit* Test_manual;
    QPushButton *Addition_Button, *Ok_Button, *Cancel_Button;
    QTabWidget* Page_TypeTest;
    QWidget *single_Test, *multi_Test, *Biocenose_Test, *Qualitate_Package, *CpALL_Package;
    FileDialogComponent* OpenDialog;
    // Titration panel.
    QFrame* Panel3;
    QLabel* Panel3_Caption;
    QLineEdit* Edit_InitValue;
    QComboBox* Coef_Box;
    QPushButton* Apply_Button;

    // Page 0: analysis type, channels, tube kinds, standards, polymorphism, program.
    QGroupBox* Box_Test;
    QLabel *Label3, *Label15, *Label16, *Label29, *Label30, *Label31, *Label32;
    EditorComboBox *Type_ANALYSIS, *Method_ANALYSIS;
    std::array<EditorComboBox*, 5> FluorBoxes;  // FamFluor_Box .. Cy55Fluor_Box
    std::array<EditorComboBox*, 5> RoleBoxes;   // Box_Fam .. Box_Cy55
    QWidget *Panel1, *Panel2;
    QToolButton *ChangeFam_Button, *ChangeHex_Button;
    QListWidget* Box_TypePump;
    QLabel *Label6, *Label7, *Label8, *Label9;
    QSpinBox *UpDown_NumStandart, *UpDown_NumCopyStandart, *UpDown_NumKplus, *UpDown_NumKminus;
    QTableWidget* Standart_Grid;
    EditorComboBox *Fluor_standart, *Type_standart;
    RadioGroup* Format_style;
    QPushButton* StandartArrow_Button;
    QTabWidget* Polimorfizm_Page;
    QWidget *page_1, *page_2;
    QLabel *Label19, *Label20, *Label21;
    QLineEdit *Edit_Level1, *Edit_Level2;
    UpDownButtons *UpDown_Level1, *UpDown_Level2;
    QTabWidget* MeltingCurve_Page;
    QWidget *Temperature_Tab, *Coefficient_Tab, *Cp_Tab, *MCauto, *Type_Report, *Standart_Tab;
    QTableWidget* Polimorfizm_Grid;
    QLineEdit *Edit_dt, *Edit_df, *Edit_diffdt, *Edit_Cp_melting;
    QLabel *Label43, *Label45;
    QCheckBox *Use_Abs, *Use_Difference;
    EditorComboBox* Box_IC;
    QCheckBox* Validity_II;
    QLabel *Label49, *Label50, *Label51;
    QLineEdit *a_coef, *b_coef, *c_coef, *P_coef, *Q_coef;
    EditorComboBox* MCauto_channel;
    QPushButton* SampleTypes;
    EditorComboBox* Box_Report;
    QLineEdit *P_st, *Q_st, *R_st;
    QCheckBox *Fam_channel, *Hex_channel;
    QLabel *Label62, *Label63;
    QPushButton *Standart_Open, *Standart_Open_second;
    EditorComboBox* qualitative_ch;
    QLabel* Name_Program;
    QPushButton *OpenProgram_Button, *NewProgram_Button, *EditProgram_Button;
    QSpinBox* UpDown_VolumePump;
    QScrollArea* ScrollBox_TextProgram;
    QLabel* Image_TextProgram;

    // Page 1: multi-test.
    EditorComboBox* Type_MultiTest;
    QListWidget *Test_Available, *List_Test;
    QToolButton *Up_index, *Down_index;
    QLabel* Name_Program_mt;
    QPushButton *OpenProgram_mt_Button, *NewProgram_mt_Button, *EditProgram_mt_Button;
    QScrollArea* ScrollBox_TextProgram_mt;
    QLabel* Image_TextProgram_mt;

    // Page 2: biocenosis.
    QGroupBox* Box_Biocenose;
    QLabel *Label26, *Label27, *Label28, *Label38, *Label39, *Label40, *Label41;
    EditorComboBox *Type_ANALYSIS_Biocenose, *Method_ANALYSIS_Biocenose, *Box_CountTube, *Type_TubeBiocenose;
    QLabel* Name_Program_Biocenose;
    QPushButton *OpenBiocenose_Button, *NewBiocenose_Button, *EditBiocenose_Button, *AdditionalPreference_Button;
    QSpinBox* UpDown_VolumeBiocenose;
    QTableWidget* Grid_Biocenose;
    RadioGroup *Max_Scale, *Min_Scale;
    QLineEdit *Edit_Max, *Edit_min0, *Edit_min1, *Edit_Level;
    QCheckBox* Sts_Level;
    QScrollArea* ScrollBox_TextBiocenose;
    QLabel* Image_TextBiocenose;

    // Page 3: tube package.
    QLabel *Label35, *Label36, *Label37, *Label_report;
    EditorComboBox *Type_ANALYSIS_QualitatePackage, *Method_ANALYSIS_QualitatePackage, *Type_TubeQP;
    QLabel* Name_Program_QualitatePackage;
    QPushButton *OpenQP_Button, *NewQP_Button, *EditQP_Button, *AdditionalPreference_ButtonQP, *ReportPreference_Button;
    QSpinBox *UpDown_VolumeQP, *UpDown_TubesQP;
    QTableWidget* Grid_QP;
    QCheckBox* CheckBox_MinBorder;
    QLineEdit* Edit_MinBorder;
    QLabel *Label_MinBorder, *Label44, *Label42;
    QScrollArea* ScrollBox_TextQP;
    QLabel* Image_TextQP;

    // Page 4: CpAll.
    QLabel *Label58, *Label64, *Label65, *Label66, *Label67, *Label68, *Label69, *Label70, *Label72;
    EditorComboBox *Type_ANALYSIS_CPALL, *Method_ANALYSIS_CPALL, *Type_TubeCPALL, *Box_ProgName;
    QLabel* Name_Program_CPALL;
    QPushButton *OpenCPALL_Button, *NewCPALL_Button, *EditCPALL_Button, *AdditionalPreference_ButtonCPALL;
    QSpinBox *UpDown_VolumeCPALL, *UpDown_TubesCPALL;
    QTableWidget* Grid_CPALL;
    QScrollArea* ScrollBox_TextCPALL;
    QLabel* Image_TextCPALL;

    // State of the form.
    ReportFormsList EditReportFormList;
    std::vector<std::string> ReportFormLines;
    int LastAnalysisItem = 5, LastBiocenoseItem = 5, LastPackageItem = 5, LastCpAllItem = 5;
    // The names the CpAll page's module offers, per algorithm (groups after the first begin
    // with "~").
    std::string CpAllNameLists;
    // The test list opener's choice before FormShow (Box_TestName's item).
    void SetEditedTest(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCommon();
    void BuildSinglePage();
    void BuildMeltingTabs();
    void BuildMultiPage();
    void BuildBiocenosePage();
    void BuildPackagePage();
    void BuildCpAllPage();
    void ConnectSinglePage();
    void ConnectMultiPage();
    void ConnectBiocenosePage();
    void ConnectPackagePage();
    void ConnectCpAllPage();
    void ConnectKindSettings();
    void ConnectStandards();
    void ConnectMelting();
    void MakeAlleleBox(int channel);
    void ConnectAnalysisCombos();
    void MakeAnalysisCombo(EditorComboBox* combo);
    void MakeMethodCombo(EditorComboBox* combo);
    void FillNameBox();
    void PaintTestName(QPainter* painter, const QStyleOptionViewItem& option, int row);
    void PaintAnalysisItem(QPainter* painter, const QRect& rect, EditorComboBox* combo, int row, bool selected,
                           bool face);
    void PaintRoleItem(QPainter* painter, const QRect& rect, EditorComboBox* combo, int row, bool selected, bool face);
    void PaintDyeItem(QPainter* painter, const QRect& rect, EditorComboBox* combo, int channel, int row, bool selected,
                      bool face);
    void LoadSinglePage(TEST_INFO& t, int v);
    void LoadPackagePage(TEST_INFO& t, int v);
    void LoadBiocenosePage(TEST_INFO& t, int v);
    void LoadCpAllPage(TEST_INFO& t, int v);
    void LoadMultiPage(TEST_INFO& t);
    void LoadMeltingControls(TEST_INFO& t, int32_t code);
    void SetRoleCombosForKind(TEST_INFO& t, int32_t code);
    void ShowPage(int page);
    // The page of the kind shown, with the item chosen in its analysis-type combo.
    void MoveToPageOfKind(int32_t kind, int item);
    void DrawProgram(int target, const std::string& programLines);
    void ClearProgramImage(int page);
    QLabel* ProgramImage(int page, QScrollArea** scroll = nullptr);
    void ApplyProgram(const ProgramForTest& program);
    void RunEditorForProgram(ProgramEditorRequest request);
    void FocusOkOrCancel();
    void SetCombo(QComboBox* combo, int item);
    StandardCells StandardCellsOfGrid() const;
    void PutStandardCells(const StandardCells& cells);
    int StandardCount() const;
    void SetLevelBox(int level, double value);
    void NameGenotypeRowsOnCloseUp(int allele);
    QMessageBox::StandardButton Ask(const QString& text, QMessageBox::Icon icon,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QString ChooseFile(FileDialogComponent* dialog);
    bool Polymorphism() const;
    bool ShowingTest() const;
    void ShowDamage(const TEST_INFO& t);
    void RebuildTubesQP(int tubes);
    void RebuildTubesCPALL(int tubes);
    void StoreCpAllNames();
    void StorePackageNames();
    int BiocenoseTubes() const;
    void PlaceCellCombo(QComboBox* combo, QTableWidget* grid, int column, int row, int width);
    // The name cells of the tube-package and CpAll grids: the tube colour picked for the rows of
    // a tube, the name combo over a cell (or the cell opened for a free name), a name chosen.
    std::optional<uint32_t> PickTubeColor(QTableWidget* grid, int row, int rowsPerTube);
    void SelectTubeNameCell(QTableWidget* grid, EditorComboBox* combo, int column, int row);
    bool PutChosenTubeName(QTableWidget* grid, EditorComboBox* combo);
    void WireNameCombo(QTableWidget* grid, EditorComboBox* combo);
    void WireTubeGrid(QTableWidget* grid, int lastNameColumn, std::function<void(int, int, const QString&)> edited,
                      std::function<void(int, int)> pressed, std::function<void(int, int)> select);
    std::optional<QColor> ChooseTubeColor(const QColor& initial);
    void PaintProbeItem(QPainter* painter, const QStyleOptionViewItem& option, int row);
    std::unique_ptr<ReportLibrary> LoadReportLibrary() const;
    void SetCpAllChoices(const std::vector<std::string>& choices);
    std::vector<MultiTestCandidate> CandidatesOfList() const;

    TestSystemHooks hooks_;
    TestEditorTexts texts_;
    std::vector<QString> analysisItems_;
    bool shown_ = false;
    bool loading_ = false;
    bool closing_ = false;
    bool movingCell_ = false;  // the current cell of a grid is moving to the cell selected
    int firstTest_ = 0;
    std::string nameBeforeEdit_;
    GenotypeNames genotypes_;
};

// The editor that is open (TestSystem_Form), or nullptr.
extern TTestSystem_Form* TestSystem_Form;

}  // namespace lumora::ui
