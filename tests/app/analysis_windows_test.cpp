// The windows around the analysis chart opened from their commands on runs of the assay
// families: what they draw of the loaded run, and when they close.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <cmath>

#include "app/result_pages_fixture.h"
#include "app/ui_helpers.h"
#include "workspace/ui/standart_curve_form.h"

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
