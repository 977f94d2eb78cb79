// Melting-curve stages of the run: smoothing, the kind-768 genotype by reference curves and the
// kind-784 genotype against standards through the Skelvane library.
#include "analysis/melting_genotype.h"
#include "analysis/melting_stage.h"
#include "analysis/svd_library.h"
#include "analysis/support/synthetic_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace lumora {
namespace {

constexpr double kLow = 72.0;   // "-" allele
constexpr double kHigh = 79.0;  // "+" allele

// Builds the curve of one sample type. The codes are shared by the whole file: the bench gives
// tube t the code t % 3, and the kind-784 standards are stored in the same order. A code outside 0
// to 2 sets no peak.
test::SyntheticMeltCurve Genotype(int code, double height) {
    test::SyntheticMeltCurve m;
    m.Width = 0.8;
    // A rising background keeps the derivative above zero, where the correlation of the
    // automatic genotype counts it.
    m.BackgroundSlope = 2.0;
    if (code == 0) m.Peaks = {{kHigh, height}, {kLow, height}};  // "+-"
    if (code == 1) m.Peaks = {{kHigh, height}};                  // "+"
    if (code == 2) m.Peaks = {{kLow, height}};                   // "-"
    return m;
}

// The stages leave their results in run.Frame and run.Buffers, so a test fills settings and tests
// first, calls Run, and then reads the results from the same bench.
struct MeltBench {
    test::SyntheticRun run;
    AnalysisSettings settings;
    std::vector<AnalysisTest> tests;
    // With the defaults, 60 points run from 62.0 in steps of 0.5 up to 91.5, which covers both
    // allele peaks, and 12 tubes give four of each genotype.
    explicit MeltBench(int points = 60, int tubes = 12)
        : run([&] {
              test::SyntheticRunSpec spec;
              spec.Tubes = tubes;
              spec.Cycles = 20;
              spec.McPoints = points;
              spec.McStart = 62.0;
              spec.McStep = 0.5;
              // Channel 0 gains one unit of height per tube, so tube 4 is a "+" of height 34,
              // while another channel stays at 25 in every tube.
              spec.Melt = [](int channel, int tube) { return Genotype(tube % 3, channel == 0 ? 30.0 + tube : 25.0); };
              return test::MakeSyntheticRun(spec);
          }()) {
        settings.SvdLibraryPath = std::filesystem::path(LUMORA_TEST_LIB_DIR) / "libSkelvane.so";
    }
    // Temperatures of the fine grid, three per measured step, so that references sampled on them
    // line up with the tubes' fine curves. For 60 points it returns 180 values, from 62.0 to about
    // 91.83. It needs at least two measured points, because the step is taken from the first two.
    std::vector<double> FineTemps() const {
        std::vector<double> t;
        const int fine = 3 * run.Frame->McPointsCount;
        const double h = (run.Buffers.McTemp[1] - run.Buffers.McTemp[0]) / 3.0;
        for (int j = 0; j < fine; ++j) t.push_back(run.Buffers.McTemp[0] + j * h);
        return t;
    }
    MeltingStageOutput Run(int threads = 2) {
        WorkerPool pool(threads);
        return RunMeltingStages(*run.Frame, run.Buffers, settings, tests, pool, {});
    }
};

std::string Text(const std::vector<double>& values) { return FormatStandardText(values.data(), static_cast<int>(values.size())); }

TEST(MeltingStage, SmoothsCurvesAndFillsTheFineGrid) {
    MeltBench b;
    b.tests.resize(1);
    const auto out = b.Run();
    EXPECT_TRUE(out.Messages.empty());
    const auto& f = *b.run.Frame;
    ASSERT_EQ(f.McFinePointsCount, 180);
    EXPECT_DOUBLE_EQ(f.McFineTemp[3], 62.5);
    // Tube 1 is homozygous "+": its derivative peaks near 79 degrees.
    const double* d = b.run.Buffers.McDerivative.data() + 1 * 60;
    // The pointer difference is the point index. 79 degrees lies at index (79 - 62) / 0.5 = 34,
    // and the tolerance of 0.6 accepts one grid step to either side.
    const int peak = static_cast<int>(std::max_element(d, d + 60) - d);
    EXPECT_NEAR(b.run.Buffers.McTemp[static_cast<std::size_t>(peak)], kHigh, 0.6);
    EXPECT_NEAR(d[peak], 31.0, 3.0);
}

TEST(MeltingStage, FewerThanFourPointsSkipTheStageWithAMessage) {
    MeltBench b(3);
    b.tests.resize(1);
    const auto out = b.Run();
    // This check has to be fatal, since the next line reads Messages[0], which an empty list does
    // not have.
    ASSERT_EQ(out.Messages.size(), 1u);
    EXPECT_EQ(out.Messages[0].Key, "MeltingPointsTooFew_str");
    EXPECT_EQ(b.run.Frame->McFinePointsCount, 0);
}

// Both benches come from the same specification, so a difference can only stem from the settings.
// The comparison is exact: zero areas must leave the values untouched, not merely close.
TEST(MeltingStage, EdgeTreatmentWithZeroAreasChangesNothing) {
    MeltBench plain;
    MeltBench treated;
    plain.tests.resize(1);
    treated.tests.resize(1);
    treated.settings.FirstPointMC = true;
    treated.settings.McFirstArea = 0;
    treated.settings.McLastArea = 0;
    plain.Run();
    treated.Run();
    EXPECT_EQ(plain.run.Buffers.McDerivative, treated.run.Buffers.McDerivative);
    EXPECT_EQ(plain.run.Frame->McFineDerivative, treated.run.Frame->McFineDerivative);
}

// References of the automatic genotype: the fine derivatives of the pure sample types.
AnalysisTest AutoTest(const std::vector<double>& fineTemps) {
    AnalysisTest test;
    test.TestKind = 768;
    auto& mc = test.MeltCurve_auto;
    // The slot order here is not the code order of Genotype: slots 0, 1 and 3 take codes 1, 2 and
    // 0, and slot 2 takes a foreign curve.
    mc.Texts[0] = Text(test::MeltDerivative(Genotype(1, 30), fineTemps));
    mc.Texts[1] = Text(test::MeltDerivative(Genotype(2, 30), fineTemps));
    test::SyntheticMeltCurve other;
    // A peak at 66 belongs to neither allele, so no tube of the bench should match this reference.
    other.Peaks = {{66.0, 30.0}};
    other.BackgroundSlope = 2.0;
    mc.Texts[2] = Text(test::MeltDerivative(other, fineTemps));
    mc.Texts[3] = Text(test::MeltDerivative(Genotype(0, 30), fineTemps));
    mc.P = 0.7;
    mc.Q = 0.03;
    mc.Channel = 0;
    return test;
}

// The references have height 30 while the tubes range from 30 to 41, so the verdict must depend on
// the shape and position of the peaks, not on their height.
TEST(MeltingStage, AutomaticGenotypeByReferenceCurves) {
    MeltBench b;
    b.tests = {AutoTest(b.FineTemps())};
    b.Run();
    const auto& f = *b.run.Frame;
    for (int t = 0; t < 12; ++t) {
        const char* expected = t % 3 == 0 ? "+-" : t % 3 == 1 ? "+" : "-";
        EXPECT_EQ(f.McAutoGenotype[static_cast<std::size_t>(t)], expected) << t;
        EXPECT_EQ(f.McGenotype[static_cast<std::size_t>(t)], expected) << t;
    }
}

TEST(MeltingStage, EmptyReferenceGivesNoVerdict) {
    MeltBench b;
    b.tests = {AutoTest(b.FineTemps())};
    // Blank text counts as an empty reference. Tube 1 is a plain "+" whose own reference in slot 0
    // is still present, yet the one missing reference is enough to withhold the verdict.
    b.tests[0].MeltCurve_auto.Texts[2] = "  ";
    b.Run();
    EXPECT_EQ(b.run.Frame->McAutoGenotype[1], "?");
}

// Slots 0 to 2 hold the channel-0 standards and slots 3 to 5 those of channel 1, at the height of
// 25 that the bench gives that channel. The mask has one bit per channel: 1 selects channel 0, 2
// selects channel 1 and 3 selects both.
AnalysisTest StandardsTest(const std::vector<double>& fineTemps, int mask) {
    AnalysisTest test;
    test.TestKind = 784;
    auto& mc = test.MeltCurve_auto;
    for (int g = 0; g < 3; ++g) {
        mc.Texts[static_cast<std::size_t>(g)] = Text(test::MeltDerivative(Genotype(g, 30), fineTemps));
        mc.Texts[static_cast<std::size_t>(3 + g)] = Text(test::MeltDerivative(Genotype(g, 25), fineTemps));
    }
    mc.P = 0.4;
    mc.R = 0.6;
    mc.ChannelMask = mask;
    return test;
}

TEST(MeltingStage, GenotypeAgainstStandardsAndRefinementLeftToTheCaller) {
    MeltBench b;
    b.tests = {StandardsTest(b.FineTemps(), 1)};
    const std::string before = b.tests[0].MeltCurve_auto.Texts[1];
    const auto out = b.Run();
    EXPECT_TRUE(out.Messages.empty());
    const auto& f = *b.run.Frame;
    for (int t = 0; t < 12; ++t) {
        const char* expected = t % 3 == 0 ? "+-" : t % 3 == 1 ? "+" : "-";
        EXPECT_EQ(f.McGenotype[static_cast<std::size_t>(t)], expected) << t;
        // Standards are stored by code, so the tube's own standard is column t % 3; its match must
        // exceed the 0.4 set as P.
        EXPECT_GT(f.McStdMatch[static_cast<std::size_t>(t)][static_cast<std::size_t>(t % 3)], 0.4) << t;
    }
    // Every group has four tubes: each of the three channel-0 standards is refined from the
    // best-matching tube, and only reported; the tests given to the run are not rewritten.
    ASSERT_EQ(out.Refinements.size(), 3u);
    for (const auto& r : out.Refinements) {
        EXPECT_EQ(r.Test, 0);
        // A standard may only be refined from a tube of its own genotype: standard 1, for example,
        // from tube 1, 4, 7 or 10.
        EXPECT_EQ(r.SourceTube % 3, r.Standard);
        EXPECT_FALSE(r.Text.empty());
    }
    EXPECT_EQ(b.tests[0].MeltCurve_auto.Texts[1], before);
}

TEST(MeltingStage, TwoChannelGenotypeIsNotRefined) {
    MeltBench b;
    b.tests = {StandardsTest(b.FineTemps(), 3)};
    const auto out = b.Run();
    EXPECT_TRUE(out.Refinements.empty());
    EXPECT_EQ(b.run.Frame->McGenotype[2], "-");
}

TEST(MeltingStage, StandardsOfUnequalLengthAreTrimmedToTheShortest) {
    MeltBench b;
    b.tests = {StandardsTest(b.FineTemps(), 1)};
    auto& texts = b.tests[0].MeltCurve_auto.Texts;
    auto temps = b.FineTemps();
    // 150 fine points end near 86.83 degrees, so the short standard still contains both allele
    // positions. Only the call for tube 1 is checked here; the next test pins down the lengths.
    temps.resize(150);
    const auto shortStandard = test::MeltDerivative(Genotype(2, 30), temps);
    texts[2] = Text(shortStandard);
    b.Run();
    EXPECT_EQ(b.run.Frame->McGenotype[1], "+");
}

TEST(MeltingStage, FirstStandardOfAnotherLengthSetsTheLengthOfAllFourCurves) {
    // The tube's curve has 180 fine points, the first standard 170: all four curves take 170
    // values, so the tube's curve is cut and a shorter second standard (160) is padded with
    // zeros, not the others cut to it.
    MeltBench b(60, 3);  // one tube per genotype: no refinement, one pass
    b.tests = {StandardsTest(b.FineTemps(), 1)};
    auto temps = b.FineTemps();
    auto& texts = b.tests[0].MeltCurve_auto.Texts;
    // Shrinking keeps the leading temperatures, so the lengths have to be taken in falling order.
    // Growing the vector back from 160 to 170 would append zeros instead of temperatures.
    temps.resize(170);
    texts[0] = Text(test::MeltDerivative(Genotype(0, 30), temps));
    texts[2] = Text(test::MeltDerivative(Genotype(2, 30), temps));
    temps.resize(160);
    texts[1] = Text(test::MeltDerivative(Genotype(1, 30), temps));
    const auto out = b.Run();
    ASSERT_TRUE(out.Messages.empty());
    ASSERT_TRUE(out.Refinements.empty());

    SvdLibrary library(b.settings.SvdLibraryPath);
    // The function pointer used below is only meaningful once the library is loaded, so the test
    // stops here otherwise.
    ASSERT_EQ(library.State(), SvdLibrary::Status::Loaded);
    const auto& f = *b.run.Frame;
    for (int t = 0; t < 3; ++t) {
        const double* fine = f.McFineDerivative.data() + static_cast<std::size_t>(t) * 180;
        std::vector<double> curve(fine, fine + 170);
        // The curves are handed over through non-const pointers, so they are loaded afresh for
        // each tube and nothing the call might change carries over to the next one.
        auto standards = LoadStandardCurves(0, b.tests[0]);
        ASSERT_EQ(standards[1].size(), 160u);
        for (auto& s : standards) s.resize(170, 0.0);
        double resA[3] = {}, resB[3] = {}, resC[8] = {};
        library.MainSvd()(&curve, &standards[0], &standards[1], &standards[2], resA, resB, resC);
        for (int k = 0; k < 3; ++k) {
            // Equality is exact because the same function gets the same 170 values. Channel 0
            // fills columns 0 to 2 from resA and 6 to 8 from resB.
            EXPECT_EQ(f.McStdMatch[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)], resA[k]) << t << " " << k;
            EXPECT_EQ(f.McStdMatch[static_cast<std::size_t>(t)][static_cast<std::size_t>(6 + k)], resB[k]) << t << " " << k;
        }
        for (int k = 0; k < 8; ++k) EXPECT_EQ(f.McStdPoints[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)], resC[k]);
    }
}

TEST(MeltingStage, MissingLibraryIsReportedAndLeavesNoVerdicts) {
    MeltBench b;
    b.tests = {StandardsTest(b.FineTemps(), 1)};
    b.settings.SvdLibraryPath = std::filesystem::path(LUMORA_TEST_LIB_DIR) / "libNoSuchLibrary.so";
    const auto out = b.Run();
    ASSERT_EQ(out.Messages.size(), 1u);
    EXPECT_EQ(out.Messages[0].Text, "Impossible load Skelvane.dll!");
    // The genotype stays an empty string, unlike the "?" that the automatic genotype gives for an
    // empty reference.
    EXPECT_TRUE(b.run.Frame->McGenotype[0].empty());
}

TEST(MeltingGenotype, ShiftedCorrelationComparesOnlyFilledCells) {
    // The curve is the reference moved by four cells; the best shift must see them as one.
    std::vector<double> reference(60, 0.0);
    for (int j = 0; j < 60; ++j) reference[static_cast<std::size_t>(j)] = std::exp(-((j - 25) * (j - 25)) / 30.0) * 40.0 + 1.0;
    std::vector<double> curve(60, 1.0);
    // The peak moves from cell 25 to cell 29; cells 0 to 3 have no counterpart in the reference
    // and keep the floor of 1.0.
    for (int j = 4; j < 60; ++j) curve[static_cast<std::size_t>(j)] = reference[static_cast<std::size_t>(j - 4)];
    AnalysisTest test;
    EXPECT_NEAR(BestShiftedCorrelation(curve.data(), 60, reference, true, test), 1.0, 1e-12);
    EXPECT_LT(BestShiftedCorrelation(curve.data(), 60, reference, false, test), 0.9);
}

TEST(MeltingGenotype, StandardTextsKeepAShortLastValue) {
    AnalysisTest test;
    test.TestKind = 784;
    // Decimal comma and decimal point, tab and repeated spaces are all accepted. Slot 3 is the
    // first standard of channel 1, so it comes back as curves[0].
    test.MeltCurve_auto.Texts[3] = "1,5\t2.5  7";
    const auto curves = LoadStandardCurves(1, test);
    EXPECT_EQ(curves[0], (std::vector<double>{1.5, 2.5, 7.0}));
    test.TestKind = 768;
    EXPECT_TRUE(LoadStandardCurves(1, test)[0].empty());
}

TEST(MeltingGenotype, OneAndTwoChannelCalls) {
    AnalysisTest test;
    test.MeltCurve_auto.P = 0.4;
    test.MeltCurve_auto.R = 0.6;
    test.MeltCurve_auto.ChannelMask = 2;
    const double resA[6] = {0, 0, 0, 0.3, 0.9, 0.5};
    const double resB[6] = {0, 0, 0, 0.1, 0.2, 0.1};
    // Mask 2 reads entries 3 to 5, where 0.9 is the largest. The result is the index within the
    // channel, 1, and not the array position 4.
    EXPECT_EQ(GenotypeOneChannel(resA, resB, test), 1);
    test.MeltCurve_auto.ChannelMask = 0;
    EXPECT_EQ(GenotypeOneChannel(resA, resB, test), -1);

    test.MeltCurve_auto.ChannelMask = 3;
    const double agreeA[6] = {0.9, 0.5, 0.1, 0.8, 0.6, 0.1};
    const double agreeB[6] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    EXPECT_EQ(GenotypeTwoChannels(agreeA, agreeB, test), 0);
    // The channels disagree on the best; channel 1 has the wider margin.
    const double splitA[6] = {0.60, 0.58, 0.1, 0.5, 0.9, 0.1};
    // Channel 0 prefers index 0 by 0.60 - 0.58 = 0.02, channel 1 prefers index 1 by 0.9 - 0.5 =
    // 0.4, so index 1 is returned.
    EXPECT_EQ(GenotypeTwoChannels(splitA, agreeB, test), 1);
    const double noneA[6] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    EXPECT_EQ(GenotypeTwoChannels(noneA, agreeB, test), -1);
}

TEST(MeltingGenotype, PeakAreaCriterion) {
    std::vector<double> T, y;
    for (int j = 0; j < 100; ++j) {
        T.push_back(60.0 + 0.2 * j);
        const double a = j >= 20 && j <= 30 ? 10.0 : 0.0;  // first peak: height 10 over 2 degrees
        const double b = j >= 60 && j <= 64 ? 5.0 : 0.0;   // second peak: height 5 over 0.8 degrees
        y.push_back(a + b - 0.01);
    }
    // Clamping turns the -0.01 between the peaks into a flat zero baseline; the peaks themselves
    // stay at 9.99 and 4.99, so the areas below are rounded figures.
    for (double& v : y) v = v < 0 ? 0.0 : v;
    AnalysisTest test;
    test.MeltCurve_auto.b = 19;
    test.MeltCurve_auto.c = 21;
    test.MeltCurve_auto.a = 6;
    EXPECT_TRUE(PeakAreaCheck(T.data(), y.data(), 0, test, 100));   // area 20 > 19
    EXPECT_FALSE(PeakAreaCheck(T.data(), y.data(), 1, test, 100));  // area 20 not above 21
    EXPECT_TRUE(PeakAreaCheck(T.data(), y.data(), 3, test, 100));   // 20 / 4 below 6
    EXPECT_FALSE(PeakAreaCheck(T.data(), y.data(), 2, test, 100));
}

}  // namespace
}  // namespace lumora
