/*
 * Checks the spline smoother in two ways: the fast smoothing against a direct fit of the same
 * curve, and a smoother built for one grid against a cubic whose values and derivative are known
 * on a finer grid. Build has to succeed before Apply is used.
 */
#include "analysis/spline_smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace lumora {
namespace {

// Largest absolute value, but at least 1, so the tolerance grows with the curve: values near 1700
// allow about 1.7e-6.
double Scale(const std::vector<double>& y) {
    double s = 1.0;
    for (double v : y) s = std::max(s, std::fabs(v));
    return s;
}

TEST(SplineSmooth, SmoothingMatrixEqualsTheFitOfEachCurve) {
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int n : {6, 10, 17, 45, 60}) {
        for (int round = 0; round < 5; ++round) {
            std::vector<double> y(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                // Round 0 is a constant curve without noise; the later rounds are noisy sigmoids.
                y[static_cast<std::size_t>(i)] = 200.0 + (round == 0 ? 0.0 : 1500.0 / (1.0 + std::exp((n * 0.6 - i) / 1.5)) + noise(random));
            }
            auto fast = y;
            auto direct = y;
            SplineSmooth(fast.data(), n);
            SplineSmoothDirect(direct.data(), n);
            for (int i = 0; i < n; ++i) EXPECT_NEAR(fast[static_cast<std::size_t>(i)], direct[static_cast<std::size_t>(i)], 1e-9 * Scale(y)) << n << " " << i;
        }
    }
}

TEST(SplineSmoother, ValuesAndDerivativesOnAnotherGrid) {
    std::vector<double> x, fine;
    for (int j = 0; j < 50; ++j) x.push_back(60.0 + 0.5 * j);
    for (int j = 0; j < 150; ++j) fine.push_back(60.0 + j * 0.5 / 3.0);
    SplineSmoother smoother;
    ASSERT_TRUE(smoother.Build(x, 20, fine));
    // A cubic is reproduced exactly by the spline, with its derivative.
    std::vector<double> y;
    for (double t : x) y.push_back(0.01 * (t - 70) * (t - 70) * (t - 70) - 2 * t);
    std::vector<double> value(150), derivative(150);
    smoother.Apply(y.data(), value.data(), derivative.data());
    // The nodes end at 84.5, which is fine point 147 (60 + 147 / 6), so only points before the
    // last node are compared.
    for (std::size_t k = 0; k < 147; ++k) {
        const double t = fine[k];
        EXPECT_NEAR(value[k], 0.01 * (t - 70) * (t - 70) * (t - 70) - 2 * t, 1e-8);
        EXPECT_NEAR(derivative[k], 0.03 * (t - 70) * (t - 70) - 2, 1e-7);
    }
    // Values alone are the same values.
    std::vector<double> alone(150);
    // A null derivative pointer asks for values only.
    smoother.Apply(y.data(), alone.data(), nullptr);
    EXPECT_EQ(alone, value);
}

}  // namespace
}  // namespace lumora
