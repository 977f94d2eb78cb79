// The windows around the analysis chart opened from their commands on runs of the assay
// families: what they draw of the loaded run, and when they close.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/plot_checks.h"
#include "app/result_pages_fixture.h"
#include "app/ui_helpers.h"
#include "platform/codepage.h"
#include "protocol/run_arrays.h"
#include "reports/ui/report_form.h"
#include "resultfile/analysable_run.h"
#include "run/ui/on_line.h"
#include "shell/number_format.h"
#include "shell/other_preferences_model.h"
#include "testdefs/test_kinds.h"
#include "analysedrun/analysis_view.h"
#include "workspace/ui/derivation_form.h"
#include "workspace/ui/gmi_form.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/result_plate_form.h"
#include "workspace/ui/select_form.h"
#include "workspace/ui/standart_curve_form.h"
#include "workspace/ui/state_pump_form.h"
#include "workspace/ui/well_grid_view.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

namespace lumora {
namespace {

using test::WaitUntil;
using test::WriteFileBytes;

// The R squared line as painted: the letter, the square after it, then the sign and the value.
void ExpectSquareAfterTheLetter(const QLabel* letter, const QLabel* square, const QLabel* value) {
    QApplication::processEvents();
    EXPECT_EQ(letter->text().toStdString(), "R");
    EXPECT_EQ(square->text().toStdString(), "2");
    EXPECT_TRUE(value->text().startsWith(" = ")) << value->text().toStdString();
    const auto left = [](const QLabel* l) { return l->mapTo(l->window(), QPoint(0, 0)).x(); };
    EXPECT_LE(left(letter) + letter->fontMetrics().horizontalAdvance(letter->text()), left(square));
    EXPECT_LE(left(square) + square->fontMetrics().horizontalAdvance(square->text()), left(value));
}

// The value of the test of a sample's cell in a LIS package.
std::string PackageValue(const std::string& package, const std::string& sample) {
    const std::size_t cell = package.find("name=\"" + sample + "\"");
    if (cell == std::string::npos) return "no cell";
    const std::size_t test = package.find("<test ", cell);
    const std::size_t value = test == std::string::npos ? test : package.find("value=\"", test);
    if (value == std::string::npos) return "no test";
    return package.substr(value + 7, package.find('"', value + 7) - value - 7);
}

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
    // The LIS package the frame's export writes for the protocol number into an export folder
    // with fixed file names.
    std::string ExportLisPackage(TAnalysisPCR& frame, const std::string& protocolNumber) {
        OtherPreferenceState& other = OtherPreferences();
        const OtherPreferenceState saved = other;
        other.Members.ExportDirPath = (dir_.Path() / "lis").string();
        other.Members.ForbidName = true;
        std::filesystem::create_directories(dir_.Path() / "lis");
        frame.Data.ProtocolNumber = protocolNumber;
        const bool exported = frame.ExportQuorvexLIS_ButtonClick();
        other = saved;
        EXPECT_TRUE(exported) << (boxes_.empty() ? std::string() : boxes_.back());
        if (!exported) return {};
        return platform::Cp1251ToUtf8(test::ReadFileBytes(dir_.Path() / "lis" / (protocolNumber + ".xml")));
    }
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
    ExpectSquareAfterTheLetter(w.Label3, w.Label4, w.R_2_value);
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

// The "i" panel the standard curve is opened from goes when the window comes up; pinned by the
// user, it stays.
TEST_F(StandardCurveWindow, TheInformationPanelGoesWhenTheWindowOpensUnlessPinned) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    QFrame* panel = frame.Panel_Instr_[1];
    ASSERT_TRUE(panel->isAncestorOf(frame.StCurve_ToolButton));
    for (const bool pinned : {false, true}) {
        SCOPED_TRACE(pinned ? "pinned" : "not pinned");
        Window().close();
        frame.Tool_Instr[1]->click();
        ASSERT_TRUE(panel->isVisible());
        if (pinned) panel->findChild<QFrame*>("Panel5")->show();
        frame.StCurve_ToolButton->click();
        ASSERT_TRUE(WaitUntil([&] { return Window().isVisible(); }));
        QApplication::processEvents();
        EXPECT_EQ(panel->isVisible(), pinned);
    }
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
    // The positive filter keeps the risen tubes for the display; the method stays.
    const int method = frame.Cp_Ct_Method->currentIndex();
    w.Positive_Result->click();
    for (int t = 0; t < 5; ++t) EXPECT_EQ(frame.Data.Tube_Selected[static_cast<std::size_t>(t)] != 0, t != 4) << t;
    EXPECT_EQ(frame.Cp_Ct_Method->currentIndex(), method);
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

// The positives filtered for a report keep their cycles and verdicts: the map, the report of
// the filtered tubes and the LIS package carry them as they were before the filter.
TEST_F(ResultPlateWindow, FilteredPositivesKeepTheirResultsInTheReportAndTheLisPackage) {
    TAnalysisPCR& frame = Open(test::QualitativeRun(), 0);
    const AnalysisFrameData& d = frame.Data;
    const auto fam = [&](int t) { return d.CtValue[static_cast<std::size_t>(d.Cell(0, t))]; };
    const double pos = fam(0);
    const double late = fam(3);
    ASSERT_GT(pos, 0.0);
    ASSERT_GT(late, 0.0);
    const int method = frame.Cp_Ct_Method->currentIndex();
    ASSERT_GT(method, 0);
    frame.ResultPlate_ToolButton->click();
    TForm_ResultPlate& w = *frame.Form_ResultPlate;
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible(); }));
    w.Positive_Result->click();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(d.Tube_Selected[static_cast<std::size_t>(t)] != 0, t == 0 || t == 3) << t;
    EXPECT_EQ(frame.Cp_Ct_Method->currentIndex(), method);
    EXPECT_TRUE(frame.Selection.BaseLineOn);
    EXPECT_DOUBLE_EQ(fam(0), pos);
    EXPECT_DOUBLE_EQ(fam(3), late);
    std::string mapText;
    for (const CellPaintStep& step : w.Plate_ResultDrawCell(1, 1, CellRect{0, 0, 40, 30}))
        if (step.kind == CellPaintStep::Kind::Text) mapText = step.Text;
    EXPECT_EQ(mapText, FixedText(pos, 4, 1, CurrentNumberSeparators()));

    bool ran = false;
    frame.RunReportForm = [&](TForm_Report& report) {
        ran = true;
        report.show();
        ASSERT_TRUE(WaitUntil([&] { return report.Preparations() >= 1 && report.Panel3->isEnabled(); }, 60000));
        const auto pages = report.Prepared();
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->Texts("Memo_Identificator").size(), 2u);
        EXPECT_EQ(pages->Texts("Memo_Concentration_Fam"), (std::vector<std::string>{"+", "+"}));
        const std::vector<std::string> cycles = pages->Texts("Memo_Ct_Fam");
        ASSERT_EQ(cycles.size(), 2u);
        for (const std::string& c : cycles) EXPECT_NE(c.find_first_of("0123456789"), std::string::npos) << c;
        report.close();
    };
    form_->Item("CreateReport_submenu")->trigger();
    EXPECT_TRUE(ran);

    const std::string package = ExportLisPackage(frame, "filtered");
    EXPECT_EQ(PackageValue(package, "Pos"), "+") << package;
    EXPECT_EQ(PackageValue(package, "Late"), "+") << package;
}

// A tube without a cycle has no quantity, whatever the method: neither the tubes of another
// test than the one chosen (Ct -1) nor a curve that stays under a threshold dragged above it
// (Ct 0). The grid and the LIS package show them as the tube that never rose.
class Quantities : public StandardCurveWindow {};

TEST_F(Quantities, ATubeWithoutACycleHasNoQuantityWhateverTheMethod) {
    test::FamilyRun run = test::QuantitativeRun();
    run.Tests.push_back(test::FamilyTest("HCV quant", TestKind::Quantitative, 0x1));
    test::FamilyTube otherTest = run.Tubes[3];
    otherTest.Name = "Y1";
    otherTest.Test = 1;
    test::FamilyTube late = run.Tubes[3];
    late.Name = "Late";
    late.Midpoint[0] = 37.5;
    run.Tubes.push_back(otherTest);  // A6
    run.Tubes.push_back(late);       // A7
    TAnalysisPCR& frame = Open(run, 0);
    ASSERT_TRUE(frame.Selection.CpMethod);
    const AnalysisFrameData& d = frame.Data;
    const auto at = [&](const ChannelTubeDoubles& v, int t) { return v[static_cast<std::size_t>(d.Cell(0, t))]; };
    const auto concCell = [&](const std::string& sample) {
        for (int r = 1; r < frame.ResultTable.RowCount(); ++r)
            if (frame.ResultTable.Cell(1, r) == sample) return frame.ResultTable.Cell(4, r);
        return std::string("no row");
    };
    const std::string none = concCell("X2");  // never rose
    ASSERT_LT(at(d.ConcValue, 4), 0.0);

    // Test 0 chosen: the tube of test 1 has no cycle and no quantity, on either method.
    ASSERT_EQ(frame.Test_Type->itemText(0).toStdString(), "HBV quant");
    frame.Test_Type->setCurrentIndex(0);
    frame.Test_TypeCloseUp();
    for (const int method : {3, 2}) {
        SCOPED_TRACE(method);
        frame.Cp_Ct_Method->setCurrentIndex(method);
        frame.Cp_Ct_MethodCloseUp();
        ASSERT_EQ(frame.Selection.CpMethod, method == 3);
        EXPECT_EQ(at(d.CtValue, 5), -1.0);
        EXPECT_EQ(at(d.ConcValue, 5), -1.0);
        EXPECT_GT(at(d.ConcValue, 3), 0.0);
        EXPECT_EQ(concCell("Y1"), none);
    }

    // All tests again on the Cp method, with the amplitude normalisation under which it walks a
    // threshold, and that threshold dragged above the late tube's curve.
    frame.Test_Type->setCurrentIndex(frame.Test_Type->count() - 1);
    frame.Test_TypeCloseUp();
    frame.Cp_Ct_Method->setCurrentIndex(3);
    frame.Cp_Ct_MethodCloseUp();
    frame.Fluor_Type->setCurrentIndex(0);
    frame.Fluor_TypeSelect();
    if (!frame.Selection.ANormOn) frame.ANorm_Button->click();
    ASSERT_TRUE(frame.Selection.ANormOn);
    frame.FlushChart();
    const RunBuffers& buffers = LoadedRunBuffers();
    const auto peak = [&](int t) {
        const std::size_t first = static_cast<std::size_t>(d.Cell(0, t)) * static_cast<std::size_t>(d.PointsCount);
        return *std::max_element(buffers.RunFluorWork.begin() + static_cast<std::ptrdiff_t>(first),
                                 buffers.RunFluorWork.begin() + static_cast<std::ptrdiff_t>(first + static_cast<std::size_t>(d.AmpPointsCount)));
    };
    const double standardsTop = std::min({peak(0), peak(1), peak(2), peak(3)});
    const double lateTop = peak(6);
    ASSERT_LT(lateTop, standardsTop);
    const ChartSeries& line = frame.Chart.Series[FluorChart::kThreshold];
    ASSERT_TRUE(line.Active);
    QCustomPlot* plot = frame.Fluor_Chart;
    const double level = line.Y.front();
    const double target = (lateTop + standardsTop) / 2.0;
    test::SendPlotMouse(plot, QEvent::MouseMove, 20.0, level, false);
    test::SendPlotMouse(plot, QEvent::MouseButtonPress, 20.0, level, true);
    ASSERT_TRUE(frame.ThresholdDrag);
    test::SendPlotMouse(plot, QEvent::MouseMove, 20.0, target, true);
    test::SendPlotMouse(plot, QEvent::MouseButtonRelease, 20.0, target, false);
    ASSERT_EQ(at(d.CtValue, 6), 0.0);
    ASSERT_EQ(d.StdCurve.StdCurve_Count[0], 3);
    EXPECT_EQ(at(d.ConcValue, 6), -1.0);
    EXPECT_EQ(concCell("Late"), none);
    EXPECT_GT(at(d.ConcValue, 3), 0.0);

    const std::string package = ExportLisPackage(frame, "quantities");
    EXPECT_EQ(PackageValue(package, "Late"), PackageValue(package, "X2")) << package;
    EXPECT_GT(std::strtod(PackageValue(package, "X1").c_str(), nullptr), 0.0) << package;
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
    ExpectSquareAfterTheLetter(w.Label3, w.Label4, w.R_2_value);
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
    // A group of one tube has no spread: its variations show "-", not 100.
    int single = 0;
    for (int r = 1; r <= frame.Data.Replicates.ReplicateGroupCount; ++r)
        if (g.Cell(0, r).find(',') == std::string::npos && g.Cell(2, r) != "-" && g.Cell(4, r) != "-") single = r;
    ASSERT_GT(single, 0);
    EXPECT_EQ(g.Cell(3, single), "-");
    EXPECT_EQ(g.Cell(5, single), "-");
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

// A duplicate whose second tube gave no cycle is a failed replicate: the missing cycle and
// quantity count as 0, so the Statistics page and the report's table show half the first
// tube's figures and a variation of 141.4 % (the spread of a value and 0), not the first tube
// alone without a variation. A group of one tube keeps "-" for its variation.
TEST_F(CurveWindows, ADuplicateWithATubeWithoutACycleShowsAsFailed) {
    test::FamilyRun run = test::QuantitativeRun();
    test::FamilyTube failed = run.Tubes[3];
    failed.Midpoint[0] = -1;
    failed.SameSampleAsPrevious = true;
    run.Tubes.insert(run.Tubes.begin() + 4, failed);
    TAnalysisPCR& frame = Open(run, 0);
    const AnalysisFrameData& d = frame.Data;
    const double ct = d.CtValue[static_cast<std::size_t>(d.Cell(0, 3))];
    const double conc = d.ConcValue[static_cast<std::size_t>(d.Cell(0, 3))];
    ASSERT_GT(ct, 0.0);
    ASSERT_GT(conc, 0.0);
    ASSERT_LE(d.CtValue[static_cast<std::size_t>(d.Cell(0, 4))], 0.0);
    const NumberSeparators separators = CurrentNumberSeparators();
    const auto number = [&](const std::string& text) {
        std::string plain;
        for (std::size_t k = 0; k < text.size();) {
            if (!separators.Thousands.empty() && text.compare(k, separators.Thousands.size(), separators.Thousands) == 0) {
                k += separators.Thousands.size();
            } else if (text.compare(k, separators.Decimal.size(), separators.Decimal) == 0) {
                plain += '.';
                k += separators.Decimal.size();
            } else {
                plain += text[k++];
            }
        }
        return std::strtod(plain.c_str(), nullptr);
    };
    // (mean Ct, its variation, mean quantity, its variation) as one table shows them.
    const auto expectFailed = [&](const std::array<std::string, 4>& texts) {
        EXPECT_NEAR(number(texts[0]), ct / 2.0, 0.051) << texts[0];
        EXPECT_NEAR(number(texts[1]), 141.4, 0.051) << texts[1];
        // Quantities show three or four significant digits.
        EXPECT_NEAR(number(texts[2]), conc / 2.0, conc * 0.005) << texts[2];
        EXPECT_NEAR(number(texts[3]), 141.4, 0.5) << texts[3];
    };
    const ResultGrid& g = frame.StatisticTable;
    int row = 0;
    for (int r = 1; r < g.RowCount(); ++r)
        if (g.Cell(1, r) == "X1") row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(g.Cell(0, row), "A4,A5");
    expectFailed({g.Cell(2, row), g.Cell(3, row), g.Cell(4, row), g.Cell(5, row)});
    EXPECT_EQ(g.Cell(0, 1), "A1");
    EXPECT_NE(g.Cell(2, 1), "-");
    EXPECT_EQ(g.Cell(3, 1), "-");

    bool ran = false;
    frame.RunReportForm = [&](TForm_Report& report) {
        ran = true;
        report.show();
        ASSERT_TRUE(WaitUntil([&] { return report.Preparations() >= 1 && report.Panel3->isEnabled(); }, 60000));
        // The table of the replicate groups is printed when asked for.
        ASSERT_TRUE(report.Statistic_view->isEnabled());
        const int prepared = report.Preparations();
        report.Statistic_view->click();
        ASSERT_TRUE(WaitUntil([&] { return report.Preparations() > prepared && report.Panel3->isEnabled(); }, 60000));
        const auto pages = report.Prepared();
        ASSERT_TRUE(pages);
        const std::vector<std::string> groups = pages->Texts("Memo_GroupCopy");
        const auto at = std::find(groups.begin(), groups.end(), "A4,A5");
        ASSERT_NE(at, groups.end()) << ::testing::PrintToString(groups);
        const auto i = static_cast<std::size_t>(at - groups.begin());
        const auto column = [&](const char* memo) {
            const std::vector<std::string> texts = pages->Texts(memo);
            return i < texts.size() ? texts[i] : std::string("0");
        };
        expectFailed({column("Memo23"), column("Memo29"), column("Memo44"), column("Memo45")});
        EXPECT_EQ(pages->Texts("Memo29").front(), "-");
        report.close();
    };
    QAction* item = form_->Item("CreateReport_submenu");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(ran);
}

class TubeLayoutWindow : public StandardCurveWindow {
protected:
    TStatePump_Form& Opened(TAnalysisPCR& frame) {
        // The colours changed here are not saved at the end.
        form_->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
        frame.StatePump_ToolButton->click();
        TStatePump_Form& w = *frame.StatePump_Form;
        EXPECT_TRUE(WaitUntil([&] { return w.isVisible() && w.Grid_Plate->width() > 100; }));
        return w;
    }
    // A press and a release of a mouse button over plate cells.
    static void Press(TStatePump_Form& w, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        Drag(w, col, row, col, row, button);
    }
    static void Drag(TStatePump_Form& w, int col, int row, int toCol, int toRow, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF from = QRectF(w.Grid_Plate->CellRect(col, row)).center();
        const QPointF to = QRectF(w.Grid_Plate->CellRect(toCol, toRow)).center();
        QMouseEvent down(QEvent::MouseButtonPress, from, w.Grid_Plate->mapToGlobal(from), button, button, Qt::NoModifier);
        QApplication::sendEvent(w.Grid_Plate, &down);
        if (from != to) {
            QMouseEvent move(QEvent::MouseMove, to, w.Grid_Plate->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
            QApplication::sendEvent(w.Grid_Plate, &move);
        }
        QMouseEvent up(QEvent::MouseButtonRelease, to, w.Grid_Plate->mapToGlobal(to), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.Grid_Plate, &up);
    }
    static std::vector<int> Shown(const TAnalysisPCR& frame, int count) {
        std::vector<int> s;
        for (int t = 0; t < count; ++t) s.push_back(frame.Data.Tube_Selected[static_cast<std::size_t>(t)]);
        return s;
    }
    static bool SeriesActive(const TAnalysisPCR& frame, int tube) {
        return frame.Chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + tube)].Active;
    }
    // The shape a plate cell shows: its kind and colour (Fill alone for an empty cell).
    static std::pair<CellPaintStep::Kind, ColorRef> Mark(const TStatePump_Form& w, int tube) {
        const int columns = w.Plate().PlateColumns;
        const auto steps = w.Grid_PlateDrawCell(tube % columns + 1, tube / columns + 1, CellRect{0, 0, 30, 30});
        std::pair<CellPaintStep::Kind, ColorRef> mark{CellPaintStep::Kind::Fill, 0};
        for (std::size_t i = 1; i < steps.size(); ++i)
            if (steps[i].kind != CellPaintStep::Kind::Text) mark = {steps[i].kind, steps[i].Color};
        return mark;
    }
    // With LUMORA_SCREENSHOTS set, the window's picture goes there.
    static QImage Picture(TStatePump_Form& w, const char* name) {
        const QImage image = w.grab().toImage();
        if (const char* dir = std::getenv("LUMORA_SCREENSHOTS")) image.save(QString(dir) + "/" + name + ".png");
        return image;
    }
};

TEST_F(TubeLayoutWindow, ShowsAndHidesTubesByCellRowAndPlateAndTheViewsFollow) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    ASSERT_TRUE(frame.StatePump_ToolButton->isEnabled());
    frame.StCurve_ToolButton->click();
    ASSERT_TRUE(WaitUntil([&] { return Window().isVisible(); }));
    ASSERT_EQ(Points(Window().Series3), 1);
    TStatePump_Form& w = Opened(frame);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Расположение и цветовая гамма пробирок"));
    EXPECT_EQ(w.Grid_Plate->ColCount(), 13);
    EXPECT_EQ(w.Grid_Plate->RowCount(), 9);
    EXPECT_EQ(Shown(frame, 6), (std::vector<int>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(Mark(w, 0), (std::pair{CellPaintStep::Kind::Ellipse, static_cast<ColorRef>(Ana_ColorPump[0])}));
    EXPECT_EQ(Mark(w, 5).first, CellPaintStep::Kind::Fill);
    // The picture shows the circle of A1 in its colour and an empty A6.
    const QImage picture = Picture(w, "tube-layout-96");
    const QPoint a1 = w.Grid_Plate->mapTo(&w, w.Grid_Plate->CellRect(1, 1).center());
    const QPoint a6 = w.Grid_Plate->mapTo(&w, w.Grid_Plate->CellRect(6, 1).center());
    const qreal dpr = picture.devicePixelRatio();
    const QColor atA1 = picture.pixelColor(a1 * dpr);
    EXPECT_EQ(static_cast<ColorRef>(atA1.red() | atA1.green() << 8 | atA1.blue() << 16), static_cast<ColorRef>(Ana_ColorPump[0]));
    EXPECT_EQ(picture.pixelColor(a6 * dpr), QColor(0xFF, 0xFF, 0xE1));

    // X1 (A4) hidden by a click: its curve goes, and the standard curve drops its point.
    Press(w, 4, 1);
    EXPECT_EQ(Shown(frame, 6), (std::vector<int>{1, 1, 1, 0, 1, 0}));
    EXPECT_FALSE(SeriesActive(frame, 3));
    EXPECT_EQ(Mark(w, 3).first, CellPaintStep::Kind::Fill);
    EXPECT_EQ(Points(Window().Series3), 0);
    // An empty position shows its circle when clicked.
    Press(w, 6, 1);
    EXPECT_EQ(frame.Data.Tube_Selected[5], 1);
    Press(w, 6, 1);
    // The row header toggles the tubes of row A that have a type or are shown.
    Press(w, 0, 1);
    EXPECT_EQ(Shown(frame, 6), (std::vector<int>{0, 0, 0, 1, 0, 0}));
    for (int t = 0; t < 5; ++t) EXPECT_EQ(SeriesActive(frame, t), t == 3) << t;
    // A dragged rectangle from A1 to B2 toggles the other three cells beside the pressed one.
    Drag(w, 1, 1, 2, 2);
    EXPECT_EQ(Shown(frame, 6), (std::vector<int>{1, 1, 0, 1, 0, 0}));
    EXPECT_EQ(frame.Data.Tube_Selected[12], 1);
    EXPECT_EQ(frame.Data.Tube_Selected[13], 1);
    // Clear hides everything, the initial state shows exactly the tubes that have a type with
    // the file's colours.
    Ana_ColorPump[2] = 0x123456;
    w.Clear_Button->click();
    for (int t = 0; t < 96; ++t) ASSERT_EQ(frame.Data.Tube_Selected[static_cast<std::size_t>(t)], 0) << t;
    for (int t = 0; t < 5; ++t) EXPECT_FALSE(SeriesActive(frame, t)) << t;
    w.Default_Button->click();
    EXPECT_EQ(Shown(frame, 14), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Ana_ColorPump[2], frame.Data.FileTubeColors[2]);
    EXPECT_EQ(frame.Chart.Series[FluorChart::SeriesBase + 2].Color, static_cast<ColorRef>(frame.Data.FileTubeColors[2]));
    EXPECT_EQ(Points(Window().Series3), 1);
    // A page change closes the window, in show/hide mode.
    w.Brush_Button->click();
    form_->PageControl1Change();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.Hand_Button->isChecked());
}

TEST_F(TubeLayoutWindow, PaintsTubesAndTheirReplicatesUndoesAndGivesTheStandardColouring) {
    test::FamilyRun run = test::QuantitativeRun();
    test::FamilyTube again = run.Tubes[3];
    again.SameSampleAsPrevious = true;
    run.Tubes.insert(run.Tubes.begin() + 4, again);
    TAnalysisPCR& frame = Open(run, 0);
    TStatePump_Form& w = Opened(frame);
    std::optional<ColorRef> answer;
    w.ChooseColor = [&](ColorRef) { return answer; };
    // Colouring mode: the palette's blue entry (row 1, column 3) becomes the brush.
    w.Brush_Button->click();
    EXPECT_FALSE(w.Color_Shape->isHidden());
    EXPECT_FALSE(w.Color_CopyPump->isEnabled());
    w.Color_GridMouseDown(11, Qt::LeftButton);
    EXPECT_EQ(w.Brush_Color, 0xFF0000u);
    Press(w, 1, 1);
    EXPECT_EQ(Ana_ColorPump[0], 0xFF0000);
    EXPECT_EQ(frame.Chart.Series[FluorChart::SeriesBase].Color, 0xFF0000u);
    EXPECT_EQ(Mark(w, 0).second, 0xFF0000u);
    EXPECT_TRUE(w.Undo_Color->isEnabled());
    // A cancelled dialog changes nothing; a chosen colour paints the tube.
    const std::int32_t before = Ana_ColorPump[1];
    Press(w, 2, 1, Qt::RightButton);
    EXPECT_EQ(Ana_ColorPump[1], before);
    answer = 0x00AA00;
    Press(w, 2, 1, Qt::RightButton);
    EXPECT_EQ(Ana_ColorPump[1], 0x00AA00);
    // Undo after two presses brings back only the state before the second.
    w.Undo_Color->click();
    EXPECT_EQ(Ana_ColorPump[1], before);
    EXPECT_EQ(Ana_ColorPump[0], 0xFF0000);
    EXPECT_FALSE(w.Undo_Color->isEnabled());
    // A column header dragged over columns 2 and 3 paints every position of them, empty ones too.
    Drag(w, 2, 0, 3, 0);
    for (int tube : {1, 2, 13, 14, 85, 86}) EXPECT_EQ(Ana_ColorPump[static_cast<std::size_t>(tube)], 0xFF0000) << tube;
    EXPECT_NE(Ana_ColorPump[3], 0xFF0000);
    // Replicates: X1 and its copy share a group; a colour given to the copy goes to both.
    w.Hand_Button->click();
    ASSERT_TRUE(w.Color_CopyPump->isEnabled());
    EXPECT_EQ(w.Replicate_Group[3], w.Replicate_Group[4]);
    EXPECT_NE(w.Replicate_Group[3], w.Replicate_Group[2]);
    Ana_ColorPump[4] = 0x0000AA;
    w.Color_CopyPump->click();
    EXPECT_EQ(Ana_ColorPump[4], Ana_ColorPump[3]);
    answer = 0x00FFFF;
    Press(w, 5, 1, Qt::RightButton);
    EXPECT_EQ(Ana_ColorPump[3], 0x00FFFF);
    EXPECT_EQ(Ana_ColorPump[4], 0x00FFFF);
    EXPECT_EQ(frame.Chart.Series[FluorChart::SeriesBase + 3].Color, 0x00FFFFu);
    // The standard colouring: rows A and B of a 96-well plate get the same twelve colours.
    w.Random_Button->click();
    EXPECT_FALSE(w.Color_CopyPump->isChecked());
    const auto standard = StandardTubeColors();
    for (int t = 0; t < 12; ++t) {
        EXPECT_EQ(Ana_ColorPump[static_cast<std::size_t>(t)], standard[static_cast<std::size_t>(t)]);
        EXPECT_EQ(Ana_ColorPump[static_cast<std::size_t>(t)], Ana_ColorPump[static_cast<std::size_t>(t + 12)]) << t;
    }
    EXPECT_NE(Ana_ColorPump[0], Ana_ColorPump[24]);
    EXPECT_EQ(frame.Chart.Series[FluorChart::SeriesBase + 4].Color, static_cast<ColorRef>(standard[4]));
}

TEST_F(TubeLayoutWindow, ShowsTheLoadedRunsPlateAndClosesWhenAnotherRunIsLoaded) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    TStatePump_Form& w = Opened(frame);
    EXPECT_EQ(w.Grid_Plate->ColCount(), 13);
    // A 384-well run: the window closes with the old run and opens on 24 x 16 wells.
    test::AnalysableRun spec;
    spec.DeviceType = 1;
    spec.UsedTubes = 300;
    file_ = (dir_.Path() / "large.384").string();
    WriteFileBytes(file_, test::AnalysableResultFileBytes(spec));
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_FALSE(w.isVisible());
    Opened(frame);
    EXPECT_EQ(w.Grid_Plate->ColCount(), 25);
    EXPECT_EQ(w.Grid_Plate->RowCount(), 17);
    // Row P's letter in red, a point smaller; the last used tube and the first empty one.
    const auto header = w.Grid_PlateDrawCell(0, 16, CellRect{0, 0, 20, 20});
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.back().Text, "P");
    EXPECT_EQ(header.back().Color, 0x0000FFu);
    EXPECT_EQ(header.back().FontDelta, -1);
    EXPECT_EQ(Mark(w, 299).first, CellPaintStep::Kind::Ellipse);
    EXPECT_EQ(Mark(w, 300).first, CellPaintStep::Kind::Fill);
    // The type marks: "O" on the samples' squares.
    w.TypePump_Button->click();
    const auto marked = w.Grid_PlateDrawCell(24, 12, CellRect{0, 0, 30, 30});
    EXPECT_EQ(marked.back().Text, "O");
    w.Numeration_Button->click();
    EXPECT_FALSE(w.TypePump_Button->isChecked());
    // The detailed layout adds the whole-plate buttons below.
    const int briefHeight = w.height();
    w.Detail_Button->click();
    EXPECT_TRUE(w.Panel1->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return w.height() > briefHeight; }));
    Picture(w, "tube-layout-384");
    // Column 24's header hides its used tubes and leaves its empty positions hidden.
    Press(w, 24, 0);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(frame.Data.Tube_Selected[static_cast<std::size_t>(r * 24 + 23)], 0) << r;
    EXPECT_FALSE(SeriesActive(frame, 23));
    EXPECT_TRUE(SeriesActive(frame, 22));
}

TEST_F(TubeLayoutWindow, OnTheOnLinePageWorksOnTheNextRunAndItsCurves) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    const std::int32_t analysisColour = Ana_ColorPump[0];
    Run_PumpEnable.fill(0);
    Run_TypePump.fill(0);
    for (int t = 0; t < 3; ++t) {
        Run_PumpEnable[static_cast<std::size_t>(t)] = 1;
        Run_TypePump[static_cast<std::size_t>(t)] = 2;
        Run_ColorPump[static_cast<std::size_t>(t)] = 0x00FF00;
    }
    TOn_Line& online = *form_->On_Line1;
    online.ResetForRun(10);
    // The opened run's protocol, whose tests the empty laboratory file lacks, is not taken for
    // the next run when its analysis is left; the box that says so is not looked at here.
    form_->Create_Protocol1->ShowMessage = [](QMessageBox::Icon, const QString&, const QString&) {};
    // The on-line page as a run start shows it.
    MainForm().WorkStep = 2;
    form_->PageControl1->setTabVisible(2, true);
    form_->PageControl1->setCurrentIndex(2);
    form_->PageControl1Change();
    ASSERT_EQ(form_->PageControl1->currentIndex(), 2);
    form_->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    online.State_Pump->click();
    TStatePump_Form& w = *frame.StatePump_Form;
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible() && w.Grid_Plate->width() > 100; }));
    EXPECT_TRUE(w.BoundToNextRun());
    const auto series = [&](int tube) { return online.FluorChart.Series[static_cast<std::size_t>(tube)]; };
    ASSERT_TRUE(series(1).Active);
    // A2 hidden, the empty A5 shown: the next run's flags and the on-line curves follow.
    Press(w, 2, 1);
    Press(w, 5, 1);
    EXPECT_EQ(Run_PumpEnable[1], 0);
    EXPECT_EQ(Run_PumpEnable[4], 1);
    EXPECT_FALSE(series(1).Active);
    EXPECT_TRUE(series(4).Active);
    EXPECT_TRUE(frame.Data.Tube_Selected[1] != 0);
    // With no measurements yet the scale is the plain one of an empty chart.
    EXPECT_EQ(online.FluorChart.Left, (OnLineAxis{-30, 330}));
    // A painted tube: the next run's colour and its curve, the analysis' colour untouched.
    w.Brush_Button->click();
    w.Color_GridMouseDown(8, Qt::LeftButton);
    Press(w, 1, 1);
    EXPECT_EQ(Run_ColorPump[0], 0x0000FF);
    EXPECT_EQ(series(0).Color, 0x0000FFu);
    EXPECT_EQ(Ana_ColorPump[0], analysisColour);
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
