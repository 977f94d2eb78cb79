// Proof that a logistic fit still iterating cannot end as a candidate the choice may take.
//
// The choice of a curve's candidates takes only a fit whose second-derivative maximum
// SDM = x0 - 1.317 min(b, 1000) lies at or before the last point of its window (a record
// competes only when m + s - SDM >= 1). The solver accepts a step only when it lowers the
// residual norm, so every later state of a fit, and of the refit with one point less that starts
// from it, has a norm below the one reached now. When no parameter set with SDM in the window fits
// the points with a norm that low, the fit's outcome cannot change the choice, whatever the
// remaining steps do.
#pragma once

namespace lumora {

// True when it is proven that every (a, x0, b) whose SDM lies at or before the last of the m
// points y[0..m-1] (abscissas x_first .. x_first + m - 1, one sigma for all) has
// norm((a / (1 + exp((x0 - x) / b)) - y) / sigma) above residualNorm. False when that cannot be
// shown (also when a parameter set in that region fits better, or the proof would take too
// long): the fit must then run on.
//
// The proof: b < 0 gives falling curves, whose residual is at least that of the best falling
// sequence (antitonic regression). For b > 0 the curve's shape over the window depends on the
// logit t of the last point and on 1/b; SDM in the window is t >= -1.317. That region is cut
// into boxes until the bound of each box, the best scaled fit of the points by values between
// the box's least and greatest shape ratios, lies above the norm; the ratios are monotone in
// both coordinates, so their ranges over a box are exact. Rounding is covered by margins far
// above the arithmetic's error.
bool ResidualRulesOutChoice(const double* y, int m, double sigma, double residualNorm);

}  // namespace lumora
