// Smoothing of curves by a least-squares cubic spline (ALGLIB). The fit on fixed abscissas
// and weights is linear in the values, so the spline's values and derivatives at fixed points
// are a fixed matrix times the curve: the matrix is obtained once from ALGLIB (the fits of the
// unit vectors) and applied to every curve of a run.
#pragma once

#include <vector>

namespace lumora {

// Smooths y[0..n-1] in place: a weighted least-squares cubic spline over the abscissas
// 0 .. n-1 (all weights 1, interval [0, n - 1]) with max(4, n div 2 - 1) basis functions;
// each y[i] becomes the spline's value at i. Curves too short for a fit, or a fit ALGLIB
// reports as failed, are left unchanged. Returns true.
bool SplineSmooth(double* y, int n);

// The same fit through ALGLIB for one curve, without the matrix (the reference of the fast
// form, and its fallback).
bool SplineSmoothDirect(double* y, int n);

// Values and first derivatives, at given points, of the least-squares cubic spline with
// `basis` basis functions and unit weights through curves sampled at fixed abscissas.
class SplineSmoother {
public:
    // False when ALGLIB cannot fit the abscissas (then Apply must not be used).
    bool Build(const std::vector<double>& abscissas, int basis, const std::vector<double>& points);
    bool Ready() const { return ready_; }
    int PointCount() const { return static_cast<int>(points_); }

    // value[k] and derivative[k] of the spline through y at point k; a null output is not
    // computed.
    void Apply(const double* y, double* value, double* derivative) const;

private:
    bool ready_ = false;
    std::size_t n_ = 0;
    std::size_t points_ = 0;
    std::vector<double> value_;       // points x n, row-major
    std::vector<double> derivative_;  // points x n
};

}  // namespace lumora
