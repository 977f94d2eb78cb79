#include "analysis/pcr_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumora {
namespace {

std::vector<double> Sigmoid(double a, double x0, double b, int first, int n) {
    std::vector<double> y;
    for (int i = 0; i < n; ++i) y.push_back(a / (1.0 + std::exp((x0 - (first + i)) / b)));
    return y;
}

TEST(PcrFit, RecoversParametersOfANoiselessSigmoid) {
    const auto y = Sigmoid(1000.0, 22.0, 1.6, 15, 9);
    PcrFit fit;
    ASSERT_EQ(fit.SetData(9, y.data(), 0.5, 15), 0);
    double chi2 = 0.0;
    ASSERT_EQ(fit.Fit(chi2, 900.0, 21.0, 1.4), 0);
    EXPECT_NEAR(fit.Param(0), 1000.0, 1e-3);
    EXPECT_NEAR(fit.Param(1), 22.0, 1e-5);
    EXPECT_NEAR(fit.Param(2), 1.6, 1e-6);
    EXPECT_GE(chi2, 0.0);
    EXPECT_LT(chi2, 1e-6);
    // The covariance comes from the Jacobian weighted by the point sigmas (not rescaled by the
    // residual), so the standard errors grow in proportion to sigma.
    PcrFit wider;
    ASSERT_EQ(wider.SetData(9, y.data(), 1.0, 15), 0);
    ASSERT_EQ(wider.Fit(chi2, 900.0, 21.0, 1.4), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(fit.ParamError(i), 0.0);
        EXPECT_NEAR(wider.ParamError(i), 2.0 * fit.ParamError(i), 1e-6 * wider.ParamError(i));
    }
}

TEST(PcrFit, ThreePointsGiveNoUsableResidual) {
    const auto y = Sigmoid(500.0, 20.0, 2.0, 18, 3);
    PcrFit fit;
    ASSERT_EQ(fit.SetData(3, y.data(), 1.0, 18), 0);
    double chi2 = 0.0;
    EXPECT_EQ(fit.Fit(chi2, 400.0, 19.0, 1.4), 0);
    EXPECT_EQ(chi2, -1.0);
}

TEST(PcrFit, RangeErrorOfTheModelIsAFailedFit) {
    // (x0 - x) / b >= 100 at the first point: the model cannot be evaluated.
    const auto y = Sigmoid(500.0, 20.0, 2.0, 10, 9);
    PcrFit fit;
    ASSERT_EQ(fit.SetData(9, y.data(), 1.0, 10), 0);
    double chi2 = 0.0;
    EXPECT_EQ(fit.Fit(chi2, 500.0, 200.0, 1.0), -1);
    EXPECT_NE(fit.LastStatus(), 0);
}

TEST(PcrFit, RefusesMoreThan1024Points) {
    std::vector<double> y(1025, 1.0);
    PcrFit fit;
    EXPECT_EQ(fit.SetData(1025, y.data(), 1.0, 0), -1);
    EXPECT_EQ(fit.SetData(1024, y.data(), 1.0, 0), 0);
}

}  // namespace
}  // namespace lumora
