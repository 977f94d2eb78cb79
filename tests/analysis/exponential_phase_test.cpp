/*
 * Checks the search for the exponential phase of an amplification curve, from the choice of start
 * points to the two stage curves it writes. Most tests build a noisy sigmoid with known midpoint
 * and width, run FindExponentialPhase on it and compare the chosen record with those numbers. The
 * smaller steps, which are the bisection for Cp, the scoring of candidates and the writing of
 * stage curves, are also called directly with hand-made records. A best index of -1 means that no
 * candidate was chosen, so tests assert it is not negative before they index the list.
 */
#include "analysis/exponential_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumora {
namespace {

// The ripple repeats every five points and stays within 1.2 of the base. At i = x0 the sigmoid has
// reached a / 2, so x0 and b are the values a fit should return.
std::vector<double> Amplification(int n, double base, double a, double x0, double b) {
    std::vector<double> y;
    for (int i = 0; i < n; ++i) {
        // A small deterministic ripple keeps the baseline noise realistic.
        const double ripple = ((i * 7) % 5 - 2) * 0.6;
        y.push_back(base + ripple + a / (1.0 + std::exp((x0 - i) / b)));
    }
    return y;
}

const FitParams kParams = RunFitParams(9);

// The two criteria differ in the fourth field alone, 8 for 9 and 6 for 3.
TEST(ExponentialPhase, RunParamsFollowTheCriteria) {
    EXPECT_EQ(RunFitParams(9), (FitParams{10, 6, 9, 8, 5}));
    EXPECT_EQ(RunFitParams(3), (FitParams{10, 6, 9, 6, 5}));
}

// The outputs start at 7 and best at 5, so the checks fail if the early exit leaves the caller's
// buffers or index untouched.
TEST(ExponentialPhase, CurveOfOnesHasNoCandidate) {
    std::vector<double> y(40, 1.0), base(40, 7.0), fit(40, 7.0);
    std::vector<CandidateRecord> list;
    int best = 5;
    FindExponentialPhase(y.data(), 40, kParams, best, base.data(), fit.data(), &list, {});
    EXPECT_EQ(best, -1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(base, std::vector<double>(40, 0.0));
    EXPECT_EQ(fit, std::vector<double>(40, 0.0));
}

TEST(ExponentialPhase, TooShortCurveTriesNoStart) {
    auto y = Amplification(11, 100, 1000, 8, 1.2);  // n < 5 + 6 + 1
    std::vector<double> base(11), fit(11);
    std::vector<CandidateRecord> list;
    int best = 0;
    FindExponentialPhase(y.data(), 11, kParams, best, base.data(), fit.data(), &list, {});
    EXPECT_EQ(best, -1);
    EXPECT_TRUE(list.empty());
}

TEST(ExponentialPhase, FindsAndFitsTheExponentialPhase) {
    auto y = Amplification(45, 120, 2000, 24, 1.5);
    std::vector<double> base(45), fit(45);
    std::vector<CandidateRecord> list;
    int best = -1;
    FindExponentialPhase(y.data(), 45, kParams, best, base.data(), fit.data(), &list, {});
    ASSERT_GE(best, 0);
    const CandidateRecord& r = list[static_cast<std::size_t>(best)];
    EXPECT_NEAR(r.x0, 24.0, 0.5);
    EXPECT_NEAR(r.b, 1.5, 0.2);
    EXPECT_GE(r.sigma, 0.5);
    // 1.317 is ln(2 + sqrt(3)) rounded, the distance in widths from a sigmoid's midpoint back to
    // the maximum of its second derivative. For x0 = 24 and b = 1.5 that is about 22.02.
    EXPECT_NEAR(r.SDM, r.x0 - 1.317 * r.b, 1e-12);
    // With default options Cp is where the curve has half its SDM value. The tolerance is relative
    // because Cp is found by bisection, not solved exactly.
    EXPECT_NEAR(r.FCp, r.FSDM / 2.0, 0.001 * r.FSDM);
    // The baseline stage is zero before the start and the curve above the baseline line after.
    for (int i = 0; i < 45; ++i) {
        if (i < r.s) {
            EXPECT_EQ(base[static_cast<std::size_t>(i)], 0.0);
        } else {
            EXPECT_DOUBLE_EQ(base[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)] - (i * r.slope + r.intercept));
        }
    }
    // Before the cross-fade the fitted stage is the sigmoid itself.
    EXPECT_DOUBLE_EQ(fit[0], SigmoidValue(r, 0));
    // The last point is 20 cycles past the midpoint, so the sigmoid is practically at its plateau
    // of 2000 and the base of 120 must be gone.
    EXPECT_NEAR(fit[44], 2000.0, 60.0);
}

TEST(ExponentialPhase, TakeOffPointTriesOnlyTheNextStart) {
    auto y = Amplification(45, 120, 2000, 24, 1.5);
    std::vector<double> base(45), fit(45);
    std::vector<CandidateRecord> list;
    int best = -1;
    ExponentialPhaseOptions options;
    options.TakeOffPoint = 12;  // the exponential test would refuse this early start
    FindExponentialPhase(y.data(), 45, kParams, best, base.data(), fit.data(), &list, options);
    for (const auto& r : list) EXPECT_EQ(r.s, 13.0);
    ASSERT_EQ(list.size(), 1u);
}

TEST(ExponentialPhase, CoefficientOneGivesCpAtSdm) {
    auto y = Amplification(45, 120, 2000, 24, 1.5);
    std::vector<double> base(45), fit(45);
    std::vector<CandidateRecord> list;
    int best = -1;
    ExponentialPhaseOptions options;
    // Dividing the SDM value by one leaves the target at FSDM itself, so the search for Cp has to
    // end at the SDM.
    options.CoefReduceCp = 1;
    FindExponentialPhase(y.data(), 45, kParams, best, base.data(), fit.data(), &list, options);
    ASSERT_GE(best, 0);
    const CandidateRecord& r = list[static_cast<std::size_t>(best)];
    EXPECT_NEAR(SigmoidValue(r, r.Cp), r.FSDM, 0.001 * r.FSDM);
}

TEST(ExponentialPhase, CoefficientBelowOneRejectsEveryCandidate) {
    auto y = Amplification(45, 120, 2000, 24, 1.5);
    std::vector<double> base(45), fit(45);
    std::vector<CandidateRecord> list;
    // Starting at 0, a valid looking index, shows that the rejection really writes -1.
    int best = 0;
    ExponentialPhaseOptions options;
    options.CoefReduceCp = 0;
    FindExponentialPhase(y.data(), 45, kParams, best, base.data(), fit.data(), &list, options);
    EXPECT_EQ(best, -1);
    EXPECT_TRUE(list.empty());
}

TEST(ExponentialPhase, CpByBisectionFindsTheFractionOfTheSdmValue) {
    const double a = 1000, x0 = 20, b = 1.5;
    const double sdm = x0 - 1.317 * b;
    // Here the SDM is about 18.02 with a value near 211.3, so the target is near 105.7 and Cp
    // comes out near 16.8. The check compares curve values, not positions, because the tolerance
    // is a share of the target.
    const double cp = CpByBisection(2.0, sdm, b, x0, a);
    const double target = a / (1 + std::exp((x0 - sdm) / b)) / 2.0;
    EXPECT_NEAR(a / (1 + std::exp((x0 - cp) / b)), target, 0.001 * target);
    EXPECT_LT(cp, sdm);
    EXPECT_GT(cp, 1.0);
}

// Sets just the fields that the scoring and the stage limits need; the others keep their defaults
// unless the test fills them in.
CandidateRecord Record(double s, int m, double sdm, double relErr, double chi2) {
    CandidateRecord r;
    r.s = s;
    r.m = m;
    r.SDM = sdm;
    r.relErr = relErr;
    r.chi2 = chi2;
    return r;
}

TEST(ExponentialPhase, ChooseCandidateScoresAndPicks) {
    std::vector<CandidateRecord> list{
        Record(15, 9, 20, 0.002, 0.5),   // score 0.2
        Record(16, 9, 50, 0.0001, 0.5),  // SDM beyond the curve: skipped, score stays 0
        Record(17, 9, 20, 0.001, 4.0),   // score 2 x 0.1 = 0.2: a tie, the later wins
        Record(18, 9, 26, 0.0001, 0.5),  // too close to the end for margin 3
    };
    // The margin is s + m - SDM. The first record has 15 + 9 - 20 = 4 and passes, while the last
    // has 18 + 9 - 26 = 1 and fails against 3.
    EXPECT_EQ(ChooseCandidate(list, 45, 3), 2);
    EXPECT_DOUBLE_EQ(list[0].score, 0.2);
    EXPECT_EQ(list[1].score, 0.0);
    EXPECT_DOUBLE_EQ(list[2].score, 0.2);
    // The score is 100 * relErr here, and it is written even though the margin kept this record
    // from being chosen.
    EXPECT_DOUBLE_EQ(list[3].score, 0.01);
    // With a margin of 1 the last record qualifies, and its score of 0.01 is the lowest.
    EXPECT_EQ(ChooseCandidate(list, 45, 1), 3);
    std::vector<CandidateRecord> none{Record(16, 9, 50, 0.01, 0.5)};
    EXPECT_EQ(ChooseCandidate(none, 45, 3), -1);
}

TEST(ExponentialPhase, CrossFadeNearTheEndStartsAtNMinusSix) {
    const int n = 30;
    std::vector<double> data(n);
    for (int i = 0; i < n; ++i) data[static_cast<std::size_t>(i)] = 10.0 * i;
    CandidateRecord r = Record(22, 8, 20, 0.001, 0.5);
    r.a = 500;
    r.x0 = 23;
    r.b = 1.5;
    std::vector<CandidateRecord> list{r};
    std::vector<double> base(n), fit(n);
    WriteStageCurves(data.data(), n, 0, base.data(), fit.data(), &list);
    // e = trunc(22 + 8) - 3 = 27 is lowered to n - 6 = 24; below it the fit is the sigmoid.
    EXPECT_DOUBLE_EQ(fit[23], SigmoidValue(r, 23));
    // Point 24 is where the cross-fade begins and still has the pure sigmoid value; the data first
    // shows at point 25.
    EXPECT_DOUBLE_EQ(fit[24], SigmoidValue(r, 24));
    EXPECT_NE(fit[25], SigmoidValue(r, 25));
    for (int i = 0; i < 22; ++i) EXPECT_EQ(base[static_cast<std::size_t>(i)], 0.0);
}

TEST(ExponentialPhase, NoStageCurvesWithoutAStart) {
    std::vector<double> data(20, 5.0), base(20, 1.0), fit(20, 1.0);
    std::vector<CandidateRecord> list{Record(0, 8, 10, 0.01, 0.5)};
    // A record whose start is 0 counts as having no start, so the old ones in the buffer must be
    // overwritten with zeros.
    WriteStageCurves(data.data(), 20, 0, base.data(), fit.data(), &list);
    EXPECT_EQ(base, std::vector<double>(20, 0.0));
    // Index 3 lies past the single record, and the result must again be zeros.
    WriteStageCurves(data.data(), 20, 3, base.data(), fit.data(), &list);
    EXPECT_EQ(fit, std::vector<double>(20, 0.0));
}

}  // namespace
}  // namespace lumora
