// The frame's result pages: the texts of the results grid and the secondary grids by analysis
// type with the result records they leave, the pages Page_Result shows for a test kind, and the
// sample checks at the end of a load.
#include "workspace/ui/analysis_pcr.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "analysis/sample_information.h"
#include "analysis/ui/analysis_result_form.h"
#include "shell/text_fitting.h"
#include "shell/ui/qt_text_width.h"
#include "interpretation/sample_checks.h"
#include "protocol/run_arrays.h"
#include "resultfile/load_procedure.h"
#include "analysedrun/run_buffers.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "testdefs/test_kinds.h"
#include "workspace/ui/fluor_chart_view.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

namespace {

// Columns of the secondary grids, column 0 included.
constexpr int kAdditionalColumns = 4;
constexpr int kMeltingColumns = 4;
constexpr int kMatchColumns = 5;
constexpr int kStatisticColumns = 6;

}  // namespace

void TAnalysisPCR::BuildResultPages() {
    const auto page = [this](QWidget*& widget, ui::ResultGridView*& view, ResultGrid& grid, const char* name,
                             const char* gridName, const char* caption, int columns) {
        widget = new QWidget(Page_Result);
        widget->setObjectName(name);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        grid.Resize(grid.RowCount(), columns);
        view = new ui::ResultGridView(&grid, widget);
        view->setObjectName(gridName);
        layout->addWidget(view);
        Page_Result->addTab(widget, QString::fromUtf8(caption));
        Page_Result->setTabVisible(Page_Result->indexOf(widget), false);
    };
    page(Statistic, Grid_Statistic, StatisticTable, "Statistic", "Grid_Statistic", "Статистика", kStatisticColumns);
    page(Add_Standart, Grid_Additional, AdditionalTable, "Add_Standart", "Grid_Additional", "Доп. стандарты",
         kAdditionalColumns);
    BuildAdditionalControls(Add_Standart);
    page(Mutation_Temperature, Grid_MC, McTable, "Mutation_Temperature", "Grid_MC", "Kривая плавления", kMeltingColumns);
    page(IC_melting, Grid_BK, BkTable, "IC_melting", "Grid_BK", "BK", kMeltingColumns);
    page(PR_melting, Grid_PR, PrTable, "PR_melting", "Grid_PR", "PR", kMatchColumns);
    SetSecondaryPainters();
    // The column widths follow each grid's width, also a grid whose page comes up with another
    // size than it had when hidden.
    connect(Grid_Statistic, &ui::ResultGridView::ClientWidthChanged, this, [this] { FillStatisticTable(); });
    for (ui::ResultGridView* view : {Grid_Result, Grid_Additional, Grid_MC, Grid_BK, Grid_PR})
        connect(view, &ui::ResultGridView::ClientWidthChanged, this, [this] { FrameResize(); });
    Timer_BiocenoseCheck = new QTimer(this);
    Timer_BiocenoseCheck->setObjectName("Timer_BiocenoseCheck");
    Timer_BiocenoseCheck->setInterval(200);
    connect(Timer_BiocenoseCheck, &QTimer::timeout, this, [this] { Timer_BiocenoseCheckTimer(); });
}

void TAnalysisPCR::SizeSecondaryGrids() {
    const int n = std::clamp(Data.TubeCount, 0, kMaxTubes);
    for (ResultGrid* grid : {&AdditionalTable, &McTable, &BkTable, &PrTable}) {
        grid->Resize(n + 1, grid->ColCount());
        grid->SetRowHeight(0, kResultHeaderHeight);
        for (int r = 1; r <= n; ++r) grid->SetRowHeight(r, kResultRowHeight);
    }
    for (ui::ResultGridView* view : {Grid_Additional, Grid_MC, Grid_BK, Grid_PR}) view->SyncRows();
}

void TAnalysisPCR::ShowResultPages(int kind) {
    const auto show = [this](QWidget* page, bool shown) {
        const int index = Page_Result->indexOf(page);
        if (!shown && Page_Result->currentIndex() == index) Page_Result->setCurrentIndex(0);
        Page_Result->setTabVisible(index, shown);
    };
    show(Add_Standart, kind == TestKind::Quantitative);
    const bool melting = kind == TestKind::SnpMelting || kind == TestKind::SnpMeltingStandards || kind == TestKind::HlaDq ||
                         kind == TestKind::SnpMeltingEarly || kind == TestKind::CpAllMy;
    show(Mutation_Temperature, melting || (kind == TestKind::CpAll && Data.McPointsCount != 0));
    show(IC_melting, melting);
    show(PR_melting, kind == TestKind::SnpMeltingStandards);
    // The kinds whose samples are packages of tubes or whose results are per-tube genotypes
    // have no replicate statistics.
    static constexpr int kNoStatistics[] = {0x400, 0x410, 0x600, 0x700, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000,
                                            0x10000, 0x20000, 0x30000};
    show(Statistic, std::find(std::begin(kNoStatistics), std::end(kNoStatistics), kind) == std::end(kNoStatistics));
}

ResultTableInput TAnalysisPCR::ResultInput() {
    ResultTableInput in;
    in.Frame = &Data;
    in.Tests = &Test_Table;
    in.CountTest = Count_Test;
    in.CurrentAnalysis = Selection.CurrentAnalysis;
    in.Channels = Selection.Channels;
    in.Modes = Modes;
    in.Plate = Plate();
    in.ProtocolRowWell = [](int r) { return ProtocolRowWell(r); };
    in.FluorType = std::max(Fluor_Type->currentIndex(), 0);
    in.BoxAllChannel = BoxAllChannelItem;
    in.CpCtMethodItem = Selection.CpCtMethodItem;
    in.AddRunLoaded = lastRequest_.AddRunLoaded;
    in.Texts.Invalid = ViewTexts.Grid.Invalid;
    in.Texts.MultiLangValue = ResultPageTexts.MultiLangValue;
    in.Texts.Unknown = ResultPageTexts.Unknown;
    in.Texts.PositiveResult = ResultPageTexts.PositiveResult;
    in.Texts.Bk = ResultPageTexts.Bk;
    in.Texts.Kbm = ResultPageTexts.Kbm;
    in.Texts.Marker = ResultPageTexts.Marker;
    in.Texts.AzfSry = ResultPageTexts.AzfSry;
    const TMainFormState& main = MainForm();
    in.Texts.Immunity = {main.Imm_valid_str,
                         main.Imm_low_str,
                         {main.Imm_0_str, main.Imm_1_str, main.Imm_2_str},
                         main.Imm_3_str,
                         {main.Imm_Conclusion_0_str, main.Imm_Conclusion_1_str, main.Imm_Conclusion_2_str},
                         {main.Imm_Result_0_str, main.Imm_Result_1_str, main.Imm_Result_2_str}};
    in.ShowControlChannel = Show_ControlChannel->isChecked();
    in.IdLang = ID_Lang;
    in.LanguageFile = main.LanguageFile;
    in.TubeColors = Ana_ColorPump;
    in.Run = &LoadedRunBuffers();
    in.HlaPassMode = &HlaPassMode;
    in.Separators = CurrentNumberSeparators();
    return in;
}

void TAnalysisPCR::FillStatisticTable() {
    // While the analysis runs its worker owns the frame's results; the fill after it comes.
    if (ui::AnalysisFormOpen.load()) return;
    const int item = Fluor_Type->currentIndex();
    const int channel = item >= 0 && item < kChannelCount ? item : 0;
    // The grid's own width while it is shown; it is filled again whenever that changes, also
    // when its page comes up. A hidden page's grid may never have been laid out: it takes the
    // width of the results grid, which shares the box.
    const int width = std::max(Grid_Statistic->isVisible() ? Grid_Statistic->ClientWidth()
                                                           : Grid_Result->width() - 2 * Grid_Result->frameWidth(),
                               60);
    std::vector<int> widths = SecondaryGridColumnWidths(SecondaryGrid::Statistic, Selection.CurrentAnalysis, width, 1,
                                                        Grid_Statistic->ColumnWidths());
    Grid_Statistic->SetColumnWidths(widths);
    const QtTextWidthMeter meter(Grid_Statistic->font());
    const WrapText wrap = [&meter](const std::string& text, int width, int& lines) {
        return FitTextToWidth(meter, text, std::max(width - 4, 8), lines);
    };
    lumora::FillStatisticGrid(StatisticTable, Data, channel, widths, wrap);
    StatisticTable.SetRowHeight(0, kResultHeaderHeight);
    Grid_Statistic->SyncRows();
}

void TAnalysisPCR::Grid_StatisticSelectCell(int row) {
    const int groups = Data.Replicates.ReplicateGroupCount;
    if (row < 1 || row > groups || StatisticTable.RowHeight(row) < 2 ||
        static_cast<std::size_t>(row - 1) >= Data.Replicates.ReplicateGroupWells.size())
        return;
    HighlightReplicateGroup(Chart, Data.Replicates.ReplicateGroupWells[static_cast<std::size_t>(row - 1)], Plate(),
                            Fluor_Type->currentIndex(), Data.TubeCount, UpDown_Line->value());
    chartView_->Schedule();
}

void TAnalysisPCR::FillResultTable(int channel) {
    (void)channel;
    if (ui::AnalysisFormOpen.load()) return;
    // With no run opened the frame's tables are their empty defaults, no tubes of a run: the
    // grid shows no rows until a file is opened (its load sizes the rows again).
    if (!LoadedRun().Loaded) {
        ClearResultGrid();
        for (int r = 1; r < ResultTable.RowCount(); ++r) ResultTable.SetRowHeight(r, kHiddenRowHeight);
        Grid_Result->SyncRows();
        return;
    }
    ResultTable.Resize(ResultTable.RowCount(), ResultGridColumnCount(Selection.CurrentAnalysis, BoxAllChannelItem));
    const ResultGrids grids{&ResultTable, &AdditionalTable, &McTable, &BkTable, &PrTable};
    const std::vector<TestSettingsProblem> problems = lumora::FillResultTable(grids, Results, ResultInput());
    Grid_Result->SyncRows();
    for (ui::ResultGridView* view : {Grid_Additional, Grid_MC, Grid_BK, Grid_PR}) view->SyncRows();
    FillStatisticTable();
    FrameResize();
    // Each run names a test's missing settings once, however often its pages are filled again.
    const std::string text = TestSettingsProblemText(problems, ResultPageTexts.InvalidTestSettings);
    if (!text.empty() && text != shownSettingsProblems_ && !MainForm().Params.NoMessages) {
        shownSettingsProblems_ = text;
        Message(QMessageBox::Warning, Text("Attention_str"), text);
    }
}

void TAnalysisPCR::ClearResultGrid() {
    lumora::ClearResultGrid(ResultTable, Data.TubeCount);
    Grid_Result->SyncRows();
}

void TAnalysisPCR::CheckSamplesAfterLoad() {
    if (MainForm().Params.NoMessages) return;
    Timer_BiocenoseCheck->start();
    std::string offending;
    if (!CheckControlNames(Data, Test_Table, Count_Test, Plate(), offending)) {
        Message(QMessageBox::Warning, Text("Attention_str"),
                MainForm().Messages.DublicateIdentificator_str + " " + offending + ResultPageTexts.DuplicateIdentificator1);
    }
}

void TAnalysisPCR::Timer_BiocenoseCheckTimer() {
    Timer_BiocenoseCheck->stop();
    CheckMarkerPositions();
}

void TAnalysisPCR::CheckMarkerPositions() {
    // The run buffers belong to a running analysis until it ends: the check waits for it.
    if (ui::AnalysisFormOpen.load()) {
        Timer_BiocenoseCheck->start();
        return;
    }
    const std::string wells =
        lumora::CheckMarkerPositions(Data, LoadedRunBuffers(), Test_Table, Count_Test, Plate(), ResultPageTexts.MultiLangValue);
    if (!wells.empty()) Message(QMessageBox::Warning, Text("Attention_str"), ResultPageTexts.MarkerLocateWarning + " " + wells);
}

}  // namespace lumora
