// Straight lines through standards: the standard curve of absolute quantitation (Ct against
// log10 concentration), the GMO calibration line, and the PCR efficiency of a slope.
#pragma once

namespace lumora {

// Outcome of a line fit. Degenerate: the points do not fix a line (all x equal, or a result
// that is not finite); the line is then 0, 0.
enum class LineFitStatus { Ok, Degenerate };

// Ordinary least squares y = intercept + slope x over n points (GSL's plain straight-line
// fit). Returns the root-mean-square residual sqrt(|sum of squared residuals / n|).
double FitStandardCurve(const double* x, const double* y, int n, double& slope, double& intercept,
                        LineFitStatus* status = nullptr);

// The line through two points; x[1] exactly 0 becomes 0.001 in the caller's array.
void FitStandardCurveTwoPoints(double* x, const double* y, double& intercept, double& slope,
                               LineFitStatus* status = nullptr);

// PCR efficiency in percent of a standard curve's slope, truncated toward zero; 0 for slope 0.
int EfficiencyFromSlope(double slope, double intercept);

// Rounds to one decimal, halves to even.
double RoundToTenth(double value);

}  // namespace lumora
