// The windows around the analysis chart opened from their commands on runs of the assay
// families: what they draw of the loaded run, and when they close.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <cmath>

#include "app/result_pages_fixture.h"
#include "app/ui_helpers.h"
#include "shell/number_format.h"
#include "workspace/analysis_view.h"
#include "workspace/ui/derivation_form.h"
#include "workspace/ui/gmi_form.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/select_form.h"
#include "workspace/ui/standart_curve_form.h"
#include "workspace/ui/well_grid_view.h"

#include <QMenu>

namespace lumora {
namespace {

using test::WaitUntil;
using test::WriteFileBytes;

class StandardCurveWindow : public test::ResultPagesFixture {
protected:
    TStandartCurve_Form& Window() { return *form_->AnalysisPCR1->StandartCurve_Form; }
    // A second file opened through the frame's open dialog.
    void LoadAnother(const test::FamilyRun& run) {
        TAnalysisPCR& frame = *form_->AnalysisPCR1;
        file_ = (dir_.Path() / "other.r96").string();
        WriteFileBytes(file_, test::FamilyResultFileBytes(run));
        frame.Open_Result->click();
        ASSERT_TRUE(frame.LastLoadOk());
    }
    static int Points(QCPGraph* g) { return g->data()->size(); }
};

TEST_F(StandardCurveWindow, DrawsTheStandardsTheLineAndTheShownSamplesWithTheirFigures) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    ASSERT_TRUE(frame.StCurve_ToolButton->isEnabled());
    frame.StCurve_ToolButton->click();
    TStandartCurve_Form& w = Window();
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible(); }));
    // Three standards; X1 with a threshold cycle placed on the line, X2 without one left out.
    EXPECT_EQ(Points(w.Series2), 3);
    EXPECT_EQ(Points(w.Series1), 2);
    ASSERT_EQ(Points(w.Series3), 1);
    const auto x1 = w.Series3->data()->at(0);
    const double ctX1 = frame.Data.CtValue[static_cast<std::size_t>(frame.Data.Cell(0, 3))];
    EXPECT_DOUBLE_EQ(x1->value, ctX1);
    // On the line: Ct = a + b log10(c).
    const double a = frame.Data.StdCurve.StdCurve_Coef[0][0];
    const double b = frame.Data.StdCurve.StdCurve_Coef[0][1];
    EXPECT_NEAR(a + b * x1->key, ctX1, 1e-9);
    // Ten-fold dilutions 3.3 cycles apart: about 100 % efficiency.
    EXPECT_NEAR(frame.CurveEfficiency, 100, 5);
    EXPECT_EQ(w.Efficiency_PCR->text(), QString::number(frame.CurveEfficiency) + " %");
    EXPECT_TRUE(w.windowTitle().endsWith(QString::fromStdString(frame.CurveFormula)));
    EXPECT_GT(frame.CurveR2, 0.99);
    EXPECT_FALSE(w.R_2_value->text().isEmpty());
    EXPECT_TRUE(w.Problem_Label->isHidden());
    // Hiding a sample's curve takes it off the plot at the next refresh.
    frame.Chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + 3)].Active = false;
    w.RefreshCurve();
    EXPECT_EQ(Points(w.Series3), 0);
    EXPECT_EQ(Points(w.Series2), 3);
}

TEST_F(StandardCurveWindow, ClosesWhenTheChannelOrTheRunChanges) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    frame.StCurve_ToolButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Window().isVisible(); }));
    frame.FluorChannel_ToolButtonClick(1);
    EXPECT_FALSE(Window().isVisible());
    frame.FluorChannel_ToolButtonClick(0);
    frame.StCurve_ToolButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Window().isVisible(); }));
    // Another run: the old run's curve does not stay on the screen, and a qualitative run has no
    // standard curve to open.
    LoadAnother(test::QualitativeRun());
    EXPECT_FALSE(Window().isVisible());
    frame.StCurve_ToolButton->click();
    EXPECT_FALSE(Window().isVisible());
}

class ResultPlateWindow : public StandardCurveWindow {};

TEST_F(ResultPlateWindow, ColoursTheWellsByResultLabelsThemAndFiltersTheTubes) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    ASSERT_TRUE(frame.ResultPlate_ToolButton->isEnabled());
    frame.ResultPlate_ToolButton->click();
    TForm_ResultPlate& w = *frame.Form_ResultPlate;
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible(); }));
    EXPECT_EQ(w.Plate_Result->ColCount(), 13);
    EXPECT_EQ(w.Plate_Result->RowCount(), 9);
    const CellRect r{0, 0, 40, 30};
    const auto look = [&](int tube) {
        std::pair<ColorRef, std::string> seen{0, "?"};
        for (const CellPaintStep& s : w.Plate_ResultDrawCell(tube % 12 + 1, tube / 12 + 1, r)) {
            if (s.kind == CellPaintStep::Kind::Fill) seen.first = s.Color;
            if (s.kind == CellPaintStep::Kind::Text) seen.second = s.Text;
        }
        return seen;
    };
    // St1 rose: light red with its threshold cycle; X2 stayed flat: green without text.
    const double ct = frame.Data.CtValue[static_cast<std::size_t>(frame.Data.Cell(0, 0))];
    EXPECT_EQ(look(0), (std::pair<ColorRef, std::string>{0x6060FF, FixedText(ct, 4, 1, CurrentNumberSeparators())}));
    EXPECT_EQ(look(4), (std::pair<ColorRef, std::string>{0x6CFF3C, ""}));
    w.I_ToolButton->click();
    EXPECT_FALSE(w.Cp_ToolButton->isChecked());
    EXPECT_EQ(look(3).second, "X1");
    // The positive filter keeps the risen tubes for the display and shows the source data.
    w.Positive_Result->click();
    for (int t = 0; t < 5; ++t) EXPECT_EQ(frame.Data.Tube_Selected[static_cast<std::size_t>(t)] != 0, t != 4) << t;
    EXPECT_EQ(frame.Cp_Ct_Method->currentIndex(), 0);
    // A picture of the map, with the bitmap extension added.
    const std::string picture = (dir_.Path() / "plate").string();
    w.ChooseBitmapFile = [&] { return QString::fromStdString(picture); };
    w.Save_ToolButton->click();
    const std::string bytes = test::ReadFileBytes(picture + ".bmp");
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // A page change closes it.
    form_->PageControl1Change();
    EXPECT_FALSE(w.isVisible());
}

class CurveWindows : public StandardCurveWindow {};

TEST_F(CurveWindows, TheGmoWindowPlotsTheStandardsAndTheSamplesWithBothCycles) {
    TAnalysisPCR& frame = Open(test::GmoRun(), 0);
    frame.StCurve_ToolButton->click();
    TGMI_Form& w = *frame.GMI_Form;
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible(); }));
    EXPECT_FALSE(frame.StandartCurve_Form->isVisible());
    ASSERT_EQ(w.Series2->data()->size(), 2);
    // "Soy A" lies on the line; "Soy B" has no Hex cycle and stays off the plot.
    ASSERT_EQ(w.Series3->data()->size(), 1);
    const auto sample = w.Series3->data()->at(0);
    EXPECT_DOUBLE_EQ(sample->key, frame.Data.GmiDeltaCt[2]);
    EXPECT_NEAR(sample->value, frame.Data.GmiIntercept + frame.Data.GmiSlope * sample->key, 1e-12);
    EXPECT_EQ(w.Series1->data()->size(), 2);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Содержание ГМИ  ") + w.Line_Formula->text());
    EXPECT_FALSE(w.R_2_value->text().isEmpty());
    LoadAnother(test::QuantitativeRun());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(CurveWindows, TheDerivativeWindowFollowsTheRowAndTheChannel) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    ASSERT_TRUE(frame.Fit_ToolButton->isEnabled());
    frame.Grid_Result->SetCurrentRow(1);
    frame.Grid_ResultSelectCell(1);
    frame.Fit_ToolButton->click();
    TDerivation_Form& w = *frame.Derivation_Form;
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible(); }));
    EXPECT_EQ(w.windowTitle(), "Fam A1");
    const int kept = std::min(frame.Data.AmpPointsCount, frame.Data.PointsCount);
    EXPECT_EQ(w.Series1->data()->size(), kept);
    EXPECT_EQ(w.Series4->data()->size(), kept);
    EXPECT_DOUBLE_EQ(w.Derivative_Chart->xAxis->range().upper, frame.Data.PointsCount + 1);
    const FitParameterBlock& p = frame.Data.RunFitParameters;
    EXPECT_EQ(w.Label_First->text().toStdString(), FormatNumber(p.x0[0] + 1.0, 6, 1, CurrentNumberSeparators()));
    EXPECT_TRUE(w.Label1->isVisible());
    // X2 did not rise: flat curves and no figures.
    frame.Grid_Result->SetCurrentRow(5);
    frame.Grid_ResultSelectCell(5);
    EXPECT_EQ(w.windowTitle(), "Fam A5");
    EXPECT_TRUE(w.Label_First->text().isEmpty());
    EXPECT_FALSE(w.Label1->isVisible());
    for (int i = 0; i < w.Series1->data()->size(); ++i) EXPECT_EQ(w.Series1->data()->at(i)->value, 0.0);
    // All channels: the caption alone.
    frame.FluorChannel_ToolButtonClick(5);
    EXPECT_EQ(w.windowTitle(), "   A5");
    EXPECT_EQ(w.Series1->data()->size(), 0);
}

TEST_F(CurveWindows, TheRecentResultsButtonOpensAFileOfItsList) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    // Opened through the open command, the file joins the list.
    frame.Tool_Open->click();
    ASSERT_TRUE(frame.LastLoadOk());
    LoadAnother(test::QualitativeRun());
    ASSERT_EQ(frame.Selection.CurrentAnalysis, 2);
    QMenu* menu = frame.ToolButton_list->menu();
    ASSERT_EQ(menu, frame.PopupMenu_LastResult);
    const std::string first = (dir_.Path() / "family.r96").string();
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove('&').toStdString() == first) entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_TRUE(frame.LastLoadOk());
    EXPECT_EQ(frame.Selection.CurrentAnalysis, 1);
}

TEST_F(CurveWindows, TheSelectionWindowChoosesTubesByTestPlaceAndSample) {
    TAnalysisPCR& frame = Open(test::QualitativePackageRun(), 0);
    ASSERT_TRUE(frame.Select_ToolButton->isEnabled());
    frame.Select_ToolButton->click();
    TSelect_Form& w = *frame.Select_Form;
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible(); }));
    // One root with the two places of the package; two samples.
    ASSERT_EQ(w.TV->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w.TV->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0).toStdString(), "Ureaplasma;Trichomonas;ВК;-;-");
    ASSERT_EQ(w.Sample_ListBox->count(), 2);
    const auto selected = [&] {
        std::vector<int> s;
        for (int t = 0; t < 3; ++t) s.push_back(frame.Data.Tube_Selected[static_cast<std::size_t>(t)]);
        return s;
    };
    EXPECT_EQ(selected(), (std::vector<int>{1, 1, 1}));
    // The second place off: only the tube of that place goes.
    root->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(selected(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(root->checkState(0), Qt::Checked);
    // The last place off takes the test off; a place on brings it back.
    root->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(root->checkState(0), Qt::Unchecked);
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0}));
    root->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::Checked);
    EXPECT_EQ(selected(), (std::vector<int>{1, 0, 1}));
    // A sample off takes its tubes off.
    w.Select_AllTest->click();
    w.Sample_ListBox->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 1}));
    w.Clear_AllSample->click();
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0}));
    w.Select_AllSample->click();
    EXPECT_EQ(selected(), (std::vector<int>{1, 1, 1}));
}

TEST_F(CurveWindows, TheStatisticsPageShowsTheReplicateGroupsOfTheChannel) {
    test::FamilyRun run = test::QuantitativeRun();
    test::FamilyTube again = run.Tubes[3];
    again.Midpoint[0] = 23.15;
    again.SameSampleAsPrevious = true;
    run.Tubes.insert(run.Tubes.begin() + 4, again);
    TAnalysisPCR& frame = Open(run, 0);
    ASSERT_TRUE(PageShown(frame, frame.Statistic));
    const ResultGrid& g = frame.StatisticTable;
    ASSERT_GE(frame.Data.Replicates.ReplicateGroupCount, 1);
    int row = 0;
    for (int r = 1; r < g.RowCount(); ++r)
        if (g.Cell(1, r) == "X1") row = r;
    ASSERT_GT(row, 0);
    // Both wells of X1 in one row, with the spread of their cycles; rows past the groups hidden.
    EXPECT_NE(g.Cell(0, row).find("A4"), std::string::npos);
    EXPECT_NE(g.Cell(0, row).find("A5"), std::string::npos);
    EXPECT_NE(g.Cell(3, row), "-");
    EXPECT_GE(g.RowHeight(row), 20);
    EXPECT_LE(g.RowHeight(frame.Data.Replicates.ReplicateGroupCount + 1), 1);
    std::string painted;
    for (const CellPaintStep& s : frame.Grid_Statistic->CellSteps(1, row, QRect(0, 0, 100, 20), false))
        if (s.kind == CellPaintStep::Kind::Text) painted += s.Text;
    EXPECT_EQ(painted, "X1");
    // Choosing the group's row widens its wells' curves.
    frame.Grid_Statistic->SetCurrentRow(row);
    const int w = frame.UpDown_Line->value();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(frame.Chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)].Width, t == 3 || t == 4 ? w + 2 : w) << t;
    // Package kinds have no statistics page.
    LoadAnother(test::QualitativePackageRun());
    EXPECT_FALSE(PageShown(frame, frame.Statistic));
}

struct Degenerate {
    const char* Case;
    std::vector<float> Concentrations;  // of the standards rising at 18, 21.3, ...
    const char* Reason;                 // the start of the message
};

class DegenerateStandardCurve : public StandardCurveWindow, public ::testing::WithParamInterface<Degenerate> {};

TEST_P(DegenerateStandardCurve, DrawsNoLineAndSaysWhy) {
    test::FamilyRun run = test::QuantitativeRun();
    run.Tubes.erase(run.Tubes.begin(), run.Tubes.begin() + 3);
    for (std::size_t i = 0; i < GetParam().Concentrations.size(); ++i) {
        test::FamilyTube st = test::QuantitativeRun().Tubes[i];
        st.Concentration[0] = GetParam().Concentrations[i];
        run.Tubes.insert(run.Tubes.begin() + static_cast<std::ptrdiff_t>(i), st);
    }
    TAnalysisPCR& frame = Open(run, 0);
    frame.StCurve_ToolButton->click();
    TStandartCurve_Form& w = Window();
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible(); }));
    EXPECT_EQ(Points(w.Series1), 0);
    EXPECT_EQ(Points(w.Series3), 0);
    EXPECT_TRUE(w.Efficiency_PCR->text().isEmpty());
    EXPECT_TRUE(w.R_2_value->text().isEmpty());
    EXPECT_TRUE(w.Problem_Label->isVisible());
    EXPECT_TRUE(w.Problem_Label->text().startsWith(QString::fromUtf8(GetParam().Reason))) << w.Problem_Label->text().toStdString();
    for (double v : {frame.CurveR2, frame.CurveSigma}) EXPECT_TRUE(std::isfinite(v));
}

INSTANTIATE_TEST_SUITE_P(Standards, DegenerateStandardCurve,
                         ::testing::Values(Degenerate{"None", {}, "Нет стандартов"},
                                           Degenerate{"One", {1e5f}, "Только один стандарт"},
                                           Degenerate{"EqualConcentrations", {1e4f, 1e4f, 1e4f}, "У всех стандартов одна"}),
                         [](const auto& info) { return std::string(info.param.Case); });

}  // namespace
}  // namespace lumora
