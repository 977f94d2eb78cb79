// Smoothing of a curve by a least-squares cubic spline (ALGLIB), shared by the sigmoid fit's
// stage curves and the curve-fit viewer.
#pragma once

namespace lumora {

// Smooths y[0..n-1] in place: a weighted least-squares cubic spline over the abscissas
// 0 .. n-1 (all weights 1, interval [0, n - 1]) with max(4, n div 2 - 1) basis functions;
// each y[i] becomes the spline's value at i. Curves too short for a fit, or a fit ALGLIB
// reports as failed, are left unchanged. Returns true.
bool SplineSmooth(double* y, int n);

}  // namespace lumora
