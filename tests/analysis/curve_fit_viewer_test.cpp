// The curve-fit viewer's reading of its data lines, its grid texts and a tube's candidates.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/curve_fit_viewer.h"

namespace lumora {
namespace {

// The index counts words, so spacing must not shift it. The blank after the first tab in the third
// case leaves 20 as word 1.
TEST(CurveFitViewer, ATubesValueIsTheWordAfterTheWordsOfTheTubesBefore) {
    EXPECT_EQ(DataLineValue("10\t20\t30\t", 0), 10);
    EXPECT_EQ(DataLineValue("10\t20\t30\t", 2), 30);
    EXPECT_EQ(DataLineValue("10\t 20\t30\t", 1), 20);
    // A tube beyond the values of the line reads 0.
    EXPECT_EQ(DataLineValue("10\t20\t", 5), 0);
    EXPECT_EQ(DataLineValue("", 0), 0);
}

// The record is filled by hand, so each text follows from one known number; relErr is a fraction
// shown as a percentage, and 0.0125 becomes 1.25.
TEST(CurveFitViewer, TheGridWritesEachFigureWithItsDecimalsAndLimits) {
    CandidateRecord r;
    r.SDM = 24.25;
    r.s = 17.0;
    r.chi2 = 1500.0;
    r.relErr = 0.0125;
    r.sigma = 2.5;
    r.E = 1.875;
    r.score = 3.0;
    r.FSDM = 640.4;
    std::array<std::string, 9> t = CandidateGridTexts(r);
    EXPECT_EQ(t[0], "24.2");  // halves to even
    EXPECT_EQ(t[1], "17");
    EXPECT_EQ(t[2], ">1000");
    EXPECT_EQ(t[3], "1.25");
    EXPECT_EQ(t[4], "2.50");
    EXPECT_EQ(t[5], "1.88");
    EXPECT_EQ(t[7], "640");
    EXPECT_EQ(t[8], "0.3");
    // The same record is reused with one field changed, which shows that the ninth text depends on
    // relErr too: it turns from a figure into a dash.
    r.relErr = 2.0;  // 200 %
    t = CandidateGridTexts(r);
    EXPECT_EQ(t[3], ">100");
    EXPECT_EQ(t[8], "-");
    EXPECT_EQ(std::string(CandidateGridHeaders()[0]), "Cp");
}

// LF, Depth and Eff are replaced while SF and PointStart pass through. Eff grows with the
// criterion: 4 gives 6 and 11 gives 10.
TEST(CurveFitViewer, TheAnalysisParametersFollowTheTubesCriterion) {
    ViewerFitControls c;
    c.SF = 12;
    c.PointStart = 3;
    c = AnalysisFitControls(c, 4);
    EXPECT_EQ(c.LF, 10);
    EXPECT_EQ(c.Depth, 6);
    EXPECT_EQ(c.Eff, 6);
    EXPECT_EQ(AnalysisFitControls(c, 11).Eff, 10);
    EXPECT_EQ(c.SF, 12);
    EXPECT_EQ(ViewerFitParams(c), (FitParams{10, 6, 12, 6, 3}));
}

// Writes one text line per cycle, with the tubes as tab-ended columns. Values are rounded to whole
// numbers, and tube1 must be at least as long as tube0 because tube0 sets the loop count.
std::vector<std::string> Lines(const std::vector<double>& tube0, const std::vector<double>& tube1) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < tube0.size(); ++i)
        lines.push_back(std::to_string(std::lround(tube0[i])) + "\t" + std::to_string(std::lround(tube1[i])) + "\t");
    return lines;
}

TEST(CurveFitViewer, ARisingCurveHasCandidatesAndAFlatOneNone) {
    std::vector<double> rising, flat;
    for (int i = 0; i < 40; ++i) {
        rising.push_back(200.0 + 1500.0 / (1.0 + std::exp((24.0 - i) / 1.6)) + 2.0 * std::sin(0.7 * i));
        flat.push_back(200.0 + 2.0 * std::sin(0.7 * i));
    }
    const std::vector<std::string> lines = Lines(flat, rising);
    const FitParams params = ViewerFitParams(AnalysisFitControls({}, 9));
    const ViewerTubeFit fit = FitViewerTube(lines, 1, params, {});
    ASSERT_EQ(fit.Y.size(), 40u);
    EXPECT_DOUBLE_EQ(fit.Y[30], static_cast<double>(std::lround(rising[30])));
    ASSERT_FALSE(fit.Candidates.empty());
    ASSERT_GE(fit.Best, 0);
    const CandidateRecord& best = fit.Candidates[static_cast<std::size_t>(fit.Best)];
    // The curve has its midpoint at 24 and a width of 1.6, so its SDM is expected near 24 - 1.317
    // * 1.6 = 21.9.
    EXPECT_GT(best.SDM, 18.0);
    EXPECT_LT(best.SDM, 26.0);
    const CandidateCurves curves = CandidateChartCurves(fit.Y, best);
    EXPECT_EQ(curves.Baselined.size(), 40u);
    EXPECT_DOUBLE_EQ(curves.Baselined[0], 0.0);
    ASSERT_TRUE(curves.Sdm);
    EXPECT_NEAR((*curves.Sdm)[1], SigmoidValue(best, best.SDM), 1e-9);
    EXPECT_EQ(static_cast<int>(curves.Tail.size()), 40 - curves.TailStart);

    // Tube 0 holds nothing but the ripple around 200, so the same parameters must give an empty
    // list and -1 as the best index.
    const ViewerTubeFit none = FitViewerTube(lines, 0, params, {});
    EXPECT_TRUE(none.Candidates.empty());
    EXPECT_EQ(none.Best, -1);
}

}  // namespace
}  // namespace lumora
