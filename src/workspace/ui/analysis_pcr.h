// The analysis frame: the current result's operator and date, the last-results menu, the load
// of a result file in every mode (Open_ResultClick with the steps after the sections and the
// closing steps), the analysis of the loaded run (Make_AnalysisClick, on a worker in the
// progress window), and its views: the fluorescence chart Fluor_Chart with its channel selector
// and data switch, the results grid Grid_Result and the secondary grids of the melting and
// additional-standards pages. The plate map and the tool panels are not built yet.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/general_report_source.h"
#include "shell/ui/radio_group.h"
#include "analysis/analysis_driver.h"
#include "interpretation/interpretation_texts.h"
#include "interpretation/result_records.h"
#include "interpretation/result_table.h"
#include "resultfile/after_sections.h"
#include "resultfile/result_file_model.h"
#include "resultfile/result_file_writer.h"
#include "shell/ui/file_dialog_component.h"
#include "testdefs/test_info.h"
#include "workspace/analysis_frame_data.h"
#include "workspace/analysis_view.h"
#include "workspace/fluor_chart.h"
#include "workspace/result_grid.h"
#include "workspace/result_grid_paint.h"
#include "workspace/test_selection.h"
#include "workspace/workspace_texts.h"

class QBoxLayout;
class QCustomPlot;

namespace lumora {

class TForm_Report;

namespace ui {
class FluorChartView;
class ResultGridView;
}  // namespace ui

class TAnalysisPCR : public QWidget {
    Q_OBJECT
public:
    explicit TAnalysisPCR(QWidget* parent = nullptr);

    QLabel* Label_TestedVer;
    QLabel* Test_Label;
    QLabel* OperatorCurrentResult;
    QLabel* DateCurrentResult;
    QLabel* FileNameResult_online;
    QLabel* Image_Safety;
    QPushButton* Open_CurrentResult;
    QPushButton* Open_Result;
    QPushButton* Tool_Open;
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
    // The analysis of the loaded run in the progress window; nothing without a run, or while
    // another analysis runs.
    void Make_AnalysisClick();
    // The save of the loaded run with the protocol as the frame holds it. With a sender (the
    // save buttons) the user's result file is written; without one only the temporary copy
    // (SaveTemporaryResult), so that a re-analysis never changes the user's file.
    bool SaveResult_ButtonClick(const QString& senderName = QString());
    // The loaded run with the frame's protocol to the temporary copy (TempFileBase +
    // "_TMP_result" + the device's extension), which is listed once among the files deleted at
    // the close; a re-analysis reads it back. False when nothing is loaded or the write failed
    // (the reason shown).
    bool SaveTemporaryResult();
    // The loaded run with the frame's protocol to `path` (the "/SaveAs" job); false with the
    // reason shown.
    bool WriteResultFile(const std::string& path);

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
    // The reference-tube criterion of the relative concentration: max, min, own choice.
    ui::RadioGroup* Type_relativeC;
    // Reference_ANALYSIS follows the chosen item.
    void Type_relativeCClick();
    // The switch buttons show the frame's switches (Selection), and the switches take the
    // buttons' states (after the main window set them from the preferences).
    void ShowSwitches();
    void TakeSwitchesFromButtons();

    // The chart side: Chart_Box with the tool strips Panel4 (channel selector Fluor_Type and the
    // data switch Source_Data) and Panel3 (Auto_Button), the chart and its melting labels.
    QFrame* Chart_Box;
    QWidget* Panel3;
    QWidget* Panel4;
    QCustomPlot* Fluor_Chart;
    QComboBox* Fluor_Type;
    QToolButton* Source_Data;
    QToolButton* Auto_Button;
    QLabel *Mutation_text0, *Mutation_text1, *Mutation_text2, *Mutation_X;
    // The grid side: Grid_Box with the result pages; the page Ct_result holds the results grid.
    QFrame* Grid_Box;
    QTabWidget* Page_Result;
    QWidget* Ct_result;
    ui::ResultGridView* Grid_Result;
    // The secondary grids' pages and grids (additional standards, melting peaks, internal
    // control, match with the melting standards).
    QWidget *Add_Standart, *Mutation_Temperature, *IC_melting, *PR_melting;
    ui::ResultGridView *Grid_Additional, *Grid_MC, *Grid_BK, *Grid_PR;
    QTimer* Timer_BiocenoseCheck;

    // What the chart shows and the texts of the results grid; the view state the handlers share.
    FluorChart Chart = MakeFluorChart();
    ResultGrid ResultTable;
    ResultGrid AdditionalTable, McTable, BkTable, PrTable;
    // What the result pages leave for the reports and exports (TubeResults, the sample groups'
    // records, the immunity and own-SNP lists, PercentShown).
    ResultRecords Results;
    // Item of the per-channel page's view selector Box_AllChannel.
    int BoxAllChannelItem = 0;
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
    // Graphs the chart shows (after the last flush).
    int VisibleChartGraphs() const;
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
    // After a load: the channel selector on the run's target channel, then the chart and the
    // grid of that channel, whose rows follow the tube selection.
    void ShowLoadedRun();
    // The texts of the views from the language file (the main window's message localisation).
    void LocalizeMessages(const std::filesystem::path& languageFile);
    // What DrawFluorCurves and the grid's painter read.
    FluorChartInput ChartInput();
    ResultGridPaintContext GridPaintContext() const;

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
    bool SampleInfoEdited = false;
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
    };
    LoadHooks Hooks;
    // The message boxes and the open dialog; tests answer them.
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)> ShowMessage;
    std::function<QMessageBox::StandardButton(const QString& caption, const QString& text)> AskSaveChanges;
    std::function<QString(const ui::FileDialogComponent& dialog)> ChooseOpenFile;

    // The general report command (button Make_Report; the main menu's report item): the report
    // form, shown modally, on what the frame shows. The Fam channel is switched on for the report
    // when it is off (FamPressedForReport), and off again afterwards.
    QPushButton* Make_Report = nullptr;
    void Make_ReportClick();
    bool FamPressedForReport = false;
    // What the report reads of the frame.
    GeneralReportSource GeneralReportSourceOfFrame();
    // The protocol frame's sample name of a tube; the frame's own names when not set.
    std::function<std::string(int tube)> ProtocolSampleName;
    // Shows the report form; tests drive it instead of the modal loop.
    std::function<void(TForm_Report& form)> RunReportForm;

signals:
    // A load ended (after its closing steps), and an analysis ended.
    void LoadFinished(bool loaded);
    void AnalysisFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildReportControls(QBoxLayout* bar);
    void BuildViews(QWidget* area);
    void BuildResultPages();
    void SizeSecondaryGrids();
    PlateGeometry Plate() const;
    void Message(QMessageBox::Icon icon, const std::string& caption, const std::string& text);
    // The path of the mode; nothing when the load ends before reading (problem set when that is
    // a failure the box showed, empty for a cancelled dialog).
    std::optional<std::string> PathForMode(const QString& senderName, std::string& problem);
    void EndWithoutLoad(const std::string& problem);
    void LoadPath(const std::string& path, const QString& senderName);
    void ShowTestTypeList();
    void RecomputeResults();
    ResultFileSource SavingSource(ResultFileContent& content) const;
    std::string Text(std::string_view key) const;

    ui::FluorChartView* chartView_ = nullptr;
    std::unique_ptr<CellTextMeter> gridMeter_;
    bool loading_ = false;
    bool analysed_ = false;
    bool lastLoadOk_ = false;
    AnalysisRequest lastRequest_;
    // The settings problems last named in a box (a new run names them again).
    std::string shownSettingsProblems_;
};

}  // namespace lumora
