// The readings of a result file as the load corrects them before the analysis: the crosstalk of
// the dyes by the file's own table, and curves that fall as the product grows mirrored. The
// files come from the writer; the load and the analysis are the program's.
#include <gtest/gtest.h>

#include "analysable_run.h"
#include "analysis/analysis_driver.h"
#include "analysis/analysis_tests.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using test::Program;

struct Analysed {
    std::unique_ptr<Program> p = std::make_unique<Program>();
    int ValidIn(int channel, int from, int to) const {
        int valid = 0;
        for (int t = from; t < to; ++t) valid += p->frame.ChannelValid[static_cast<std::size_t>(p->frame.Cell(channel, t))] != 0;
        return valid;
    }
};

// The file loaded with the settings and analysed with the baseline on (no fit, no normalisation).
Analysed LoadAndAnalyse(const test::SampleRun& run, const LoadSettings& settings) {
    test::TempDir dir;
    const auto file = dir / "run.r96";
    test::WriteFileBytes(file, BuildResultFileBytes(test::SavingSource(run)).bytes);
    Analysed a;
    LoadRequest request;
    request.Path = file;
    request.ProgramVersion = 8.3;
    request.Settings = settings;
    const LoadOutcome outcome = LoadResultFile(request, a.p->Targets());
    EXPECT_TRUE(outcome.Ok()) << outcome.Problem;
    AnalysisRequest analysis;
    analysis.Settings.Current_Analysis = 2;
    analysis.Settings.BaseLine_On = true;
    analysis.Settings.Fit_On = false;
    analysis.Settings.ANorm_On = false;
    analysis.Settings.Cp_Method = false;
    analysis.Settings.FilterRawData = false;
    analysis.Tests = SnapshotTests(a.p->tests, a.p->count);
    analysis.Crosstalk = a.p->state.Crosstalk;
    EXPECT_TRUE(Make_Analysis(a.p->frame, a.p->run, nullptr, analysis).Ran);
    return a;
}

TEST(LoadedRunCorrections, TheFilesDyeTableTakesTheLeakedFamLightOutOfTheHexChannel) {
    test::AnalysableRun spec;
    spec.TypeFluor = 0x11;       // Fam and Hex targets
    spec.RisingChannels = 0x1;   // the product shows in Fam only
    test::SampleRun run = test::AnalysableSampleRun(spec);
    // The instrument sees a tenth of the Fam signal in the Hex channel, and the file's dye table
    // says so.
    for (int m = 0; m < spec.Cycles; ++m)
        for (int t = 0; t < spec.UsedTubes; ++t) {
            const int fam = run.Run.Raw(m * 5, t) - run.Run.Header(m * 5, 4);
            run.Run.Raw(m * 5 + 1, t) += static_cast<std::int32_t>(0.1 * fam);
        }
    ResultDevice& device = run.Content.Device;
    device.SpectralTable = DefaultSpectralTable();
    for (CORRELATION_CROSSTALK& dye : device.SpectralTable)
        if (dye.Name == "Fam") dye.Coefficients[1] = 0.1;
    for (auto& well : device.CrossTalkMatrix) well.fill(1.0);

    struct Case {
        bool Corrected;
        int HexValid;  // of the rising tubes
    };
    for (const Case c : {Case{false, spec.PositiveTubes}, Case{true, 0}}) {
        LoadSettings settings;
        settings.UseCrossTalk = c.Corrected;
        const Analysed a = LoadAndAnalyse(run, settings);
        EXPECT_EQ(a.ValidIn(0, 0, spec.PositiveTubes), spec.PositiveTubes) << c.Corrected;
        EXPECT_EQ(a.ValidIn(1, 0, spec.PositiveTubes), c.HexValid) << c.Corrected;
        EXPECT_EQ(a.ValidIn(0, spec.PositiveTubes, spec.UsedTubes), 0) << c.Corrected;
    }
}

TEST(LoadedRunCorrections, CurvesThatFallAreMirroredWhenTheRunIsANegativePcr) {
    const test::AnalysableRun spec;
    test::SampleRun run = test::AnalysableSampleRun(spec);
    // The signal falls from 4000 by as much as the product grows.
    for (int line = 0; line < run.Counts.LinesCount; ++line)
        for (int t = 0; t < spec.UsedTubes; ++t) {
            const std::int32_t dark = run.Run.Header(line, 4);
            run.Run.Raw(line, t) = dark + 4000 - (run.Run.Raw(line, t) - dark);
        }
    struct Case {
        bool Negative;
        int Valid;  // of the tubes whose signal fell
    };
    for (const Case c : {Case{false, 0}, Case{true, spec.PositiveTubes}}) {
        LoadSettings settings;
        settings.NegativePcr = c.Negative;
        const Analysed a = LoadAndAnalyse(run, settings);
        EXPECT_EQ(a.ValidIn(0, 0, spec.PositiveTubes), c.Valid) << c.Negative;
        EXPECT_EQ(a.ValidIn(0, spec.PositiveTubes, spec.UsedTubes), 0) << c.Negative;
    }
}

}  // namespace
}  // namespace lumora
