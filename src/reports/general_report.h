// The general report on the results of the open analysis, without its window: what the form's
// constructor builds from the analysis frame (report method, tests and sub-tests, samples
// table, program lines, additional standards, dataset rows, view boxes that may be used), the
// report texts, the view boxes' states, the template, the value handler frxReportGetValue, the
// layout handler frxReportBeforePrint and the preparation of the pages. TForm_Report
// (reports/ui) shows it; tests drive it directly.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/prepared_report.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_model.h"
#include "reports/general_report_source.h"
#include "reports/general_report_texts.h"
#include "reports/report_chart.h"
#include "reports/report_pictures.h"

namespace lumora {

// The report method of an analysis-kind code.
int ReportMethodOfKind(int code);
// Methods whose columns are sub-tests (6, 8, 10, 11, 12, 13, 18).
bool IsSubTestMethod(int method);

struct ListSubTest {
    int TestIndex = 0;
    int Count = 0;
    std::string TestName;
    std::string Names;  // each name followed by CR-LF
};

struct ListAddSt {
    int Number = 0;
    std::string Name;
    std::string Cp;
    std::string Conc;
};

// The check boxes of the view panel and the date button.
struct GeneralReportView {
    bool Table = true;                   // Table_view
    std::array<bool, kChannelCount> Channels{};  // Fam_View .. Cy55_View
    bool AllChannels = false;            // FamHex_View
    bool Statistic = false;              // Statistic_view
    bool StandardCurve = false;          // StandartCurve_view
    bool Plate = false;                  // Plate_view
    bool AddStandards = false;           // Add_Standart
    bool BlackWhite = false;             // BlackWhite
    bool Samples = false;                // Report_Samples
    bool HideDate = false;               // Button_VisibleDate down
};

// The boxes the constructor leaves enabled.
struct GeneralReportEnabled {
    bool Statistic = true;
    bool StandardCurve = false;
    bool AddStandards = false;
    bool Samples = true;
};

// The small pictures of the program lines: the measure mark, the three marks of the level's
// steps (swing, temperature step, time step) and the four parts of a cycle bracket.
struct ProgramMarks {
    std::shared_ptr<const report::Drawing> Measure;
    std::array<std::shared_ptr<const report::Drawing>, 3> Steps;  // ImageList2 images 5, 4, 3
    std::array<std::shared_ptr<const report::Drawing>, 4> Cycle;  // Image_Cycle_0 .. 3
};
ProgramMarks MakeProgramMarks();
// The logo of the page header when the program folder has no "user_logo.bmp".
std::shared_ptr<const report::Drawing> BuiltInLogo();

class GeneralReport {
public:
    // The constructor's steps: everything but the activation texts.
    explicit GeneralReport(GeneralReportSource source);
    GeneralReport(const GeneralReport&) = delete;
    GeneralReport& operator=(const GeneralReport&) = delete;

    // The activation's texts (and, with a language other than Russian, the caption).
    void LoadActivationTexts();
    std::string Caption() const { return caption_; }

    // Shows or hides the samples report's pages (Page3, Page4).
    void ShowSamplesPages(bool visible);
    // Prepares the pages with the current view boxes.
    report::PreparedReport Prepare(const report::TextMeasurer* measure, const std::string& dateText = {});

    // The handlers of the report's events.
    bool frxReportGetValue(const std::string& name, std::string& value);
    void frxReportBeforePrint(report::Component& object);

    // frxReportClickObject's choice: ClickedObject becomes the key of the table or picture the
    // object belongs to (a channel picture is drawn again for its channel); true when the copy
    // menu opens.
    bool ClickObject(const report::PreparedObject& object);
    // What the copy command takes of the samples table: a header line and the rows.
    std::string SamplesTableText() const;

    // Picture routines.
    void DrawChannelChart(int channel);
    void DrawAllChannelsChart();
    void DrawStandardCurve(report::Picture& picture, int channel);
    bool LocateCycleLevel(int line, int& cycles, bool& even, int& position) const;

    // Constructor's results and report-wide state.
    GeneralReportSource Source;
    int ReportMethod = 0;
    bool MeltMode = false;
    int AllChannelMode = 1;
    int ConcUnitIndex = 0;
    bool RtfExport = false;
    ReportTextTable ReportTexts;
    std::vector<std::string> ReportTests;
    std::vector<ListSubTest> SubTests;
    std::vector<std::string> SubTestKeys;
    std::vector<std::string> StCurveChannels;
    std::vector<std::string> SampleNames;
    std::vector<std::string> SampleRows;
    std::vector<std::string> List_Program;
    std::vector<ListAddSt> AddStandards;
    std::array<float, kChannelCount> ReportThresholds{};
    std::shared_ptr<const report::Drawing> PlatePicture;
    std::string MainTableText;
    std::string StatTableText;
    std::string ClickedObject;
    std::string SaveDialogTitle;     // "TitulSave_str"
    std::string KPlusText;
    std::string KMinusText;

    ReportChart Chart_;
    ReportChart Chart_FamHex;
    ReportChart Chart_SC;

    GeneralReportView View;
    GeneralReportEnabled Enabled;
    ProgramMarks Marks;
    // The page header's logo: "user_logo.bmp" of the program folder as the form read it, else
    // nothing (the built-in logo then shows with the Russian interface only).
    std::shared_ptr<const report::RasterImage> UserLogo;

    report::Report frxReport;

private:
    struct RowContext {
        int TubeRow = 0;
        int GridRow = 1;
        int Test = -1;
        bool TwoLocus = false;
        bool Valid = true;
    };
    RowContext Row() const;
    std::string Cell(int column, int row, bool tabsAsLines = true) const;
    const TEST_INFO* Test(int index) const { return Source.Test(index); }
    std::string TestName(int index) const;
    int Kind(int test) const;
    const std::string& Dye(int channel) const;
    CurveChartInput ChartInput() const;
    int DataSetRow(const char* name) const;

    void BuildTests();
    void BuildSamples();
    void BuildProgramLines();
    void BuildAddStandards();
    void AddMain(const std::string& text) { MainTableText += "\t" + text; }
    void AddStat(const std::string& text) { StatTableText += "\t" + text; }

    bool RunValue(const std::string& name, std::string& value);
    bool ResultsValue(const std::string& name, std::string& value, const RowContext& row);
    bool StatisticsValue(const std::string& name, std::string& value);
    void LayoutResultsRow(report::Component& o, const RowContext& row);
    void LayoutHeads(report::Component& o);
    void LayoutPictures(report::Component& o);
    void PlaceCurveStatistics(const report::Picture& picture);

    void SetRows(const char* dataSet, int rows);
    void ResetTemplate();

    std::map<std::string, int> rowCounts_;
    // Where the template puts the lines of the standard curve's statistics.
    std::map<std::string, report::Point> curveStatisticsHomes_;
    bool samplesPages_ = false;
    std::string caption_ = "Создание отчета";
    std::string mclText_;
    std::string storageText_;
    std::string pauseText_;
};

}  // namespace lumora
