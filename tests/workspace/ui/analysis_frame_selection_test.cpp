// The choice of analysis type and test, the processing and method switches, the relative
// quantitation's reference tube and efficiency, and the view modes of the results grid.
#include "analysis_frame_fixture.h"

#include <QListView>

#include "testdefs/test_kinds.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/select_form.h"

namespace lumora {
namespace {

using test::AnalysisFrameTest;

std::vector<int> ShownKindItems(TAnalysisPCR& f) {
    auto* view = qobject_cast<QListView*>(f.TypeANALYSIS->view());
    std::vector<int> shown;
    for (int i = 0; i < f.TypeANALYSIS->count(); ++i)
        if (!view->isRowHidden(i)) shown.push_back(i);
    return shown;
}

void ChooseKind(TAnalysisPCR& f, int item) {
    f.TypeANALYSIS->setCurrentIndex(item);
    f.TypeANALYSISChange();
    f.TypeANALYSISCloseUp();
}

TEST_F(AnalysisFrameTest, TheKindListShowsTheRunsKindsAndEachKindChoosesItsPage) {
    test::AnalysableRun spec;
    spec.TestCount = 2;
    spec.TestKinds = {TestKind::Qualitative, TestKind::Biocenose};
    Load(spec);
    TAnalysisPCR& f = *frame_;
    ASSERT_GE(f.TypeANALYSIS->count(), 35);
    EXPECT_EQ(ShownKindItems(f), (std::vector<int>{0, 2, 5, 7, 8, 9, 10, 23}));
    // (kind list item, analysis type) of every table-driven kind that may be applied.
    const std::vector<std::pair<int, int>> cases{{0, 2},  {2, 1},  {5, 0},  {7, 6},  {9, 3},  {12, 5},
                                                 {13, 7}, {14, 9}, {15, 17}, {16, 8}, {17, 13}, {18, 15},
                                                 {19, 16}, {21, 4}, {23, 10}, {24, 11}, {25, 12}, {29, 14},
                                                 {31, 18}, {33, 20}};
    for (const auto& [item, type] : cases) {
        ChooseKind(f, item);
        EXPECT_EQ(f.Selection.CurrentAnalysis, type) << item;
        EXPECT_EQ(f.Method_Analysis->currentIndex(), type) << item;
        EXPECT_EQ(f.Data.TestKind, TypeItemKind(item)) << item;
    }
    // The relative kinds show their panel; melting kinds have three methods.
    ChooseKind(f, 5);
    EXPECT_TRUE(f.Panel_AdditionAnalysis->isVisibleTo(f.Fluor_Chart));
    EXPECT_EQ(f.Cp_Ct_Method->count(), 4);
    ChooseKind(f, 9);
    EXPECT_FALSE(f.Panel_AdditionAnalysis->isVisibleTo(f.Fluor_Chart));
    EXPECT_EQ(f.Cp_Ct_Method->count(), 3);
    EXPECT_EQ(f.Chart.BottomAxisTitle, f.ViewTexts.BottomAxis1 + ", ° C");
    // A disabled item cannot be applied: the last one comes back.
    ChooseKind(f, 3);
    EXPECT_EQ(f.TypeANALYSIS->currentIndex(), 9);
    EXPECT_EQ(f.Selection.CurrentAnalysis, 3);
    // The package kinds fix the protocol order and show only the selected tubes.
    ChooseKind(f, 23);
    EXPECT_TRUE(f.LocateProtocol->isChecked());
    EXPECT_FALSE(f.LocateColumn->isEnabled());
    EXPECT_FALSE(f.OnlySelectPump->isEnabled());
    ChooseKind(f, 0);
    EXPECT_TRUE(f.LocateColumn->isEnabled());
}

TEST_F(AnalysisFrameTest, ChoosingATestShowsItsTubesAndItsKindAndAllTestsShowEveryTube) {
    test::AnalysableRun spec;
    spec.TestCount = 2;
    spec.TestKinds = {TestKind::Qualitative, TestKind::Relative1};
    Load(spec);
    TAnalysisPCR& f = *frame_;
    // Tests 0 and 1, the separator and all tests; all tests chosen after the load.
    ASSERT_EQ(f.Test_Type->count(), 4);
    EXPECT_EQ(f.Test_Type->currentIndex(), 3);
    const auto selected = [&] {
        int n = 0;
        for (int t = 0; t < 96; ++t) n += f.Data.Tube_Selected[static_cast<std::size_t>(t)];
        return n;
    };
    EXPECT_EQ(selected(), test::kAnalysableUsedTubes);
    f.Test_Type->setCurrentIndex(1);
    f.Test_TypeChange();
    f.Test_TypeCloseUp();
    EXPECT_TRUE(f.Selection.SingleTestChosen);
    EXPECT_EQ(selected(), test::kAnalysableUsedTubes / 2);
    EXPECT_EQ(f.Data.Tube_Selected[1], 1);
    EXPECT_EQ(f.Data.Tube_Selected[0], 0);
    // The test's kind chose its item of the kind list and its page.
    EXPECT_EQ(f.TypeANALYSIS->currentIndex(), 5);
    EXPECT_EQ(f.Selection.CurrentAnalysis, 0);
    f.FlushChart();
    EXPECT_TRUE(f.Chart.Series[FluorChart::SeriesBase + 1].Active);
    EXPECT_FALSE(f.Chart.Series[FluorChart::SeriesBase + 0].Active);
    EXPECT_TRUE(f.Grid_Result->isRowHidden(0));
    // The separator takes all tests.
    f.Test_Type->setCurrentIndex(2);
    f.Test_TypeChange();
    f.Test_TypeCloseUp();
    EXPECT_EQ(f.Test_Type->currentIndex(), 3);
    EXPECT_EQ(selected(), test::kAnalysableUsedTubes);
}

TEST_F(AnalysisFrameTest, ACpAllTestChosenHidesTheSelectionWindow) {
    test::AnalysableRun spec;
    spec.TestCount = 2;
    spec.TestKinds = {TestKind::Qualitative, TestKind::CpAll};
    Load(spec);
    TAnalysisPCR& f = *frame_;
    f.Select_ToolButton->click();
    ASSERT_TRUE(test::WaitUntil([&] { return f.Select_Form->isVisible(); }));
    const auto choose = [&](int item) {
        f.Test_Type->setCurrentIndex(item);
        f.Test_TypeChange();
        f.Test_TypeCloseUp();
    };
    // An ordinary test keeps the window; the Cp_All test's tubes are the report library's choice.
    choose(0);
    EXPECT_TRUE(f.Select_Form->isVisible());
    choose(1);
    EXPECT_EQ(f.Data.TestKind, TestKind::CpAll);
    EXPECT_FALSE(f.Select_Form->isVisible());
}

TEST_F(AnalysisFrameTest, TheStageSwitchesChooseTheCurvesAndTheResults) {
    Load();
    TAnalysisPCR& f = *frame_;
    const auto work = [&] { return LoadedRunBuffers().RunFluorWork; };
    ASSERT_TRUE(f.Selection.BaseLineOn);
    const std::vector<double> baselined = work();
    // Raw data turns the baseline off: no cycles, the source curves in the chart.
    f.Cp_Ct_Method->setCurrentIndex(0);
    f.Cp_Ct_MethodCloseUp();
    EXPECT_FALSE(f.Selection.BaseLineOn);
    EXPECT_FALSE(f.BaseLine_Button->isChecked());
    EXPECT_FALSE(f.Tool_Fit->isEnabled());
    EXPECT_EQ(f.Data.CtValue[0], -1.0);
    // Fit cannot come on without the baseline.
    f.Tool_Fit->setEnabled(true);
    f.Tool_Fit->click();
    EXPECT_FALSE(f.Tool_Fit->isChecked());
    EXPECT_FALSE(f.Selection.FitOn);
    // The threshold method brings the baseline back.
    f.Cp_Ct_Method->setCurrentIndex(2);
    f.Cp_Ct_MethodCloseUp();
    EXPECT_TRUE(f.Selection.BaseLineOn);
    EXPECT_FALSE(f.Selection.CpMethod);
    EXPECT_GT(f.Data.CtValue[0], 0.0);
    // Amplitude normalisation and fit change the working curves.
    const bool norm = f.Selection.ANormOn;
    f.ANorm_Button->click();
    EXPECT_NE(f.Selection.ANormOn, norm);
    EXPECT_NE(work(), baselined);
    f.Tool_Fit->click();
    EXPECT_TRUE(f.Selection.FitOn);
    EXPECT_TRUE(f.Fit_Button->isChecked());
    // The geometric method: the cycle is Cp + 1.
    f.Cp_Ct_Method->setCurrentIndex(3);
    f.Cp_Ct_MethodCloseUp();
    EXPECT_TRUE(f.Selection.CpMethod);
    EXPECT_GT(f.Data.CtValue[0], 0.0);
    // The separator counts as raw data.
    f.Cp_Ct_Method->setCurrentIndex(1);
    f.Cp_Ct_MethodCloseUp();
    EXPECT_EQ(f.Cp_Ct_Method->currentIndex(), 0);
    EXPECT_FALSE(f.Selection.BaseLineOn);
}

TEST_F(AnalysisFrameTest, TheReferenceTubeIsAWellOfTheLoadedRunAndTheEfficiencyStaysWithinItsRange) {
    test::AnalysableRun spec;
    spec.TestKind = TestKind::Relative1;
    Load(spec);
    TAnalysisPCR& f = *frame_;
    ASSERT_TRUE(f.Panel_AdditionAnalysis->isVisibleTo(f.Fluor_Chart));
    f.Type_relativeC->SetItemIndex(2);
    f.Type_relativeCClick();
    EXPECT_TRUE(f.Relative_Pump->isVisibleTo(f.Panel_AdditionAnalysis));
    // Every well of the loaded plate is offered.
    EXPECT_EQ(f.Relative_Pump->count(), 96);
    f.Fluor_o->setCurrentIndex(0);
    f.Relative_Pump->setCurrentText("B3");
    f.Relative_PumpCloseUp();
    EXPECT_EQ(f.Data.RelativeRefTube[0], 14);
    f.Relative_Pump->setCurrentText("P24");
    f.Relative_PumpCloseUp();
    EXPECT_EQ(f.Data.RelativeRefTube[0], 14);
    f.Fluor_o->setCurrentIndex(1);
    f.Fluor_oCloseUp();
    EXPECT_EQ(f.Relative_Pump->currentText(), "A1");
    // A typed efficiency outside 10-200 % is not taken, and leaving the edit puts back the one in force.
    Efficiency_PCR = 100;
    f.Edit_Eff->setText("250");
    f.Edit_EffChange();
    EXPECT_EQ(Efficiency_PCR, 100);
    f.Edit_EffExit();
    EXPECT_EQ(f.Edit_Eff->text(), "100");
    f.Edit_Eff->setText("150");
    f.Edit_EffChange();
    EXPECT_EQ(Efficiency_PCR, 150);
    EXPECT_EQ(f.UpDown_Eff->value(), 150);
    f.Edit_Eff->setText("x");
    f.Edit_EffChange();
    EXPECT_EQ(Efficiency_PCR, 100);
    EXPECT_EQ(f.Edit_Eff->text(), "100");
}

TEST_F(AnalysisFrameTest, TheTubeOrderKeepsTheSelectedTubeAndOnlySelectedShowsTheirRows) {
    test::AnalysableRun spec;
    spec.UsedTubes = 96;
    Load(spec);
    TAnalysisPCR& f = *frame_;
    f.Grid_Result->SetCurrentRow(14);
    EXPECT_EQ(f.SelectedRow, 14);
    f.LocateColumn->trigger();
    EXPECT_EQ(f.SelectedRow, 10);
    EXPECT_TRUE(f.Modes.LocateColumn);
    f.LocateRow->trigger();
    EXPECT_EQ(f.SelectedRow, 14);
    // No tube selected: every row hidden; unticked, every row shows.
    f.Data.Tube_Selected.fill(0);
    f.OnlySelectPumpClick();
    for (int r = 1; r <= 96; ++r) ASSERT_TRUE(f.ResultTable.RowHidden(r)) << r;
    f.OnlySelectPump->trigger();
    EXPECT_FALSE(f.OnlySelectPump->isChecked());
    EXPECT_FALSE(f.OnlySelect_ToolButton->isChecked());
    for (int r = 1; r <= 96; ++r) ASSERT_FALSE(f.ResultTable.RowHidden(r)) << r;
}

}  // namespace
}  // namespace lumora
