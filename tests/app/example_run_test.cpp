// The example run installed with the program's data: a whole 96-well run of a quantitative test
// made on the simulated instrument, opened from the command line in archive mode.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>

#include <cmath>
#include <filesystem>

#include "app/main_form_fixture.h"
#include "app/plot_checks.h"
#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "reports/ui/report_form.h"
#include "shell/main_state.h"
#include "shell/preferences_registry.h"
#include "shell/well_names.h"
#include "shell/preferences.h"
#include "protocol/ui/create_protocol.h"
#include "shell/ui/options_form.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/standart_curve_form.h"

namespace lumora {
namespace {

std::filesystem::path ExampleFile() { return platform::InstalledDataDir() / "Example_96.r96"; }

// The main window on the installed example, opened from the command line and analysed.
std::unique_ptr<TMainForm> OpenExample() {
    test::ResetProgramState();
    test::PrepareProgramFolder();
    platform::Registry registry;
    EXPECT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
    registry.WriteString("AutoStart_Analysis", "yes");
    auto form = ShowMainWindow({ExampleFile().string()});
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    EXPECT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
    return form;
}

// Russian chosen in the Options changes nothing the English interface paints before a restart:
// the protocol grid of the example (its Hex internal controls marked "IC") paints the same
// pixels, and the windows opened after it still take the English texts.
TEST(ExampleRun, ChoosingRussianInTheOptionsLeavesTheProtocolGridEnglish) {
    auto form = OpenExample();
    ASSERT_FALSE(::testing::Test::HasFailure());
    form->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    QWidget& grid = *form->Create_Protocol1->Grid_Protocol;
    const QImage before = grid.grab().toImage();
    form->RunOptionsDialog = ChooseRussianInOptions;
    form->Item("Options_submenu")->trigger();
    EXPECT_EQ(ID_Lang, 1) << "the interface's language";
    EXPECT_EQ(Chosen_Lang, 0) << "the language kept for the settings";
    QApplication::processEvents();
    EXPECT_TRUE(grid.grab().toImage() == before) << "the grid painted otherwise after the choice";
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// An Options OK that changes nothing the analysis reads leaves the opened run as it was, not
// changed and not read again; one that changes the efficiency analyses it again.
TEST(ExampleRun, AnOptionsOkThatChangesNothingLeavesTheRunUnchanged) {
    auto form = OpenExample();
    ASSERT_FALSE(::testing::Test::HasFailure());
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_EQ(form->PageControl1->currentWidget(), form->Analysis);
    ASSERT_FALSE(frame.IsProtocolChanged());
    int opened = 0;
    frame.Hooks.AnalysisStarting = [&] { ++opened; };
    form->RunOptionsDialog = [](TOptions_Form& dialog) {
        dialog.show();
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(frame.IsProtocolChanged());
    EXPECT_EQ(opened, 0) << "the run was not read again";
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    const int efficiency = Efficiency_PCR == 87 ? 88 : 87;
    form->RunOptionsDialog = [efficiency](TOptions_Form& dialog) {
        dialog.show();
        dialog.efficiency_pcr->setValue(efficiency);
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    EXPECT_TRUE(test::WaitUntil([&] { return opened > 0 && frame.Analysed(); }, 60000)) << "analysed again";
    form->close();
}

TEST(ExampleRun, TheInstalledRunOpensInArchiveModeWithItsStandardsCurveAndControls) {
    const std::filesystem::path file = ExampleFile();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::string bytes = test::ReadFileBytes(file);
    auto form = OpenExample();
    ASSERT_FALSE(::testing::Test::HasFailure());
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    EXPECT_FALSE(MainForm().InstrumentMode);
    const AnalysisFrameData& data = frame.Data;
    ASSERT_EQ(data.TubeCount, 96);
    const PlateGeometry plate{96, 8, 12};
    auto tube = [&](const char* well) { return WellIndex(well, plate); };
    auto ct = [&](const char* well) { return data.CtValue[static_cast<std::size_t>(data.Cell(0, tube(well)))]; };

    // Five ten-fold standards in duplicate, a decade apart by about 3.4 cycles.
    const char* standards[5][2] = {{"E11", "F11"}, {"G11", "H11"}, {"A12", "B12"}, {"C12", "D12"}, {"E12", "F12"}};
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(standards[s][0]);
        EXPECT_EQ(data.TubeUsed[static_cast<std::size_t>(tube(standards[s][0]))], 1);
        EXPECT_NEAR(ct(standards[s][0]), ct(standards[s][1]), 0.5);
        if (s > 0) {
            EXPECT_NEAR(ct(standards[s][0]) - ct(standards[s - 1][0]), 3.4, 0.6);
        }
    }
    // The standard curve through them, and the controls.
    EXPECT_EQ(data.StdCurve.StdCurve_Count[0], 10);
    EXPECT_NEAR(data.StdCurve.StdCurve_Coef[0][1], -3.4, 0.3) << "cycles per decade";
    EXPECT_EQ(data.TubeUsed[static_cast<std::size_t>(tube("G12"))], 3);
    EXPECT_GT(ct("G12"), 18.0);
    EXPECT_EQ(data.TubeUsed[static_cast<std::size_t>(tube("H12"))], 4);
    EXPECT_EQ(ct("H12"), -1.0);
    // Samples with a product get their quantity from the curve: a later Ct, less of it.
    int quantified = 0, samples = 0;
    for (int t = 0; t < 96; ++t) {
        const std::string well = WellName(t, plate);
        // Columns 1 to 10, then A11 to D11.
        if (t % 12 > 10 || (t % 12 == 10 && t / 12 > 3)) continue;
        ++samples;
        const auto cell = static_cast<std::size_t>(data.Cell(0, t));
        EXPECT_EQ(data.TubeUsed[static_cast<std::size_t>(t)], 2) << well;
        if (data.CtValue[cell] < 0) continue;
        ++quantified;
        const double expected = (data.CtValue[cell] - data.StdCurve.StdCurve_Coef[0][0]) / data.StdCurve.StdCurve_Coef[0][1];
        EXPECT_NEAR(std::log10(data.ConcValue[cell]), expected, 0.05) << well;
    }
    ASSERT_EQ(samples, 84);
    EXPECT_GT(quantified, 30);
    EXPECT_LT(quantified, 84) << "some samples have no product";

    // The standard-curve window draws the ten standards from 1e7 down, the line through them and
    // the tubes placed on it, all inside its axes.
    frame.StCurve_ToolButton->click();
    TStandartCurve_Form& curve = *frame.StandartCurve_Form;
    ASSERT_TRUE(test::WaitUntil([&] { return curve.isVisible(); }));
    EXPECT_EQ(curve.Series2->data()->size(), 10);
    EXPECT_EQ(curve.Series3->data()->size(), quantified + 1) << "the quantified samples and the positive control";
    for (QCPGraph* g : {curve.Series1, curve.Series2, curve.Series3})
        test::ExpectPointsInsideTheAxes(*curve.SCurve, *g, g->name().toStdString());
    EXPECT_GE(curve.SCurve->xAxis->range().upper, 7.0);
    test::ExpectRedPointsAndLinePainted(*curve.SCurve, *curve.Series2, *curve.Series1);
    curve.close();

    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
    form.reset();
    EXPECT_EQ(test::ReadFileBytes(file), bytes) << "opening the example changes nothing in it";
}

// Whether the segment from a to b passes through the box, sampled finely along its length.
bool SegmentMeetsBox(report::Point a, report::Point b, const report::Rect& box) {
    constexpr int kSteps = 2000;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        if (box.Contains(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t)) return true;
    }
    return false;
}

TEST(ExampleRun, TheReportsStandardCurveStatisticsCoverNeitherTheLineNorThePoints) {
    auto form = OpenExample();
    ASSERT_FALSE(::testing::Test::HasFailure());
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    QAction* item = form->Item("CreateReport_submenu");
    ASSERT_NE(item, nullptr);
    std::shared_ptr<const report::PreparedReport> pages;
    frame.RunReportForm = [&](TForm_Report& report) {
        EXPECT_EQ(report.Report.ReportMethod, 1);
        report.show();
        ASSERT_TRUE(test::WaitUntil([&] { return report.Preparations() >= 1 && report.Panel3->isEnabled(); }, 60000));
        if (!report.StandartCurve_view->isChecked()) {
            report.StandartCurve_view->click();
            ASSERT_TRUE(test::WaitUntil([&] { return report.Panel3->isEnabled(); }, 60000));
        }
        pages = report.Prepared();
        report.close();
    };
    item->trigger();
    ASSERT_TRUE(pages);
    const auto curves = pages->Find("Picture_SC");
    ASSERT_EQ(curves.size(), 1u);
    const report::PreparedObject& curve = *curves[0].second;
    ASSERT_TRUE(curve.Vector);
    const report::Drawing& drawing = *curve.Vector;
    const double sx = curve.ContentBox.Width / drawing.Width, sy = curve.ContentBox.Height / drawing.Height;
    auto onPaper = [&](report::Point p) { return report::Point{curve.ContentBox.Left + p.X * sx, curve.ContentBox.Top + p.Y * sy}; };

    // The standards' marks (red) and the fitted line, as the picture draws them.
    std::vector<report::Rect> marks;
    std::vector<std::pair<report::Point, report::Point>> segments;
    for (const report::DrawOp& op : drawing.Ops) {
        if (op.Kind == report::DrawKind::Ellipse) {
            const report::Point a = onPaper({op.Box.Left, op.Box.Top});
            marks.push_back({a.X, a.Y, op.Box.Width * sx, op.Box.Height * sy});
        } else if (op.Kind == report::DrawKind::Polyline && op.Stroke.Width >= 1.0 && op.Clip && op.Points.size() >= 2) {
            for (std::size_t i = 1; i < op.Points.size(); ++i) segments.emplace_back(onPaper(op.Points[i - 1]), onPaper(op.Points[i]));
        }
    }
    ASSERT_GE(marks.size(), 10u) << "the ten standards";
    ASSERT_FALSE(segments.empty()) << "the fitted line";

    for (const char* name : {"Memo27", "Memo28", "Memo47", "Memo48", "Memo49", "Memo50"}) {
        SCOPED_TRACE(name);
        const auto found = pages->Find(name);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].first, curves[0].first) << "on the curve's page";
        const report::Rect box = found[0].second->Box;
        for (const report::Rect& m : marks)
            EXPECT_FALSE(m.Left < box.Right() && box.Left < m.Right() && m.Top < box.Bottom() && box.Top < m.Bottom())
                << "a point at " << m.Left << "," << m.Top << " under the box at " << box.Left << "," << box.Top;
        for (const auto& [a, b] : segments)
            EXPECT_FALSE(SegmentMeetsBox(a, b, box)) << "the line from " << a.X << "," << a.Y << " to " << b.X << "," << b.Y;
    }
    // The R² line reads as the standard-curve window writes it: the letter, its raised 2, the
    // window's sign and value.
    frame.StCurve_ToolButton->click();
    TStandartCurve_Form& window = *frame.StandartCurve_Form;
    ASSERT_TRUE(test::WaitUntil([&] { return window.isVisible() && !window.R_2_value->text().isEmpty(); }));
    ASSERT_EQ(window.Label4->text(), "2");
    const QString shown = window.Label3->text() + QString::fromUtf8("²") + window.R_2_value->text();
    const std::string printed = pages->Texts("Memo49").at(0) + " " + pages->Texts("Memo50").at(0);
    EXPECT_EQ(printed, shown.toStdString());
    window.close();
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

}  // namespace
}  // namespace lumora
