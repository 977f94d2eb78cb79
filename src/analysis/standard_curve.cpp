#include "analysis/standard_curve.h"

#include <gsl/gsl_fit.h>

#include <cmath>

namespace lumora {

double FitStandardCurve(const double* x, const double* y, int n, double& slope, double& intercept,
                        LineFitStatus* status) {
    if (status != nullptr) *status = LineFitStatus::Ok;
    double c0 = 0.0, c1 = 0.0, cov00 = 0.0, cov01 = 0.0, cov11 = 0.0, sumsq = 0.0;
    bool spread = false;
    // Equal x values would make GSL divide by zero; for fewer than two points the loop does not
    // run and `spread` stays false.
    for (int i = 1; i < n; ++i) spread = spread || x[i] != x[0];
    if (n >= 2 && spread) gsl_fit_linear(x, 1, y, 1, static_cast<std::size_t>(n), &c0, &c1, &cov00, &cov01, &cov11, &sumsq);
    if (n < 2 || !spread || !std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(sumsq)) {
        if (status != nullptr) *status = LineFitStatus::Degenerate;
        slope = 0.0;
        intercept = 0.0;
        return 0.0;
    }
    intercept = c0;
    slope = c1;
    return std::sqrt(std::fabs(sumsq / n));
}

void FitStandardCurveTwoPoints(double* x, const double* y, double& intercept, double& slope, LineFitStatus* status) {
    if (status != nullptr) *status = LineFitStatus::Ok;
    // Compared before x[1] is changed, since two zeros would otherwise look like different
    // abscissas.
    const bool sameX = x[0] == x[1];
    if (x[1] == 0.0) x[1] = 0.001;
    const double q = x[0] / x[1];
    // Eliminates the slope from both line equations. Points (2, 30) and (4, 24) give q = 0.5,
    // intercept (30 - 12) / 0.5 = 36 and slope (24 - 36) / 4 = -3.
    intercept = (y[0] - y[1] * q) / (1.0 - q);
    slope = (y[1] - intercept) / x[1];
    if (sameX || !std::isfinite(intercept) || !std::isfinite(slope)) {
        intercept = 0.0;
        slope = 0.0;
        if (status != nullptr) *status = LineFitStatus::Degenerate;
    }
}

int EfficiencyFromSlope(double slope, double intercept) {
    if (slope == 0.0) return 0;
    // The ratio of the amounts at cycles 29 and 30 is 10^(-1 / slope), as the intercept cancels
    // out. A slope of -3.5 gives 1.9307, hence 93 percent.
    const double value = (std::pow(10.0, (29.0 - intercept) / slope) / std::pow(10.0, (30.0 - intercept) / slope) - 1.0) * 100.0;
    return std::isfinite(value) ? static_cast<int>(std::trunc(value)) : 0;
}

double RoundToTenth(double value) { return std::nearbyint(value * 10.0) / 10.0; }

}  // namespace lumora
