// The analysis frame: the current result's operator and date, the last-results menu, the load
// of a result file in every mode (Open_ResultClick with the steps after the sections and the
// closing steps), the analysis of the loaded run (Make_AnalysisClick, on a worker in the
// progress window), the saves, its views (the fluorescence chart Fluor_Chart with its strips,
// mouse handling and overlays, the results grid Grid_Result and the secondary grids of the
// melting and additional-standards pages), the choice of analysis type and test, the processing
// and method controls, the view-mode menu and the sliding tool panels, the plate map and the
// satellite windows around the chart.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <array>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "export/report_commands.h"
#include "export/report_link.h"
#include "export/lis_batch.h"
#include "export/ui/form_xml.h"
#include "export/ui/form_xml_result.h"
#include "reports/assay_report_source.h"
#include "reports/general_report_source.h"
#include "shell/ui/radio_group.h"
#include "analysis/analysis_driver.h"
#include "analysis/standard_curve_view.h"
#include "interpretation/interpretation_texts.h"
#include "interpretation/result_records.h"
#include "interpretation/result_table.h"
#include "resultfile/after_sections.h"
#include "resultfile/result_file_model.h"
#include "resultfile/result_file_writer.h"
#include "shell/ui/file_dialog_component.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_kind_view.h"
#include "analysedrun/analysis_view.h"
#include "workspace/chart_interaction.h"
#include "analysedrun/fluor_chart.h"
#include "analysedrun/result_grid.h"
#include "workspace/result_grid_paint.h"
#include "workspace/secondary_grid_paint.h"
#include "analysedrun/test_selection.h"
#include "workspace/workspace_texts.h"

class QBoxLayout;
class QCustomPlot;

namespace lumora {

class PatientReportForm;
class ReportLibrary;

class TForm_Report;

namespace ui {
class FluorChartView;
class ResultGridView;
class WellGridView;
}  // namespace ui

class TScale_Form;
class TStandartCurve_Form;
class TForm_ResultPlate;
class TGMI_Form;
class TDerivation_Form;
class TSelect_Form;
class TStatePump_Form;


class TAnalysisPCR : public QWidget {
    Q_OBJECT
public:
    explicit TAnalysisPCR(QWidget* parent = nullptr);
    // The views go before the tables they show.
    ~TAnalysisPCR() override;

    QLabel* Label_TestedVer;
    QLabel* Test_Label;
    QLabel* OperatorCurrentResult;
    QLabel* DateCurrentResult;
    QLabel* FileNameResult_online;
    QLabel* Image_Safety;
    QPushButton* Open_CurrentResult;
    // Reads the last run from the instrument (enabled by the main window while an instrument is
    // connected and idle).
    QPushButton* ReadDevice_Button;
    QPushButton* Open_Result;
    QPushButton* Tool_Open;
    QToolButton* ToolButton_list;
    QPushButton* Tool_Save;
    QPushButton* Make_Analysis;
    QComboBox* TypeANALYSIS;
    QComboBox* Test_Type;
    QTabWidget* Method_Analysis;
    QTimer* Timer_OpenFile;
    QTimer* Timer_Validity;
    QTimer* Timer_RunningString;
    QMenu* PopupMenu_LastResult;
    ui::FileDialogComponent* OpenDialog_result;

    // The load of a result file; the sender's component name chooses the mode. Every failure is
    // shown in a box and ends the load; nothing runs while an analysis is running.
    void Open_ResultClick(const QString& senderName);
    // An entry of the last-results menu: it is loaded as the frame's own file.
    void PopupItem_Click(int index);
    // The last run rebuilt from the connected instrument and opened as the frame's own file
    // (the main window reads it: Hooks.ReadLastRun).
    void ReadDevice_ButtonClick();
    // The analysis of the loaded run in the progress window; nothing without a run, or while
    // another analysis runs.
    void Make_AnalysisClick();
    // The save of the loaded run with the protocol as the frame holds it. With a sender (the
    // save buttons) the user chooses the file in the save dialog (the open file proposed); the
    // device extension is fixed before the overwrite question. Without one only the temporary
    // copy is written (SaveTemporaryResult), so that a re-analysis never changes the user's
    // file. False when nothing was written.
    bool SaveResult_ButtonClick(const QString& senderName = QString());
    // The save dialog (SaveDialog_result) and the question before a file is replaced; tests
    // answer them.
    ui::FileDialogComponent* SaveDialog_result;
    std::function<QString(const ui::FileDialogComponent& dialog, const QString& proposedName)> ChooseSaveFile;
    std::function<bool(const QString& path)> ConfirmOverwrite;
    // The loaded run with the frame's protocol to the temporary copy (TempFileBase +
    // "_TMP_result" + the device's extension), which is listed once among the files deleted at
    // the close; a re-analysis reads it back. False when nothing is loaded or the write failed
    // (the reason shown).
    bool SaveTemporaryResult();
    // The loaded run with the frame's protocol to `path` (the "/SaveAs" job); false with the
    // reason shown.
    bool WriteResultFile(const std::string& path);
    // The writers put no checksum line into a file: once the file shown beside the seal is
    // replaced by one of them (`path` is that file), the seal goes, as the reader would hide it.
    void ShownFileRewritten(const std::string& path);
    // The loaded run with the frame's edits as a copy only the user may read, at the end the
    // system asks for; shows nothing (nobody answers then). Empty, or why it was not written.
    std::string WriteRecoveryCopy(const std::string& path);
    // The report library's data and hash into the saved file at `path`, the rest of it as it
    // was saved; false with the reason shown.
    bool WriteReportDataInto(const std::string& path, const std::string& data, const std::string& hash);

    // True when the loaded result's protocol was changed since it was loaded.
    bool IsProtocolChanged() const;
    void ClearChangedMark();
    int PointsCount() const { return Data.PointsCount; }

    // The processing switches, one button per method page (o relative, c absolute, q
    // qualitative, GMI) and the tool panel's; each kind keeps one down state, which the main
    // window's ApplyAnalysisSwitches copies onto all of them. Hidden until the method pages
    // are built.
    QToolButton *Filter_o, *Filter_c, *Filter_q;
    QToolButton *BaseLine_o, *BaseLine_c, *BaseLine_q, *BaseLine_GMI, *BaseLine_Button;
    QToolButton *Fit_o, *Fit_c, *Fit_q, *Fit_GMI, *Fit_Button, *Tool_Fit;
    QToolButton *ANorm_o, *ANorm_c, *ANorm_GMI, *ANorm_Button;
    // The relative-concentration panel over the chart: the reference-tube criterion (max, min,
    // own choice), the own reference tube per channel and the PCR efficiency.
    QGroupBox* Panel_AdditionAnalysis;
    ui::RadioGroup* Type_relativeC;
    QComboBox* Relative_Pump;
    QComboBox* Fluor_o;
    QLineEdit* Edit_Eff;
    QScrollBar* UpDown_Eff;
    QToolButton *close_Button, *max_Button, *min_Button;
    // The panel hidden, opened to show the criterion, or folded to its title row; the chart
    // drawn again.
    void close_ButtonClick();
    void max_ButtonClick();
    void min_ButtonClick();
    // Reference_ANALYSIS follows the chosen item; the results again.
    void Type_relativeCClick();
    void Relative_PumpCloseUp();
    void Fluor_oCloseUp();
    void Edit_EffChange();
    void Edit_EffExit();
    // The efficiency controls show a value set elsewhere (the Options dialog), without analysing.
    void ShowEfficiency(int efficiency);
    // The switch buttons show the frame's switches (Selection), and the switches take the
    // buttons' states (after the main window set them from the preferences).
    void ShowSwitches();
    void TakeSwitchesFromButtons();

    // The processing switches' handlers: the filter acts in the next analysis, the others
    // select the stage and recompute; fit and normalisation need the baseline.
    void Filter_Click(QToolButton* button);
    void BaseLine_Click();
    void Fit_Click();
    void ANorm_Click();
    void Filter_MCClick();
    void sts_dF_dTClick();
    void NegativePCR_ToolButtonClick();
    // The result method: raw data, threshold Ct, geometric Cp (or dF/dT on melting data).
    QComboBox* Cp_Ct_Method;
    QToolButton* Cp_Ct_Button;
    void Cp_Ct_MethodCloseUp();
    void Cp_Ct_MethodChange();
    void Cp_Ct_ButtonClick();
    // The hidden page list of the analysis types and the kind list (on its tool panel).
    QComboBox* Analysis_Pages;
    void Analysis_PagesSelect();
    void Method_AnalysisChange();
    void SetAnalysisByTestKind(int kind);
    void TypeANALYSISChange();
    void TypeANALYSISCloseUp();
    void Test_TypeChange();
    void Test_TypeCloseUp();
    void SetTestChannels();
    void GetSelectedTest();
    void ApplySelectedTest();
    void RecomputeChannelResults();
    // The caption of the results page as localised.
    std::string ResultsCaption = "Результаты";
    // After the main window completed the kind list: the fixed items, "----------", "   SNP_4"
    // and the report forms.
    void CompleteTypeAnalysisItems();
    // The report forms of the outside report library: the text the main window keeps (first line
    // "----------") and the "$name$:display" lines; none without the library.
    std::string ReportFormsText = "----------";
    std::vector<std::string> ReportFormNames;
    // The per-kind selectors: the view of the normalising-reaction kind, the melting groups of
    // HLA DQ tests, the PCR/MC switches of the HLA and Cp_All pages.
    QComboBox* Box_AllChannel;
    QComboBox* Box_typeMC;
    QGroupBox* HlaDQ_Group;
    QRadioButton *PCR_Button, *MC_Button;
    QGroupBox* CpALL_Group;
    QRadioButton *pcr_cpall, *mc_cpall;
    void Box_AllChannelCloseUp();
    void Box_typeMCCloseUp();
    void HlaDQ_GroupClick();
    void CpALL_GroupClick(QObject* sender);
    // The analysis-parameters dialog; the run is analysed again after OK. The dialog belongs to
    // the test analysis settings: without it (RunParametersDialog unset) the buttons are off.
    QPushButton* Preference_Button;
    void SetParametersDialog(std::function<int(int tag)> run);
    void Preference_ButtonClick();
    // The program-information window of the run control; without it the Info buttons are off.
    void SetProgramInformation(std::function<void()> show);
    void Info_ButtonClick();

    // The chart side: Chart_Box with the tool strips Panel4 (method, channel selector Fluor_Type,
    // data switch Source_Data, processing buttons) and Panel3 (scale buttons, spinners, the
    // logarithmic axis, the cursor's coordinates), the chart with its labels and overlays, and
    // the vertical tool bar Panel_Instr.
    QFrame* Chart_Box;
    QWidget* Panel3;
    QWidget* Panel4;
    QCustomPlot* Fluor_Chart;
    QComboBox* Fluor_Type;
    QToolButton* Source_Data;
    QToolButton* Auto_Button;
    QToolButton *ZoomIn_Button, *ZoomOut_Button, *Scale_Analysis;
    QSpinBox *UpDown_Marker, *UpDown_Line;
    QCheckBox* Log_Y;
    QLabel* Label_Coordinate;
    QLabel* Nearest_Pump;
    QCheckBox *sts_dF_dT, *sts_FirstPointMC;
    QToolButton* Filter_MC;
    QLabel *Mutation_text0, *Mutation_text1, *Mutation_text2, *Mutation_X;
    // The grid side: Grid_Box with the result pages; the page Ct_result holds the results grid.
    QFrame* Grid_Box;
    QTabWidget* Page_Result;
    // The header with the run's operator, date, test and file name. It and the two sides have a
    // sunken border that turns flat while the mouse is over them.
    QFrame* Panel1;
    QWidget* Ct_result;
    ui::ResultGridView* Grid_Result;
    // The secondary grids' pages and grids (additional standards, melting peaks, internal
    // control, match with the melting standards).
    QWidget *Add_Standart, *Mutation_Temperature, *IC_melting, *PR_melting;
    // The replicate statistics page (no fixed column: its column 0 holds the group's wells).
    QWidget* Statistic;
    ui::ResultGridView* Grid_Statistic;
    ui::ResultGridView *Grid_Additional, *Grid_MC, *Grid_BK, *Grid_PR;
    QTimer* Timer_BiocenoseCheck;
    QToolButton* RejimeData_Button;
    QToolButton* View_Program;
    // The main window's page change to the protocol (View_ProgramClick).
    std::function<void()> ShowProtocolPage;

    // The vertical tool bar and the sliding tool panels it opens; the close panel of each is its
    // second child. Timer_CloseInstr closes unpinned panels away from the mouse.
    QFrame* Panel_Instr;
    std::array<QToolButton*, 10> Tool_Instr{};
    std::array<QFrame*, 11> Panel_Instr_{};   // Panel_Instr_0 .. Panel_Instr_10
    QToolButton* Tool_ShowPanel;
    QTimer* Timer_CloseInstr;
    QTimer* Timer_OffHint_Analysis;
    void Tool_ShowPanelClick();
    void Button_Instr_0MouseEnter(int tag);
    void Timer_CloseInstrTimer();
    // The question before the service engineer's panel opens; tests answer it.
    std::function<bool()> ConfirmServicePanel;
    // The tools on the panels (the layout makes some disabled; their handlers enable them).
    QToolButton *Open_ToolButton, *Save_ToolButton, *SaveAs_ToolButton, *ExportAs_ToolButton, *ExportQuorvexLIS_Button,
        *Email_ToolButton;
    QToolButton *StatePump_ToolButton, *Info_ToolButton, *StCurve_ToolButton, *Fit_ToolButton, *ResultPlate_ToolButton,
        *AnalysisPCR_ToolButton, *Select_ToolButton;
    std::array<QToolButton*, 6> Channel_ToolButton{};  // Fam_ToolButton .. Cy55_ToolButton, All_ToolButton
    QToolButton *NegativePCR_ToolButton, *Filter_ToolButton, *ToolButton24, *xml_protocol;
    QToolButton *OnlySinglePump_ToolButton, *ScaleCoef_ToolButton, *Ct_ToolButton;
    QToolButton *MC_color_ToolButton, *StatusAB_ToolButton, *StatusAA_ToolButton, *StatusBB_ToolButton,
        *StatusProblem_ToolButton, *ViewX_ToolButton, *ViewPick_ToolButton, *standartMC_ToolButton;
    QToolButton *OnlySelect_ToolButton, *ColorIndicate_ToolButton, *LocationNum_ToolButton, *ProtocolNum_ToolButton;
    QToolButton *Tool_ShowResultPlate;
    void FluorChannel_ToolButtonClick(int tag);
    void Filter_ToolButtonClick();
    void sts_FirstPointMCClick();
    void MC_color_ToolButtonClick();
    void StatusAB_ToolButtonClick(QToolButton* button);
    void AnalysisPCR_ToolButtonClick();
    void Tool_FitClick();
    // The curve-fit viewer; tests look at it while it is shown.
    std::function<void(QDialog& viewer)> RunCurveFitViewer;

    // The channel buttons and the display scale of the all-channels view.
    QWidget* Panel_allFluor;
    std::array<QToolButton*, 5> Channel_Button{};   // Button_fam .. Button_cy55
    QGroupBox* Scale_Box;
    std::array<QRadioButton*, 5> Channel_Scale{};   // Fam_Scale .. Cy55_Scale
    QLineEdit* Edit_Scale;
    QScrollBar* CoefScale;
    void Fluor_MASK_ANALYSIS_Change(int channel);
    void Fam_ScaleClick(int channel);
    void CoefScaleClick();
    void Edit_ScaleExit();
    void ScaleCoefClick(const QString& senderName);

    // The chart's mouse and its commands.
    void Fluor_ChartMouseDown(QMouseEvent* event);
    void Fluor_ChartMouseMove(QMouseEvent* event);
    void Fluor_ChartMouseUp(QMouseEvent* event);
    // A click on a tube's curve: widened and its well named for a moment; a second click on it
    // returns it to a thin line.
    void FluorSeriesClick(int series);
    void ZoomIn_ButtonClick();
    void ZoomOut_ButtonClick();
    void UpDown_MarkerChanging(int value);
    void UpDown_LineChanging(int value);
    void Log_YClick();
    void ScaleAnalysis_ButtonClick();
    void Timer_OffHint_AnalysisTimer();
    // The axis-scale dialog; tests drive it while it is shown.
    std::function<int(TScale_Form& dialog)> RunScaleDialog;
    // The drag states of the chart.
    bool ThresholdDrag = false;
    bool WindowDrag = false;
    bool CursorDrag = false;
    bool RubberBand = false;
    QPoint DragOrigin;
    // The hover state: the line under the mouse (crVSplit, crHSplit, crSizeWE or none).
    enum class HotLine { None, Threshold, Window, Cursor };
    HotLine ChartCursor = HotLine::None;
    int HotWindow = -1;
    // How the hover read-out names a tube (ShowTitlePump): 0 position, 1 protocol number,
    // 2 identifier, -1 nothing.
    int TubeLabelMode = 0;

    // The view-mode menu and the chart's menu.
    QMenu* PopupMenu_Rejime;
    QMenu* PopupMenu_FluorChart;
    QAction *OnlySelectPump, *Color_Indicate, *Location_Num, *Protocol_Num, *LocateColumn, *LocateRow, *LocateProtocol,
        *OnlySinglePump, *Show_ControlChannel, *E_Format, *ScaleCoef, *Ct_FamHex;
    QAction *num_Plate_item, *num_Protocol_item, *Identificator_item, *Nothing_item, *on_service;
    void LocateColumnClick(int tag);
    void OnlySinglePumpClick();
    void Color_IndicateClick();
    void Show_InfoTUBES(int tag);
    void RejimeData_ButtonClick();
    void PopupMenu_RejimePopup();
    void on_serviceClick();
    void View_ProgramClick();
    void Ct_FamHexClick();

    // The moving caption of test builds.
    bool LabelTestedShown = true;

    // What the chart shows and the texts of the results grid; the view state the handlers share.
    FluorChart Chart = MakeFluorChart();
    ResultGrid ResultTable;
    ResultGrid AdditionalTable, McTable, BkTable, PrTable, StatisticTable;
    // FillStatisticGrid: the replicate groups of the chosen channel, wrapped to the columns.
    void FillStatisticTable();
    // The wells of the chosen replicate group stand out in the chart.
    void Grid_StatisticSelectCell(int row);
    // What the result pages leave for the reports and exports (TubeResults, the sample groups'
    // records, the immunity and own-SNP lists, PercentShown).
    ResultRecords Results;
    // Item of the per-channel page's view selector Box_AllChannel.
    int BoxAllChannelItem = 0;
    // The HLA report and the XML protocol ask the next fill for the other HLA locus' records
    // (1 the HLA-DQ body on the DRB1 page, 2 the reverse); the HLA page that runs clears it.
    int HlaPassMode = 0;
    ChartScale AnalysisScale;
    ViewModes Modes;
    ChartDataSource ChartData = ChartDataSource::RunFluor;
    int LastSingleChannel = 0;
    int SelectedRow = 1;
    bool ValidityAllClear = true;
    bool ValidityBlinkOn = false;
    AnalysisViewTexts ViewTexts;
    InterpretationTexts ResultPageTexts;
    // Width of the curves (the line-width control's position).
    int LineWidth = 1;

    // Rebuilds every series of the chart from the loaded run; the chart shows it once the event
    // loop is free (FlushChart shows it at once). Nothing while an analysis runs.
    void DrawFluorCurves();
    void AutoScaleAxes(int flags);
    void FlushChart();
    // Graphs the chart shows (after the last flush); full replots and overlay-only repaints.
    int VisibleChartGraphs() const;
    int ChartReplots() const;
    int ChartOverlays() const;
    // The data switch: processed or source curves.
    void Source_DataClick();
    // The automatic-scale button; only the button itself fits the axes.
    void Auto_ButtonClick(const QString& senderName);
    // The channel selector: the series the view needs, then the redraw and the table.
    void Fluor_TypeCloseUp();
    void Fluor_TypeSelect();
    // After each paint of the chart: its labels and the items that follow the method.
    void Fluor_ChartAfterDraw();
    // The texts of the results grid and the melting grids for the current analysis type, the
    // result records, and the additional-standards grid (the channel argument is the caller's
    // last single channel; the texts do not depend on it), and their clearing. A test whose
    // settings do not let its page show everything is named in a box, once per run.
    void FillResultTable(int channel);
    void ClearResultGrid();
    // The pages of the secondary grids Page_Result shows for a test kind.
    void ShowResultPages(int testKind);
    // The checks at the end of a load: CheckControlNames at once, the marker positions from
    // Timer_BiocenoseCheck (about 200 ms later, once); both skipped with "/NoMessages".
    void CheckSamplesAfterLoad();
    void Timer_BiocenoseCheckTimer();
    void CheckMarkerPositions();
    // What the result pages read of the frame.
    ResultTableInput ResultInput();
    // The grid's rows for the plate; SetResultGridSizes also clears every tube's selection.
    void SetResultGridSizes();
    void SizeResultGrid();
    // Rows of deselected tubes hidden while OnlySelectPump is ticked; then the table again.
    void OnlySelectPumpClick();
    // A row of the results grid became current.
    void Grid_ResultSelectCell(int row);
    void SetTubeLineWidth(int tube);
    // The blink of the questionable-curve markers.
    void Timer_ValidityTimer();
    // Column widths of the results grid for its width and the analysis type.
    void FrameResize();
    // Widens the results side to what the results grid's texts need (FrameResize).
    void FitResultGridWidth();
    // The loaded file's name (the label's hint) shortened at its start to the label's width.
    void ElideFileName();
    // After a load: the channel selector on the run's target channel, then the chart and the
    // grid of that channel, whose rows follow the tube selection.
    void ShowLoadedRun();
    // The texts of the views from the language file (the main window's message localisation).
    void LocalizeMessages(const std::filesystem::path& languageFile);
    // What DrawFluorCurves and the grid's painter read.
    FluorChartInput ChartInput();
    ResultGridPaintContext GridPaintContext() const;
    SecondaryGridPaintContext SecondaryPaintContext(const ResultGrid& grid) const;

    // Appends the path as the last item of the last-results menu.
    void AppendRecentResult(const std::string& path);
    std::vector<std::string> RecentResults() const;
    // Puts the path at the top of the last-results menu (at most 10, no doubles).
    void AddRecentResult(const std::string& path);

    // The loaded run's tables, the selection it is analysed with and the report forms it carries.
    AnalysisFrameData Data;
    AnalysisSelection Selection;
    ReportFormsList ReportForms;
    // The path chosen in the last-results menu, taken by the next load.
    std::string PendingResultFileName;
    // A patient report form closed with edited sample information that the result file does
    // not hold yet (IsProtocolChanged reads it; a save of the result file clears it).
    bool SampleInfoEdited = false;
    // A dialog changed the loaded run in ways the protocol snapshot does not see (the analysis
    // parameters of its tests): the run is reported changed until it is saved or the changes
    // are given up.
    bool ResultChanged = false;
    // The frame's list of internal-control target names (names separated by ",").
    std::string TargetNameList;
    // The last analysis of the loaded run ran to its end.
    bool Analysed() const { return analysed_; }
    // The last load ended with the run loaded (false after a failure or an end before reading).
    bool LastLoadOk() const { return lastLoadOk_; }

    // What the main window does for the load.
    struct LoadHooks {
        std::function<void(int deviceType)> SetDeviceType;  // the plate of the file's extension
        std::function<void()> LoadProtocolFromArrays;       // the protocol frame from this frame's tubes
        std::function<void()> ClearProtocol;
        std::function<void()> DisableApply;
        std::function<void(const ArchiveTitles&)> SetTitles;
        std::function<void(const std::string& path)> HandOff;  // to the other main windows
        std::function<void()> AnalysisStarting;             // the main window's Timer_CloseError
        // The closing steps' command-line jobs, after every load, and after a load that ended
        // before reading because the file was missing, refused or damaged.
        std::function<void(bool loadOk, const std::string& problem)> LoadEnded;
        // The instrument's compensation files the further preferences chose, as readers.
        std::function<void(LoadSettings&)> ChooseCompensationFiles;
        // The protocol frame's order switches, for the tube order of a new protocol.
        std::function<ProtocolOrderSwitches()> OrderSwitches;
        // The status bar's progress while the lines of a file are read.
        std::function<void(int maximum, const std::string& text)> BeginProgress;
        std::function<void(int position)> StepProgress;
        std::function<void()> EndProgress;
        // The protocol frame's ProtocolFileName: the file of additional standards the protocol
        // names (read and set).
        std::function<std::string()> ProtocolFileName;
        std::function<void(const std::string& path)> SetProtocolFileName;
        // The last run read from the instrument, written and opened (ReadDevice_ButtonClick).
        std::function<void()> ReadLastRun;
    };
    LoadHooks Hooks;
    // The message boxes and the open dialog; tests answer them.
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)> ShowMessage;
    std::function<QMessageBox::StandardButton(const QString& caption, const QString& text)> AskSaveChanges;
    std::function<QString(const ui::FileDialogComponent& dialog)> ChooseOpenFile;

    // The standard-curve window, made with the frame, and the summary of the curve it drew last
    // (the analysis report reads it).
    TStandartCurve_Form* StandartCurve_Form = nullptr;
    // The results plate window (ResultPlate_ToolButton) and the plate map over the chart
    // (Tool_ShowResultPlate), both on the plate of the loaded run.
    TForm_ResultPlate* Form_ResultPlate = nullptr;
    QWidget* Panel_ResultPlate = nullptr;
    ui::WellGridView* Plate_Result = nullptr;
    void ResultPlate_ToolButtonClick();
    // The GMO content window (StCurve_ToolButton on GMO kinds) and the derivative window
    // (Fit_ToolButton).
    TGMI_Form* GMI_Form = nullptr;
    TDerivation_Form* Derivation_Form = nullptr;
    void View_GMIClick();
    // The tube layout and colour window (StatePump_ToolButton), on the loaded run's tables.
    TStatePump_Form* StatePump_Form = nullptr;
    void StatePump_ToolButtonClick();
    // While the tube layout window shows: binds it again (the chosen test, the selection or the
    // genotype marks changed) or lays it out and repaints it (colours or shown tubes changed).
    void RefreshTubeLayout(bool rebind);
    // The chart shows its series' states and colours again (the copy runs once the event loop
    // is free).
    void RepaintChart();
    // The replicate statistics of the shown tubes.
    void CalculateInfoCopy();
    // The test and sample selection window (Select_ToolButton).
    TSelect_Form* Select_Form = nullptr;
    void Select_ToolButtonClick();
    void Derivation_ButtonClick();
    // The derivative window follows the results grid's current row while it shows.
    void RefreshDerivative();
    // The tube of the results grid's current row, plus 1 (0 for none).
    int DerivativeRow() const;
    void Tool_ShowResultPlateClick();
    void Panel_ResultPlateResize();
    // Repaints both plate maps where they show.
    void RepaintPlates();
    // The standard-curve and GMO windows while they show, the plate maps and the tube layout.
    void RefreshViews();
    std::string CurveFormula;
    int CurveEfficiency = 0;
    double CurveSigma = 0;
    double CurveR2 = 0;
    // StCurve_ToolButton: the window the kind of the current TypeANALYSIS item has.
    void StandartCurve_ButtonClick();
    void View_SCurveClick();
    // Closes the windows that show the loaded run's analysis: the data under them changed (the
    // channel, the kind, the baseline switched off, another run loaded).
    void CloseAnalysisWindows();
    // Every window of the frame (a page change, the end of the program).
    void CloseSatelliteWindows();
    // Whether a tube's curve is shown in the chart (its first series active).
    TubeShownFunction ShownTubes() const;
    bool AddRunLoaded() const { return lastRequest_.AddRunLoaded; }
    // The run of additional standards (on the Add_Standart page): Additional_Button reads a
    // second result file whose standards join the loaded run's standard curve; Label_FileName_add
    // names that file.
    QPushButton* Additional_Button = nullptr;
    QLabel* Label_FileName_add = nullptr;
    void Additional_ButtonClick();

    // The general report command (button Make_Report; the main menu's report item): the report
    // form, shown modally, on what the frame shows. The Fam channel is switched on for the report
    // when it is off (FamPressedForReport), and off again afterwards.
    QPushButton* Make_Report = nullptr;
    void Make_ReportClick();
    // Whether a report may be made of what the frame shows; when not, says why.
    bool ReportMayBeMade();
    bool FamPressedForReport = false;
    // What the report reads of the frame.
    GeneralReportSource GeneralReportSourceOfFrame();
    // The protocol frame's sample name of a tube; the frame's own names when not set.
    std::function<std::string(int tube)> ProtocolSampleName;
    // Shows the report form; tests drive it instead of the modal loop.
    std::function<void(TForm_Report& form)> RunReportForm;


    // The exports and the outside report library (analysis_pcr_export*.cpp): the XML protocol,
    // the result XML and export text, the batch LIS export, the e-mail hand-off, the copies of
    // the grids, the data files, special reports and the library's result panel.
    std::unique_ptr<ReportLibraryLink> ReportLib;
    QToolButton* Tool_SpecialReport = nullptr;
    QToolButton* Tool_ExportLIS = nullptr;
    QWidget* CpALL_Page = nullptr;
    std::string CpAllCaption = "Результаты, шаблоны:";
    QMenu *PopupMenu_GridResult = nullptr, *PopupMenu_MC = nullptr, *PopupMenu_Grid = nullptr;
    QAction *CopyToClipBoard = nullptr, *CopyToExcel = nullptr, *CopyToColumn = nullptr;
    QAction *CopyToClipboard_MC = nullptr, *CopyToExcel_MC = nullptr, *Copy = nullptr;
    QAction *SaveDataChart = nullptr, *FastSaveData = nullptr, *Export_color = nullptr, *Import_color = nullptr;
    std::string CalibrationDir;
    // What the exports read of the frame.
    ExportRun ExportRunOfFrame();
    // Where a file made from the loaded run is proposed in its save dialog: under the run's own
    // name (its protocol number while it has no file), in the export folder when `exportFolder`
    // and that folder exists, else in the results folder (the guest's folder when that is gone).
    QString ProposedExportPath(bool exportFolder) const;
    std::string ProposedExportName() const;
    XmlProtocolSource XmlProtocolSourceOfFrame();
    LisFormSource LisFormSourceOfFrame();
    LisPackageSettings LisSettingsOfFrame();
    // True when "/Convert" wrote its file.
    bool xml_protocolClick();
    // The XML protocol form modally; true when "/Convert" wrote its file.
    bool ShowXmlProtocolForm();
    // Whether the loaded run's results may be exported (the LIS package, the short result XML,
    // the export text): a box says why a run without measurements or not analysed has none,
    // and a run whose file was cut inside a measurement line goes out only when the user says
    // so; under "/NoMessages" nobody is asked and the reason goes to the error output.
    bool ResultsMayBeExported();
    // The view shows the raw data (the method or the raised baseline): its results are empty.
    bool RawDataView() const;
    // The question before the results of a cut run are exported, and before the LIS package
    // replaces a file that is not this run's package; tests answer it.
    std::function<bool(const QString& caption, const QString& text)> ConfirmExport;
    void SaveAs_ToolButtonClick();
    void ExportAs_ToolButtonClick();
    void WriteExportText(const std::string& path);
    // The batch LIS export; true when the target was written.
    bool ExportQuorvexLIS_ButtonClick();
    void Email_ToolButtonClick();
    void CopyToClipBoardClick();
    void CopyToExcelClick();
    void CopyToColumnClick();
    void CopyToClipboard_MCClick();
    void CopyToExcel_MCClick();
    void CopyClick(ui::ResultGridView* grid);
    void SaveDataChartClick();
    void FastSaveDataClick();
    void Export_colorClick();
    void Import_colorClick();
    void OpticCalibration_ToolButtonClick();
    void SpectrCalibration_ToolButtonClick();
    void UnequalCalibration_ToolButtonClick();
    void Info_MCClick();
    void Tool_SpecialReportClick();
    void HLA_ToolButtonClick();
    // Before the HLA report and the XML protocol of an HLA page (analysis type 8 or 13): the
    // results table filled with the records of both loci, this page's and the other's.
    void FillBothHlaLoci(int type);
    void RunCpAllAnalysis(int analysisType);
    void UpdateReportTubeStatus();
    // The library's result panel fitted to the Cp_All page (analysis type 19, page shown).
    void CpALL_PageResize();
    // The library's panel closed and the library released (the frame's end).
    void CloseReportLibrary();
    void PrepareCpAllValues();
    // The Cp_All values prepared and the XML protocol built under a new temporary name, as the
    // report library reads it: its path (a file that is missing when the protocol could not be
    // built; `problem` then says why when the form could tell).
    std::string BuildCpAllProtocol(std::string& problem);
    // Whether the tool panels' special-report button answers the current analysis type.
    bool SpecialReportOpens() const;
    // The assay report forms: the report of that kind opened modally; until they are built
    // their buttons stay unavailable.
    std::function<void(SpecialReport report, int reportType, int testNumber)> OpenSpecialReport;
    // The batch mode of those forms: the pictures of every sample into the LIS picture folder;
    // the samples whose picture could not be written, with the reason.
    std::function<std::vector<std::string>(const LisPictureAction& action, bool oncoGenetics, const LisExportChoice& choice)>
        RunBatchReportForm;
    // The forms and dialogs of the exports; tests drive them instead of the modal loops.
    std::function<void(TForm_XMLResult& form)> RunXmlProtocolForm;
    std::function<void(TForm_XML& form)> RunLisForm;
    std::function<std::optional<std::string>(const QString& caption)> AskExportName;
    std::function<std::string(const std::string& title, const std::string& startFolder)> ChooseFolder;
    std::function<void(const std::string& text)> PutOnClipboard;
    // The assay reports (analysis_pcr_assay_reports.cpp): the report panel's buttons of the assay
    // families, each with its conditions, and the report forms they open modally.
    void BuildAssayReportTools();
    void BioReport_ToolButtonClick();
    void SnpReport_ToolButtonClick();
    void OncoGen_ToolButtonClick();
    void HpvReport_ToolButtonClick();
    void Qp_ToolButtonClick();
    void AZF_ToolButtonClick();
    void RHD_ToolButtonClick();
    void Gender_ToolButtonClick();
    void ImmunityReport_ToolButtonClick();
    void OpenAssayReport(SpecialReport report, int reportType, int testNumber);
    // The HPV-family reports: a button's analysis type and the report type it opens.
    void OpenHpvFamilyReport(const char* button, int analysisType, SpecialReport report, int reportType);
    // A report button that opens nothing for the run shown says why where it was pressed: the
    // message text of `key` beside the button, or beside the special-report tool that pressed it.
    void SayNoReport(const char* button, std::string_view key);
    QWidget* ReportNoteAt = nullptr;
    // The pictures of every sample by the report form of the LIS export's picture step; the
    // samples whose picture could not be written, and those a batch ended early never reached.
    std::vector<std::string> RunAssayReportBatch(const LisPictureAction& action, bool oncoGenetics, const LisExportChoice& choice);
    // What the assay reports read of the frame.
    AssayReportSource AssayReportSourceOfFrame();
    // Shows an assay report form; tests drive it instead of the modal loop.
    std::function<void(PatientReportForm& form)> RunAssayReportForm;
    // The main window's progress display, for the report library.
    std::function<void(bool show, int percent, const std::string& status)> ShowReportProgress;
    // The main window's close, for "/ExitAfterExport".
    std::function<void()> CloseMainWindow;

signals:
    // A load ended (after its closing steps), and an analysis ended.
    void LoadFinished(bool loaded);
    void AnalysisFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildReportControls(QBoxLayout* bar);
    void BuildViews(QWidget* area);
    void BuildResultPages();
    void BuildAdditionalControls(QWidget* page);
    // No run of additional standards: its buffers released, its file name cleared.
    void ForgetAdditionalRun();
    // Label_FileName_add shows the path shortened to its width, the whole path as its hint.
    void ShowAdditionalFileName(const std::string& path);
    // The box of an analysis that ended by an exception.
    void ShowAnalysisFailure(const std::exception_ptr& error);
    void SetSecondaryPainters();
    void BuildPlateMap();
    void SizeSecondaryGrids();
    void BuildChartStrips();
    void BuildChartOverlays();
    void BuildToolPanels();
    void BuildMenus();
    void ConnectControls();
    void BuildExportCommands();
    void BuildExportMenus();
    void LoadReportLibrary();
    void AfterResultLoaded();
    void RunCpAllPanel(const std::string& protocolFile);
    // The Cp_All page, made on first use and shown.
    void ShowCpAllPage();
    // The number of the test chosen in the test list as decimal text; empty for none.
    std::string SelectedTestNumberText() const;
    // The report library's result panel of a report form chosen in the analysis types.
    void ShowReportFormResults(const std::string& method);
    // The library's panel of `method` for the chosen test on the Cp_All page, in the tube order
    // of the frame's switches; the library's error text, empty when it showed the panel.
    std::string ShowLibraryResults(const ReportLibrary& library, const std::string& protocolFile, const std::string& method);
    // The Cp_All page's caption: the display name of the report form `method`, when it has one.
    void ShowReportFormCaption(const std::string& method);
    // The command row's buttons keep at least their captions (called again after localising).
    void FitCommandButtons();
    // The tool panels open wide enough for their tools' captions (called again after localising).
    void FitToolPanelWidths();
    QBoxLayout* CommandRow = nullptr;
    std::optional<std::string> CalibrationFolder(const std::string& title);
    void ShowCalibrationChannel(int channel);
    QToolButton* PanelTool(QWidget* bar, const char* name, const char* hint, bool checkable = false);
    void ClosingPass();
    // A panel whose close panel shows stays open wherever the user put it.
    static bool PanelPinned(const QFrame* panel);
    void SlidePanel(QFrame* panel, int fullWidth);
    void PlaceOverlays();
    bool SaveByUser();
    void ReanalyseAfterSwitch();
    void ShowMethodList(bool meltingList);
    void RecomputeAfterThreshold(const ThresholdDragChange& change);
    // After a threshold drag on a Cp_All test: a new XML protocol, and the kind applied again so
    // that the library's panel shows it.
    void RebuildCpAllResults();
    void RecomputeAfterWindow();
    void UpdateHover(QMouseEvent* event);
    bool InAnalysisPage() const;
    void FocusChart();
    AxisRange LeftRange() const;
    AxisRange BottomRange() const;
    int CurrentTypeItemKind() const;
    void SetTypeAnalysisItemHeights();
    // The request of the last analysis brought up to the controls as they stand.
    AnalysisRequest& CurrentRequest();
    void ApplyViewState(AnalysisRequest& request);
    PlateGeometry Plate() const;
    void Message(QMessageBox::Icon icon, const std::string& caption, const std::string& text);
    // The path of the mode; nothing when the load ends before reading (problem set when that is
    // a failure the box showed, empty for a cancelled dialog).
    std::optional<std::string> PathForMode(const QString& senderName, std::string& problem);
    void EndWithoutLoad(const std::string& problem);
    void LoadPath(const std::string& path, const QString& senderName);
    void ShowTestTypeList();
    ResultFileSource SavingSource(ResultFileContent& content) const;
    std::string Text(std::string_view key) const;
    std::string ViewText(std::string_view key) const;

    ui::FluorChartView* chartView_ = nullptr;
    std::unique_ptr<CellTextMeter> gridMeter_;
    bool loading_ = false;
    // "No" to saving the changed run before an open: its changed marks go when the new run is in.
    bool discardChangesOnLoad_ = false;
    bool built_ = false;
    std::function<void()> showProgramInformation_;
    std::function<int(int tag)> runParametersDialog_;
    int lastTypeItem_ = 0;
    int closedOnTypeItem_ = -1;
    int rememberedMethodItem_ = 3;
    bool labelDragging_ = false;
    QPoint labelDragOrigin_;
    QFrame* draggedPanel_ = nullptr;
    QPoint panelDragOffset_;
    int slideWidth_ = 0;
    bool analysed_ = false;
    bool lastLoadOk_ = false;
    AnalysisRequest lastRequest_;
    // The settings problems last named in a box (a new run names them again).
    std::string shownSettingsProblems_;
};

}  // namespace lumora
