// The proof that a fit's outcome cannot be chosen, checked against a direct search over the
// curves it rules out, and its use by the fit and by the candidate search: a candidate whose
// fit drifts is given up, and every candidate that can be chosen ends exactly as before.
#include "analysis/exponential_phase.h"
#include "analysis/fit_choice_bound.h"
#include "analysis/pcr_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace lumora {
namespace {

// The least squared residual, over the scale, of a / (1 + exp((x0 - x) / b)) at x = 0 .. m-1.
double BestScaledResidual(const std::vector<double>& y, double x0, double b) {
    double uy = 0.0, uu = 0.0, yy = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double u = 1.0 / (1.0 + std::exp((x0 - static_cast<double>(i)) / b));
        uy += u * y[i];
        uu += u * u;
        yy += y[i] * y[i];
    }
    return uu > 0.0 ? yy - uy * uy / uu : yy;
}

// Searched in the fit's own parameters: rising curves (b > 0) whose SDM x0 - 1.317 min(b, 1000)
// lies at or before the last point, and falling curves (b < 0) of any midpoint.
double LeastResidualOfChoosableCurves(const std::vector<double>& y) {
    const double last = static_cast<double>(y.size() - 1);
    double least = INFINITY;
    for (double b = 0.02; b < 3000.0; b *= 1.04) {
        const double sdmOffset = 1.317 * std::min(b, 1000.0);
        for (double back = 0.0; back < 60.0; back += back < 4.0 ? 0.01 : 0.25) {
            least = std::min(least, BestScaledResidual(y, last + sdmOffset - back, b));
        }
        for (double x0 = -40.0; x0 < 60.0; x0 += 0.25) least = std::min(least, BestScaledResidual(y, x0, -b));
    }
    return least;
}

std::vector<double> Curve(double a, double x0, double b, int first, int m, double noise, std::mt19937& random) {
    std::normal_distribution<double> unit(0.0, 1.0);
    std::vector<double> y;
    for (int i = 0; i < m; ++i) y.push_back(a / (1.0 + std::exp((x0 - (first + i)) / b)) + noise * unit(random));
    return y;
}

TEST(FitChoiceBound, RulesOutOnlyWhatNoChoosableCurveFitsAsWell) {
    std::mt19937 random(5);
    struct Case {
        double a, x0, b;
        int m;
        double noise;
    };
    // Exponential windows (the drifting fits), windows around the midpoint, a plateau, noise.
    const Case cases[] = {{3000, 14, 1.5, 9, 1.0}, {800, 12, 1.3, 9, 0.5}, {3000, 13, 1.6, 8, 2.0}, {1500, 4, 1.5, 9, 1.0},
                          {1500, 6, 1.4, 8, 0.5},  {1200, -3, 1.5, 9, 1.0}, {5, 4, 1.0, 9, 1.0}};
    int ruledOut = 0, kept = 0;
    for (const Case& c : cases) {
        const auto y = Curve(c.a, c.x0, c.b, 0, c.m, c.noise, random);
        const double least = LeastResidualOfChoosableCurves(y);
        for (double sigma : {0.5, 2.0}) {
            for (double share : {0.3, 0.9, 0.99, 1.01, 1.5, 4.0}) {
                // A norm whose square is `share` of the least residual of the choosable curves.
                const double norm = std::sqrt(share * least) / sigma;
                const bool out = ResidualRulesOutChoice(y.data(), c.m, sigma, norm);
                if (out) {
                    ++ruledOut;
                    EXPECT_LT(share, 1.0) << "a curve with SDM in the window fits better: x0 " << c.x0 << " share " << share;
                } else {
                    ++kept;
                }
            }
        }
    }
    // The proof is of use: well inside the bound it holds for the exponential windows.
    EXPECT_GT(ruledOut, 8);
    EXPECT_GT(kept, 0);
}

TEST(FitChoiceBound, ACurveWithItsSdmInTheWindowIsNeverRuledOut) {
    // Noiseless sigmoid with SDM at point 6 of 9: it fits itself exactly.
    std::mt19937 random(1);
    const auto y = Curve(1000.0, 8.0, 1.5, 0, 9, 0.0, random);
    EXPECT_FALSE(ResidualRulesOutChoice(y.data(), 9, 1.0, 1e-3));
    EXPECT_FALSE(ResidualRulesOutChoice(y.data(), 9, 1.0, 0.0));
}

TEST(FitChoiceBound, RefusesWhatItCannotJudge) {
    const std::vector<double> y{1, 2, 4, 8, 16, 32, 64, 128, 256};
    EXPECT_FALSE(ResidualRulesOutChoice(y.data(), 2, 1.0, 0.1));
    EXPECT_FALSE(ResidualRulesOutChoice(y.data(), 9, 0.0, 0.1));
    EXPECT_FALSE(ResidualRulesOutChoice(y.data(), 9, 1.0, NAN));
    std::vector<double> bad = y;
    bad[3] = INFINITY;
    EXPECT_FALSE(ResidualRulesOutChoice(bad.data(), 9, 1.0, 0.1));
}

// A window of the exponential start of a curve, the case where the fit drifts along the valley
// of amplitude and midpoint to the iteration limit.
std::vector<double> DriftingWindow() {
    std::mt19937 random(13);
    return Curve(3000.0, 34.0, 1.5, 22, 9, 1.0, random);
}

TEST(PcrFitGiveUp, StopsWhenAskedAndOtherwiseChangesNothing) {
    const auto y = DriftingWindow();
    double chi2 = 0.0;
    PcrFit plain;
    ASSERT_EQ(plain.SetData(9, y.data(), 0.5, 22), 0);
    ASSERT_EQ(plain.Fit(chi2, y.back(), 30.0, 1.4), 0);
    ASSERT_EQ(plain.Iterations(), 1000);

    std::vector<double> norms;
    const PcrFit::GiveUpTest never = [&](double norm) {
        norms.push_back(norm);
        return false;
    };
    PcrFit asked;
    ASSERT_EQ(asked.SetData(9, y.data(), 0.5, 22), 0);
    double chi2Asked = 0.0;
    ASSERT_EQ(asked.Fit(chi2Asked, y.back(), 30.0, 1.4, &never), 0);
    EXPECT_EQ(chi2Asked, chi2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(asked.Param(i), plain.Param(i));
    ASSERT_EQ(norms.size(), 31u);  // after steps 32, 64, ..., 992
    for (std::size_t i = 1; i < norms.size(); ++i) EXPECT_LT(norms[i], norms[i - 1]);

    const PcrFit::GiveUpTest always = [](double) { return true; };
    PcrFit stopped;
    ASSERT_EQ(stopped.SetData(9, y.data(), 0.5, 22), 0);
    EXPECT_EQ(stopped.Fit(chi2, y.back(), 30.0, 1.4, &always), PcrFit::kGivenUp);
    EXPECT_EQ(stopped.Iterations(), 32);
}

bool Choosable(const CandidateRecord& r, int n) { return r.SDM <= n && r.m + r.s - r.SDM >= 1.0; }

TEST(FitCandidateForChoice, DropsADriftingCandidateAndKeepsEveryChoosableOneBitForBit) {
    // Curves of 45 points: baseline, slope and noise, midpoints early and late.
    std::mt19937 random(3);
    std::normal_distribution<double> unit(0.0, 1.0);
    int dropped = 0, compared = 0;
    for (double midpoint : {20.0, 26.0, 32.0, 38.0, 41.0}) {
        std::vector<double> data;
        for (int i = 0; i < 45; ++i) data.push_back(200.0 + 0.3 * i + 3000.0 / (1.0 + std::exp((midpoint - i) / 1.5)) + unit(random));
        const FitParams params = RunFitParams(0);
        const ExponentialPhaseOptions options;
        for (CandidateRecord start : FindStartCandidates(data.data(), 45, params, options)) {
            CandidateRecord shown = start;
            CandidateRecord forChoice = start;
            const bool shownOk = FitCandidate(data.data(), 45, params, shown, options, CandidateUse::Shown);
            const bool choiceOk = FitCandidate(data.data(), 45, params, forChoice, options, CandidateUse::ChoiceOnly);
            if (shownOk && !choiceOk) {
                ++dropped;
                EXPECT_FALSE(Choosable(shown, 45)) << "a choosable candidate was given up, start " << start.s;
            }
            if (shownOk && Choosable(shown, 45)) {
                ASSERT_TRUE(choiceOk) << start.s;
                ++compared;
                for (double CandidateRecord::*field : {&CandidateRecord::a, &CandidateRecord::x0, &CandidateRecord::b,
                                                       &CandidateRecord::chi2, &CandidateRecord::relErr, &CandidateRecord::Cp}) {
                    EXPECT_EQ(shown.*field, forChoice.*field) << start.s;
                }
                EXPECT_EQ(shown.m, forChoice.m);
            }
        }
    }
    EXPECT_GT(dropped, 0);
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace lumora
