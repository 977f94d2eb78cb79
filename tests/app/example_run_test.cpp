// The example run installed with the program's data: a whole 96-well run of a quantitative test
// made on the simulated instrument, opened from the command line in archive mode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/plot_checks.h"
#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/main_state.h"
#include "shell/preferences_registry.h"
#include "shell/well_names.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/standart_curve_form.h"

namespace lumora {
namespace {

TEST(ExampleRun, TheInstalledRunOpensInArchiveModeWithItsStandardsCurveAndControls) {
    test::ResetProgramState();
    test::PrepareProgramFolder();
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
    registry.WriteString("AutoStart_Analysis", "yes");
    const std::filesystem::path file = platform::InstalledDataDir() / "Example_96.r96";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::string bytes = test::ReadFileBytes(file);

    auto form = std::make_unique<TMainForm>(std::vector<std::string>{file.string()});
    ASSERT_TRUE(form->Constructed());
    bool shown = false;
    QObject::connect(form.get(), &TMainForm::FirstShowDone, [&] { shown = true; });
    form->show();
    ASSERT_TRUE(test::WaitUntil([&] { return shown; }));
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(test::WaitUntil([&] { return frame.Analysed(); }, 60000));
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

}  // namespace
}  // namespace lumora
