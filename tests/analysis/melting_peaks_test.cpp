/*
 * Checks how melting peaks are found in derivative curves and how peak temperatures or Ct values
 * become genotype verdicts. Bell-shaped curves with a known centre are passed to the peak
 * refinement directly or placed in the run buffers of a small frame, from which the search writes
 * peaks and heights back to the frame. The genotype tests then compare those peaks with a test's
 * expected temperatures, while the two-dye tests skip the curves and set Ct values by hand. In
 * both the peak and the Ct results, -1 stands for nothing found.
 */
#include "analysis/melting_peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace lumora {
namespace {

// With the defaults, 40 points run from 65.0 to 84.5, so the peak centres used below lie well
// inside the range.
std::vector<double> Temperatures(int n, double start = 65.0, double step = 0.5) {
    std::vector<double> t;
    for (int j = 0; j < n; ++j) t.push_back(start + j * step);
    return t;
}

// A Gaussian with its maximum, height, at centre; width is the standard deviation, so the curve
// has dropped to about 61 % of the height 1.2 degrees away.
std::vector<double> Peak(const std::vector<double>& t, double centre, double height, double width = 1.2) {
    std::vector<double> y;
    for (double T : t) y.push_back(height * std::exp(-(T - centre) * (T - centre) / (2 * width * width)));
    return y;
}

TEST(RefineMeltingPeak, ClearPeakIsFoundOneGridStepPastTheMaximum) {
    const auto t = Temperatures(40);
    const auto y = Peak(t, 78.3, 12.0);
    double height = 0.0;
    // 78.5 is the grid point nearest to the true centre of 78.3. The refinement has to move off
    // the grid to come closer, and it returns the peak's value through height.
    const double T = RefineMeltingPeak(t.data(), y.data(), 40, 5.0, height, 78.5);
    EXPECT_NEAR(T, 78.3, 0.15);
    // The lower bound is tighter than the upper one because the result may fall a little past the
    // maximum but hardly before it.
    EXPECT_GT(T, 78.3 - 0.05);
    EXPECT_NEAR(height, 12.0, 0.1);
}

TEST(RefineMeltingPeak, FlatOrLowCurvesHaveNoPeak) {
    const auto t = Temperatures(40);
    double height = 0.0;
    // A well-shaped peak of height 4 stays under the limit of 5 and is refused just like the flat
    // curve.
    const auto low = Peak(t, 78.3, 4.0);
    EXPECT_EQ(RefineMeltingPeak(t.data(), low.data(), 40, 5.0, height, 78.5), -1.0);
    const std::vector<double> flat(40, 3.0);
    EXPECT_EQ(RefineMeltingPeak(t.data(), flat.data(), 40, 5.0, height, 78.5), -1.0);
    EXPECT_EQ(height, -1.0);
}

TEST(RefineMeltingPeak, FallingTemperaturesAreTurnedRound) {
    auto t = Temperatures(40);
    auto y = Peak(t, 74.0, 20.0);
    // Both arrays are reversed together so that each temperature keeps its own value.
    std::reverse(t.begin(), t.end());
    std::reverse(y.begin(), y.end());
    double height = 0.0;
    EXPECT_NEAR(RefineMeltingPeak(t.data(), y.data(), 40, 5.0, height, 74.0), 74.0, 0.15);
}

// A small run with the parts the melting functions need. The context holds pointers to this
// object's own run, tests and view, so a Frame must stay where it was built: after a move the
// pointers would still lead to the old object.
struct Frame {
    std::unique_ptr<AnalysisFrameData> frame = std::make_unique<AnalysisFrameData>();
    RunBuffers run;
    std::vector<AnalysisTest> tests{AnalysisTest{}};
    ResultViewState view;
    MeltingContext context;
    explicit Frame(int tubes = 4, int points = 40) {
        frame->TubeCount = tubes;
        frame->McPointsCount = points;
        AllocRunBuffers(run, tubes, 5, 1, points);
        run.McTemp = Temperatures(points);
        context = MeltingContext{&run, &tests, &view, "Invalid"};
    }
    void SetDerivative(int channel, int tube, const std::vector<double>& y) {
        // Curves are stored channel by channel, and tube by tube within a channel. With 4 tubes of
        // 40 points, channel 1 of tube 0 starts at (1 * 4 + 0) * 40 = 160. A y longer than the
        // point count would run into the next curve.
        std::copy(y.begin(), y.end(), run.McDerivative.begin() + static_cast<std::ptrdiff_t>((channel * frame->TubeCount + tube) * frame->McPointsCount));
    }
};

TEST(MeltingPeaks, MaximumAtAnEndGivesNoPeak) {
    Frame f;
    const auto t = Temperatures(40);
    f.SetDerivative(0, 0, Peak(t, 78.0, 30.0));
    std::vector<double> rising(40);
    for (int j = 0; j < 40; ++j) rising[static_cast<std::size_t>(j)] = j;
    // The largest value is the last point, with no falling side after it, so it cannot count as a
    // peak however high it is.
    f.SetDerivative(0, 1, rising);
    FindMeltingPeaks(*f.frame, f.context, 0);
    EXPECT_NEAR(f.frame->McPeaks[0][0][0], 78.0, 0.15);
    EXPECT_EQ(f.frame->McPeaks[1][0][0], -1.0);
    EXPECT_EQ(f.frame->McPeaks[0][0][1], -1.0);
}

TEST(MeltingPeaks, NegatedDerivativeWhenAsked) {
    Frame f;
    const auto t = Temperatures(40);
    auto y = Peak(t, 71.0, 30.0);
    for (double& v : y) v = -v;
    f.SetDerivative(0, 0, y);
    // The stored curve is a dip of -30; the flag turns it round, which is why the height below is
    // expected as +30.
    f.view.NegativeDerivative = true;
    FindMeltingTemperature(*f.frame, f.context, 0);
    EXPECT_NEAR(f.frame->CtValue[0], 71.0, 0.15);
    EXPECT_NEAR(f.frame->McPeakHeight[0][0][0], 30.0, 0.5);
    EXPECT_EQ(f.frame->ConcValue[0], -1.0);
}

TEST(TempWindows, ClassifyByExpectedTemperatures) {
    // Three pairs of expected temperatures, one per verdict 0, 1 and 2. The peaks 79.2 and 79.5
    // are within 1.5 of the third pair, 80 and 80, but 79.5 is 4.5 away from the 75 of the first.
    const double windows[6] = {80, 75, 75, 80, 80, 80};
    const double peaks[2] = {79.2, 79.5};
    EXPECT_EQ(ClassifyByTempWindows(windows, peaks, true, false, 1.5, 1.5), 2);
    const double far[2] = {70.0, 70.0};
    EXPECT_EQ(ClassifyByTempWindows(windows, far, true, false, 1.5, 1.5), -1);
    EXPECT_EQ(ClassifyByTempWindows(windows, peaks, false, false, 1.5, 1.5), -1);
    // One zero temperature is enough for -1, although the third pair would still match.
    const double zero[6] = {0, 75, 75, 80, 80, 80};
    EXPECT_EQ(ClassifyByTempWindows(zero, peaks, true, false, 1.5, 1.5), -1);
    // Differences: 5, -5 and 0 against the peaks' -0.3.
    EXPECT_EQ(ClassifyByTempWindows(windows, peaks, false, true, 1.0, 1.5), 2);
    // Each row of four belongs to one verdict, the first two values for set one and the last two
    // for set two. Peaks 75.3 and 80.2 match 75 and 80 in row 1, and 70.1 and 72.4 match 70 and 72
    // in row 2.
    const double sets[12] = {80, 75, 60, 60, 75, 80, 60, 60, 80, 80, 70, 72};
    const double fourPeaks[4] = {75.3, 80.2, 70.1, 72.4};
    EXPECT_EQ(ClassifyTwoSetsByTempWindows(sets, fourPeaks, true, false, 1.5, 1.5), "1\r\n2\r\n");
}

TEST(TempWindows, WindowOutsideTheRangeGivesQuestionMarkForTheTube) {
    Frame f;
    const auto t = Temperatures(40);
    f.SetDerivative(0, 0, Peak(t, 76.0, 30.0));
    f.SetDerivative(1, 0, Peak(t, 80.0, 30.0));
    f.tests[0].Temperature_Mutation = {76, 80, 70, 70, 76, 70};
    f.tests[0].Use_Abs = true;
    CallMeltingGenotype(*f.frame, f.context, 7);
    EXPECT_EQ(f.frame->McGenotype[0], "+");
    // The changed value belongs to the second pair, while the peaks match the first; a temperature
    // out of range still voids the tube's verdict.
    f.tests[0].Temperature_Mutation[3] = 101.0;
    CallMeltingGenotype(*f.frame, f.context, 7);
    EXPECT_EQ(f.frame->McGenotype[0], "?");
}

TEST(TempWindows, ControlChannelCpAboveTheLimitInvalidatesTheVerdict) {
    Frame f;
    const auto t = Temperatures(40);
    f.SetDerivative(0, 0, Peak(t, 76.0, 30.0));
    f.SetDerivative(1, 0, Peak(t, 80.0, 30.0));
    f.tests[0].Temperature_Mutation = {76, 80, 70, 70, 60, 60};
    f.tests[0].Use_Abs = true;
    f.tests[0].Type_Fluor = 0x2001;  // channel 3 is the internal control
    f.tests[0].Cp_melting = 30.0;
    // The index is channel 3 times 4 tubes plus tube 0. A Cp of 31 is above the limit of 30, so
    // the text given in the context replaces the verdict that the peaks would earn.
    f.frame->CpValue[static_cast<std::size_t>(3 * 4 + 0)] = 31.0;
    CallMeltingGenotype(*f.frame, f.context, 7);
    EXPECT_EQ(f.frame->McGenotype[0], "Invalid");
    f.frame->CpValue[static_cast<std::size_t>(3 * 4 + 0)] = 25.0;
    CallMeltingGenotype(*f.frame, f.context, 7);
    EXPECT_EQ(f.frame->McGenotype[0], "+");
}

TEST(TwoDyeCall, VerdictsFromTheCtDifference) {
    struct Case {
        double fam, hex;
        const char* verdict;
        const char* note;
    };
    // A difference of 1 counts as both, 3 as undecided, and 6 goes to the dye with the lower Ct.
    // If one Ct is missing, the note gives the distance to the 40 cycles of the run: 40 - 30 gives
    // >10 and 40 - 38 gives >2.
    const Case cases[] = {
        {25.0, 26.0, "+-", "1.0"}, {25.0, 28.0, "?", "3.0"}, {25.0, 31.0, "++", "6.0"},
        {31.0, 25.0, "--", "6.0"}, {30.0, -1.0, "++", ">10"}, {38.0, -1.0, "+?", ">2"},
        {-1.0, 37.0, "?-", ">3"},
    };
    for (const auto& c : cases) {
        auto frame = std::make_unique<AnalysisFrameData>();
        frame->TubeCount = 1;
        frame->AmpPointsCount = 40;
        frame->CtValue[0] = c.fam;
        frame->CtValue[1] = c.hex;
        CombineMeltingVerdicts(*frame, 1);
        EXPECT_EQ(frame->McGenotype[0], c.verdict) << c.fam << " " << c.hex;
        EXPECT_EQ(frame->McGenotypeNote[0], c.note) << c.fam << " " << c.hex;
    }
    auto frame = std::make_unique<AnalysisFrameData>();
    frame->TubeCount = 1;
    CombineMeltingVerdicts(*frame, 1);
    EXPECT_EQ(frame->McGenotype[0], "??");
    // A second argument of 0 clears the verdict left by the call before.
    CombineMeltingVerdicts(*frame, 0);
    EXPECT_EQ(frame->McGenotype[0], "");
}

TEST(RoundToHalf, HalvesThenTenths) {
    EXPECT_DOUBLE_EQ(RoundToHalf(27.26), 27.5);
    EXPECT_DOUBLE_EQ(RoundToHalf(27.24), 27.0);
    // Doubled, this is exactly 54.5, a tie that goes to the even 54 and so to 27.0; rounding ties
    // upwards would give 27.5.
    EXPECT_DOUBLE_EQ(RoundToHalf(27.25), 27.0);
}

}  // namespace
}  // namespace lumora
